#pragma once
// The filter-block replies, apart from the objects. A code reply
// ("rIIR%03d": "ccc:1eee2ddd3bbb") carries a database block's three parts; a
// position reply ("rJIR%d": "p:1ccc2...") carries the code of the block at a
// cassette position. Parts are numbered as EnumFilterType numbers them
// (1 excitation, 2 barrier, 3 dichroic, 4 the code itself); on the wire the
// dichroic mirror is part 2 and the barrier filter part 3.
#include <optional>
#include <string>

#include "SDK/core/OrvekQmTypes.h"

namespace qm::filters {

inline constexpr int kCodePart = 4;

// The wire number of a part (1 excitation, 2 dichroic, 3 barrier); nullopt
// for anything but 1 to 3.
std::optional<int> WirePart(int part);

// A part of a code reply for the database code `code` (0 to 249). Part 4 is
// the code; parts 1 to 3 read three digits at 5, 13 and 9 (two further on
// when the first colon is not at 3), 0 when the reply ends before them.
LONG PartOfCodeReply(int part, LONG code, const std::string& reply);

// The code in a position reply: the three digits at index 3; nullopt for a
// reply of five characters or fewer.
std::optional<LONG> CodeOfPositionReply(const std::string& reply);

// What the three parts of a composition make: none FilterNotMounted, one of
// them alone its filter type, any other combination FilterBlock.
EnumFilterType FilterTypeOf(LONG excitation, LONG dichroic, LONG barrier);

}  // namespace qm::filters

#pragma once
// Inside the base layer: finding a text by id in per-language tables.
#include <span>

#include "platform/base/Locale.h"
#include "platform/base/Types.h"

namespace qm::res {

// Lower is better: the language asked for, its primary language, neutral,
// English (United States), any English, then any other.
inline int LanguageRank(LANGID have, LANGID preferred) {
    if (have == preferred) return 0;
    if (PRIMARYLANGID(have) == PRIMARYLANGID(preferred)) return 1;
    if (PRIMARYLANGID(have) == LANG_NEUTRAL) return 2;
    if (have == MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)) return 3;
    if (PRIMARYLANGID(have) == LANG_ENGLISH) return 4;
    return 5;
}

struct Found {
    const WCHAR* text = nullptr;
    LANGID language = 0;
};

// The entry with that id in the best-ranked language that has it.
template <typename Table, typename Id>
Found FindText(std::span<const Table> tables, Id id, LANGID preferred) {
    Found best;
    int bestRank = 99;
    for (const Table& table : tables) {
        int rank = LanguageRank(table.language, preferred);
        if (rank >= bestRank) continue;
        for (const auto& entry : table.entries)
            if (entry.id == id && entry.text) {
                best = {entry.text, table.language};
                bestRank = rank;
                break;
            }
    }
    return best;
}

}  // namespace qm::res

#pragma once
// The filter-block exchanges the cassette's blocks and the database's blocks
// and filters share: reading a block by database code ("rIIR%03d") or by
// cassette position ("rJIR%d"), a part of it, its whole composition and its
// filter type, writing a custom block's part ("cICS") and mounting a block
// at a cassette position ("cJSA", "cJIS"). Each read pre-fills the
// simulator's answer from its element memory.
#include <string>

#include "SDK/core/OrvekQmLib.h"

namespace qm::filters {

inline constexpr LONG kCassettePositions = 4;

// By code when the code is 1 to 249, else by position (1 to 4, else
// BADPOSITION); NODEVICE without a device.
HRESULT ReadElementReply(IDevice* device, LONG code, LONG position, std::string& reply);

// A part (EnumFilterType numbers, 4 the code) of the block with that code or
// at that position; -1 until read.
HRESULT ReadElementValue(IDevice* device, int part, LONG code, LONG position, LONG& value);

// The three parts; -1 until read. A position without a block has none (0).
HRESULT ReadComposition(IDevice* device, LONG code, LONG position, CompositionData& composition);

// FilterUnknown until the code is read; FilterNotMounted for code 0.
HRESULT GetFilterType(IDevice* device, LONG code, LONG position, EnumFilterType& type);

// One part of a custom block (241 to 249): "cICS" with the slot, the wire
// part and the value (a code 0 to 249).
HRESULT SetCompositionPart(IDevice* device, int part, LONG code, LONG value);

// The block of that code (0: none) into a cassette position; on controller
// type 4 committed.
HRESULT MountFilterBlock(IDevice* device, LONG code, LONG position, LONG controllerType);

}  // namespace qm::filters

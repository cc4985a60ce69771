#pragma once
// The SDK objects' calls on a device object: always with a NULL lock cookie,
// commands and replies as narrow text. A read passes a prefilled reply, which
// the simulator hands back unchanged and a controller replaces.
#include <string>

#include "SDK/core/OrvekQmLib.h"

namespace qm::sdk {

// GetStringData of `command` with `prefill` (null: no prefill); on success
// `answer` holds the reply (empty for a NULL reply).
HRESULT ReadDeviceString(IDevice* device, const std::string& command, const char* prefill, std::string& answer);

// SendStringData of `command` with no argument.
HRESULT SendDeviceString(IDevice* device, const std::string& command);

// The decimal number at `position` of `text` read as the C run-time's atol
// reads it (blanks, a sign, digits); 0 when there is none or the position
// is past the end.
long NumberAt(const std::string& text, size_t position);

// The number a value line carries in its last `width` characters (the whole
// line when it is no longer).
long NumberAtEnd(const std::string& line, size_t width);

// Whether the line carries the keyword anywhere.
inline bool HasKeyword(const std::string& line, const char* keyword) { return line.find(keyword) != std::string::npos; }

}  // namespace qm::sdk

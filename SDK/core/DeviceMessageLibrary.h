#pragma once
// The maker's device message library (QelDeviceMsg): a resource-only module
// whose string table holds a text for each device error, by the low word of
// the error code. It is loaded as data for one lookup at a time, from
// "%ProgramFiles%\Orvek\Shared\Bin\QelDeviceMsg.dll" or else from beside the
// SDK module; it is never searched for by bare name, so no other folder on
// the search path can plant a library of that name.
#include <string>

#include "platform/base/Types.h"

// The library's text for `code` as the caller passed it: string block
// ((code >> 4) + 1) cut to 16 bits, entry code mod 16, as a string resource
// id is looked up (for 0xE000xxxx that is the id xxxx). False when no library
// could be loaded or it has no such string.
bool LoadDeviceMessageText(HRESULT code, std::string& text);

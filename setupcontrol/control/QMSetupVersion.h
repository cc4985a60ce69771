#pragma once
// The control's version text, read from its module's version resource.
#include <string>

#include "platform/base/Types.h"

// "Ver. a.b.c.d" from a FileVersion text "a, b, c, d"; false when it is not one.
bool FormatVersionText(const WCHAR* fileVersion, std::u16string& text);
// The version text of the loaded module `moduleName`; false when it has no
// readable "\StringFileInfo\040004b0\FileVersion".
bool ReadModuleVersionText(const WCHAR* moduleName, std::u16string& text);

#pragma once
// The SDK module's own handle: its resources (string and message tables,
// version information) are found through it, and the device message library
// is looked for beside it. The module sets it when it is loaded; until then
// it is NULL, which names the program (where the SDK's code is linked into a
// program, as in its tests).
#include "platform/base/Types.h"

HMODULE SdkModuleInstance();
void SetSdkModuleInstance(HMODULE module);

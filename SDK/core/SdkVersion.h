#pragma once
// The SDK's version text, as VersionOfSDK and the device log show it.
#include <string>

#include "platform/base/Types.h"

// The product version of the registered SDK module ("1, 0, 0, 1" becomes
// "1.0.0.1"): the module named by the root object's InprocServer32 key, or
// "OrvekQM.dll" when that key cannot be read. E_FAIL when the module has no
// version information.
HRESULT GetSdkVersion(std::string& version);

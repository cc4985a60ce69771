#pragma once
// The SDK module's resources: the string table (id 100 "OrvekQm"), the
// message table of the parameter errors, and the version information.
#include "platform/base/Resources.h"

inline constexpr UINT IDS_PROJNAME = 100;

const qm::res::ModuleResources& SdkResources();

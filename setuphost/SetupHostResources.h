#pragma once
// The set-up host's resource tables: its dialog, its icon and its messages in
// English and Japanese.
#include "platform/base/Resources.h"

extern const qm::res::ModuleResources kSetupHostResources;

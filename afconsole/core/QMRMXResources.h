#pragma once
// The console's resource tables: its dialogs and its messages in English and Japanese.
#include "platform/base/Resources.h"

extern const qm::res::ModuleResources kQMRMXResources;

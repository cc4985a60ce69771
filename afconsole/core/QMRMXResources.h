#pragma once
// The console's resource tables: its dialogs and its messages in English and Japanese.
#include "platform/base/Resources.h"
#include "platform/ui/UiTypes.h"

extern const qm::res::ModuleResources kQMRMXResources;

// The console's icon (168), from the table the program registered.
HICON LoadConsoleIcon();

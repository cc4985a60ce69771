#pragma once
// The templates of the console's pages and dialogs, for the program's
// resource table.
#include <span>

#include "platform/base/Resources.h"

std::span<const qm::res::DialogTemplate> ConsolePageDialogs();

#pragma once
// The templates of the console's pages and dialogs, for the program's
// resource table.
#include <vector>

#include "platform/base/Resources.h"

std::vector<qm::res::DialogTemplate> ConsolePageDialogs();

#pragma once
// The creatable classes of the OrvekQm module, in table order.
#include "platform/atl/ComModule.h"

_ATL_OBJMAP_ENTRY* OrvekQmClassTable();

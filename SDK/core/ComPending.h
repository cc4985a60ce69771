#pragma once
// The few OLE Automation types the SDK's declarations need before the
// platform's COM layer provides them. Removed once that layer is in place.
#include "platform/base/Types.h"

using BSTR = OLECHAR*;

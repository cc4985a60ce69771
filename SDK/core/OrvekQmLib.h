#pragma once
// The SDK's client header: everything the ORVEKQMLib type library declares.
#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "SDK/core/OrvekQmTypes.h"

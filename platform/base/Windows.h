#pragma once
// Everything of the Win32 base layer in one include.
#include "platform/base/Types.h"
#include "platform/base/Errors.h"

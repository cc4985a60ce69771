#pragma once
// Everything of the COM and Automation layer in one include.
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispMember.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/TypeLib.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/EnumVariant.h"

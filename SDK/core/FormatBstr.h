#pragma once
// printf-style formatting into a new BSTR, for the SDK's command strings,
// canned replies and texts. The text is never truncated: its exact length is
// measured first. The format follows the Windows run-time rules (narrow %s,
// 32-bit %ld, %I64d). An invalid format gives NULL.
#include "platform/com/Bstr.h"

BSTR FormatBstr(const char* format, ...);

#pragma once
// The texts of the device log and the debugger trace: line layout, and what
// a logged text may not carry. Whatever a caller logs (a controller reply,
// a client's "xLOG" text) stays on its own line and never shows the
// controller's password.
#include <string>

#include "platform/base/Types.h"

// The text as one log line without the password (cmdlang::OneLogLine); a
// null text as the run-time library prints it.
std::string SanitizeLogText(const char* text);

// "%04d-%02d-%02d %02d:%02d:%02d.%03d QM[%d] %s:: %s :<%d>\n"
std::string FormatDeviceLogLine(const SYSTEMTIME& time, LONG usbInstance, const char* function, const char* text,
                                LONG level);

// "%04d-%02d-%02d %02d:%02d:%02d.%03d " followed by the message (the callers
// end it with "\n" themselves); the password is left out as above.
std::string FormatTraceLine(const SYSTEMTIME& time, const char* message);

#pragma once
// The texts of the device log and the debugger trace: line layout, and what
// a logged text may not carry. Whatever a caller logs (a controller reply,
// a client's "xLOG" text) stays on its own line and never shows the
// controller's password.
#include <string>

#include "platform/base/Types.h"

// CR and LF become the two characters "\r" and "\n", so a text cannot start
// a line of its own. The password travels in "PWA1<password>" (set) and in
// the answer "PWB1<password>" (read): whatever follows "PWA1" or "PWB", up to
// the next ']', line end or the end of the text, is left out, whatever the command's
// kind letter and wherever the logger quotes it.
std::string SanitizeLogText(const char* text);

// "%04d-%02d-%02d %02d:%02d:%02d.%03d QM[%d] %s:: %s :<%d>\n"
std::string FormatDeviceLogLine(const SYSTEMTIME& time, LONG usbInstance, const char* function, const char* text,
                                LONG level);

// "%04d-%02d-%02d %02d:%02d:%02d.%03d " followed by the message (the callers
// end it with "\n" themselves); the password is left out as above.
std::string FormatTraceLine(const SYSTEMTIME& time, const char* message);

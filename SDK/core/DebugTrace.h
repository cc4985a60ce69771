#pragma once
// Traces to the debugger output and the seconds counter they quote.
#include "platform/base/Types.h"

// Formats the message printf-style (Windows run-time rules) and writes it,
// after the local time "%04d-%02d-%02d %02d:%02d:%02d.%03d ", to the
// debugger output; callers end their messages with "\n". Long messages are
// written whole.
void DebugTrace(const char* format, ...);

// Seconds of the performance counter, or of the tick count when there is no
// performance counter.
double GetSeconds();

/*
 * Sends formatted, time-stamped messages to the debugger output while someone listens there, and
 * reads a counter in seconds; neither function keeps state between calls.
 */
#include "SDK/core/DebugTrace.h"

#include <cstdarg>
#include <string>

#include "platform/base/Clock.h"
#include "SDK/core/LogText.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Format.h"

void DebugTrace(const char* format, ...) {
    // The status thread traces every poll: format nothing nobody reads.
    if (!format || !qm::debugout::IsListened()) return;
    va_list args;
    va_start(args, format);
    std::string message = qm::VFormat(format, args);
    va_end(args);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    OutputDebugStringA(FormatTraceLine(now, message.c_str()).c_str());
}

double GetSeconds() {
    LARGE_INTEGER count{}, frequency{};
    // The frequency is tested before the division, so a missing or zero one falls through to the
    // millisecond tick count.
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0 && QueryPerformanceCounter(&count))
        return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
    return GetTickCount() / 1000.0;
}

#include "SDK/core/LogText.h"

#include <cstdio>
#include <string_view>

#include "SDK/core/CommandLanguage.h"

namespace {

// A null text logs as the run-time library prints a null string.
std::string_view TextOrNull(const char* text) { return text ? std::string_view(text) : std::string_view("(null)"); }

std::string TimeStamp(const SYSTEMTIME& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds);
    return buf;
}

}  // namespace

std::string SanitizeLogText(const char* text) { return qm::cmdlang::OneLogLine(TextOrNull(text)); }

std::string FormatDeviceLogLine(const SYSTEMTIME& time, LONG usbInstance, const char* function, const char* text,
                                LONG level) {
    std::string line = TimeStamp(time);
    line += "QM[" + std::to_string(usbInstance) + "] ";
    line += SanitizeLogText(function);
    line += ":: ";
    line += SanitizeLogText(text);
    line += " :<" + std::to_string(level) + ">\n";
    return line;
}

std::string FormatTraceLine(const SYSTEMTIME& time, const char* message) {
    return TimeStamp(time) + qm::cmdlang::WithoutPassword(TextOrNull(message));
}

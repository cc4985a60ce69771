#include "SDK/core/LogText.h"

#include <cstdio>
#include <string_view>

namespace {

// A null text logs as the run-time library prints a null string.
std::string_view TextOrNull(const char* text) { return text ? std::string_view(text) : std::string_view("(null)"); }

void DropSecretsAfter(std::string& text, std::string_view code) {
    for (size_t at = text.find(code); at != std::string::npos; at = text.find(code, at + code.size())) {
        size_t from = at + code.size();
        size_t to = text.find_first_of("]\r\n", from);
        text.erase(from, (to == std::string::npos ? text.size() : to) - from);
    }
}

void DropSecrets(std::string& text) {
    DropSecretsAfter(text, "PWA1");
    DropSecretsAfter(text, "PWB");
}

std::string TimeStamp(const SYSTEMTIME& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds);
    return buf;
}

}  // namespace

std::string SanitizeLogText(const char* text) {
    std::string out;
    for (char c : TextOrNull(text)) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    DropSecrets(out);
    return out;
}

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
    std::string text(TextOrNull(message));
    DropSecrets(text);
    return TimeStamp(time) + text;
}

/*
 * Builds log and trace lines by appending to one string. The time stamp and numbers are written by
 * hand instead of through a printf format, and caller-supplied text passes through the cmdlang
 * filters before it joins the line. The functions share no state.
 */
#include "SDK/core/LogText.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "SDK/core/CommandLanguage.h"

namespace {

// A null text logs as the run-time library prints a null string.
std::string_view TextOrNull(const char* text) { return text ? std::string_view(text) : std::string_view("(null)"); }

// `value` in decimal with at least `width` digits, as "%0<width>d" prints it.
void AppendNumber(std::string& out, long value, int width = 0) {
    char digits[24];
    const bool negative = value < 0;
    // Negating as long long keeps the most negative long from overflowing; the sign is written
    // separately below.
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, negative ? -static_cast<long long>(value)
                                                                               : static_cast<long long>(value));
    const int count = static_cast<int>(end - digits);
    if (negative) out += '-';
    // The sign counts toward the width, as in printf: -5 with width 3 becomes "-05".
    if (count + (negative ? 1 : 0) < width) out.append(static_cast<size_t>(width - count - (negative ? 1 : 0)), '0');
    out.append(digits, end);
}

// "%04d-%02d-%02d %02d:%02d:%02d.%03d ": every line is stamped, so without
// a format parse, in one piece when every field has its usual width.
void AppendTimeStamp(std::string& out, const SYSTEMTIME& t) {
    // A field wider than its place would lose its leading digits in the fixed stamp, so such a
    // time takes the slower path below, which lets the field grow.
    if (t.wYear <= 9999 && t.wMonth <= 99 && t.wDay <= 99 && t.wHour <= 99 && t.wMinute <= 99 && t.wSecond <= 99 &&
        t.wMilliseconds <= 999) {
        char stamp[] = "0000-00-00 00:00:00.000 ";
        auto put = [&](int at, int value, int width) {
            // Fills from the right: 7 with width 2 writes '7', then '0', giving "07".
            for (int i = width - 1; i >= 0; --i, value /= 10) stamp[at + i] = static_cast<char>('0' + value % 10);
        };
        put(0, t.wYear, 4);
        put(5, t.wMonth, 2);
        put(8, t.wDay, 2);
        put(11, t.wHour, 2);
        put(14, t.wMinute, 2);
        put(17, t.wSecond, 2);
        put(20, t.wMilliseconds, 3);
        // The array's terminating null is left out.
        out.append(stamp, sizeof stamp - 1);
        return;
    }
    // The same layout, field by field, each followed by its separator; a five-digit year comes out
    // whole.
    const struct {
        WORD value;
        int width;
        char after;
    } fields[] = {{t.wYear, 4, '-'},   {t.wMonth, 2, '-'},  {t.wDay, 2, ' '},           {t.wHour, 2, ':'},
                  {t.wMinute, 2, ':'}, {t.wSecond, 2, '.'}, {t.wMilliseconds, 3, ' '}};
    for (const auto& field : fields) {
        AppendNumber(out, field.value, field.width);
        out += field.after;
    }
}

}  // namespace

std::string SanitizeLogText(const char* text) { return qm::cmdlang::OneLogLine(TextOrNull(text)); }

std::string FormatDeviceLogLine(const SYSTEMTIME& time, LONG usbInstance, const char* function, const char* text,
                                LONG level) {
    const std::string_view shownFunction = TextOrNull(function);
    const std::string_view shownText = TextOrNull(text);
    std::string line;
    // The 48 covers the stamp, brackets and numbers of a usual line, so that it is normally built
    // without growing the string again.
    line.reserve(48 + shownFunction.size() + shownText.size());
    AppendTimeStamp(line, time);
    line += "QM[";
    AppendNumber(line, usbInstance);
    line += "] ";
    qm::cmdlang::AppendOneLogLine(line, shownFunction);
    line += ":: ";
    qm::cmdlang::AppendOneLogLine(line, shownText);
    line += " :<";
    AppendNumber(line, level);
    line += ">\n";
    return line;
}

std::string FormatTraceLine(const SYSTEMTIME& time, const char* message) {
    std::string line;
    AppendTimeStamp(line, time);
    return line + qm::cmdlang::WithoutPassword(TextOrNull(message));
}

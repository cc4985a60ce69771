/*
 * Reads numbers and fields out of the data part of replies, in the manner of scanf. ReadInt and
 * ReadNumber each take one value from the front of a text, and Scan repeats them with a separator
 * between values until enough are read or something doesn't fit. The functions for particular
 * replies build on these and return nullopt, a short list or zero for data they can't use.
 */
#include "afconsole/rules/ReplyFields.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace qm::console {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// One "%d" at the front of `text`: the value and how many characters it took.
std::optional<std::pair<int, std::size_t>> ReadInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = i;
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Past the integer range the value saturates rather than wrap.
        if (value < LLONG_MAX / 10) value = value * 10 + (text[i] - '0');
        ++i;
    }
    // A sign or blanks without a digit are no number, the same as for "%d".
    if (i == digits) return std::nullopt;
    if (text[start] == '-') value = -value;
    // Longer digit runs are consumed in full but end at the int limits: "9999999999" reads as
    // 2147483647.
    value = std::clamp<long long>(value, INT_MIN, INT_MAX);
    return std::pair{static_cast<int>(value), i};
}

// One "%f" at the front of `text`.
std::optional<std::pair<double, std::size_t>> ReadNumber(std::string_view text) {
    // strtod needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    const char* begin = copy.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // This also turns away "inf" and "nan", which strtod accepts, and values too large for a
    // double.
    if (end == begin || !std::isfinite(value)) return std::nullopt;
    return std::pair{value, static_cast<std::size_t>(end - begin)};
}

// A mismatch ends the scan but keeps what was read: "1,2,x" gives 1 and 2. Callers have to check
// the size before they index.
template <typename T, typename Read>
std::vector<T> Scan(std::string_view text, std::size_t count, std::string_view separators, Read read) {
    std::vector<T> values;
    while (values.size() < count) {
        if (!values.empty()) {
            if (text.empty() || separators.find(text.front()) == std::string_view::npos) break;
            text.remove_prefix(1);
        }
        auto field = read(text);
        if (!field) break;
        values.push_back(field->first);
        text.remove_prefix(field->second);
    }
    return values;
}

}  // namespace

// The results are the values of kConnectDirect, kConnectController and kConnectUnknown in
// ExchangeRules.h and have to stay equal to them.
int ConnectKindOfIdentification(std::string_view data) {
    if (data.starts_with("0:DA-DA")) return 1;
    if (data.starts_with("0:XEPO-MCPU")) return 2;
    return 0;
}

std::vector<int> ScanInts(std::string_view text, std::size_t count, std::string_view separators) {
    return Scan<int>(text, count, separators, ReadInt);
}

std::vector<double> ScanNumbers(std::string_view text, std::size_t count) {
    return Scan<double>(text, count, ",", ReadNumber);
}

int MagnificationValue(double number) {
    // Clamped before the cast, since converting a double outside the int range is undefined.
    return static_cast<int>(std::clamp(std::trunc(number), double{INT_MIN}, double{INT_MAX}));
}

std::string MagnificationLabel(int magnification) {
    // The label is read from the value as a 16-bit integer.
    const short value = static_cast<short>(magnification);
    // MagnificationValue cuts 2.5 down to 2, so 2 is shown as 2.5 again.
    if (value == 2) return "2.5x";
    if (value == 0) return " ";
    return std::to_string(value) + "x";
}

std::optional<int> RotationInhibitOf(std::string_view data) {
    if (data.size() <= 2) return std::nullopt;
    // Skips two leading characters and reads at most three, so "0:1" gives 1.
    const std::vector<int> value = ScanInts(data.substr(2, 3), 1);
    if (value.empty()) return std::nullopt;
    return value[0];
}

// With "1:0,5,100,-100" the value is 5, the ends are 100 and -100, and the step is 200 / 10 = 20.
// A first end below the second is refused, so the span is never negative; a span under 10 gives a
// step of 0.
std::optional<OffsetSlider> OffsetSliderOf(std::string_view data) {
    const std::vector<int> values = ScanInts(data, 5, ":,");
    if (values.size() < 5 || values[3] < values[4]) return std::nullopt;
    // The span of two int ends needs a wider type; a tenth of it fits an int again.
    const long long span = static_cast<long long>(values[3]) - values[4];
    return OffsetSlider{values[2], values[3], values[4], static_cast<int>(span / 10)};
}

std::optional<std::vector<int>> Block19CodesOf(std::string_view data) {
    const std::size_t colon = data.find(':');
    if (colon == std::string_view::npos || colon == 0 || data.substr(0, colon) != "19") return std::nullopt;
    // May hold fewer than five codes, even none, when the list breaks off early.
    return ScanInts(data.substr(colon + 1), 5);
}

// The two digits choose the recipe and the third character is skipped unread; "19" alone gives 19
// with empty text. Recipe 0 means the reply was for neither.
RecipeReply RecipeReplyOf(std::string_view data) {
    const std::string_view rest = data.size() > 3 ? data.substr(3) : std::string_view{};
    if (data.starts_with("19")) return {19, std::string(rest)};
    if (data.starts_with("20")) return {20, std::string(rest)};
    return {0, {}};
}

}  // namespace qm::console

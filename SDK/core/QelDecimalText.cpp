#include "SDK/core/QelDecimalText.h"

#include "platform/base/Format.h"

namespace {

constexpr int kColumns = 30;

// The part right-aligned in a field of 30 columns; blanks where it has no digit.
std::string Column(double part) {
    std::string text = qm::Format("%30.0lf", part);
    if (text.size() > size_t(kColumns)) text = text.substr(text.size() - kColumns);
    return text;
}

}  // namespace

std::string QelDecimalToText(const DECIMAL& value) {
    const double high = double(value.Hi32) * 18446744073709551616.0;
    const double middle = double(ULONG(value.Lo64 >> 32)) * 4294967296.0;
    const double low = double(ULONG(value.Lo64 & 0xFFFFFFFFu));
    std::string sum = Column(low);
    // Middle into low, then high into the sum, stopping at the first column
    // where both have no digit and nothing is carried.
    for (const std::string& add : {Column(middle), Column(high)}) {
        int carry = 0;
        for (int i = kColumns - 1; i >= 0; --i) {
            bool a = sum[size_t(i)] != ' ', b = add[size_t(i)] != ' ';
            if (!a && !b && carry == 0) break;
            int d = (a ? sum[size_t(i)] - '0' : 0) + (b ? add[size_t(i)] - '0' : 0) + carry;
            carry = d / 10;
            sum[size_t(i)] = char('0' + d % 10);
        }
    }
    std::string text;
    if (value.sign != 0) text += '-';
    const int scale = value.scale;
    const int point = scale > 0 && scale <= kColumns ? kColumns - scale : -1;
    for (int i = 0; i < kColumns; ++i) {
        if (i == point) text += '.';
        char c = sum[size_t(i)];
        if (c != ' ') text += c;
        else if (point >= 0 && i >= point) text += '0';
    }
    return text;
}

/*
 * Turns a range answer into three doubles and converts doubles to 32-bit integers without an
 * out-of-range cast. The parser uses that conversion to reject numbers that could not be held in
 * tenths.
 */
#include "SDK/accessories/RangeReply.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace qm::sdk {

std::optional<DecimalRange> ParseDecimalRange(std::string_view reply) {
    if (reply.size() < 2) return std::nullopt;
    std::string_view rest = reply.substr(2);
    std::vector<double> numbers;
    while (numbers.size() < 4) {
        // Once three numbers are in, the whole remainder becomes a fourth, which ends the loop and
        // is not returned.
        const std::size_t comma = numbers.size() < 3 ? rest.find(',') : std::string_view::npos;
        const std::string field(rest.substr(0, comma));
        numbers.push_back(std::strtod(field.c_str(), nullptr));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (numbers.size() < 3) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i)
        if (!TruncatedLong(10.0 * numbers[i] + 0.1)) return std::nullopt;
    return DecimalRange{numbers[0], numbers[1], numbers[2]};
}

// The bounds lie one past each limit because the cast truncates toward zero: 2147483647.9 still
// gives 2147483647.
std::optional<LONG> TruncatedLong(double x) {
    // Written so that NaN fails both comparisons.
    if (!(x > static_cast<double>(INT_MIN) - 1.0 && x < static_cast<double>(INT_MAX) + 1.0)) return std::nullopt;
    return static_cast<LONG>(x);
}

LONG SaturatedLong(double x) {
    if (auto value = TruncatedLong(x)) return *value;
    if (std::isnan(x)) return 0;
    return x < 0 ? INT_MIN : INT_MAX;
}

}  // namespace qm::sdk

#include "SDK/accessories/RangeReply.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace qm::sdk {

std::optional<DecimalRange> ParseDecimalRange(std::string_view reply) {
    if (reply.size() < 2) return std::nullopt;
    std::string_view rest = reply.substr(2);
    std::vector<double> numbers;
    while (numbers.size() < 4) {
        const std::size_t comma = numbers.size() < 3 ? rest.find(',') : std::string_view::npos;
        const std::string field(rest.substr(0, comma));
        numbers.push_back(std::strtod(field.c_str(), nullptr));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (numbers.size() < 3) return std::nullopt;
    return DecimalRange{numbers[0], numbers[1], numbers[2]};
}

long TenthsOf(double units) { return static_cast<long>(10.0 * units + 0.1); }

}  // namespace qm::sdk

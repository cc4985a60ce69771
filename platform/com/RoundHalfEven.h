#pragma once
// Round half to even, as Automation does for reals going to integers.
#include <cmath>

namespace qm::com {

inline double RoundHalfEven(double d) {
    double f = std::floor(d);
    double diff = d - f;
    if (diff > 0.5) return f + 1;
    if (diff < 0.5) return f;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

}  // namespace qm::com

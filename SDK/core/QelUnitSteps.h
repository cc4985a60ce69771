#pragma once
// Accessory values that the controller speaks in physical units are held as
// whole steps. A physical bound or step becomes steps by truncation after a
// small addition that absorbs the representation error of the decimal
// value: 0.1 of a step for range values, 0.05 of a unit for values read
// back from the controller. Values from a reply may be anything: results
// beyond a LONG are held at its limits, and a value that is no number gives 0.
#include <cmath>

#include "platform/base/Types.h"

inline LONG QelTruncatedSteps(double steps) {
    if (!(steps == steps)) return 0;
    double whole = std::trunc(steps);
    if (whole >= 2147483647.0) return 2147483647;
    if (whole <= -2147483648.0) return LONG(-2147483647 - 1);
    return LONG(whole);
}

// A bound or step of a range: trunc(units * perUnit + 0.1).
inline LONG QelRangeSteps(double units, double perUnit) { return QelTruncatedSteps(units * perUnit + 0.1); }

// A value read back: trunc((units + 0.05) * perUnit).
inline LONG QelReadingSteps(double units, double perUnit) { return QelTruncatedSteps((units + 0.05) * perUnit); }

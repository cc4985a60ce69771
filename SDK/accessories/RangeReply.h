#pragma once
// The "rIFB<n>" answer of a lamp or the aperture stop: "<n>:lower,upper,step"
// in volts or millimetres, read as floating numbers.
#include <optional>
#include <string_view>

#include "platform/base/Types.h"

namespace qm::sdk {

struct DecimalRange {
    double lower;
    double upper;
    double step;
};

// From the third character on, split at commas into at most four numbers
// (the text after the last comma is the last number); nullopt with fewer
// than three, or when one of the three has no value in tenths.
std::optional<DecimalRange> ParseDecimalRange(std::string_view reply);

// trunc(x) as a 32-bit integer; nullopt for NaN, the infinities and what
// lies beyond.
std::optional<LONG> TruncatedLong(double x);

// trunc(x) held within the 32-bit integers (NaN gives 0), for numbers that
// are known to fit or are clamped afterwards.
LONG SaturatedLong(double x);

// A value in tenths from one in units, as the controller's ranges are taken:
// trunc(10 x + 0.1), saturated.
inline LONG TenthsOf(double units) { return SaturatedLong(10.0 * units + 0.1); }

}  // namespace qm::sdk

#pragma once
// The "rIFB<n>" answer of a lamp or the aperture stop: "<n>:lower,upper,step"
// in volts or millimetres, read as floating numbers.
#include <optional>
#include <string_view>

namespace qm::sdk {

struct DecimalRange {
    double lower;
    double upper;
    double step;
};

// From the third character on, split at commas into at most four numbers
// (the text after the last comma is the last number); nullopt with fewer
// than three.
std::optional<DecimalRange> ParseDecimalRange(std::string_view reply);

// A value in tenths from one in units, as the controller's ranges are taken:
// trunc(10 x + 0.1).
long TenthsOf(double units);

}  // namespace qm::sdk

/*
 * Converts between the aperture in tenths of a millimetre and the millimetre text of commands and
 * replies, keeping no state.
 */
#include "SDK/accessories/ApertureProtocol.h"

#include <cstdio>
#include <cstdlib>

#include "SDK/accessories/RangeReply.h"

namespace qm::aperture {

namespace {

std::string Printed(const char* format, double millimetres) {
    char text[48];
    std::snprintf(text, sizeof text, format, millimetres);
    return text;
}

}  // namespace

std::string ApertureText(LONG tenths) { return Printed("%3.1lf", static_cast<double>(tenths) / kTenths); }

std::string ApertureCommand(LONG controllerType, LONG tenths) {
    // 53 tenths become "cARC5.3" in the narrow format and "cARC 5.3" in the wide one, which pads
    // to four characters.
    const bool narrow = controllerType == 1 || controllerType == 2;
    return Printed(narrow ? "cARC%3.1lf" : "cARC%4.1lf", static_cast<double>(tenths) / kTenths);
}

HRESULT ReadingOfReply(std::string_view reply, std::optional<ApertureReading>& reading) {
    reading.reset();
    if (reply.size() <= 2) return S_OK;
    const double millimetres = std::strtod(std::string(reply).c_str(), nullptr);
    // The added 0.05 is half a tenth, so truncation rounds a positive reading to the nearest
    // tenth: 2.36 gives 24.1 and then 24.
    const std::optional<LONG> value = sdk::TruncatedLong((millimetres + 0.05) * kTenths);
    if (!value) return ORVEKQM_ERROR_BADRESPONSE;
    reading = ApertureReading{*value, millimetres};
    return S_OK;
}

// Nothing is added before truncating here, so 2.36 gives 23.
std::optional<LONG> ValueOfMillimetres(double millimetres) { return sdk::TruncatedLong(millimetres * kTenths); }

LONG DefaultAperture(double millimetres, LONG lower, LONG upper) {
    const LONG value = sdk::TenthsOf(millimetres);
    if (value < lower) return lower;
    if (value > upper) return upper;
    return value;
}

double CompensationRatio(double aperture, double millimetres) { return (aperture * 3.0) / (millimetres * 4.0); }

}  // namespace qm::aperture

#pragma once
// What the epi aperture stop says to the controller and how it reads the
// answers. Its Value is the aperture in tenths of a millimetre, whatever
// ValuePerUnit holds. Pure functions; the object does the talking.
#include <optional>
#include <string>
#include <string_view>

#include "SDK/core/OrvekQmTypes.h"
#include "platform/base/Errors.h"

namespace qm::aperture {

inline constexpr LONG kTenths = 10;

// The read's pre-fill: the aperture in millimetres ("%3.1lf").
std::string ApertureText(LONG tenths);
// "cARC%3.1lf" on controller types 1 and 2, "cARC%4.1lf" on the others.
std::string ApertureCommand(LONG controllerType, LONG tenths);

struct ApertureReading {
    LONG value;         // tenths of a millimetre
    double millimetres;
};
// `reading` stays empty for an answer of two characters or fewer (the stored
// aperture stands); ORVEKQM_ERROR_BADRESPONSE for a number no aperture holds
// (huge, infinite, NaN).
HRESULT ReadingOfReply(std::string_view reply, std::optional<ApertureReading>& reading);
// The value in tenths of an aperture a client sets in millimetres; nullopt
// beyond the 32-bit integers.
std::optional<LONG> ValueOfMillimetres(double millimetres);

// The position value line reports the aperture in twentieths of a millimetre.
inline LONG ValueOfLinePosition(LONG position) { return position / 2; }

// The default aperture of an objective whose crossing aperture is
// `millimetres`: trunc(10 r + 0.1) kept within the limits.
LONG DefaultAperture(double millimetres, LONG lower, LONG upper);
// The ratio of the aperture to that default; 0.75 when they are equal.
double CompensationRatio(double aperture, double millimetres);

}  // namespace qm::aperture

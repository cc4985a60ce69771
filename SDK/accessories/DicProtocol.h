#pragma once
// Steps and phase of the DIC prism, apart from the objects: 1000 steps make
// one wavelength, and the phase is counted from the calibration reference.
// Pure functions; the DIC prism and the presets object do the talking.
#include <cstdint>
#include <string>

#include "platform/base/Types.h"

namespace qm::dic {

inline constexpr LONG kStepsPerWave = 1000;
// A step count this far below the lower limit means out of the light path.
inline constexpr LONG kOutOfPathMargin = 100;
// Device values below this are taken as no shift at all.
inline constexpr LONG kShiftFloor = 7467;

// Wavelengths in whole steps: the magnitude truncated after adding 0.0001
// wavelengths (so 0.5 is 500 despite the float), the sign kept, so -0.25 is
// -250 and not one step short.
LONG WavesToSteps(double waves);
// The step count of a phase around the reference, held within the 32-bit
// integers (a reference the controller reports may lie anywhere).
LONG PhaseToSteps(double phase, LONG reference);
inline double StepsToPhase(LONG steps, LONG reference) {
    return (static_cast<double>(steps) - static_cast<double>(reference)) / kStepsPerWave;
}

// A read step count as the prism's value: 0 (out of the light path) below
// the lower limit minus the margin.
inline LONG ValueOfReading(LONG steps, LONG lowerLimit) {
    return std::int64_t{steps} < std::int64_t{lowerLimit} - kOutOfPathMargin ? 0 : steps;
}

// "cDIE%6d": the move to a step count (0 moves the prism out).
std::string MoveCommand(LONG steps);
// "cMPSA:0,0,8,%6d": a new calibration reference.
std::string SetReferenceCommand(LONG steps);

}  // namespace qm::dic

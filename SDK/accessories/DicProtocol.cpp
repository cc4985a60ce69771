/*
 * Turns phases of the DIC prism into whole motor steps and builds the command lines that carry
 * them. PhaseToSteps relies on WavesToSteps for the bounded conversion and adds the reference.
 */
#include "SDK/accessories/DicProtocol.h"

#include <climits>
#include <cmath>

#include "SDK/accessories/PresetCommands.h"
#include "platform/base/Format.h"

namespace qm::dic {

LONG WavesToSteps(double waves) {
    // Far beyond any prism's travel, and NaN, stay within a step count.
    constexpr double kMost = 1e9;
    // Written as a negated "less than" so that NaN lands here too and comes out as +1000000000.
    if (!(std::fabs(waves) < kMost / kStepsPerWave)) return waves < 0 ? -static_cast<LONG>(kMost) : static_cast<LONG>(kMost);
    const double magnitude = std::trunc((std::fabs(waves) + 0.0001) * kStepsPerWave);
    return static_cast<LONG>(waves < 0 ? -magnitude : magnitude);
}

LONG PhaseToSteps(double phase, LONG reference) {
    // Summed in 64 bits, since a reference near INT_MAX would overflow a LONG.
    const std::int64_t steps = std::int64_t{reference} + WavesToSteps(phase);
    if (steps > INT_MAX) return INT_MAX;
    if (steps < INT_MIN) return INT_MIN;
    return static_cast<LONG>(steps);
}

std::string MoveCommand(LONG steps) { return Format("cDIE%6d", static_cast<int>(steps)); }

std::string SetReferenceCommand(LONG steps) {
    return presets::PresetSend(presets::kDicUnit, 0, 0, presets::kReferenceSet) +
           Format(",%6d", static_cast<int>(steps));
}

}  // namespace qm::dic

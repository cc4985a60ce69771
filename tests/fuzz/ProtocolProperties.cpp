/*
 * Hands one answer to the lamp, aperture, range, turret and DIC units in turn and returns the
 * first broken property. Readings must come with one of two result codes and hold finite numbers;
 * calls cast to void are only run, so that a crash or a sanitizer report shows.
 */
#include "tests/fuzz/ProtocolProperties.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "SDK/accessories/ApertureProtocol.h"
#include "SDK/accessories/DeviceCalls.h"
#include "SDK/accessories/DicProtocol.h"
#include "SDK/accessories/LampProtocol.h"
#include "SDK/accessories/RangeReply.h"
#include "SDK/accessories/TurretProtocol.h"

namespace qm::fuzz {

std::string CheckProtocolUnits(std::string_view answer) {
    const std::string text(answer);
    for (const LONG perUnit : {1, 10}) {
        for (const bool led : {false, true}) {
            // Declared afresh in each pass, so a reading found after a refusal cannot be left from
            // the pass before.
            std::optional<lamp::LampReading> reading;
            const HRESULT hr = lamp::ReadingOfReply(answer, perUnit, led, reading);
            if (hr != S_OK && hr != ORVEKQM_ERROR_BADRESPONSE) return "lamp reading: an unexpected result";
            if (hr != S_OK && reading) return "lamp reading: a refused answer left a reading";
            if (reading && !std::isfinite(reading->voltage)) return "lamp reading: a voltage that is no number";
            (void)lamp::VoltsOfValue(sdk::NumberAt(text, 0), perUnit, led);
        }
        (void)lamp::ValueOfLineVoltage(sdk::NumberAtEnd(text, 3), perUnit == 1);
    }

    std::optional<aperture::ApertureReading> aperture;
    const HRESULT hr = aperture::ReadingOfReply(answer, aperture);
    if (hr != S_OK && hr != ORVEKQM_ERROR_BADRESPONSE) return "aperture reading: an unexpected result";
    if (aperture && !std::isfinite(aperture->millimetres)) return "aperture reading: millimetres that are no number";
    (void)aperture::ValueOfMillimetres(std::strtod(text.c_str(), nullptr));
    (void)aperture::DefaultAperture(std::strtod(text.c_str(), nullptr), 15, 80);

    if (auto range = sdk::ParseDecimalRange(answer)) {
        // The 0.1 lifts a product that lands just under a whole number before it is truncated: 2.5
        // gives 25.1 and so 25.
        for (const double bound : {range->lower, range->upper, range->step})
            if (!sdk::TruncatedLong(10.0 * bound + 0.1)) return "range: an accepted bound without a value in tenths";
    }

    // Zeroed because the DIC calls below use the first three entries whatever count the parser
    // returns.
    LONG numbers[4] = {};
    const int count = turret::ParseRangeReply(text, numbers);
    if (count < 0 || count > 4) return "turret range: a count beyond four";
    // The DIC prism reckons with whatever the controller reports.
    (void)dic::ValueOfReading(numbers[0], numbers[1]);
    (void)dic::StepsToPhase(numbers[0], numbers[1]);
    (void)dic::PhaseToSteps(std::strtod(text.c_str(), nullptr), numbers[2]);
    return {};
}

}  // namespace qm::fuzz

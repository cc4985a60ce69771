/*
 * Converts between lamp steps and the volts on the wire, and decodes the lamp kinds. A setting
 * goes out through VoltsOfValue and SetVoltsCommand and comes back through ReadingOfReply or, from
 * a value line, ValueOfLineVoltage. No state is kept, so callers pass the LED flag and steps per
 * volt each time.
 */
#include "SDK/accessories/LampProtocol.h"

#include <cstdio>
#include <cstdlib>

#include "SDK/accessories/RangeReply.h"

namespace qm::lamp {

bool IsLampType(LONG type) { return type == 1 || type == 2 || type == 7 || type == 8; }

bool IsLedType(LONG type) { return type == 7 || type == 8; }

LONG LampTypeOfProbe(LONG number, bool led) {
    if (number == 1 || number == 2) return led ? number + 6 : number;
    return IsLedType(number) ? number : 0;
}

bool ReadsLampKinds(LONG controllerType, LONG firmware) {
    if (controllerType == 4) return firmware >= 220;
    if (controllerType == 2) return firmware >= 320;
    return false;
}

bool LedFlagOfKinds(std::string_view answer, const LampChannel& channel) {
    return answer.size() >= 2 && answer[channel.kindIndex] == '1';
}

double VoltsOfValue(LONG value, LONG perUnit, bool led) {
    if (led) return (static_cast<double>(value) + 10.0) / 10.0;
    // Zero steps per volt gives 0 volts rather than a division by zero.
    return perUnit != 0 ? static_cast<double>(value) / perUnit : 0.0;
}

std::string VoltsText(double volts) {
    char text[32];
    std::snprintf(text, sizeof text, "%4.1lf", volts);
    return text;
}

std::string SetVoltsCommand(const LampChannel& channel, LONG controllerType, double volts) {
    char text[48];
    const bool narrow = controllerType == 1 || controllerType == 2;
    std::snprintf(text, sizeof text, narrow ? "%s%4.1lf" : "%s%5.1lf", channel.setVolts, volts);
    return text;
}

HRESULT ReadingOfReply(std::string_view reply, LONG perUnit, bool led, std::optional<LampReading>& reading) {
    reading.reset();
    if (reply.size() <= 3) return S_OK;
    const double volts = std::strtod(std::string(reply).c_str(), nullptr);
    // The added half step makes truncation round to the nearest step: an LED's 8.5 V gives 75.5,
    // so 75; a halogen lamp's 9.0 V at 10 per volt gives 90.5, so 90.
    const std::optional<LONG> value =
        sdk::TruncatedLong(led ? (volts - 1.0) * 10.0 + 0.5 : (volts + 0.05) * perUnit);
    if (!value) return ORVEKQM_ERROR_BADRESPONSE;
    // An LED shows its step number as Voltage, not the volts received.
    reading = LampReading{*value, led ? static_cast<double>(*value) : volts};
    return S_OK;
}

LONG ValueOfLineVoltage(LONG tenths, bool led) {
    if (!led) return tenths;
    return sdk::SaturatedLong((tenths / 10.0 - 1.0) * 10.0 + 0.5);
}

}  // namespace qm::lamp

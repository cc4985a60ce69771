#pragma once
// What the two lamps say to the controller and how they read the answers.
// The transmitted-light (DIA) and reflected-light (EPI) lamps differ only in
// their commands, probe numbers and texts, gathered in one LampChannel each;
// the conversions between lamp steps and the controller's volts are shared.
// Pure functions; the lamp objects do the talking.
#include <optional>
#include <string>
#include <string_view>

#include "SDK/core/OrvekQmTypes.h"
#include "platform/base/Errors.h"

namespace qm::lamp {

struct LampChannel {
    const char* readOn;       // GetStatusData: the lamp's switch
    const char* setOn;        // SendStatusData: the lamp's switch
    const char* camera;       // the fixed camera voltage
    const char* increase;     // one step up
    const char* decrease;     // one step down
    const char* readVolts;    // the setting in volts
    const char* setVolts;     // followed by the volts, "%4.1lf" or "%5.1lf"
    std::size_t kindIndex;    // the lamp's digit in the "rLRK" answer
    bool reflected;           // which lamp key of the old XEPO settings decides
    const char* onLine;       // value lines while mounted
    const char* voltageLine;
};

inline constexpr LampChannel kDiaChannel{"rLSR", "cLMS", "cLVC", "cLVA1", "cLVB1", "rLVR", "cLMC", 1, false,
                                         "DEVICE VALUE: DIA LAMP ISON", "DEVICE VALUE: DIA LAMP VOLTAGE"};
inline constexpr LampChannel kEpiChannel{"rLRD", "cLRC", "cLRI", "cLRG1", "cLRH1", "rLRF", "cLRE", 0, true,
                                         "DEVICE VALUE: EPI LAMP ISON", "DEVICE VALUE: EPI LAMP VOLTAGE"};

// The mount status lines and probes name the lamp kind: 1 internal and 2
// external halogen, 7 internal and 8 external LED.
inline constexpr LONG kHalogenSteps = 10;  // ValuePerUnit of a halogen lamp: tenths of a volt
inline constexpr LONG kLedUpper = 110;     // an LED's steps run 0 to 110
bool IsLampType(LONG type);
bool IsLedType(LONG type);
// The probe's number with the LED flag found before it: 1 and 2 become 7
// and 8 with the flag; 7 and 8 stand; anything else is 0 (not mounted).
LONG LampTypeOfProbe(LONG number, bool led);

// Whether the controller is asked for its lamp kinds ("rLRK"): type 4 from
// firmware 220, type 2 from 320.
bool ReadsLampKinds(LONG controllerType, LONG firmware);
// The lamp's LED flag from the "rLRK" answer (one digit per lamp, reflected
// first); unset for an answer shorter than two characters.
bool LedFlagOfKinds(std::string_view answer, const LampChannel& channel);

// The controller's volts of a setting: (value + 10) / 10 for an LED, else
// value / perUnit.
double VoltsOfValue(LONG value, LONG perUnit, bool led);
// The setting as the read is pre-filled with ("%4.1lf").
std::string VoltsText(double volts);
// The set command filled with volts: four characters wide on controller
// types 1 and 2, five on the others.
std::string SetVoltsCommand(const LampChannel& channel, LONG controllerType, double volts);

// The setting read back: Value in steps and Voltage as the member shows it.
struct LampReading {
    LONG value;
    double voltage;
};
// `reading` stays empty for an answer of three characters or fewer (the
// stored setting stands); ORVEKQM_ERROR_BADRESPONSE for a number no setting
// holds (huge, infinite, NaN).
HRESULT ReadingOfReply(std::string_view reply, LONG perUnit, bool led, std::optional<LampReading>& reading);

// A voltage value line (tenths of a volt) in steps: unchanged for a halogen
// lamp, trunc((v / 10 - 1) x 10 + 0.5) for an LED.
LONG ValueOfLineVoltage(LONG tenths, bool led);

// The setting after the camera voltage command.
inline LONG CameraValue(bool led) { return led ? 75 : 90; }

}  // namespace qm::lamp

#pragma once
// What the presets object says to the controller and how it reads the
// answers, apart from the object: observation modes and preset units, the
// user modes' definitions, lamp on/off presets, the value texts of memorised
// and user presets, and the per-objective preset strings and last values of
// controller type 4. Pure functions and tables.
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

namespace qm::presets {

inline constexpr long kAllModes = 15;

// Observation modes 1-5 and 7-12 (there is no mode 6).
bool IsObservationMode(long mode);
bool IsUserMode(long mode);
inline bool IsObjectivePosition(long position) { return position >= 1 && position <= 5; }

// The controller unit an accessory argument addresses; nullopt: refused.
enum class UnitColumn { Interlock, Memorised, User };
std::optional<int> PresetUnit(long accessory, UnitColumn column);

// --- user modes' definitions (controller types 1 and 2) -------------------------

// 'A' to 'E' for objective positions 1 to 5, '1' for any other.
char ObjectiveCharacter(long position);
// "cMCS%X:" and the sixteen characters of the definition; nullopt for an
// optional mode outside 0-11.
std::optional<std::string> ModeDefinitionCommand(long mode, long optionalMode, bool interlock, long position);

struct ModeDefinition {
    long optionalMode = -1;
    long interlock = 0;
    long position = 0;
    // The nine characters DIC and Fluorescence 1 share without interlock:
    // DIC only when the cube at position 3 is a DIC block.
    bool dicOrFluorescence = false;
};
// The objective character and the nine mode characters of a definition.
ModeDefinition DecodeModeDefinition(std::string_view ten);
// The optional mode of a shared definition once the cube is known.
long SharedDefinitionMode(long fluorescenceMode, bool dicCube);

// --- lamp on/off presets ------------------------------------------------------------

// Lamp states: 1 on, 0 off, 3 not used.
struct LampStates {
    int reflected;
    int transmitted;
};
std::optional<LampStates> LampStatesOf(long lampPreset);
std::optional<long> LampPresetOf(int reflected, int transmitted);

// --- memorised and user value texts -------------------------------------------------

// A lamp voltage; an LED's value (type 5 or more) first becomes (trunc + 10) / 10.
std::string LampValueText(double value, long lampType);
// "%3.1lf", "%8d" and "%4d" (integer parts toward zero).
std::string ApertureValueText(double value);
std::string FocusValueText(double value);
std::string NdFilterValueText(double value);
// "%6d" of a device step count.
std::string StepsValueText(long steps);

// --- per-objective presets (controller type 4) -------------------------------------

// The sixteen characters of "cMCS%X:%s%d".
std::string PresetString(long mode, long illuminant, long aperture, long filterPosition, long epiLampType,
                         long diaLampType);
struct PresetChoices {
    long illuminant;
    long aperture;
    long filterPosition;
};
// From the characters after the reply's "m:"; nullopt with fewer than six.
std::optional<PresetChoices> DecodePresetString(std::string_view text, long epiLampType, long diaLampType);
// The six characters a mode starts with after a reset.
std::string DefaultPresetString(long mode);
// Whether a cached preset string still passes its mode's default test.
bool PresetStringIsDefault(long mode, std::string_view preset);

// The fourteen characters of "cMCV%X:%s%d".
std::string LastValueText(double epi, double dia, double aperture, long epiLampType, long diaLampType);
struct LastValues {
    double epi;
    double dia;
    double aperture;
};
// From the whole reply ("m:" and the fields); fields past its end read as 0.
LastValues DecodeLastValue(std::string_view reply, long epiLampType, long diaLampType);
std::string DefaultLastValue(long epiLampType, long diaLampType);

}  // namespace qm::presets

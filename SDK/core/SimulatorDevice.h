#pragma once
// Slot 0: the simulated microscope. What it plays (controller type and
// composition) comes from "OrvekQM.ini" in the user's data folder, which the
// simulator set-up tool writes; the same file keeps the lamp kinds of an old
// XEPO controller. The state is process-wide and shared by every device
// object and accessory of the process.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

namespace qm::simulator {

inline constexpr std::size_t kAccessoryStringLength = 16;
inline constexpr int kCustomEntries = 9;

struct CustomEntry {
    char code[14] = "0000000000000";
    char name[21] = {};
    LONG values[3] = {};
    char texts[4][11] = {};
};

// The simulated element values the accessory objects read and write.
struct SimulatedElements {
    std::array<LONG, 5> objectiveCodes{};                  // nosepiece positions 1 to 5
    std::array<std::array<LONG, 4>, 4> filterBlocks{};     // cassette positions 1 to 4
    LONG objectivePosition = 1;
    LONG filterBlockPosition = 1;
    std::array<CustomEntry, kCustomEntries> customEntries{};
};

struct SimulatorState {
    LONG controllerType = 1;
    char accessoryString[kAccessoryStringLength + 1] = {};
    bool intelligentNosepiece = false;
    LONG epiLamp = 0;
    LONG diaLamp = 0;
    SimulatedElements elements;
};

// The simulator of this process.
SimulatorState& Simulator();

// "<user data folder>\OrvekQM.ini".
std::string SettingsFileName();

// Reads [SIMULATION] and sets the simulator's state; the module does this
// once when it is loaded. A missing file or key gives the defaults.
void LoadSimulatorSettings();
// The default composition of a controller type (1 to 7).
const char* DefaultAccessoryString(LONG controllerType);

// The digit at that position of the simulated composition; 0 outside it.
int GetSimulationWhoDigit(int position);

// [XEPO_LAMP] "EPI" and "DIA" (default 0) into the lamp settings, and back.
void ReadLampSettings();
void WriteLampSettings();
// ReadLampSettings the first time in the process, nothing afterwards: the
// settings are process-wide and this process's own changes are kept in them,
// so every device object after the first would read what is already there.
void ReadLampSettingsOnce();

// The simulator's answer to a read (with its kind letter); nullopt leaves
// the caller's prefilled value.
std::optional<std::string> AnswerRead(std::string_view text);

}  // namespace qm::simulator

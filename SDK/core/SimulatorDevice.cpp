/*
 * Plays a microscope from process-wide state instead of hardware. LoadSimulatorSettings fills the
 * controller type, composition and element values from the settings file, and AnswerRead then
 * derives its replies from the composition string. The lamp settings go to and from the same file
 * by their own functions and are not touched by a load.
 */
#include "SDK/core/SimulatorDevice.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "SDK/core/SdkFolders.h"
#include "platform/base/PrivateProfile.h"

namespace qm::simulator {

namespace {

constexpr const char* kSimulationSection = "SIMULATION";
constexpr const char* kLampSection = "XEPO_LAMP";
constexpr const char* kNoAccessories = "0000000000000000";

// The composition digit "rCSB<n>" reports for each n (-1: none).
int CsbPosition(int n) {
    // The index is n and the value a position in the composition string; 2 and 3 share position 1,
    // and 4 and 5 share position 2.
    static constexpr int kPositions[10] = {-1, 0, 1, 1, 2, 2, 3, 4, 5, 6};
    return n >= 0 && n <= 9 ? kPositions[n] : -1;
}

bool IsLampKind(int digit) { return digit == 7 || digit == 8; }

}  // namespace

SimulatorState& Simulator() {
    // One shared instance, created on first use; callers get a reference and change the state in
    // place.
    static SimulatorState state;
    return state;
}

// Asking for the file as a sub-folder creates the folder it lies in.
std::string SettingsFileName() { return GetUserDataFolder("OrvekQM.ini"); }

const char* DefaultAccessoryString(LONG controllerType) {
    switch (controllerType) {
        case 2: return "1421121000000000";
        case 3: return "1000020000000000";
        case 4: return "1421100000000000";
        case 5:
        case 6: return "1400000000000000";
        case 7: return "2000000000000000";
        default: return "1411111000000000";
    }
}

void LoadSimulatorSettings() {
    SimulatorState& state = Simulator();
    std::string file = SettingsFileName();
    LONG type = static_cast<LONG>(GetPrivateProfileIntA(kSimulationSection, "DEVICE", 1, file.c_str()));
    // Keeps the type within 1 to 7, so a DEVICE value of 9 is played as type 1.
    if (type < 1 || type > 7) type = 1;
    state.controllerType = type;

    char key[16];
    // The key depends on the type, so each type keeps its own composition: type 3 reads "WHO03".
    std::snprintf(key, sizeof key, "WHO%02d", static_cast<int>(type));
    // Room for a longer value, so that one that is too long is seen as such.
    char who[64] = {};
    GetPrivateProfileStringA(kSimulationSection, key, DefaultAccessoryString(type), who, sizeof who, file.c_str());
    // A composition of the wrong length is replaced as a whole by sixteen zeros, not padded or
    // cut. This also makes the fixed-size copy below fit, terminator included.
    if (std::strlen(who) != kAccessoryStringLength) std::strcpy(who, kNoAccessories);
    std::memcpy(state.accessoryString, who, kAccessoryStringLength + 1);
    // A leading '2' is moved into the flag and stored as '1', so reads of the composition do not
    // show it. The default of type 7, "2000000000000000", becomes "1000000000000000" with the flag
    // set. The flag must be taken before the digit is rewritten.
    state.intelligentNosepiece = state.accessoryString[0] == '2';
    if (state.intelligentNosepiece) state.accessoryString[0] = '1';

    SimulatedElements& elements = state.elements;
    // Each load starts the elements afresh: positions return to 1 and custom entries to their
    // blank form.
    elements = SimulatedElements{};
    elements.objectiveCodes = {1, 2, 3, 4, 5};
    // Types 1 and 2 get other blocks in cassette positions 3 and 4 than the remaining types.
    bool older = type == 1 || type == 2;
    elements.filterBlocks[0] = {1, 0, 0, 0};
    elements.filterBlocks[1] = {2, 0, 0, 0};
    elements.filterBlocks[2] = older ? std::array<LONG, 4>{3, 0, 0, 0} : std::array<LONG, 4>{4, 5, 2, 2};
    elements.filterBlocks[3] = older ? std::array<LONG, 4>{4, 5, 2, 2} : std::array<LONG, 4>{5, 22, 2, 3};
}

int GetSimulationWhoDigit(int position) {
    const char* who = Simulator().accessoryString;
    // The negative test must come before the cast to an unsigned type. Until settings are loaded
    // the string is empty and each position gives 0.
    if (position < 0 || static_cast<std::size_t>(position) >= std::strlen(who)) return 0;
    return who[position] - '0';
}

void ReadLampSettings() {
    std::string file = SettingsFileName();
    SimulatorState& state = Simulator();
    state.epiLamp = static_cast<LONG>(GetPrivateProfileIntA(kLampSection, "EPI", 0, file.c_str()));
    state.diaLamp = static_cast<LONG>(GetPrivateProfileIntA(kLampSection, "DIA", 0, file.c_str()));
}

void ReadLampSettingsOnce() {
    // The flag covers calls through this function; calling ReadLampSettings directly still reads
    // the file again and overwrites the settings in memory.
    static std::once_flag read;
    std::call_once(read, ReadLampSettings);
}

void WriteLampSettings() {
    std::string file = SettingsFileName();
    const SimulatorState& state = Simulator();
    char value[16];
    std::snprintf(value, sizeof value, "%d", static_cast<int>(state.epiLamp));
    WritePrivateProfileStringA(kLampSection, "EPI", value, file.c_str());
    std::snprintf(value, sizeof value, "%d", static_cast<int>(state.diaLamp));
    WritePrivateProfileStringA(kLampSection, "DIA", value, file.c_str());
}

// Only the first four characters select the answer, and they are compared with the kind letter.
std::optional<std::string> AnswerRead(std::string_view text) {
    std::string_view head = text.substr(0, 4);
    if (head == "rWHO") return std::string(Simulator().accessoryString);
    if (head == "rCSB" && text.size() > 4 && text[4] >= '0' && text[4] <= '9') {
        int n = text[4] - '0';
        int position = CsbPosition(n);
        // With the composition "1411111000000000", "rCSB2" looks at position 1 and answers "2:4";
        // "rCSB0" has no position and answers "0:0".
        int digit = position < 0 ? 0 : GetSimulationWhoDigit(position);
        return std::to_string(n).append(":").append(std::to_string(digit));
    }
    if (head == "rLRK") {
        // One character for each of positions 1 and 2, in that order: a composition starting "170"
        // answers "10".
        return std::string(1, IsLampKind(GetSimulationWhoDigit(1)) ? '1' : '0') +
               (IsLampKind(GetSimulationWhoDigit(2)) ? '1' : '0');
    }
    return std::nullopt;
}

}  // namespace qm::simulator

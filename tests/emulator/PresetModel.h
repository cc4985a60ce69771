#pragma once
// The emulated controller's observation presets: the memorised and user
// values per unit, observation mode and objective position ("rMPR",
// "cMPS"), the DIC prism's calibration reference in unit A, the lamp on/off
// presets per mode (units 2 and 4), interlocks per unit ("rCSH", "cCSG"),
// the user modes' definitions ("rMCR", "cMCS"), the per-objective preset
// strings, last values and default flags of controller type 4, and the
// current, initial and lamp modes. Units and modes travel as one upper-case
// hexadecimal digit.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace qm::emulator {

class PresetModel {
public:
    static constexpr int kDefaultReference = 8286;

    // What "adjust" takes: the unit's present value as the controller would
    // store it (user values of unit A in thousandths around the reference).
    using PresentValue = std::function<std::string(int unit, bool user)>;

    // The replies of a preset command; nullopt when the command is none of
    // the presets'.
    std::optional<std::vector<std::string>> Answer(std::string_view command, const PresentValue& present);

    // What the tables hold (the factory value where nothing was stored).
    std::string Memorised(int unit, int mode, int position) const;
    std::string User(int unit, int mode, int position) const;
    int Reference() const { return m_reference; }
    int Interlock(int unit) const;
    std::string ModeDefinition(int mode) const;
    std::string ObjectivePreset(int mode, int position) const;
    std::string LastValue(int mode, int position) const;
    int ObservationMode() const { return m_observationMode; }

private:
    using Replies = std::vector<std::string>;
    using Key = std::tuple<int, int, int>;  // unit, mode, position
    Replies ReadPreset(std::string_view command);
    Replies SendPreset(std::string_view command, const PresentValue& present);
    Replies ReadModeDefinition(std::string_view command);
    Replies SendModeDefinition(std::string_view command);
    Replies ResetObjective(std::string_view command);
    Replies ReadDefaultFlag(std::string_view command);
    Replies SendLastValue(std::string_view command);
    Replies ReadLastValue(std::string_view command);
    static Key KeyOf(int unit, int mode, int position);
    static std::string Factory(int unit, bool user);

    std::map<Key, std::string> m_memorised;
    std::map<Key, std::string> m_user;
    int m_reference = kDefaultReference;
    std::map<int, int> m_interlocks;
    std::map<int, std::string> m_modeDefinitions;
    std::map<std::pair<int, int>, std::string> m_objectivePresets;
    std::map<std::pair<int, int>, std::string> m_lastValues;
    int m_observationMode = 1;
    int m_initialMode = 0;
    int m_lampMode = 3;
};

}  // namespace qm::emulator

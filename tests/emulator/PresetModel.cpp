/*
 * Parses the preset commands, keeps what they store and builds the reply lines. Answer picks a
 * handler by the command's head; the handler checks the arguments, reads or changes the maps and
 * the plain mode fields, and returns a refusal, an answer or a completion. The maps hold stored
 * entries and nothing else: a lookup that finds none gives the factory value, so a reset is an
 * erase. A refused command leaves the state as it was, because the checks come before the change.
 */
#include "tests/emulator/PresetModel.h"

#include "SDK/core/CommandLanguage.h"
#include "platform/base/Format.h"
#include "tests/emulator/ModelReplies.h"

namespace qm::emulator {

using namespace qm::cmdlang;

namespace {

constexpr int kDicUnit = 0xA;
// Stands for every mode at once in cMCT and rMCU. It lies outside the modes 1 to 12, so IsMode
// refuses it and ModeAndPosition lets it through on request.
constexpr int kAllModes = 0xF;
constexpr std::size_t kDefinitionLength = 16;
// The width of the default text in LastValue: two fields of five characters and one of four,
// blanks included.
constexpr std::size_t kLastValueLength = 14;

// One upper-case hexadecimal digit; a lower-case one is refused as the
// controller refuses it.
std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}
// An index past the end gives nullopt, so callers may parse the digit first and check the length
// afterwards.
std::optional<int> HexAt(std::string_view text, std::size_t at) {
    return at < text.size() ? HexDigit(text[at]) : std::nullopt;
}

// Observation modes: 1-5 and 7-12; 0 (none) where the command allows it.
bool IsMode(int mode, bool noneToo) { return (mode >= 1 && mode <= 12 && mode != 6) || (noneToo && mode == 0); }
bool IsPresetUnit(int unit) {
    return unit == 2 || unit == 3 || unit == 4 || unit == 5 || unit == 7 || unit == 8 || unit == kDicUnit;
}
// Unit 9 has an interlock but no preset values: rCSH and cCSG take it, while rMPR and cMPS refuse
// it.
bool IsInterlockUnit(int unit) { return IsPresetUnit(unit) || unit == 9; }
// The lamp on/off presets are kept per mode, whatever the objective.
bool IsLampSwitchUnit(int unit) { return unit == 2 || unit == 4; }

// Empty parts are kept: "1,3,5," gives four parts, the last one empty, and an empty text gives one
// empty part. The parts are views into the given text and last no longer than it does.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return parts;
        text.remove_prefix(comma + 1);
    }
}

// Depends on the mode alone, so the five positions of a mode start alike. ReadDefaultFlag compares
// with the same strings, so a change here also changes what counts as default.
std::string DefaultObjectivePreset(int mode) {
    switch (mode) {
        case 1: return "1200110000000000";
        case 2: return "1200210000000000";
        case 4: return "1200310000000000";
        case 5: return "1200410000000000";
        default: return "AAAAAA0000000000";
    }
}

// "<mode><position>" of the type-4 per-objective commands.
std::optional<std::pair<int, int>> ModeAndPosition(std::string_view text, bool allModes) {
    // "C3" gives mode 12 and position 3. "F3" passes when allModes is set, and "63" is refused
    // because there is no mode 6.
    if (text.size() != 2) return std::nullopt;
    auto mode = HexDigit(text[0]);
    auto position = Number(text.substr(1));
    if (!mode || !position || *position < 1 || *position > 5) return std::nullopt;
    if (!IsMode(*mode, false) && !(allModes && *mode == kAllModes)) return std::nullopt;
    return std::pair{*mode, *position};
}

}  // namespace

// Lamp units 2 and 4 share one entry for all positions: a value sent for unit 2, mode 1, position
// 3 is also read at position 5. Each access to m_memorised and m_user has to build its key here,
// or the two sides would miss each other.
PresetModel::Key PresetModel::KeyOf(int unit, int mode, int position) {
    return {unit, mode, IsLampSwitchUnit(unit) ? 0 : position};
}

// For unit A the two kinds differ: the memorised value starts at the reference position itself,
// 8286, while the user value counts from the reference and so starts at 0.
std::string PresetModel::Factory(int unit, bool user) {
    switch (unit) {
        case 2: case 4: return "1";
        case 3: case 5: return "9.0";
        case 7: return "1.2";
        case kDicUnit: return user ? "0" : Format("%d", kDefaultReference);
        default: return "0";
    }
}

// Looks up with find and not with the index operator, which would store an empty text for a key
// that was merely read.
std::string PresetModel::Memorised(int unit, int mode, int position) const {
    auto it = m_memorised.find(KeyOf(unit, mode, position));
    return it != m_memorised.end() ? it->second : Factory(unit, false);
}
std::string PresetModel::User(int unit, int mode, int position) const {
    auto it = m_user.find(KeyOf(unit, mode, position));
    return it != m_user.end() ? it->second : Factory(unit, true);
}
// A unit whose interlock was not set reads 1; cCSG accepts 0 to 2.
int PresetModel::Interlock(int unit) const {
    auto it = m_interlocks.find(unit);
    return it != m_interlocks.end() ? it->second : 1;
}
std::string PresetModel::ModeDefinition(int mode) const {
    auto it = m_modeDefinitions.find(mode);
    return it != m_modeDefinitions.end() ? it->second : std::string(kDefinitionLength, '0');
}
std::string PresetModel::ObjectivePreset(int mode, int position) const {
    auto it = m_objectivePresets.find({mode, position});
    return it != m_objectivePresets.end() ? it->second : DefaultObjectivePreset(mode);
}
std::string PresetModel::LastValue(int mode, int position) const {
    auto it = m_lastValues.find({mode, position});
    return it != m_lastValues.end() ? it->second : std::string("  9.0  9.0 1.2");
}

// Nullopt means the head is unknown here and the caller may try elsewhere. A known head with bad
// arguments gets a refusal line instead.
std::optional<std::vector<std::string>> PresetModel::Answer(std::string_view command, const PresentValue& present) {
    const std::string_view head = command.substr(0, kHeadLength);
    const std::string_view arguments = ArgumentsOf(command);
    if (head == "rMPR") return ReadPreset(command);
    if (head == "cMPS") return SendPreset(command, present);
    if (head == "rMCR") return ReadModeDefinition(command);
    if (head == "cMCS") return SendModeDefinition(command);
    if (head == "cMCT") return ResetObjective(command);
    if (head == "rMCU") return ReadDefaultFlag(command);
    if (head == "cMCV") return SendLastValue(command);
    if (head == "rMCW") return ReadLastValue(command);
    if (head == "rCSH") {
        auto unit = HexAt(arguments, 0);
        if (arguments.size() != 1 || !unit || !IsInterlockUnit(*unit)) return Refuse(command, kParameterError);
        return Answered(command, Format("%X:%d", *unit, Interlock(*unit)));
    }
    if (head == "cCSG") {
        auto unit = HexAt(arguments, 0);
        // The length is tested before the colon is looked at, and three characters are the least
        // that hold unit, colon and one digit of the value.
        if (!unit || !IsInterlockUnit(*unit) || arguments.size() < 3 || arguments[1] != ':')
            return Refuse(command, kParameterError);
        // Text that is no number becomes -1, so the range check below refuses it together with
        // values out of range.
        const int value = Number(arguments.substr(2)).value_or(-1);
        if (value < 0 || value > 2) return Refuse(command, kParameterError);
        m_interlocks[*unit] = value;
        return Completed(command);
    }
    if (head == "cMCC") {
        auto mode = HexAt(arguments, 0);
        if (arguments.size() != 1 || !mode || !IsMode(*mode, false)) return Refuse(command, kParameterError);
        // Kept for rMCD and ObservationMode(). The preset commands carry a mode of their own and
        // do not look at this one.
        m_observationMode = *mode;
        return Completed(command);
    }
    if (head == "rMCD") return Answered(command, Format("%X", m_observationMode));
    if (head == "cCSE") {
        // "cCSE<mode>", or "cCSE0:" and the definition that "no change" keeps.
        auto mode = HexAt(arguments, 0);
        const bool plain = arguments.size() == 1 && mode && IsMode(*mode, false);
        // An empty optional is unequal to 0, so a missing or bad digit fails here without a test
        // of its own. The long form is 18 characters: the digit 0, the colon and the sixteen of
        // the definition.
        const bool none = mode == 0 && arguments.size() == 2 + kDefinitionLength && arguments[1] == ':';
        if (!plain && !none) return Refuse(command, kParameterError);
        // One of the two forms matched, so mode holds a value. After the long form rCSF answers 0.
        m_initialMode = *mode;
        return Completed(command);
    }
    if (head == "rCSF") return Answered(command, Format("%X", m_initialMode));
    if (head == "cLMA") {
        auto mode = Number(arguments);
        if (!mode || *mode < 0 || *mode > 3) return Refuse(command, kParameterError);
        m_lampMode = *mode;
        return Completed(command);
    }
    if (head == "rLMB") return Answered(command, Format("%d", m_lampMode));
    return std::nullopt;
}

// "<unit>:<mode>,<position>,<operation>[,<value>]"
namespace {
// The value is a view into the command's text. Its absence differs from an empty value, which a
// closing comma produces.
struct PresetAddress {
    int unit;
    int mode;
    int position;
    int operation;
    std::optional<std::string_view> value;
};
// "A:1,3,5,12" gives unit 10, mode 1, position 3, operation 5 and the value "12". This checks the
// form alone; which units, modes and operations are allowed is left to ReadPreset and SendPreset.
std::optional<PresetAddress> AddressOf(std::string_view arguments) {
    auto unit = HexAt(arguments, 0);
    if (!unit || arguments.size() < 2 || arguments[1] != ':') return std::nullopt;
    const auto parts = SplitAtCommas(arguments.substr(2));
    if (parts.size() < 3 || parts.size() > 4 || parts[0].size() != 1) return std::nullopt;
    auto mode = HexDigit(parts[0][0]);
    auto position = Number(parts[1]);
    auto operation = Number(parts[2]);
    // Number accepts a minus sign, so a negative position has to be refused here. Position 0
    // passes.
    if (!mode || !position || !operation || *position < 0) return std::nullopt;
    PresetAddress address{*unit, *mode, *position, *operation, std::nullopt};
    if (parts.size() == 4) address.value = parts[3];
    return address;
}
}  // namespace

PresetModel::Replies PresetModel::ReadPreset(std::string_view command) {
    auto a = AddressOf(ArgumentsOf(command));
    // A read carries no value, so a fourth part is refused. Mode 0 is allowed here as in
    // SendPreset.
    if (!a || a->value || !IsPresetUnit(a->unit) || !IsMode(a->mode, true)) return Refuse(command, kParameterError);
    std::string value;
    // The operation numbers are the ones that reset the same store in SendPreset: 0 for memorised,
    // 3 for user and 6 for the reference. Operation 6 on a unit other than A falls through to the
    // refusal.
    if (a->operation == 6 && a->unit == kDicUnit) value = Format("%d", m_reference);
    else if (a->operation == 0) value = Memorised(a->unit, a->mode, a->position);
    else if (a->operation == 3) value = User(a->unit, a->mode, a->position);
    else return Refuse(command, kParameterError);
    // The address is repeated as it was asked, with the position given even for lamp units. A new
    // model answers rMPRA:1,3,6 with A:1,3,6,8286.
    return Answered(command, Format("%X:%X,%d,%d,%s", a->unit, a->mode, a->position, a->operation, value.c_str()));
}

PresetModel::Replies PresetModel::SendPreset(std::string_view command, const PresentValue& present) {
    auto a = AddressOf(ArgumentsOf(command));
    if (!a || !IsPresetUnit(a->unit) || !IsMode(a->mode, true)) return Refuse(command, kParameterError);
    // Operations come in threes, 0 to 2 for memorised values, 3 to 5 for user values and 6 to 8
    // for the reference: reset, take the present value, store the sent one. The last of each three
    // needs a value and the others must come without.
    const bool withValue = a->operation == 2 || a->operation == 5 || a->operation == 8;
    if (withValue != a->value.has_value()) return Refuse(command, kParameterError);
    std::string value;
    if (a->value) {
        value = std::string(*a->value);
        // Padding before the value is dropped, so "  9.0" is stored as "9.0" like the factory
        // text. An empty or all-blank value is refused.
        const std::size_t first = value.find_first_not_of(' ');
        if (first == std::string::npos) return Refuse(command, kParameterError);
        value.erase(0, first);
    }
    const Key key = KeyOf(a->unit, a->mode, a->position);
    switch (a->operation) {
        case 0: m_memorised.erase(key); break;
        case 1: m_memorised[key] = present(a->unit, false); break;
        case 2: m_memorised[key] = value; break;
        case 3: m_user.erase(key); break;
        case 4: m_user[key] = present(a->unit, true); break;
        case 5: m_user[key] = value; break;
        case 6: case 7: case 8: {
            if (a->unit != kDicUnit) return Refuse(command, kParameterError);
            if (a->operation == 6) {
                m_reference = kDefaultReference;
            } else if (a->operation == 7) {
                // A present value that is not a whole number leaves the reference as it is, and
                // the command still completes.
                m_reference = Number(present(kDicUnit, false)).value_or(m_reference);
            } else {
                auto steps = Number(value);
                if (!steps) return Refuse(command, kParameterError);
                m_reference = *steps;
            }
            break;
        }
        default: return Refuse(command, kParameterError);
    }
    return Completed(command);
}

// Types 1 and 2 read "<mode>" and answer its sixteen characters; type 4
// reads "<mode><position>" and answers them followed by the position.
PresetModel::Replies PresetModel::ReadModeDefinition(std::string_view command) {
    const std::string_view arguments = ArgumentsOf(command);
    if (arguments.size() == 1) {
        auto mode = HexDigit(arguments[0]);
        if (!mode || *mode < 7 || *mode > 12) return Refuse(command, kParameterError);
        return Answered(command, Format("%X:%s", *mode, ModeDefinition(*mode).c_str()));
    }
    // On a new model rMCR13 answers "1:", the sixteen characters 1200110000000000 and then the
    // position 3.
    auto address = ModeAndPosition(arguments, false);
    if (!address) return Refuse(command, kParameterError);
    auto [mode, position] = *address;
    return Answered(command, Format("%X:%s%d", mode, ObjectivePreset(mode, position).c_str(), position));
}

// The length after the colon chooses the table: sixteen characters define a user mode, 7 to 12;
// seventeen are a preset string whose last character is the position, 1 to 5. Sixteen characters
// for mode 1 match neither and are refused. The characters of the definition are stored unchecked.
PresetModel::Replies PresetModel::SendModeDefinition(std::string_view command) {
    const std::string_view arguments = ArgumentsOf(command);
    auto mode = HexAt(arguments, 0);
    if (!mode || arguments.size() < 2 || arguments[1] != ':') return Refuse(command, kParameterError);
    const std::string_view text = arguments.substr(2);
    if (text.size() == kDefinitionLength && *mode >= 7 && *mode <= 12) {
        m_modeDefinitions[*mode] = std::string(text);
        return Completed(command);
    }
    if (text.size() == kDefinitionLength + 1 && IsMode(*mode, false)) {
        auto position = Number(text.substr(kDefinitionLength));
        if (!position || *position < 1 || *position > 5) return Refuse(command, kParameterError);
        m_objectivePresets[{*mode, *position}] = std::string(text.substr(0, kDefinitionLength));
        return Completed(command);
    }
    return Refuse(command, kParameterError);
}

// Erasing brings back the default string and the default last value; a pair that was not stored is
// no error. With mode F the loop covers the eleven modes at the one position given.
PresetModel::Replies PresetModel::ResetObjective(std::string_view command) {
    auto address = ModeAndPosition(ArgumentsOf(command), true);
    if (!address) return Refuse(command, kParameterError);
    auto [mode, position] = *address;
    for (int m = 1; m <= 12; ++m) {
        if (m == 6 || (mode != kAllModes && mode != m)) continue;
        m_objectivePresets.erase({m, position});
        m_lastValues.erase({m, position});
    }
    return Completed(command);
}

PresetModel::Replies PresetModel::ReadDefaultFlag(std::string_view command) {
    auto address = ModeAndPosition(ArgumentsOf(command), true);
    if (!address) return Refuse(command, kParameterError);
    auto [mode, position] = *address;
    bool isDefault = true;
    for (int m = 1; m <= 12; ++m) {
        if (m == 6 || (mode != kAllModes && mode != m)) continue;
        // Compares texts, not the presence of an entry, so a stored string equal to the default
        // still counts as default. One differing mode is enough: after another string is sent for
        // mode 2, position 1, rMCUF1 answers F10 while rMCU11 answers 111.
        if (ObjectivePreset(m, position) != DefaultObjectivePreset(m)) isDefault = false;
    }
    return Answered(command, Format("%X%d%d", mode, position, isDefault ? 1 : 0));
}

PresetModel::Replies PresetModel::SendLastValue(std::string_view command) {
    const std::string_view arguments = ArgumentsOf(command);
    auto mode = HexAt(arguments, 0);
    // Seventeen characters exactly: mode, colon, fourteen of the value and the position. With "1:
    // 9.0  9.0 1.23" the value is "  9.0  9.0 1.2" and the position 3.
    if (!mode || !IsMode(*mode, false) || arguments.size() != 2 + kLastValueLength + 1 || arguments[1] != ':')
        return Refuse(command, kParameterError);
    auto position = Number(arguments.substr(2 + kLastValueLength));
    if (!position || *position < 1 || *position > 5) return Refuse(command, kParameterError);
    // The blanks stay, unlike in SendPreset, because the value is a fixed-width text that
    // ReadLastValue gives back whole, with the position right behind it.
    m_lastValues[{*mode, *position}] = std::string(arguments.substr(2, kLastValueLength));
    return Completed(command);
}

PresetModel::Replies PresetModel::ReadLastValue(std::string_view command) {
    auto address = ModeAndPosition(ArgumentsOf(command), false);
    if (!address) return Refuse(command, kParameterError);
    auto [mode, position] = *address;
    return Answered(command, Format("%X:%s%d", mode, LastValue(mode, position).c_str(), position));
}

}  // namespace qm::emulator

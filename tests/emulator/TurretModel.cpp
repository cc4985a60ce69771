/*
 * Answers a controller's turret and element commands from state held in memory. Answer splits a
 * command into head and arguments, replies to plain reads itself and hands moves, steps, control
 * mode and custom entries to private helpers; nullopt means the command is left to the caller,
 * while bad arguments get a refusal. Writes change the members that later reads and StatusBytes
 * report. Which turrets are mounted is not stored: the caller passes the composition with the
 * call. Element writes go to the position selected last, so cOSA belongs before cOIS and cJSA
 * before cJIS.
 */
#include "tests/emulator/TurretModel.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "SDK/core/CommandLanguage.h"
#include "SDK/core/ObjectiveCodeText.h"
#include "tests/emulator/AutofocusObjectives.h"
#include "tests/emulator/ModelReplies.h"

namespace qm::emulator {

using namespace qm::cmdlang;

namespace {

constexpr char kProhibited = '7';
// Codes 241 to 249 are the nine custom entries, so a slot is the code less 240; the 249 accepted
// by cOIS and cJIS is the last of them.
constexpr int kFirstCustomCode = 241;
constexpr int kCassettePositions = 4;

std::optional<int> Digit(std::string_view text, std::size_t at) {
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return std::nullopt;
    return text[at] - '0';
}

// snprintf cuts the text at 127 characters. Names a client writes can be longer, so CustomRead
// appends them to the result instead of formatting them in.
template <class... A>
std::string Format(const char* format, A... args) {
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

bool Mounted(std::string_view composition, std::size_t position) {
    return position < composition.size() && composition[position] != '0';
}

// The results index m_names, so this order has to agree with the tables there; -1 marks a letter
// without one.
int NameIndex(char letter) {
    switch (letter) {
    case 'O': return 0;
    case 'I': return 1;
    case 'U': return 2;
    case 'M': return 3;
    case 'V': return 4;
    default: return -1;
    }
}

}  // namespace

TurretModel::TurretModel() {
    m_customCodes.fill(std::string(kObjectiveCodeLength, '0'));
    // The unit's magnifications are those of the objectives it has registered.
    SetAfMagnifications(FactoryMagnificationsText());
}

// The fields are computed from the code, so a code has the same text on each call: 27 gives model
// 7, type 2 and, with 27 % 6 = 3, the fourth table entries 40, 0.6 and 0.75. The three tables must
// keep as many entries as the divisor 6.
std::string TurretModel::FactoryObjectiveCode(int code) {
    static constexpr double kMagnifications[] = {4, 10, 20, 40, 60, 100};
    static constexpr double kDistances[] = {17.0, 10.0, 3.1, 0.6, 0.3, 0.2};
    static constexpr double kApertures[] = {0.13, 0.3, 0.45, 0.75, 0.9, 1.3};
    ObjectiveFields fields;
    fields.model = code % 10;
    fields.type = (code / 10) % 4;
    fields.magnification = kMagnifications[code % 6];
    fields.workingDistance = kDistances[code % 6];
    fields.numericalAperture = kApertures[code % 6];
    fields.condenserType = code % 3;
    fields.dicPrismPosition = code % 3;
    return EncodeObjectiveCode(fields).value_or(std::string(kObjectiveCodeLength, '0'));
}

const std::string& TurretModel::CustomName(char letter, int slot) const {
    return m_names.at(NameIndex(letter)).at(slot - 1);
}

std::string* TurretModel::NameTable(char letter, int slot) {
    const int index = NameIndex(letter);
    if (index < 0 || slot < 1 || slot > kCustomEntries) return nullptr;
    return &m_names[index][slot - 1];
}

std::optional<std::vector<std::string>> TurretModel::Answer(std::string_view command, std::string_view composition) {
    const std::string_view head = command.substr(0, kHeadLength);
    const std::string_view arguments = ArgumentsOf(command);
    const bool nosepiece = Mounted(composition, 0);
    const bool cassette = Mounted(composition, 3);

    if (head == "rIFA" && arguments == "1") return Answered(command, nosepiece ? "1:1" : "1:0");
    if (head == "rIFB" && arguments == "1") return Answered(command, Format("1:1,%d,1", m_nosepiecePositions));
    if (head == "rIFB" && arguments == "6") return Answered(command, Format("6:1,%d,1", kCassettePositions));
    if (head == "rRAR") return Answered(command, Format("%d", m_nosepiecePosition));
    if (head == "rHAR") return Answered(command, Format("%d", m_cassettePosition));
    if (head == "rRCR") return Answered(command, nosepiece ? "1" : "0");
    // An absent turret cannot move.
    if ((head == "cRDM" || head == "cRDC" || head == "cRCW" || head == "cRCC") && !nosepiece)
        return Refuse(command, kNotConnected);
    // These checks stand before the dispatch below, so an absent turret is refused as not
    // connected even when the arguments are bad or the lock is set.
    if ((head == "cHDM" || head == "cHCW" || head == "cHCC") && !cassette) return Refuse(command, kNotConnected);
    if (head == "cRDM" || head == "cRDC") return Move(command, true);
    if (head == "cHDM") return Move(command, false);
    if (head == "cRCW" || head == "cRCC") return Step(command, true, head == "cRCW");
    if (head == "cHCW" || head == "cHCC") return Step(command, false, head == "cHCW");
    if (head == "cRCR") {
        if (!nosepiece) return Refuse(command, kNotConnected);
        if (m_safetyLock) return Refuse(command, kProhibited);
        // Unlike cRCC this does not wrap: at position 1 the command completes and nothing moves.
        if (m_nosepiecePosition > 1) --m_nosepiecePosition;
        return Completed(command);
    }
    if (head == "rRFR" || head == "cRFS") return ControlMode(command);

    if (head == "rOIR") {
        auto position = Number(arguments);
        if (!position || *position < 1 || *position > 5) return Refuse(command, kParameterError);
        return Answered(command, Format("%d:%03d", *position, m_objectiveCodes[*position - 1]));
    }
    if (head == "rJIR") {
        auto position = Number(arguments);
        if (!position || *position < 1 || *position > kCassettePositions) return Refuse(command, kParameterError);
        // Four groups of a group number and a three-digit code, of which the first comes from the
        // model: code 7 at position 2 gives "2:1007200030004000".
        return Answered(command, Format("%d:1%03d2%03d3%03d4%03d", *position, m_filterBlockCodes[*position - 1], 0, 0, 0));
    }
    // Selects the position that the next cOIS or cJIS writes. The objective and filter block
    // selections are separate, so one does not disturb the other.
    if (head == "cOSA" || head == "cJSA") {
        auto position = Number(arguments);
        const int count = head == "cOSA" ? 5 : kCassettePositions;
        if (!position || *position < 1 || *position > count) return Refuse(command, kParameterError);
        (head == "cOSA" ? m_selectedObjective : m_selectedFilterBlock) = *position;
        return Completed(command);
    }
    if (head == "cOIS" || head == "cJIS") {
        // Without a code the selected position keeps its element.
        if (arguments.empty()) return Completed(command);
        auto code = Number(arguments);
        if (!code || *code < 0 || *code > 249) return Refuse(command, kParameterError);
        if (head == "cOIS") m_objectiveCodes[m_selectedObjective - 1] = *code;
        else m_filterBlockCodes[m_selectedFilterBlock - 1] = *code;
        return Completed(command);
    }
    for (std::string_view read : {"rOMR", "rOQR", "rIMR", "rUMR", "rMMR", "rVMR", "rIIR"}) {
        if (head != read) continue;
        // Factory entries come from the name and code tables.
        auto code = Number(arguments);
        if (code && *code >= kFirstCustomCode && *code < kFirstCustomCode + kCustomEntries) return CustomRead(command, *code);
        return std::nullopt;
    }
    if (head.size() == 4 && head[0] == 'c' && head[2] == 'N' && (head[3] == 'S' || head[3] == 'U'))
        return CustomWrite(command);
    if (head == "cICS") {
        // One digit for the slot, one for the part and three for the value: "21045" puts 45 into
        // part 1 of slot 2. A digit cannot exceed 9, the number of slots, so the slot needs no
        // upper check.
        if (arguments.size() != 5) return Refuse(command, kParameterError);
        auto slot = Digit(arguments, 0);
        auto part = Digit(arguments, 1);
        auto value = Number(arguments.substr(2));
        if (!slot || *slot < 1 || !part || *part < 1 || *part > 3 || !value) return Refuse(command, kParameterError);
        m_compositions[*slot - 1][*part - 1] = *value;
        return Completed(command);
    }
    if (head == "rMGR") {
        std::string text;
        for (double m : m_afMagnifications) text.append(text.empty() ? "" : ",").append(Format("%.1f", m));
        return Answered(command, text);
    }
    if (head == "cMGB") {
        const std::size_t comma = arguments.find(',');
        auto position = Number(arguments.substr(0, comma));
        if (comma == std::string_view::npos || !position || *position < 1 || *position > 5)
            return Refuse(command, kParameterError);
        m_afMagnifications[*position - 1] = std::strtod(std::string(arguments.substr(comma + 1)).c_str(), nullptr);
        return Completed(command);
    }
    return std::nullopt;
}

// Takes as many values as the text has, up to five: "4,10" sets the first two and leaves the other
// three as they were.
void TurretModel::SetAfMagnifications(const std::string& text) {
    std::size_t at = 0;
    for (double& magnification : m_afMagnifications) {
        const std::size_t comma = text.find(',', at);
        magnification = std::strtod(text.substr(at, comma == std::string::npos ? comma : comma - at).c_str(), nullptr);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
}

TurretModel::Replies TurretModel::Move(std::string_view command, bool nosepiece) {
    std::string_view arguments = ArgumentsOf(command);
    // "cRDM" and "cHDM" lead with the interlock digit; "cRDC" has none.
    const bool interlocked = command.substr(0, kHeadLength) != "cRDC";
    // The digit must be 0 or 1 and is then dropped; it has no effect on the move. "cRDM13" goes to
    // position 3, as does "cRDC3".
    if (interlocked) {
        auto digit = Digit(arguments, 0);
        if (!digit || *digit > 1) return Refuse(command, kParameterError);
        arguments.remove_prefix(1);
    }
    auto target = Number(arguments);
    const int count = nosepiece ? m_nosepiecePositions : kCassettePositions;
    if (!target || *target < 1 || *target > count) return Refuse(command, kParameterError);
    // Checked after the target, so under the lock a bad position is still reported as a parameter
    // error.
    if (m_safetyLock) return Refuse(command, kProhibited);
    (nosepiece ? m_nosepiecePosition : m_cassettePosition) = *target;
    return Completed(command);
}

TurretModel::Replies TurretModel::Step(std::string_view command, bool nosepiece, bool forward) {
    const std::string_view arguments = ArgumentsOf(command);
    if (!arguments.empty() && (arguments.size() != 1 || !Digit(arguments, 0) || *Digit(arguments, 0) > 1))
        return Refuse(command, kParameterError);
    if (m_safetyLock) return Refuse(command, kProhibited);
    int& position = nosepiece ? m_nosepiecePosition : m_cassettePosition;
    const int count = nosepiece ? m_nosepiecePositions : kCassettePositions;
    // Positions count from 1 and wrap both ways: with five, forward from 5 is 5 % 5 + 1 = 1, and
    // back from 1 is 5.
    position = forward ? (position % count) + 1 : (position == 1 ? count : position - 1);
    return Completed(command);
}

TurretModel::Replies TurretModel::ControlMode(std::string_view command) {
    const std::string_view head = command.substr(0, kHeadLength);
    const std::string_view arguments = ArgumentsOf(command);
    if (head == "rRFR") {
        if (arguments.empty()) return Answered(command, Format("%d", m_zLimit));
        if (arguments == "1") return Answered(command, Format("1:%d", m_zLimit));
        if (arguments == "2") return Answered(command, Format("2:%d", m_skip));
        return Refuse(command, kParameterError);
    }
    // "cRFS1:z", "cRFS2:s", or the newer controllers' "cRFSz".
    if (arguments.size() == 1) {
        auto z = Digit(arguments, 0);
        if (!z || *z > 1) return Refuse(command, kParameterError);
        m_zLimit = *z;
        return Completed(command);
    }
    auto which = Digit(arguments, 0);
    auto value = Digit(arguments, 2);
    // The length is tested first, so arguments[1] exists when it is read. "2:1" sets m_skip to 1,
    // "1:1" sets m_zLimit.
    if (arguments.size() != 3 || arguments[1] != ':' || !which || !value || *value > 1 || *which < 1 || *which > 2)
        return Refuse(command, kParameterError);
    (*which == 1 ? m_zLimit : m_skip) = *value;
    return Completed(command);
}

TurretModel::Replies TurretModel::CustomRead(std::string_view command, int code) {
    const std::string_view head = command.substr(0, kHeadLength);
    // Answer has checked that the code is 241 to 249, so the slot is 1 to 9 and NameTable returns
    // no null below: 243 is slot 3, at index 2.
    const int slot = code - kFirstCustomCode + 1;
    if (head == "rOMR") return Answered(command, Format("%03d:", code) + m_customCodes[slot - 1]);
    if (head == "rIIR") {
        const auto& parts = m_compositions[slot - 1];
        return Answered(command, Format("%03d:1%03d2%03d3%03d", code, parts[0], parts[1], parts[2]));
    }
    // rOQR: objective names; the others by their letter.
    const char letter = head == "rOQR" ? 'O' : head[1];
    return Answered(command, Format("%03d:", code) + *NameTable(letter, slot));
}

TurretModel::Replies TurretModel::CustomWrite(std::string_view command) {
    const char letter = command[1];
    // For 'O' the last letter decides: cONS writes the code text, cONU the name. For the other
    // letters S and U both write the name.
    const bool codeText = letter == 'O' && command[3] == 'S';
    const std::string_view arguments = ArgumentsOf(command);
    auto slot = Digit(arguments, 0);
    // The slot test also ensures that the arguments are not empty, which substr(1) needs, and both
    // tests together keep NameTable from returning null.
    if (!slot || *slot < 1 || NameIndex(letter) < 0)
        return Refuse(command, kParameterError);
    const std::string text(arguments.substr(1));
    if (codeText) {
        // Text that does not decode is refused before the assignment, so a bad write leaves the
        // old code in place.
        if (!DecodeObjectiveCode(text)) return Refuse(command, kParameterError);
        m_customCodes[*slot - 1] = text;
    } else {
        *NameTable(letter, *slot) = text;
    }
    return Completed(command);
}

// An absent turret reports position 0, although its stored position is kept for when the
// composition shows it again. The mask limits a position to the low three bits, at most 7.
std::vector<StatusEdit> TurretModel::StatusBytes(std::string_view composition) const {
    const bool nosepiece = Mounted(composition, 0);
    const bool cassette = Mounted(composition, 3);
    return {
        {kNosepieceMountedByte, static_cast<uint8_t>(nosepiece ? 1 : 0)},
        {kNosepiecePositionByte, static_cast<uint8_t>(nosepiece ? m_nosepiecePosition & 0x07 : 0)},
        {kCassetteMountedByte, static_cast<uint8_t>(cassette ? 1 : 0)},
        {kCassettePositionByte, static_cast<uint8_t>(cassette ? m_cassettePosition & 0x07 : 0)},
    };
}

}  // namespace qm::emulator

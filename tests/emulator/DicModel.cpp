/*
 * Answers the DIC prism's commands from a slide count, a position and a limit flag held in memory.
 * Answer checks the head, then the composition, then the number, so a refused command leaves that
 * state as it was. The slide commands end in Move, which settles the new count and the flag
 * together. StatusBytes packs the same state for the status block.
 */
#include "tests/emulator/DicModel.h"

#include "SDK/core/CommandLanguage.h"
#include "platform/base/Format.h"
#include "tests/emulator/ModelReplies.h"

namespace qm::emulator {

using namespace qm::cmdlang;

namespace {

constexpr std::size_t kDicPosition = 6;

// A composition too short to hold the digit counts as having no prism.
bool Mounted(std::string_view composition) {
    return kDicPosition < composition.size() && composition[kDicPosition] == '1';
}

}  // namespace

std::string DicModel::RangeText() { return Format("9:%6d,%6d,%5d", kLowest, kHighest, 1); }

std::optional<std::vector<std::string>> DicModel::Answer(std::string_view command, std::string_view composition) {
    const std::string_view head = command.substr(0, kHeadLength);
    if (head != "rDIF" && head != "rDIB" && head != "cDIE" && head != "cDIC" && head != "cDID" && head != "cDIA")
        return std::nullopt;
    if (!Mounted(composition)) return Refuse(command, kNotConnected);
    const std::string_view arguments = ArgumentsOf(command);
    if (head == "rDIF") return Answered(command, Format("%d", m_steps));
    if (head == "rDIB") return Answered(command, Format("%d", m_position));
    auto number = Number(arguments);
    if (!number) return Refuse(command, kParameterError);
    if (head == "cDIA") {
        if (*number != 1 && *number != 2) return Refuse(command, kParameterError);
        m_position = *number;
        return Completed(command);
    }
    if (head == "cDIE") {
        // 0 takes the prism out of the light path; any other count lies within the travel.
        if (*number != 0 && (*number < kLowest || *number > kHighest)) return Refuse(command, kParameterError);
        return Move(command, *number);
    }
    if (*number < 1) return Refuse(command, kParameterError);
    // A relative move from the out position (0) starts at the lower end: "cDIC" with 100 then
    // gives 7667.
    const int from = m_steps == 0 ? kLowest : m_steps;
    return Move(command, head == "cDIC" ? from + *number : from - *number);
}

std::vector<std::string> DicModel::Move(std::string_view command, int steps) {
    // Clearing first keeps the flag about the latest move only. Landing exactly on an end also
    // sets it: 8286 plus 2000 is held at 10006 with limit 2.
    m_limit = 0;
    if (steps != 0 && steps <= kLowest) {
        steps = kLowest;
        m_limit = 1;
    } else if (steps >= kHighest) {
        steps = kHighest;
        m_limit = 2;
    }
    m_steps = steps;
    return Completed(command);
}

std::vector<StatusEdit> DicModel::StatusBytes(std::string_view composition) const {
    if (!Mounted(composition)) return {{kStateByte, 0}};
    // At 8286 steps the shift bytes are 0x20 and 0x5E; upper limit makes the state byte 0x21.
    return {{kStateByte, static_cast<uint8_t>(0x01 | (m_limit << 4))},
            {kPositionByte, static_cast<uint8_t>(m_position << 2)},
            {kShiftWord, static_cast<uint8_t>(m_steps >> 8)},
            {kShiftWord + 1, static_cast<uint8_t>(m_steps & 0xFF)}};
}

}  // namespace qm::emulator

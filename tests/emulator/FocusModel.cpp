/*
 * Turns focus command texts into reply lines and keeps the drive state behind them. Answer
 * recognises a command, brings a running jog up to date, checks that the drive type supports it
 * and then reads or changes the state; cZGO is not on its list and enters through Jog. StatusBytes
 * encodes the same state for the status block. It is const and does not advance a jog, so
 * FollowJog has to run first for the block to show the current position.
 */
#include "tests/emulator/FocusModel.h"

#include <charconv>
#include <cstdio>
#include <iterator>

#include "SDK/core/CommandLanguage.h"
#include "platform/base/Clock.h"
#include "tests/emulator/ModelReplies.h"

namespace qm::emulator {

using namespace qm::cmdlang;

namespace {

// "a,b" into its two numbers.
std::optional<std::pair<int32_t, int32_t>> NumberPair(std::string_view text) {
    std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto first = Number(text.substr(0, comma));
    auto second = Number(text.substr(comma + 1));
    if (!first || !second) return std::nullopt;
    return std::pair{*first, *second};
}

// Arguments the format does not use are ignored, so one helper serves one to five numbers. Five
// full-width values with their separators fit the buffer.
std::string Format(const char* format, int32_t a, int32_t b = 0, int32_t c = 0, int32_t d = 0, int32_t e = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c, d, e);
    return text;
}

// The jog speeds by index in um/s; the drive counts 20 units per um.
constexpr int32_t kJogSpeeds[] = {2500, 1250, 625, 313, 125, 63, 38, 10, 1};
constexpr int32_t kUnitsPerUm = 20;
constexpr int kJogSpeedCount = static_cast<int>(std::size(kJogSpeeds));

bool IsAutofocusCommand(std::string_view code) {
    for (std::string_view af : {"AFR", "AFG", "GSC", "GST", "OFR", "OFS", "OMY", "OMS", "AFS", "SVC"})
        if (code == af) return true;
    return false;
}

}  // namespace

std::optional<std::vector<std::string>> FocusModel::Answer(std::string_view command, FocusDrive drive) {
    // The kind letter is part of the match: rSPR is known, while cSPR yields nullopt and is left
    // to the caller.
    static constexpr std::string_view kFocusHeads[] = {"rSPR", "cZMA", "fZMA", "cZMB", "fZMB", "cZST", "rFLR",
                                                       "cFLQ", "cFLP", "rAFR", "cAFG", "cGSC", "fGSC", "cGST",
                                                       "rOFR", "cOFS", "rOMY", "cOMS", "rAFS", "rSVC"};
    std::string_view head = command.substr(0, kHeadLength);
    bool known = false;
    for (std::string_view h : kFocusHeads) known = known || head == h;
    if (!known) return std::nullopt;
    // Every command meets the drive where a running jog has taken it.
    FollowJog();

    std::string_view code = CodeOf(command);
    if (drive == FocusDrive::None || (drive != FocusDrive::Autofocus && IsAutofocusCommand(code)))
        return Refuse(command, kNotConnected);
    if (code == "SPR") return Answered(command, Format("%d", m_position));
    if (code == "ZMA" || code == "ZMB") return Move(command, code == "ZMB");
    // FollowJog has already stored the position reached, so stopping freezes the drive there: 200
    // ms at 2500 units a second leaves it at 500.
    if (code == "ZST") {
        m_jog.Stop();
        return Completed(command);
    }
    if (code == "FLR") {
        if (ArgumentsOf(command) != "8") return Refuse(command, kParameterError);
        // Upper limit first here, whereas RangeText puts the lower one first.
        return Answered(command, Format("8:%8d,%8d", m_softUpper, m_softLower));
    }
    if (code == "FLQ" || code == "FLP") return SoftwareLimit(command, code == "FLQ");
    return AfCommand(command);
}

std::vector<std::string> FocusModel::Move(std::string_view command, bool relative) {
    auto arguments = NumberPair(ArgumentsOf(command));
    // Both checks come before any change, so a refused move leaves a running jog going.
    if (!arguments || arguments->second < 0 || arguments->second > 7) return Refuse(command, kParameterError);
    // Summed in 64 bits so that a large relative distance cannot wrap round into the permitted
    // range; once within the limits, the target fits 32 bits again.
    int64_t target = relative ? int64_t{m_position} + arguments->first : arguments->first;
    // The controller refuses a target beyond its software limits and does not move.
    if (target < m_softLower || target > m_softUpper) return Refuse(command, kParameterError);
    // A move takes the drive over from a jog.
    m_jog.Stop();
    m_position = static_cast<int32_t>(target);
    m_lastSpeed = arguments->second;
    return Completed(command);
}

std::vector<std::string> FocusModel::Jog(std::string_view command) {
    const std::string_view arguments = ArgumentsOf(command);
    // The size test guards the two index accesses. The comma is required even without a speed:
    // "0," is accepted, "0" refused.
    if (arguments.size() < 2 || (arguments[0] != '0' && arguments[0] != '1') || arguments[1] != ',')
        return Refuse(command, kParameterError);
    int index = kJogSpeedCount - 1;
    if (arguments.size() > 2) {
        const std::optional<int> given = Number(arguments.substr(2));
        if (!given || *given < 0 || *given >= kJogSpeedCount) return Refuse(command, kParameterError);
        index = *given;
    }
    // Jog can be called without Answer, so the position is brought up to date here before the
    // turn. Up at 2500 units a second for 200 ms gives 500; down from there at 12500 for 100 ms
    // gives -750.
    FollowJog();
    const bool up = arguments[0] == '0';
    m_jog.Start(m_position, up ? 1 : -1, up ? m_softUpper : m_softLower, kJogSpeeds[index] * kUnitsPerUm,
                qm::clock::NowNs());
    return Completed(command);
}

void FocusModel::FollowJog() {
    if (!m_jog.Running()) return;
    const int32_t position = m_jog.PositionAt(qm::clock::NowNs());
    // A slow jog may not have covered a whole unit yet: at 20 units a second that takes 50 ms.
    // Such calls do not count as a move.
    if (position == m_position) return;
    m_position = position;
    ++m_jogMoves;
}

void FocusModel::SetPosition(int32_t position) {
    m_position = position;
    // Without the restart, the next FollowJog would compute from the old start point and overwrite
    // the position just set.
    if (m_jog.Running()) m_jog.Restart(position, qm::clock::NowNs());
}

std::vector<std::string> FocusModel::SoftwareLimit(std::string_view command, bool lower) {
    // "8:0" back to the travel limit, "8:1" the current position, "8:2,<value>" a value.
    std::string_view arguments = ArgumentsOf(command);
    if (arguments.substr(0, 2) != "8:") return Refuse(command, kParameterError);
    arguments.remove_prefix(2);
    // Stays empty for an unknown form or an unreadable number, so the one check below refuses
    // both.
    std::optional<int32_t> value;
    if (arguments == "0")
        value = lower ? m_travelLower : m_travelUpper;
    else if (arguments == "1")
        value = m_position;
    else if (arguments.substr(0, 2) == "2,")
        value = Number(arguments.substr(2));
    if (!value || *value < m_travelLower || *value > m_travelUpper) return Refuse(command, kParameterError);
    // The limits may meet but not cross: with the upper one at 3000, a lower one of 3000 is
    // accepted and 3001 refused.
    if (lower ? *value > m_softUpper : *value < m_softLower) return Refuse(command, kParameterError);
    (lower ? m_softLower : m_softUpper) = *value;
    return Completed(command);
}

std::vector<std::string> FocusModel::AfCommand(std::string_view command) {
    std::string_view code = CodeOf(command);
    std::string_view arguments = ArgumentsOf(command);
    if (code == "AFR") return Answered(command, Format("%d", m_afMode));
    if (code == "AFS") return Answered(command, Format("%d", m_afStatus));
    if (code == "OFR") return Answered(command, Format("%d", m_offset));
    if (code == "OMY") return Answered(command, Format("%d", m_offsetMode));
    // With offset and offset mode both 0 the text is "0:1,0,181,-181".
    if (code == "SVC")
        return Answered(command, Format("%d:%d,%d,%d,%d", m_offsetMode, 1, m_offset, kOffsetLimit, -kOffsetLimit));
    if (code == "GST") {
        m_afMode = 1;
        return Completed(command);
    }
    if (code == "GSC") {
        // "GSC<mode>" and the console's "GSC<mode>,<range>,<n>": the search ends in focus.
        auto mode = Number(arguments.substr(0, arguments.find(',')));
        // Only the part before the first comma is examined, so "1,5,3" counts as mode 1.
        if (!mode || (*mode != 1 && *mode != 2)) return Refuse(command, kParameterError);
        m_afStatus = kJustFocus;
        return Completed(command);
    }
    // AFG, OFS and OMS remain, each taking a single number. The last branch assumes OMS, so a new
    // head in Answer's list needs its own branch before it.
    auto value = Number(arguments);
    if (!value) return Refuse(command, kParameterError);
    if (code == "AFG") {
        if (*value != 1 && *value != 2) return Refuse(command, kParameterError);
        m_afMode = *value;
    } else if (code == "OFS") {
        if (*value < -kOffsetLimit || *value > kOffsetLimit) return Refuse(command, kParameterError);
        m_offset = *value;
    } else {  // OMS
        if (*value != 0 && *value != 1) return Refuse(command, kParameterError);
        m_offsetMode = *value;
    }
    return Completed(command);
}

// Also resets both software limits, dropping any set by command; the position is left as it is.
void FocusModel::SetTravel(int32_t lower, int32_t upper, int32_t step) {
    m_travelLower = lower;
    m_travelUpper = upper;
    m_step = step;
    m_softLower = lower;
    m_softUpper = upper;
}

std::string FocusModel::RangeText() const { return Format("8:%8d,%8d,%8d", m_travelLower, m_travelUpper, m_step); }

int FocusModel::Limitation() const {
    // Standing exactly on a limit counts as reached. Should both limits equal the position, the
    // lower one is reported.
    if (m_position <= m_softLower) return 1;
    if (m_position >= m_softUpper) return 2;
    return 0;
}

std::vector<StatusEdit> FocusModel::StatusBytes(FocusDrive drive) const {
    auto byte = [](uint32_t value, int shift) { return static_cast<uint8_t>((value >> shift) & 0xFF); };
    // Narrowed to 16 bits so that a negative offset keeps its two's complement form: -181 becomes
    // the bytes FF 4B.
    const auto offset = static_cast<uint16_t>(static_cast<int16_t>(m_offset));
    const auto position = static_cast<uint32_t>(m_position);
    const bool autofocus = drive == FocusDrive::Autofocus;
    const bool running = autofocus && m_afMode == 2;
    uint8_t flags = static_cast<uint8_t>(static_cast<int>(drive) & 0x03);
    if (running) flags |= 0x04 | 0x08;
    // Bits 5 and 6 carry the limit: an idle autofocus drive at its upper limit gives 0x42, drive
    // type 2 plus 2 shifted left by 5.
    if (drive != FocusDrive::None) flags |= static_cast<uint8_t>(Limitation() << 5);
    uint8_t modes = autofocus && m_offsetMode ? 0x04 : 0;
    // Autofocus bytes are listed as zero for other drive types rather than left out, so applying
    // the edits clears earlier values.
    return {
        {kOffsetByte, byte(autofocus ? offset : 0, 8)},
        {kOffsetByte + 1, byte(autofocus ? offset : 0, 0)},
        {kFlagsByte, flags},
        {kModesByte, modes},
        {kAfStatusByte, static_cast<uint8_t>(autofocus ? m_afStatus : 0)},
        {kPositionByte, byte(position, 24)},
        {kPositionByte + 1, byte(position, 16)},
        {kPositionByte + 2, byte(position, 8)},
        {kPositionByte + 3, byte(position, 0)},
    };
}

}  // namespace qm::emulator

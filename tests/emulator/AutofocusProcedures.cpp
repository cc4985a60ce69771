/*
 * Runs one procedure at a time as a count of steps. A command starts it, then FollowClock or a
 * test calls Step until it ends and leaves its result for "rERR". Starting another replaces the
 * one that runs.
 */
#include "tests/emulator/AutofocusProcedures.h"

#include "platform/base/Clock.h"
#include "tests/emulator/ModelReplies.h"

namespace qm::emulator {

using namespace qm::cmdlang;

namespace {
constexpr std::size_t kProgressByte = 0x1A;
constexpr std::size_t kProcedureByte = 0x1B;
constexpr int kCopyProcedure = 11;
constexpr int kAbortedResult = 100;
constexpr int64_t kNsPerMs = 1'000'000;
}  // namespace

std::optional<std::vector<std::string>> AutofocusProcedures::Answer(std::string_view command) {
    const std::string_view head = command.substr(0, kHeadLength);
    const std::string_view arguments = ArgumentsOf(command);
    if (head == "cAJT") {
        if (arguments == "C") {
            // Only marks the abort. The next Step ends the procedure, so it still shows as running
            // until then.
            if (m_procedure != 0) m_aborted = true;
            return Completed(command);
        }
        const int procedure = arguments == "6" ? 1 : arguments == "7" ? 2 : arguments == "9" ? 3 : 0;
        if (procedure == 0) return Refuse(command, kParameterError);
        Start(procedure);
        return Completed(command);
    }
    if (head == "cCPY") {
        Start(kCopyProcedure);
        return Completed(command);
    }
    if (head == "rERR") return Answered(command, std::to_string(m_lastResult));
    return std::nullopt;
}

void AutofocusProcedures::Start(int procedure) {
    m_procedure = procedure;
    m_progress = 0;
    m_blocksDone = 0;
    m_aborted = false;
    m_ran = true;
    m_clocked = true;
    m_nextStepNs = qm::clock::NowNs() + kStepMs * kNsPerMs;
}

bool AutofocusProcedures::FollowClock() {
    bool stepped = false;
    const int64_t now = qm::clock::NowNs();
    while (Running() && now >= m_nextStepNs) {
        Step();
        // Counted from the time the step was due, not from now, so a late call takes all the
        // missed steps and the rhythm does not drift.
        m_nextStepNs += kStepMs * kNsPerMs;
        stepped = true;
    }
    return stepped;
}

bool AutofocusProcedures::Step() {
    if (m_procedure == 0) return false;
    ++m_blocksDone;
    // With 3 blocks the progress goes 33, 66, 100, and the fourth step ends the procedure, so 100
    // % can be seen before it returns to 0.
    if (m_aborted || m_blocksDone > m_blocks) {
        m_lastResult = m_aborted ? kAbortedResult : m_result;
        m_procedure = 0;
        m_progress = 0;
        return true;
    }
    m_progress = m_blocksDone * 100 / m_blocks;
    return true;
}

std::vector<StatusEdit> AutofocusProcedures::StatusBytes() const {
    if (!m_ran) return {};
    return {{kProgressByte, static_cast<uint8_t>(m_progress)}, {kProcedureByte, static_cast<uint8_t>(m_procedure)}};
}

}  // namespace qm::emulator

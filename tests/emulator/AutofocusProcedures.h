#pragma once
// The autofocus unit's set-up procedures as its console runs them: "cAJT6",
// "cAJT7" and "cAJT9" start procedure 1, 2 or 3, "cCPY" the recipe copy
// (procedure 11); each runs for a set number of steps with rising progress,
// then the procedure returns to 0. A procedure a command started takes its
// steps by itself on the platform clock, unless the unit is set to keep its
// procedures stuck; a test can also take them one by one. "cAJTC" aborts
// the running one and "rERR" reports how the last one ended.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/emulator/ExchangeScript.h"

namespace qm::emulator {

class AutofocusProcedures {
public:
    // The time one step takes on the platform clock.
    static constexpr int64_t kStepMs = 300;

    // The reply lines of a command this model answers; nullopt otherwise.
    std::optional<std::vector<std::string>> Answer(std::string_view command);

    // How many steps a procedure runs for (at least 1).
    void SetBlocks(int blocks) { m_blocks = blocks < 1 ? 1 : blocks; }
    // What "rERR" reports after a procedure that was not aborted (default 0).
    void SetResult(int result) { m_result = result; }
    // A fault: procedures that commands start stay at their start until a
    // test moves them on; the clock does not.
    void SetStuck(bool stuck) { m_stuck = stuck; }
    // One step later: the running procedure's progress rises, and after its
    // last step it ends. False when none was running.
    bool Step();
    // Takes the steps that are due on the platform clock; true when it took one.
    bool FollowClock();
    // Whether the clock moves a procedure on.
    bool Running() const { return m_procedure != 0 && m_clocked && !m_stuck; }
    int Procedure() const { return m_procedure; }
    // A procedure and its progress as a test scripts them, without a run:
    // the clock leaves it as it is.
    void Set(int procedure, int progress) {
        m_procedure = procedure;
        m_progress = progress;
        m_ran = true;
        m_clocked = false;
    }
    int Progress() const { return m_progress; }
    // The progress and procedure bytes; none until a procedure first ran,
    // so the block stays as the other models and scripts leave it.
    std::vector<StatusEdit> StatusBytes() const;

private:
    void Start(int procedure);

    int m_blocks = 3;
    int m_result = 0;
    int m_procedure = 0;
    int m_progress = 0;
    int m_blocksDone = 0;
    bool m_aborted = false;
    bool m_ran = false;
    int m_lastResult = 0;
    bool m_stuck = false;
    bool m_clocked = false;
    int64_t m_nextStepNs = 0;
};

}  // namespace qm::emulator

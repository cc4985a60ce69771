#pragma once
// The autofocus unit's set-up procedures as its console runs them: "cAJT6",
// "cAJT7" and "cAJT9" start procedure 1, 2 or 3, "cCPY" the recipe copy
// (procedure 11); each runs for a set number of status blocks with rising
// progress, then the procedure returns to 0. "cAJTC" aborts the running one
// and "rERR" reports how the last one ended.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/emulator/ExchangeScript.h"

namespace qm::emulator {

class AutofocusProcedures {
public:
    // The reply lines of a command this model answers; nullopt otherwise.
    std::optional<std::vector<std::string>> Answer(std::string_view command);

    // How many status blocks a procedure runs for (at least 1).
    void SetBlocks(int blocks) { m_blocks = blocks < 1 ? 1 : blocks; }
    // What "rERR" reports after a procedure that was not aborted (default 0).
    void SetResult(int result) { m_result = result; }
    // One status block later: the running procedure's progress rises, and
    // after its last block it ends. False when none was running.
    bool Step();
    int Procedure() const { return m_procedure; }
    // A procedure and its progress as a test scripts them, without a run.
    void Set(int procedure, int progress) {
        m_procedure = procedure;
        m_progress = progress;
        m_ran = true;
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
};

}  // namespace qm::emulator

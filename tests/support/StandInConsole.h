#pragma once
// The tests' stand-in for the autofocus console (qm-af-standin): its script
// left in a file of the system root it inherits, its steps followed through
// named events of that system root, one per step each way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <source_location>
#include <string>
#include <vector>

#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/base/SystemRoot.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/StandInScript.h"
#include "tests/support/TestWaits.h"

namespace qm::test {

class StandInConsole {
public:
    explicit StandInConsole(const char* script) : m_steps(StandInSteps(script)) {
        std::ofstream(SystemRoot() / kStandInScriptFile) << script << '\n';
        for (size_t i = 0; i < m_steps.size(); ++i) {
            m_done.push_back(CreateEventW(nullptr, TRUE, FALSE, StandInDoneEvent(i).c_str()));
            m_go.push_back(CreateEventW(nullptr, TRUE, FALSE, StandInGoEvent(i).c_str()));
            // Named events outlive an earlier stand-in of the same system root.
            ResetEvent(m_done.back());
            ResetEvent(m_go.back());
        }
    }
    ~StandInConsole() {
        // A stand-in still waiting runs to its end: it does not outlive a
        // test that ended half-way.
        for (HANDLE h : m_go) SetEvent(h);
        for (HANDLE h : m_done) CloseHandle(h);
        for (HANDLE h : m_go) CloseHandle(h);
        std::error_code ignored;
        std::filesystem::remove(SystemRoot() / kStandInScriptFile, ignored);
    }
    StandInConsole(const StandInConsole&) = delete;
    StandInConsole& operator=(const StandInConsole&) = delete;

    // Its path as a Windows program name, which finds it without the ".exe".
    static std::u16string Path() {
        const std::string path = (BinDir() / "qm-af-standin").string() + ".exe";
        return std::u16string(path.begin(), path.end());
    }
    // Waits until it has done every step before its next wait (all of them,
    // when no wait is left): what it signals there has gone out.
    void WaitDone(std::source_location where = std::source_location::current()) {
        WaitUntil(NextWait(m_next), where);
    }
    // Lets it past its next wait and waits until it has done every step up
    // to the wait after that (or its end).
    void Step(std::source_location where = std::source_location::current()) {
        WaitDone(where);
        if (m_next >= m_steps.size()) {
            ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
                << "the stand-in's script has no wait left";
            return;
        }
        SetEvent(m_go[m_next]);
        WaitUntil(NextWait(m_next + 1), where);
    }

private:
    size_t NextWait(size_t from) const {
        while (from < m_steps.size() && m_steps[from] != "wait") ++from;
        return from;
    }
    // Waits until every step before `end` is done (the last of them says
    // so); the stand-in then stands at `end`.
    void WaitUntil(size_t end, const std::source_location& where) {
        if (end > m_next) {
            const std::string what =
                "the stand-in console's step " + std::to_string(end) + " (" + m_steps[end - 1] + ")";
            WaitReal(m_done[end - 1], what, kRealBound, where);
        }
        m_next = end;
    }

    std::vector<std::string> m_steps;
    std::vector<HANDLE> m_done;
    std::vector<HANDLE> m_go;
    size_t m_next = 0;  // the first step not known to be done
};

}  // namespace qm::test

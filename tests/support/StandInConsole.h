#pragma once
// The tests' stand-in for the autofocus console (qm-af-standin): its script
// left in a file of the system root it inherits, its steps through named
// events of that system root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/base/SystemRoot.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/StandInScript.h"

namespace qm::test {

class StandInConsole {
public:
    explicit StandInConsole(const char* script) {
        std::ofstream(SystemRoot() / kStandInScriptFile) << script << '\n';
        m_step = CreateEventW(nullptr, FALSE, FALSE, u"QM_STANDIN_STEP");
        m_done = CreateEventW(nullptr, FALSE, FALSE, u"QM_STANDIN_DONE");
        // Named events outlive an earlier stand-in of the same system root.
        ResetEvent(m_step);
        ResetEvent(m_done);
    }
    ~StandInConsole() {
        CloseHandle(m_step);
        CloseHandle(m_done);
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
    // Lets it take its next step and waits until it has.
    void Step() {
        SetEvent(m_step);
        WaitDone();
    }
    void WaitDone() { EXPECT_EQ(WaitForSingleObject(m_done, INFINITE), WAIT_OBJECT_0); }

private:
    HANDLE m_step;
    HANDLE m_done;
};

}  // namespace qm::test

// A stand-in for the autofocus console in the hand-over tests: it opens the
// hand-over event as the console does and follows the script the test left
// in the system root, one step at a time:
//   standin-script.txt  steps separated by ',':
//     signal  set the hand-over event once
//     wait    wait until the test sets the named event QM_STANDIN_STEP
//     exit    end with code 0
//     crash   end by a fault, with no further signal
// After each step it sets the named event QM_STANDIN_DONE, so a test knows
// what it has done. It never opens the microscope.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/base/SystemRoot.h"
#include "tests/support/StandInScript.h"

int main() {
    std::string script;
    std::getline(std::ifstream(qm::SystemRoot() / qm::test::kStandInScriptFile), script);
    // The console's bare name: it meets the control's "Global\" event.
    HANDLE handOver = OpenEventW(EVENT_MODIFY_STATE, TRUE, u"ORVEK_QM_AF2");
    HANDLE step = CreateEventW(nullptr, FALSE, FALSE, u"QM_STANDIN_STEP");
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, u"QM_STANDIN_DONE");
    std::istringstream steps(!script.empty() ? script : "signal,wait,signal,exit");
    for (std::string word; std::getline(steps, word, ',');) {
        if (word == "signal") {
            if (handOver != nullptr) SetEvent(handOver);
        } else if (word == "wait") {
            WaitForSingleObject(step, INFINITE);
        } else if (word == "exit") {
            SetEvent(done);
            return 0;
        } else if (word == "crash") {
            SetEvent(done);
            std::abort();
        }
        SetEvent(done);
    }
    return 0;
}

// A stand-in for the autofocus console in the hand-over tests: it opens the
// hand-over event as the console does and follows the script the test left
// in the system root, one step at a time:
//   standin-script.txt  steps separated by ',':
//     signal   set the hand-over event once
//     wait     wait until the test lets it go on
//     pause:N  wait N ms of real time (a console slow to come up)
//     exit     end with code 0
//     crash    end by a fault, with no further signal
// Each step is acknowledged by an event of its own once done (an exit or a
// crash just before it), so the test knows when each signal went out and
// no two acknowledgements merge. It never opens the microscope.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/base/SystemRoot.h"
#include "tests/support/RealTimer.h"
#include "tests/support/StandInScript.h"

namespace {

// A test that never lets it go on has failed or gone; the stand-in does not
// outlive it by more than this.
constexpr std::chrono::seconds kWaitLimit{120};

}  // namespace

int main() {
    std::string script;
    std::getline(std::ifstream(qm::SystemRoot() / qm::test::kStandInScriptFile), script);
    const std::vector<std::string> steps = qm::test::StandInSteps(!script.empty() ? script : "signal,wait,signal,exit");
    // The console's bare name: it meets the control's "Global\" event.
    HANDLE handOver = OpenEventW(EVENT_MODIFY_STATE, TRUE, u"ORVEK_QM_AF2");
    // All of them now: the test's handles may be gone by the time a later
    // step comes (it lets every wait go when it ends).
    std::vector<HANDLE> done, go;
    for (size_t i = 0; i < steps.size(); ++i) {
        done.push_back(CreateEventW(nullptr, TRUE, FALSE, qm::test::StandInDoneEvent(i).c_str()));
        go.push_back(CreateEventW(nullptr, TRUE, FALSE, qm::test::StandInGoEvent(i).c_str()));
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string& word = steps[i];
        if (word == "signal") {
            if (handOver != nullptr) SetEvent(handOver);
        } else if (word == "wait") {
            qm::test::RealTimer limit(kWaitLimit);
            const HANDLE waits[] = {go[i], limit.Event()};
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                std::fprintf(stderr, "qm-af-standin: the test never let step %zu go on\n", i + 1);
                return 2;
            }
        } else if (word.rfind("pause:", 0) == 0) {
            // Real time, not the clock's: it plays the scheduling of a busy machine.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(word.c_str() + 6)));
        } else if (word == "exit") {
            SetEvent(done[i]);
            return 0;
        } else if (word == "crash") {
            SetEvent(done[i]);
            std::abort();
        }
        SetEvent(done[i]);
    }
    return 0;
}

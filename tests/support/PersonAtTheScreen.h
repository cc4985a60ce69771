#pragma once
// A person at a real screen, acting from a thread of their own while the
// test's thread runs the program: its modal loops (a message box the
// person answers) run inside the pumping.
#include <atomic>
#include <functional>
#include <thread>

#include "platform/ui/QuiescencePump.h"

namespace qm::test {

// Runs `person` on a thread of its own while this thread pumps its
// messages; true when the person was done within the bound.
inline bool WhileAPersonActs(const std::function<void()>& person, DWORD boundMs = 60000) {
    std::atomic<bool> done{false};
    std::thread thread([&] {
        person();
        done = true;
    });
    const bool finished = ui::PumpUntil([&] { return done.load(); }, boundMs);
    thread.join();
    return finished;
}

}  // namespace qm::test

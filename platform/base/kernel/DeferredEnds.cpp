// Ends of waits left for later: a wait that ended while another process held
// one of its objects' shared state (stopped inside it, say) returns near its
// deadline all the same, and its thread's place in that object is given up
// here, on a thread of its own, once the state can be had. Until then the
// place stays the thread's, so what is handed to it meanwhile is handed on
// then, not lost.
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/KernelObject.h"
#include "platform/base/kernel/KernelInternal.h"
#include "platform/base/kernel/NamedObjects.h"

namespace qm::kernel::internal {
namespace {

// How long the finishing thread waits for an object's state before it looks
// at its list again (real time).
constexpr std::chrono::milliseconds kStep{100};

struct Due {
    // The object kept in being, not open: a process that closed its last
    // handle has let go of the object whatever is left to finish here.
    std::shared_ptr<KernelObject> object;
    Waitable* waitable;
    DWORD threadId;
};

// Under the kernel wait lock.
struct Ends {
    std::vector<Due> due;
    bool finishing = false;  // a thread works through them
};

Ends& TheEnds() {
    static Ends* ends = new Ends;  // waits end during exit too
    return *ends;
}

// Made when the library is loaded: a child of fork() forgets its list
// without making anything.
[[maybe_unused]] const bool g_endsMade = (TheEnds(), true);

// Not a platform thread: it never counts for quiescence. It ends when
// nothing is left to finish.
void* Finish(void*) {
    Ends& ends = TheEnds();
    for (;;) {
        std::shared_ptr<KernelObject> kept;  // let go without the lock
        Waitable* awaited = nullptr;
        {
            auto lock = LockWaits();
            if (ends.due.empty()) {
                ends.finishing = false;
                return nullptr;
            }
            Due& next = ends.due.front();
            if (next.waitable->TryHold()) {
                next.waitable->EndWait(next.threadId);
                next.waitable->LetGo();
                kept = std::move(next.object);
                ends.due.erase(ends.due.begin());
                SatisfyWaiters();
            } else {
                // Its entry may go meanwhile (its thread waits on it again).
                kept = next.object;
                awaited = next.waitable;
            }
        }
        if (awaited) {
            const auto until = std::chrono::steady_clock::now() + kStep;
            awaited->AwaitLetGo(&until);
        }
    }
}

}  // namespace

void FinishEndLater(std::shared_ptr<KernelObject> object, Waitable& waitable, DWORD threadId) {
    if (auto* named = dynamic_cast<named::Named*>(object.get())) object = named->InBeing();
    Ends& ends = TheEnds();
    ends.due.push_back(Due{std::move(object), &waitable, threadId});
    if (ends.finishing) return;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    ends.finishing = pthread_create(&thread, &attributes, Finish, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    // Without a thread the end waits for the next wait's end that can start one.
}

void ResumeEnd(Waitable& waitable, DWORD threadId) {
    Ends& ends = TheEnds();
    if (ends.due.empty()) return;
    // The entry's reference goes with it: the waiting thread holds its own.
    std::erase_if(ends.due, [&](const Due& due) { return due.waitable == &waitable && due.threadId == threadId; });
}

void DropEnds(Waitable& waitable) {
    Ends& ends = TheEnds();
    if (ends.due.empty()) return;
    // The object itself is kept by whoever asks (its last user).
    std::erase_if(ends.due, [&](const Due& due) { return due.waitable == &waitable; });
}

void ForgetEndsAfterFork() { TheEnds().finishing = false; }

}  // namespace qm::kernel::internal

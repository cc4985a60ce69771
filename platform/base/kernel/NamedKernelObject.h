#pragma once
// What a named event and a named mutex share: an object of kind `Base`
// (EventObject, MutexObject) whose state lives in a shared file. A look at
// it holds the file's guard, a wait for that guard is made outside the
// kernel wait lock, a blocked wait takes its place in line in the file, and
// what a thread of another process was handed and did not take in time
// goes on to the next in line (HandOffWatch). The two add only how their
// state is read and changed.
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "platform/base/kernel/HandOffWatch.h"
#include "platform/base/kernel/KernelInternal.h"
#include "platform/base/kernel/NamedObjects.h"

namespace qm {

template <class Base>
class NamedKernelObject : public Base,
                          public named::Named,
                          public HandOffWatch,
                          public std::enable_shared_from_this<NamedKernelObject<Base>> {
public:
    bool TryHold() override { return m_file->TryGuardFor(*this); }
    void LetGo() override { m_file->Unguard(); }
    bool AwaitLetGo(const std::chrono::steady_clock::time_point* until) override { return m_file->AwaitGuard(until); }
    bool HolderCannotRun() override { return m_file->HolderCannotRun(); }
    bool HolderSeenStuck() const override { return m_file->HolderSeenStuck(); }
    bool PassedOver(DWORD threadId) const override { return m_file->PassedOver(threadId); }
    const std::filesystem::path* SharedFolder() override { return &m_file->Folder(); }
    bool NeedsPolling() const override { return m_file->LooksInSteps() || WatcherFailed(); }
    std::optional<std::chrono::steady_clock::time_point> LookAgainBy(DWORD) override { return LookAgain(); }

    // Asked at every look of the waiting thread: it takes its place once,
    // and comes back to it when it was passed over.
    void BeginWait(DWORD threadId, bool waitAll) override {
        Waiting(threadId);
        if (m_file->Entered(threadId)) return;
        Change([&](named::State& s) { m_file->Enter(s, threadId, waitAll); });
    }
    // What was handed to a wait that ended otherwise (another object, the
    // time-out) goes on to the next in line, or back to the object.
    void EndWait(DWORD threadId) override {
        const bool left = !m_file->Placed(threadId) || Change([&](named::State& s) {
            const bool handed = m_file->Granted(threadId);
            m_file->Leave(s, threadId);
            if (handed && HandsToOne()) HandOnFrom(s);
        });
        if (left) NotWaiting(threadId);
    }
    // A wait for all that looked and could not end hands on what it was
    // handed, and is passed over for it.
    void LookedInVain(DWORD threadId) override {
        Change([&](named::State& s) {
            if (m_file->Decline(s, threadId) && HandsToOne()) HandOnFrom(s);
        });
    }

    named::SharedFile& File() override { return *m_file; }
    std::shared_ptr<KernelObject> InBeing() override { return this->shared_from_this(); }
    // Its watcher is stopped (it holds the object in being, not open; a
    // look it is making now changes nothing of the file any more).
    void Close() override {
        auto lock = kernel::LockWaits();
        kernel::internal::DropEnds(*this);
        StopWatching();
        Forget();
        m_file->Detach();
    }

protected:
    template <class... Args>
    NamedKernelObject(std::unique_ptr<named::SharedFile>&& file, Args&&... args)
        : Base(std::forward<Args>(args)...), HandOffWatch(*file), m_file(std::move(file)) {}

    std::weak_ptr<HandOffWatch> Watched() override { return std::shared_ptr<HandOffWatch>(this->shared_from_this()); }
    // Runs `change` under the guard, reporting the object held when another
    // process has it (HandOffWatch::Change).
    bool Change(named::StateChange change) { return HandOffWatch::Change(*this, change); }
    // Under the kernel wait lock, as the object is let go: what this
    // process had reserved of it goes.
    virtual void Forget() {}

    std::unique_ptr<named::SharedFile> m_file;
};

}  // namespace qm

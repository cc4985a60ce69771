#pragma once
// Named kernel objects, shared by every process that uses the same system
// root. Each name is one file under <root>/kernel/, its name encoded so that
// no name can leave that folder. Its state is mapped into every process that
// has it open; open-file-description locks on single bytes of the file carry
// what must survive a crash:
//   byte 0       the guard, held briefly while reading or changing the state;
//   byte 1       references: every process with the object open holds it
//                shared, so nobody holding it exclusively-testable means "no
//                such object";
//   byte 2       a named mutex's ownership, held by the owning process;
//   bytes 16...  one per waiter slot, held by the process whose thread waits.
// The kernel releases them when a process ends, even by a crash.
//
// A thread that blocks on the object sleeps on the state's sequence word
// (a futex shared with the other processes) as well as on its own parker;
// every change that may end a wait moves the sequence on and wakes it. An
// auto-reset event's signal is handed to one waiting thread at once, in
// whatever process it waits, through its waiter slot: two signals back to
// back release two waiters, as a flag looked at later would not.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/KernelObject.h"

namespace qm::named {

enum class Kind : uint8_t { Event = 'E', Mutex = 'M' };

enum class Slot : uint32_t {
    Free = 0,
    WaitingAny,  // a wait that one of its objects ends: may be handed a signal
    WaitingAll,  // a wait for all of its objects: only woken
    Granted,     // handed a signal its thread has not taken yet
};

struct WaiterSlot {
    Slot state = Slot::Free;
    int32_t pid = 0;
};

inline constexpr int kWaiterSlots = 32;

// The state stored in the file, mapped shared.
struct State {
    char magic[4] = {'Q', 'M', 'K', '2'};
    Kind kind = Kind::Event;
    uint8_t manualReset = 0;
    uint8_t signaled = 0;
    uint8_t held = 0;  // a mutex taken and not released: abandoned if the lock is free
    uint32_t sequence = 0;  // the futex word; read without the guard
    int32_t owner = 0;      // the process holding a named mutex, 0 for none
    WaiterSlot slots[kWaiterSlots];
};

class SharedFile {
public:
    // `state` is the file's mapping.
    SharedFile(int fd, State* state) : m_fd(fd), m_state(state) {}
    ~SharedFile();
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    // Runs `change` on the state under the guard. Within a process every call
    // is made under the kernel wait lock (the guard is one lock per process).
    void Update(const std::function<void(State&)>& change);
    State Read();

    bool TryLockOwnership();
    void UnlockOwnership();
    // No other process holds the ownership lock.
    bool OwnershipFree();

    // Under the guard (inside Update): moves the sequence on and wakes every
    // thread that sleeps on it.
    void Announce(State& state);

    // Under the guard: a free waiter slot (or one whose process has ended),
    // taken for this process with `mark`; nullopt when all are in use.
    std::optional<int> TakeSlot(State& state, Slot mark);
    // Under the guard: gives a slot of this process back.
    void GiveSlot(State& state, int slot);
    // Under the guard: whether the process that holds a slot still has it
    // (a crashed waiter's slot is not).
    bool SlotLive(const State& state, int slot);

    uint32_t* Sequence() { return &m_state->sequence; }
    int Fd() const { return m_fd; }

private:
    const int m_fd;
    State* const m_state;
};

// The name with "Global\" or "Local\" dropped; nullopt for no name (NULL or
// empty: an unnamed object).
std::optional<std::u16string> NameFromWide(LPCWSTR name);
std::optional<std::u16string> NameFromNarrow(LPCSTR name);

// The file name for a name: letters, digits, '_' and '-' stay, every other
// UTF-16 unit becomes %XXXX; over-long results end in a hash.
std::string EncodeFileName(const std::u16string& name);

using Factory = std::function<std::shared_ptr<KernelObject>(std::unique_ptr<SharedFile> file)>;

// The object called `name` (this process's, or a new local object over the
// shared file), or nullptr with `error` set: ERROR_FILE_NOT_FOUND when opening
// an unknown name, ERROR_INVALID_HANDLE when the name is another kind of
// object, ERROR_PATH_NOT_FOUND for a name with a backslash.
// `created` tells whether the object is new; `initial` is its first state.
std::shared_ptr<KernelObject> CreateOrOpen(const std::u16string& name, const State& initial,
                                           bool create, DWORD& error, bool& created,
                                           const Factory& make);

// OpenEvent and OpenMutex: a new handle to the existing object called
// `name`, or NULL with the last error set.
HANDLE OpenHandle(const std::optional<std::u16string>& name, Kind kind, const Factory& make);

}  // namespace qm::named

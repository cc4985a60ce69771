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
//   byte 3       held with the ownership by the owner; a process whose threads
//                wait for the mutex waits on it for the owner's end;
//   2^32 + t     one per waiter's ticket t, held by the process whose thread
//                waits with that ticket. A ticket is never given twice (until
//                the count wraps), so a wait on its byte is a wait for that
//                one waiter's end, not for whoever has its slot next.
// The kernel releases them when a process ends, even by a crash, whatever
// pid namespace it ran in. No pid is kept: a pid may be another process's
// by the time it is read. A process that forks gives its child none of them
// (AfterFork).
//
// A thread that blocks on the object holds a waiter slot, which says where
// it sleeps (SharedParking); whoever changes the object wakes the threads
// the change is for, in whatever process they wait. An auto-reset event's
// signal, and a released mutex, are handed to the thread that came first, a
// manual-reset event's signal to every thread waiting then; only a thread
// that can be woken is handed anything. A wait for all of several objects
// takes its turn as well; when its other objects cannot be taken, it hands
// what it was handed on to the next in line, and is passed over for it.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/KernelObject.h"

namespace qm::named {

enum class Kind : uint8_t { Event = 'E', Mutex = 'M' };

enum class Slot : uint32_t {
    Free = 0,
    WaitingAny,  // a wait that one of its objects ends
    WaitingAll,  // a wait for all of its objects
    Granted,     // a wait for any, handed a signal (or the mutex) its thread has not taken yet
    GrantedAll,  // a wait for all, handed a signal it takes with the others or hands on
};

struct WaiterSlot {
    Slot state = Slot::Free;
    uint32_t ticket = 0;    // arrival order; its byte is locked while the thread waits
    uint64_t parkFile = 0;  // where the thread sleeps (parking::Address)
    uint32_t parkIndex = 0;
    uint32_t declined = 0;  // a wait for all: the signal it last handed on
};

// The slots start after the state, on a page of their own, and grow as more
// threads wait at once.
inline constexpr off_t kSlotsAt = 4096;
inline constexpr uint32_t kFirstSlots = 32;
inline constexpr uint32_t kMostSlots = 4096;

inline constexpr uint8_t kTaken = 1;
inline constexpr uint8_t kAbandoned = 2;

// The state stored at the start of the file, mapped shared.
struct State {
    char magic[4] = {'Q', 'M', 'K', '4'};
    Kind kind = Kind::Event;
    uint8_t manualReset = 0;
    uint8_t signaled = 0;
    // A mutex's: 0 free, or released; kTaken while taken and not released
    // (abandoned if the ownership lock is free: its owner's process ended);
    // kAbandoned once an owner that ended holding it is handed on.
    uint8_t held = 0;
    uint32_t sequence = 0;    // moves on with every change that may end a wait
    uint32_t nextTicket = 0;  // the next waiter's place in line
    uint32_t slotCount = kFirstSlots;
    // Signals given (an auto-reset event's, a mutex's releases), for the
    // slots' `declined`.
    uint32_t signals = 0;
};

class SharedFile {
public:
    // `state` is the mapping of the file at `path`, open as `fd`.
    SharedFile(int fd, State* state, std::filesystem::path path);
    ~SharedFile();
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    // Runs `change` on the state under the guard. Within a process every call
    // is made under the kernel wait lock (the guard is one lock per process).
    void Update(const std::function<void(State&)>& change);
    State Read();

    // Under the guard: takes the ownership (and the owner's byte) when no
    // other process holds it.
    bool TakeOwnership();
    void GiveOwnership();
    // No other process holds the ownership lock.
    bool OwnershipFree();
    // The byte the mutex's owner holds while it owns it.
    static off_t OwnerByte();
    // Blocks until nobody else holds `byte` (its holder let it go or ended),
    // on an open file of the caller's own (OpenAgain) that holds nothing
    // else; false when the system cannot wait so. A thread cancelled in the
    // wait (pthread_cancel) leaves it at once.
    static bool AwaitFree(int ownFd, off_t byte);
    // A new open file of the same file (even if its name now leads to
    // another), or -1.
    int OpenAgain() const;

    // Under the guard: moves the sequence on.
    void Announce(State& state);

    // Under the guard: the calling thread's wait (for all of its objects, or
    // any) takes a slot, in line after every thread already waiting (once
    // however often asked). Without one (none to be had) the waits on the
    // object look again in steps.
    void Enter(State& state, DWORD threadId, bool waitAll);
    // Under the guard: the thread holds a signal handed to it.
    bool Granted(DWORD threadId);
    // Under the guard: the thread has taken the signal handed to it; its
    // wait goes on until it returns.
    void Keep(DWORD threadId);
    // Under the guard: a wait for all that looked and could not end hands on
    // the signal it was handed, if any, and is passed over for it; false
    // when it held none (it then stays in line for the signal now given).
    bool HandOn(State& state, DWORD threadId);
    // Under the guard: a wait for all that took the signal now given but not
    // its other objects is passed over for it.
    void PassOver(State& state, DWORD threadId);
    // Under the guard: gives the thread's slot back, if it has one.
    void Leave(State& state, DWORD threadId);
    // Under the kernel wait lock: a thread of this process waits without a slot.
    bool LooksInSteps() const { return !m_unslotted.empty(); }
    // Under the guard: hands the signal `state.signals` to the thread that
    // has waited longest, can be woken, and has not handed it on; false when
    // there is none.
    bool GrantFirst(State& state);
    // Under the guard: wakes every waiting thread that can be woken; `grant`
    // hands each a signal as well.
    void WakeEvery(State& state, bool grant);
    // Under the guard: the threads, in every process, waiting on the object.
    int Waiting(State& state);

    // Under the guard, for a mutex (handed to one thread at a time): the slot
    // it is handed to. A holder of the hand-off that ended is passed over
    // first, and the mutex handed on.
    std::optional<int> Grantee(State& state);
    // Whether the slot is the thread's, of this process.
    bool IsThreads(int slot, DWORD threadId) const;
    bool IsOwn(int slot) const;
    // The byte a slot's waiter holds while it waits.
    off_t WaiterByte(int slot) const;

    // In a child made by fork(), with every other lock of the kernel held:
    // the file is opened anew for the child, which holds none of its
    // parent's locks (ownership, slots, guard) and has no waiting threads.
    // Then `onFork`, when set, forgets what the object knew of its parent.
    // Nothing here allocates or frees.
    void AfterFork();
    // Set by the object that uses the file, cleared before it goes.
    void OnFork(std::function<void()> onFork);

    uint32_t* Sequence() { return &m_state->sequence; }
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    struct Own {
        DWORD thread;
        int slot;
        uint32_t ticket;
    };

    std::optional<Slot> SlotOf(DWORD threadId);
    // This process's waiting thread in the slot, if it is one.
    const Own* OwnerOf(int slot) const;
    WaiterSlot* Slots(State& state);
    std::optional<int> TakeSlot(State& state, Slot mark);
    bool Live(int slot);
    // Wakes the slot's thread; then marks the slot, so that the mark is never
    // seen before the wake has been given (a process killed between the two
    // has handed nothing). False, with nothing marked, when the thread's park
    // word cannot be reached.
    bool Wake(WaiterSlot& slot, Slot mark);

    int m_fd;
    State* const m_state;
    const std::filesystem::path m_path;
    const std::filesystem::path m_folder;
    WaiterSlot* m_slots = nullptr;
    uint32_t m_mappedSlots = 0;
    // Under the kernel wait lock:
    std::vector<Own> m_own;             // this process's waiting threads and their slots
    std::vector<DWORD> m_unslotted;     // and those waiting without one
    std::function<void()> m_onFork;     // under the lock of the files' list
};

// The name with "Global\" or "Local\" dropped; nullopt for no name (NULL or
// empty: an unnamed object).
std::optional<std::u16string> NameFromWide(LPCWSTR name);
std::optional<std::u16string> NameFromNarrow(LPCSTR name);

// The file name for a name: letters, digits, '_' and '-' stay, every other
// UTF-16 unit becomes %XXXX; over-long results end in a hash.
std::string EncodeFileName(const std::u16string& name);

// What a named object's class shows of its file.
class Named {
public:
    virtual ~Named() = default;
    virtual SharedFile& File() = 0;
};

// For tests and diagnostics: the threads of every process waiting now on the
// named object behind `handle`; -1 when it is not one.
int WaitingThreads(HANDLE handle);

using Factory = std::function<std::shared_ptr<KernelObject>(std::unique_ptr<SharedFile> file)>;

// The object called `name` (this process's, or a new local object over the
// shared file), or nullptr with `error` set: ERROR_FILE_NOT_FOUND when opening
// an unknown name, ERROR_INVALID_HANDLE when the name is another kind of
// object, ERROR_PATH_NOT_FOUND for a name with a backslash, ERROR_ACCESS_DENIED
// when something other than a file is at its path, ERROR_REVISION_MISMATCH
// when a process holds a file of another layout there (another version's
// object: it is never made anew under its users).
// `created` tells whether the object is new; `initial` is its first state.
std::shared_ptr<KernelObject> CreateOrOpen(const std::u16string& name, const State& initial,
                                           bool create, DWORD& error, bool& created,
                                           const Factory& make);

// OpenEvent and OpenMutex: a new handle to the existing object called
// `name`, or NULL with the last error set.
HANDLE OpenHandle(const std::optional<std::u16string>& name, Kind kind, const Factory& make);

}  // namespace qm::named

#pragma once
// Named kernel objects, shared by every process that uses the same system
// root. Each name is one file under <root>/kernel/, its name encoded so that
// no name can leave that folder. Its state is mapped into every process that
// has it open.
//
// The guard, held briefly while reading or changing the state, is a robust
// process-shared mutex in the state itself: the one step that takes it
// writes the taking thread's id into its word, so there is no moment at
// which the guard is held and its holder cannot be told, and the kernel
// lets it go, marked, when that thread ends (even by a crash).
//
// Open-file-description locks on single bytes of the file carry what must
// survive a crash:
//   byte 0       opening: held while a process opens the file (makes it
//                anew, or reads and references it);
//   byte 1       references: every process with the object open holds it
//                shared, so nobody holding it exclusively-testable means "no
//                such object";
//   byte 2       a named mutex's watch: held by the one process whose watcher
//                watches the mutex's holder for every process (the others'
//                watchers wait in line for it);
//   2^32 + t     one per ticket t, held by the process it was given to: a
//                waiting thread's place in line, kept by a thread handed the
//                mutex as its owner's mark, or taken for a mutex taken
//                without waiting. A ticket is never given twice (until the
//                count wraps), so a wait on its byte is a wait for that one
//                waiter's or owner's end, not for whoever comes next;
//   2^40 + n     held shared by every process of pid namespace n (its nsfs
//                inode; 0: one that cannot tell) that has the object open,
//                so that a thread id in the guard's word is read in the
//                namespace it belongs to.
// The kernel releases them when a process ends, even by a crash, whatever
// pid namespace it ran in, and no close of another open file of the same
// file takes them. No pid is kept: a pid may be another process's by the
// time it is read. A process that forks gives its child none of them
// (AfterFork).
//
// A process never waits for the guard while it holds a lock its other
// objects need: under the kernel wait lock the guard is only tried, and a
// thread that needs it waits for it outside (AwaitGuard), so a process
// stopped inside an object's guard holds up only work on that object. A
// wait gives up on a held guard only once the thread that holds it is seen
// unable to run (stopped, traced, frozen: ThreadPresence); one that is
// running, however slowly, is waited for, so that "not signaled" is only
// ever said of an object that is not.
//
// A thread that blocks on the object holds a waiter slot, which says where
// it sleeps (SharedParking); whoever changes the object wakes the threads
// the change is for, in whatever process they wait. An auto-reset event's
// signal, and a released mutex, are handed to the thread that came first, a
// manual-reset event's signal to every thread waiting then; only a thread
// that can be woken is handed anything. A wait for all of several objects
// takes its turn as well; when its other objects cannot be taken, it hands
// what it was handed on to the next in line, and is passed over for it.
#include <pthread.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/KernelObject.h"
#include "platform/base/kernel/ThreadPresence.h"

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
    uint64_t process = 0;   // the waiting thread's process (ProcessToken)
    // Passed over: its thread did not take the mutex handed to it in time
    // (its process stopped). It keeps its place, but nothing is handed to it
    // until its thread looks again.
    uint32_t lapsed = 0;
    uint32_t reserved = 0;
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
    char magic[4] = {'Q', 'M', 'K', '7'};
    Kind kind = Kind::Event;
    uint8_t manualReset = 0;
    uint8_t signaled = 0;
    // A mutex's: 0 free, or released; kTaken while taken and not released
    // (abandoned if nobody holds its owner's ticket: its owner's process
    // ended); kAbandoned once an owner that ended holding it is handed on.
    uint8_t held = 0;
    uint32_t nextTicket = 0;  // the next waiter's place in line
    uint32_t slotCount = kFirstSlots;
    // Signals given (an auto-reset event's, a mutex's releases), for the
    // slots' `declined`.
    uint32_t signals = 0;
    uint32_t ownerTicket = 0;      // a mutex's, while kTaken: the ticket its owner holds
    uint32_t guardReleases = 0;    // moves on when the guard is let go while a thread waits for it
    uint32_t guardWanted = 0;      // a thread waits for the guard
    uint32_t guardHolds = 0;       // moves on each time the guard is taken
    uint64_t sentinel = 0;         // a mutex's: the process whose watcher holds the watch (byte 2)
    // The watching thread of that process, as its own pid namespace (also
    // here) names it.
    uint64_t sentinelNamespace = 0;
    uint32_t sentinelThread = 0;
    uint32_t reserved = 0;
    // The guard: robust and process-shared, made with the file.
    pthread_mutex_t guard{};
};

// A change to make to the state under the guard: a reference to the
// caller's callable, which outlives the call. Nothing is allocated for it:
// a change is made under the kernel wait lock, at every look of every wait.
class StateChange {
public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, StateChange>>>
    StateChange(F&& change)  // NOLINT(google-explicit-constructor): taken as a lambda
        : m_callable(const_cast<void*>(static_cast<const void*>(std::addressof(change)))),
          m_call([](void* callable, State& state) { (*static_cast<std::remove_reference_t<F>*>(callable))(state); }) {}
    void operator()(State& state) const { m_call(m_callable, state); }

private:
    void* m_callable;
    void (*m_call)(void*, State&);
};

// The thread holding the guard, as its pid namespace names it; 0 when free
// (or let go by a holder that ended).
uint32_t GuardHolder(const State& state);

// For tests and diagnostics: the steps of taking and letting go of an
// object's guard. A hook set here is told each, on the thread that takes
// or lets go; the guard is held from Taken (when taken) to Leaving.
enum class GuardStep { Taking, Taken, Counted, Leaving, Left, Announced, Done };
void OnGuardStep(void (*hook)(GuardStep step));

// This process's token, new in a child made by fork().
uint64_t ProcessToken();

class SharedFile {
public:
    // `state` is the mapping of the file at `path`, open as `fd`.
    SharedFile(int fd, State* state, std::filesystem::path path);
    ~SharedFile();
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    // The guard, under the kernel wait lock only (which keeps this process's
    // threads out of each other's way, and has the thread that takes it let
    // it go): taken if no other process holds it, again by whoever holds it
    // already (it is let go with the last Unguard).
    bool TryGuard();
    void Unguard();
    // Without the kernel wait lock: waits until the guard looks free, or
    // until `until` (none: no bound); false when `until` came first.
    bool AwaitGuard(const std::chrono::steady_clock::time_point* until);
    // Without the kernel wait lock: whether the guard is held, for a while
    // now, by a thread that cannot run (stopped, traced, frozen): a wait may
    // then answer without it. A holder that can run, or cannot be seen from
    // here, is waited for.
    bool HolderCannotRun();
    // What the last HolderCannotRun of this process found.
    bool HolderSeenStuck() const { return m_seenStuck.load(); }

    // Runs `change` on the state under the guard, if it can be had at once;
    // false (nothing run) when another process holds it.
    bool Update(StateChange change);
    // TryGuard and Update for the object `who` of this file, which is
    // reported held (kernel::ReportHeld) when another process has the guard.
    bool TryGuardFor(Waitable& who);
    bool UpdateFor(Waitable& who, StateChange change);


    // Under the guard: a ticket of this process's (its byte held), or none.
    std::optional<uint32_t> TakeTicket(State& state);
    void DropTicket(uint32_t ticket);
    // Whether a process still holds the ticket (this one's, or another).
    bool TicketLive(uint32_t ticket);
    // Whether another process holds the watch (WatchByte).
    bool WatchHeldElsewhere();
    static off_t TicketByte(uint32_t ticket);
    // The byte the watcher that watches a mutex's holder holds.
    static off_t WatchByte();

    // Blocks until nobody else holds `byte` (its holder let it go or ended),
    // on an open file of the caller's own (OpenAgain) that holds nothing
    // else; false when the system cannot wait so. A thread cancelled in the
    // wait (pthread_cancel) leaves it at once.
    static bool AwaitFree(int ownFd, off_t byte);
    // Takes `byte` on the caller's own open file, waiting for it
    // (cancellable as AwaitFree); false when the system cannot wait so. It
    // is let go with that file.
    static bool HoldByte(int ownFd, off_t byte);
    // A new open file of the same file (even if its name now leads to
    // another), or -1.
    int OpenAgain() const;

    // Under the guard: the calling thread's wait (for all of its objects, or
    // any) takes a slot, in line after every thread already waiting (once
    // however often asked). Without one (none to be had) the waits on the
    // object look again in steps. A thread passed over comes back to its
    // place.
    void Enter(State& state, DWORD threadId, bool waitAll);
    // Under the guard: the thread holds a signal handed to it.
    bool Granted(DWORD threadId);
    // Under the guard: the thread has taken the signal handed to it; its
    // wait goes on until it returns.
    void Keep(DWORD threadId);
    // Under the guard: the thread, waiting for any of its objects, takes the
    // mutex: its place in line goes, and its ticket, still held, becomes the
    // owner's. None when it has no place, or waits for all of its objects.
    std::optional<uint32_t> Accept(DWORD threadId);
    // Under the guard: a wait for all that looked and could not end hands on
    // the signal it was handed, if any, and is passed over for it; false
    // when it held none (it then stays in line for the signal now given).
    bool Decline(State& state, DWORD threadId);
    // Under the guard: a wait for all that took the signal now given but not
    // its other objects is passed over for it.
    void PassOver(State& state, DWORD threadId);
    // Under the guard: gives the thread's slot back, if it has one.
    void Leave(State& state, DWORD threadId);
    // Under the kernel wait lock: whether the thread has a slot (to give
    // back under the guard); one that waits without is forgotten here.
    bool Placed(DWORD threadId);
    // Under the kernel wait lock: a thread of this process waits without a slot.
    bool LooksInSteps() const { return !m_unslotted.empty(); }
    // Under the kernel wait lock: the thread has its place (or waits without
    // one), and has not been passed over since it last looked.
    bool Entered(DWORD threadId) const;
    // Under the kernel wait lock: the thread has been passed over since it
    // last looked.
    bool PassedOver(DWORD threadId) const;
    // Under the guard: hands the signal `state.signals` to the thread that
    // has waited longest, can be woken, is not passed over and has not
    // handed it on: its slot, or none.
    std::optional<int> GrantFirst(State& state);
    // Under the guard: wakes, without handing it anything, the thread first
    // in line after slot `after` whose process is another than that slot's
    // (and than `avoid`, when not 0).
    void WakeNextElsewhere(State& state, int after, uint64_t avoid);
    // Under the guard: wakes every waiting thread that can be woken; `grant`
    // hands each a signal as well.
    void WakeEvery(State& state, bool grant);
    // Under the guard: the threads, in every process, waiting on the object.
    int Waiting(State& state);

    // Under the guard: the slot a signal (or the mutex) is handed to, if any.
    std::optional<int> Handed(State& state);
    // Without the guard, as they are now: the slot handed something, among
    // those mapped here, and a slot's ticket.
    std::optional<int> HandedNow() const;
    uint32_t TicketNow(int slot) const;
    // Under the guard: its thread, and the other waiting threads of its
    // process, get nothing more until each looks again.
    void Lapse(int slot);
    void Free(int slot);
    // Whether the slot's thread still waits (its process holds its ticket).
    bool Live(int slot);
    // Whether the slot is the thread's, of this process.
    bool IsThreads(int slot, DWORD threadId) const;
    bool IsOwn(int slot) const;
    const WaiterSlot& At(int slot) const { return m_slots[slot]; }

    // In a child made by fork(), with every other lock of the kernel held:
    // the file is opened anew for the child, which holds none of its
    // parent's locks (tickets, watch, guard) and has no waiting threads.
    // Then `onFork`, when set, forgets what the object knew of its parent.
    // Nothing here allocates or frees.
    void AfterFork();
    // Set by the object that uses the file, cleared before it goes.
    void OnFork(std::function<void()> onFork);

    // Under the kernel wait lock: the process lets go of the file (the
    // object's last user has gone). Every lock it holds on it goes; what it
    // has mapped becomes its own, so that what is still done on the object
    // here (a look of its watcher) changes nothing of the file, which a new
    // object of that name may take; nothing is locked or grown any more.
    void Detach();
    // Without any lock: Detach has run.
    bool Detached() const { return m_detached.load(); }

    // The state, for what may be read without the guard (as atomics).
    State& Shared() { return *m_state; }
    // Set when the object is made and never changed.
    bool ManualReset() const { return m_state->manualReset != 0; }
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
    // Marks the slot and wakes its thread once the guard is let go (so that
    // it does not wake only to wait for it). False, with nothing marked,
    // when the thread's park word cannot be reached.
    bool Wake(WaiterSlot& slot, Slot mark);
    // What is done once the guard is let go: a ticket let go, a thread woken
    // (whoever they wake then finds the state free to look at). Done at once
    // when there is no room left.
    struct Afterwards {
        uint32_t ticket;  // to let go, or:
        bool kick;        // the thread at `address` to wake
        std::filesystem::path const* folder;
        uint64_t file;
        uint32_t index;
    };
    void Later(const Afterwards& what);
    void Do(const Afterwards& what);

    // A guard holder seen unable to run: since when, in which hold.
    struct Judged {
        uint32_t word = 0;
        uint32_t hold = 0;
        std::chrono::steady_clock::time_point since{};
    };
    // Whether the thread `tid` that holds the guard can run, read in the
    // pid namespace of whichever process that has the object open it is in.
    presence::Runs HolderRuns(uint32_t tid);

    int m_fd;
    State* const m_state;
    const std::filesystem::path m_path;
    const std::filesystem::path m_folder;
    WaiterSlot* m_slots = nullptr;
    uint32_t m_mappedSlots = 0;
    // Under the kernel wait lock:
    int m_guardDepth = 0;               // this process holds the guard (TryGuard's not yet undone)
    bool m_locked = false;              // ... taken by its thread (not after Detach)
    std::array<Afterwards, 8> m_later{};
    size_t m_laterCount = 0;
    std::vector<Own> m_own;             // this process's waiting threads and their slots
    std::vector<DWORD> m_unslotted;     // and those waiting without one
    std::function<void()> m_onFork;     // under the lock of the files' list
    std::mutex m_judging;               // guards m_judged
    Judged m_judged;
    std::atomic<bool> m_seenStuck{false};
    std::atomic<bool> m_detached{false};
    presence::FileId m_id;  // the file, for a holder's process to be known by
};

// The name with "Global\" or "Local\" dropped; nullopt for no name (NULL or
// empty: an unnamed object).
std::optional<std::u16string> NameFromWide(LPCWSTR name);
std::optional<std::u16string> NameFromNarrow(LPCSTR name);

// The file name for a name: letters, digits, '_' and '-' stay, every other
// UTF-16 unit becomes %XXXX; over-long results end in a hash.
std::string EncodeFileName(const std::u16string& name);

// What a named object's class shows of its file. What handles and calls
// hold is the object opened (CreateOrOpen's): while any of it is held the
// process has the object open. Threads of the platform's own that finish
// or watch what waits left hold the object only in being (InBeing); when
// the last hold of the opened object goes, the process lets the object go
// (Close) whatever they still hold, so that a name nobody has open any more
// makes a new object.
class Named {
public:
    virtual ~Named() = default;
    virtual SharedFile& File() = 0;
    // The object kept in being, not open.
    virtual std::shared_ptr<KernelObject> InBeing() = 0;
    // Told the object as opened, once, before anyone holds it.
    virtual void Opened(const std::shared_ptr<KernelObject>& /*opened*/) {}
    // The process's last hold of the opened object has gone: it lets the
    // object go (its locks on the file, what it left to finish, its
    // watcher). Called holding no lock of the platform.
    virtual void Close() = 0;
};

// For tests and diagnostics: the threads of every process waiting now on the
// named object behind `handle`; -1 when it is not one.
int WaitingThreads(HANDLE handle);
// For tests and diagnostics: runs `inside` while this process holds the
// guard of the named object behind `handle` (waited for first), and the
// kernel wait lock: as a process stopped or slowed down inside the object
// would. False when it is not one.
bool InsideTheGuard(HANDLE handle, const std::function<void()>& inside);

using Factory = std::function<std::shared_ptr<KernelObject>(std::unique_ptr<SharedFile> file)>;

// The object called `name` (this process's, or a new local object over the
// shared file), or nullptr with `error` set: ERROR_FILE_NOT_FOUND when opening
// an unknown name, ERROR_INVALID_HANDLE when the name is another kind of
// object, ERROR_PATH_NOT_FOUND for a name with a backslash, ERROR_ACCESS_DENIED
// when something other than a file is at its path, ERROR_REVISION_MISMATCH
// when a process holds a file of another layout there (another version's
// object: it is never made anew under its users).
// `created` tells whether the object is new; `initial` is its first state.
// It waits for the file's guard (a process may be inside it) holding no
// lock of this process.
std::shared_ptr<KernelObject> CreateOrOpen(const std::u16string& name, const State& initial,
                                           bool create, DWORD& error, bool& created,
                                           const Factory& make);

// OpenEvent and OpenMutex: a new handle to the existing object called
// `name`, or NULL with the last error set.
HANDLE OpenHandle(const std::optional<std::u16string>& name, Kind kind, const Factory& make);

}  // namespace qm::named

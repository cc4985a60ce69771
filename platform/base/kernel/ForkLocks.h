#pragma once
// The platform's process-wide locks and fork(). A child made by fork() has
// only the thread that forked: a lock another thread of its parent held at
// that moment would stay held in the child for good, and what it guarded
// half changed. So around every fork() each registered lock is taken, all in
// one order (the order in which code may nest them: a lock is only ever
// taken while its holder holds none of a later rank), and let go again in
// the parent and the child; in the child, each lock's `inChild` first
// forgets what the parent's other threads left, with every lock still held.
// Nothing in the child's part allocates or frees: until it has run, the
// child may hold an allocator's lock that another thread of its parent had
// (an allocator without fork handlers, as the sanitizers' is).
//
// Only locks held briefly, never across a wait or a call out of the
// platform, are registered: taking one that its holder keeps while it waits
// for the forking thread would hang the fork. A module's loading (its entry
// point runs under the loader's lock) and a registry transaction are not:
// a child forked while another thread did either must not use them.
#include <mutex>

namespace qm::forklocks {

enum class Rank : int {
    Names,           // the named objects' table of this process
    KernelWaits,     // the kernel wait lock
    LockStripes,     // critical sections' and slim reader/writer locks' state
    Clock,           // the clock's writers
    NamedFiles,      // the named objects' shared files
    Parking,         // the park files
    LiveMutexes,     // every live mutex
    Handles,         // the handle table
    ThreadSlots,     // TlsAlloc's slots
    EndHooks,        // what runs at a thread's end
    Threads,         // the thread registry
    SystemRoot,      // the system root's profile folders
    Environment,     // environment variables
    Paths,           // the current directory
    RegistryHandles, // open registry keys
    Resources,       // registered module resources
    FindFile,        // open file searches
};

// Registers `lock` at `rank`, once: from then on it is held around every
// fork(). `inChild`, when given, runs in the child with every lock held.
void Register(Rank rank, std::mutex& lock, void (*inChild)() = nullptr);

}  // namespace qm::forklocks

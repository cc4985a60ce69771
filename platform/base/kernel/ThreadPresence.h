#pragma once
// Whether a thread of another process can run now. A thread inside a named
// object's guard may be running but descheduled on a busy machine, which a
// wait must wait for, or stopped, traced or frozen, which it need not: and
// it is that thread that counts, whatever the other threads of its process
// do (a debugger may stop one thread alone).
//
// A thread names itself the one way it can in a single step: its id in its
// own pid namespace (the word of a lock it takes says it), with that
// namespace told apart by the inode of its nsfs entry. It is looked for in
// /proc as this process sees it; a thread that cannot be found from here
// (its namespace is not this one or one below it, or /proc shows another)
// counts as one that may run.
#include <sys/types.h>

#include <cstdint>
#include <span>

namespace qm::presence {

enum class Runs {
    Yes,      // running, runnable or sleeping (it will go on)
    No,       // stopped (a stop signal, a tracer's stop), frozen, or ended
    Unknown,  // it cannot be told from here
};

// This process's pid namespace, 0 when it cannot be told. NamespaceNow
// allocates nothing (a child of fork() calls it first thing).
uint64_t OwnNamespace();
uint64_t NamespaceNow();
// The calling thread's id in its own pid namespace.
uint32_t OwnThread();

// A file, as stat() names it.
struct FileId {
    uint64_t device = 0;
    uint64_t inode = 0;
};

// Whether thread `tid` of pid namespace `ns` can run now. With `user`, only
// a thread whose process maps that file is the one meant.
Runs CanRun(uint64_t ns, uint32_t tid, const FileId* user = nullptr);

// Whether the thread `tid` of one of `namespaces`, whose process maps
// `user`, can run now: Unknown when more than one such thread is found, or
// when a namespace cannot be looked into from here, as the thread may then
// be another one.
Runs CanRunAmong(std::span<const uint64_t> namespaces, uint32_t tid, const FileId& user);

}  // namespace qm::presence

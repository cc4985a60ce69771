#pragma once
// The registry of the threads that use the platform: their ids, whether they
// are blocked (and until when), and the parker each one sleeps on.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/base/Clock.h"
#include "platform/base/KernelObject.h"
#include "platform/base/Types.h"
#include "platform/base/kernel/Futex.h"

namespace qm::threads {

struct ThreadRecord {
    static constexpr int64_t kRunning = INT64_MIN;

    DWORD id = 0;
    // kRunning, or blocked until this clock time (Deadline::kNever: until
    // woken). One word, so a reader never pairs one wait's flag with
    // another's deadline. The thread itself sets it without the registry
    // lock; a wake sets kRunning under it.
    std::atomic<int64_t> blockedUntil{kRunning};
    // The parker, a sticky wake (futex::kPark*). The thread sleeps on
    // `*park`: its own word, or, while it waits on objects that other
    // processes change, a word they can reach (SharedParking). Only the
    // thread moves it, under the registry lock that every wake from this
    // process takes.
    std::atomic<int32_t> ownPark{futex::kParkEmpty};
    std::atomic<int32_t>* park = &ownPark;
    bool parkShared = false;
    // The thread's kernel object (its handle's target), when one was made.
    // Set before the thread starts or by the thread itself.
    std::shared_ptr<KernelObject> object;
};

// The calling thread's record, registering the thread on first use.
ThreadRecord& Current();

// A record registered now for a thread about to be created, so the new
// thread counts as running (or blocked, when created suspended) before it
// exists. The new thread takes it with Adopt.
std::shared_ptr<ThreadRecord> Reserve(bool blocked);
void Adopt(std::shared_ptr<ThreadRecord> record);
// Drops a reserved record whose thread never started.
void Discard(const std::shared_ptr<ThreadRecord>& record);

// Ends the calling thread: abandons the mutexes it owns, signals its thread
// object with `exitCode`, and leaves the registry. Runs at thread exit (exit
// code 0); CreateThread's threads call it with their routine's result.
void ExitCurrent(DWORD exitCode);

// Unparks every registered thread (the clock changed).
void KickAll();

// Park with an optional real-time cap (a wait that must look again in small
// steps). Returns false once the deadline has passed.
bool Park(clock::Deadline deadline, std::optional<std::chrono::nanoseconds> cap);

// Moves the calling thread's park word to `shared` (a word in memory that
// other processes can wake), or back to its own word with nullptr. A wake
// left on the old word goes with it.
void MoveParkWord(std::atomic<int32_t>* shared);

}  // namespace qm::threads

/*
 * Keeps a named mutex on a dedicated thread, because only the thread that took a mutex can release
 * it. AcquireRootMutex starts that thread and blocks until it reports the outcome of its single
 * attempt; ReleaseRootMutex signals it to let go and waits for it to end. g_mutex serialises these
 * calls, and g_hIOMutex mirrors the held handle for other code.
 */
#include "SDK/accessories/RootMutex.h"

#include <mutex>

#include "SDK/core/IoMutex.h"
#include "platform/base/Synchronization.h"
#include "platform/base/Threads.h"
#include "platform/base/HandleTable.h"

namespace {

struct Holder {
    HANDLE mutex = nullptr;     // g_hIOMutex: set while held
    HANDLE release = nullptr;   // set to make the holder let go
    HANDLE thread = nullptr;
    HANDLE answered = nullptr;  // the first wait's outcome is known
    bool obtained = false;
};

std::mutex g_mutex;  // guards g_holder
Holder* g_holder = nullptr;

DWORD HolderThread(LPVOID parameter) {
    auto* holder = static_cast<Holder*>(parameter);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, kRootMutexName);
    DWORD wait = mutex != nullptr ? WaitForSingleObject(mutex, 0) : WAIT_FAILED;
    holder->obtained = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    if (holder->obtained) holder->mutex = mutex;
    else if (mutex != nullptr) CloseHandle(mutex);
    // Signalled only after obtained and mutex are written, since AcquireRootMutex reads both as
    // soon as this wait ends.
    SetEvent(holder->answered);
    if (!holder->obtained) return 0;
    WaitForSingleObject(holder->release, INFINITE);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    return 0;
}

void FreeHolder(Holder* holder) {
    // The mutex handle is left out because HolderThread closes it itself, whether or not it
    // obtained the mutex.
    for (HANDLE h : {holder->release, holder->thread, holder->answered})
        if (h != nullptr) CloseHandle(h);
    delete holder;
}

}  // namespace

bool AcquireRootMutex() {
    std::lock_guard lock(g_mutex);
    if (g_holder != nullptr) return true;
    auto* holder = new Holder;
    holder->release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    holder->answered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (holder->release != nullptr && holder->answered != nullptr)
        holder->thread = CreateThread(nullptr, 0, HolderThread, holder, 0, nullptr);
    if (holder->thread == nullptr) {
        FreeHolder(holder);
        return false;
    }
    WaitForSingleObject(holder->answered, INFINITE);
    if (!holder->obtained) {
        // The thread still reads the holder after signalling answered, so the holder may be
        // deleted only once the thread has ended.
        WaitForSingleObject(holder->thread, INFINITE);
        FreeHolder(holder);
        return false;
    }
    g_holder = holder;
    g_hIOMutex = holder->mutex;
    return true;
}

HANDLE RootMutexHandle() {
    std::lock_guard lock(g_mutex);
    return g_holder != nullptr ? g_holder->mutex : nullptr;
}

void ReleaseRootMutex(bool processEnding) {
    std::lock_guard lock(g_mutex);
    if (g_holder == nullptr) return;
    if (processEnding) {
        g_hIOMutex = nullptr;
        return;
    }
    SetEvent(g_holder->release);
    WaitForSingleObject(g_holder->thread, INFINITE);
    FreeHolder(g_holder);
    g_holder = nullptr;
    g_hIOMutex = nullptr;
}

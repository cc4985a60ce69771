#pragma once
// Win32 threads. A thread's handle is waitable (signaled when the thread has
// ended) and outlives the thread until it is closed.
#include "platform/base/Types.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);
using PTHREAD_START_ROUTINE = LPTHREAD_START_ROUTINE;

inline constexpr DWORD CREATE_SUSPENDED = 0x00000004;
inline constexpr DWORD STILL_ACTIVE = 259;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                    LPTHREAD_START_ROUTINE startAddress, LPVOID parameter, DWORD creationFlags,
                    LPDWORD threadId);
// Returns the previous suspend count, or (DWORD)-1 on a bad handle.
DWORD ResumeThread(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetThreadId(HANDLE thread);

DWORD GetCurrentThreadId();
// A pseudo handle meaning "the calling thread"; closing it does nothing.
HANDLE GetCurrentThread();
DWORD GetCurrentProcessId();

// Thread slots: an index every thread holds a value of its own under (null
// until set). A module that can be unloaded keeps its per-thread data here.
inline constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFF;
DWORD TlsAlloc();
// Values other threads stored under the index are dropped with it.
BOOL TlsFree(DWORD index);
LPVOID TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, LPVOID value);

namespace qm::threads {
// Runs `hook` on every platform thread as it ends, before its handle is
// signaled and it leaves the registry (the window core destroys the thread's
// windows there, as a thread's windows go before anyone sees it end).
void AtThreadEnd(void (*hook)());
}  // namespace qm::threads

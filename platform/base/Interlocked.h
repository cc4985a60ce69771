/*
 * Puts the Win32 interlocked names on the compiler's __atomic builtins. Four templates do the
 * work, and the inline functions below them only fix the operand type, so a change to a template
 * reaches the 32-bit, 64-bit or pointer forms built on it.
 */
#pragma once
// Interlocked operations on volatile LONG, LONGLONG and pointers: sequentially
// consistent, returning what Win32 returns (the new value for Increment and
// Decrement, the previous value otherwise).
#include "platform/base/Types.h"

namespace qm::interlocked {

template <class T>
T Add(volatile T* target, T value) {
    // Signed overflow wraps in these builtins: incrementing 0x7FFFFFFF gives the most negative
    // 32-bit value.
    return __atomic_add_fetch(target, value, __ATOMIC_SEQ_CST);
}
template <class T>
T Exchange(volatile T* target, T value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
template <class T>
T FetchAdd(volatile T* target, T value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
template <class T>
T CompareExchange(volatile T* target, T exchange, T comparand) {
    // A failed exchange writes the value it found into the local comparand; a successful one
    // leaves it, already equal to the old value. With 5 in the target, comparand 4 returns 5 and
    // stores nothing. The false asks for the strong form: a spurious failure would return the
    // comparand, which callers read as success.
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;  // holds the previous value either way
}

}  // namespace qm::interlocked

inline LONG InterlockedIncrement(volatile LONG* t) { return qm::interlocked::Add<LONG>(t, 1); }
inline LONG InterlockedDecrement(volatile LONG* t) { return qm::interlocked::Add<LONG>(t, -1); }
inline LONG InterlockedExchange(volatile LONG* t, LONG v) { return qm::interlocked::Exchange(t, v); }
inline LONG InterlockedExchangeAdd(volatile LONG* t, LONG v) { return qm::interlocked::FetchAdd(t, v); }
inline LONG InterlockedCompareExchange(volatile LONG* t, LONG exchange, LONG comparand) {
    return qm::interlocked::CompareExchange(t, exchange, comparand);
}

// The type is spelled out because the literal 1 would deduce int against LONGLONG and not compile.
inline LONGLONG InterlockedIncrement64(volatile LONGLONG* t) { return qm::interlocked::Add<LONGLONG>(t, 1); }
inline LONGLONG InterlockedDecrement64(volatile LONGLONG* t) { return qm::interlocked::Add<LONGLONG>(t, -1); }
inline LONGLONG InterlockedExchange64(volatile LONGLONG* t, LONGLONG v) { return qm::interlocked::Exchange(t, v); }
inline LONGLONG InterlockedExchangeAdd64(volatile LONGLONG* t, LONGLONG v) {
    return qm::interlocked::FetchAdd(t, v);
}
inline LONGLONG InterlockedCompareExchange64(volatile LONGLONG* t, LONGLONG exchange, LONGLONG comparand) {
    return qm::interlocked::CompareExchange(t, exchange, comparand);
}

inline PVOID InterlockedExchangePointer(PVOID volatile* t, PVOID v) { return qm::interlocked::Exchange(t, v); }
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* t, PVOID exchange, PVOID comparand) {
    return qm::interlocked::CompareExchange(t, exchange, comparand);
}

/*
 * Readers hold m_entry only while they count themselves in; a writer keeps it until
 * UnlockExclusive.
 */
#include "SDK/core/QelParamRwLock.h"

void QelParamRwLock::LockShared() {
    std::lock_guard entry(m_entry);
    std::lock_guard count(m_count);
    ++m_readers;
}

void QelParamRwLock::UnlockShared() {
    std::lock_guard count(m_count);
    if (--m_readers == 0) m_noReaders.notify_all();
}

void QelParamRwLock::LockExclusive() {
    m_entry.lock();
    std::unique_lock count(m_count);
    // Waiting releases m_count, so UnlockShared can still bring m_readers to zero.
    m_noReaders.wait(count, [this] { return m_readers == 0; });
}

void QelParamRwLock::UnlockExclusive() { m_entry.unlock(); }

#pragma once
// The reader/writer lock of a parameter member. A writer blocks new readers
// and waits for the running ones. Both modes are re-entrant for a thread that
// holds the exclusive mode (a writer may read, or write again); a thread that
// only reads must not ask to write.
#include <condition_variable>
#include <mutex>

class QelParamRwLock {
public:
    enum Mode { None, Shared, Exclusive };

    void LockShared();
    void UnlockShared();
    void LockExclusive();
    void UnlockExclusive();

    // Holds one mode for a scope (None: nothing).
    class Guard {
    public:
        Guard(QelParamRwLock& lock, Mode mode) : m_lock(lock), m_mode(mode) {
            if (m_mode == Shared) m_lock.LockShared();
            else if (m_mode == Exclusive) m_lock.LockExclusive();
        }
        ~Guard() { Release(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        void Release() {
            if (m_mode == Shared) m_lock.UnlockShared();
            else if (m_mode == Exclusive) m_lock.UnlockExclusive();
            m_mode = None;
        }

    private:
        QelParamRwLock& m_lock;
        Mode m_mode;
    };

private:
    std::recursive_mutex m_entry;  // held by a writer for its whole time
    std::mutex m_count;
    std::condition_variable m_noReaders;
    int m_readers = 0;
};

#include "platform/base/kernel/ForkLocks.h"

#include <pthread.h>

#include <array>
#include <exception>

namespace qm::forklocks {
namespace {

struct Entry {
    Rank rank;
    std::mutex* lock;
    void (*inChild)();
};

// A fixed table, kept in rank order: registering and forking allocate
// nothing. The stripes of the lock table are the most of one rank.
struct Table {
    std::mutex mutex;  // taken first, around the others
    std::array<Entry, 96> entries{};
    size_t count = 0;
};

Table& TheTable() {
    static Table* table = new Table;  // forks happen during exit too
    return *table;
}

void Prepare() {
    Table& t = TheTable();
    t.mutex.lock();
    for (size_t i = 0; i < t.count; ++i) t.entries[i].lock->lock();
}

void Parent() {
    Table& t = TheTable();
    for (size_t i = t.count; i-- > 0;) t.entries[i].lock->unlock();
    t.mutex.unlock();
}

void Child() {
    Table& t = TheTable();
    for (size_t i = 0; i < t.count; ++i)
        if (t.entries[i].inChild) t.entries[i].inChild();
    for (size_t i = t.count; i-- > 0;) t.entries[i].lock->unlock();
    t.mutex.unlock();
}

}  // namespace

void Register(Rank rank, std::mutex& lock, void (*inChild)()) {
    static std::once_flag handlers;
    std::call_once(handlers, [] { pthread_atfork(Prepare, Parent, Child); });
    Table& t = TheTable();
    std::lock_guard guard(t.mutex);
    if (t.count == t.entries.size()) std::terminate();  // more locks than the table was made for
    size_t at = t.count;
    while (at > 0 && static_cast<int>(t.entries[at - 1].rank) > static_cast<int>(rank)) {
        t.entries[at] = t.entries[at - 1];
        --at;
    }
    t.entries[at] = Entry{rank, &lock, inChild};
    ++t.count;
}

}  // namespace qm::forklocks

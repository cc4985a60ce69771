#pragma once
// Park words that other processes can wake. A thread blocked on objects that
// other processes change (named objects) parks, for that wait, on a word of
// its process's park file, in the objects' own folder:
//   <root>/kernel/.parkers/<16 hex digits>
// It records where that word is in the object's waiter slot, and whoever
// changes the object, in any process, maps the file and kicks the word. So a
// thread sleeps on one word whatever it waits on, and is woken by exactly
// the processes that have something for it.
//
// A process holds a lock on its own park file while it lives; whoever makes
// a park file removes the files whose process has ended. A process whose
// park file was removed by hand makes a new one for its next wait.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace qm::parking {

// Where a waiting thread is woken: its process's park file and the word in it.
struct Address {
    uint64_t file = 0;
    uint32_t index = 0;
};

// For the span of one blocked wait on objects in `folder`: the calling
// thread parks on a word of this process's park file there. Made and ended
// on the waiting thread, under the kernel wait lock.
class SharedPark {
public:
    explicit SharedPark(const std::filesystem::path& folder);
    ~SharedPark();
    SharedPark(const SharedPark&) = delete;
    SharedPark& operator=(const SharedPark&) = delete;

private:
    friend std::optional<Address> CurrentAddress(const std::filesystem::path& folder);
    const std::filesystem::path m_folder;
    std::optional<Address> m_address;  // none: no park file could be had
};

// The calling thread's address during its SharedPark for `folder`; nullopt
// outside one, for another folder, or without a park file (the wait then
// looks again in steps).
std::optional<Address> CurrentAddress(const std::filesystem::path& folder);

// Wakes the thread parked at `address` in `folder`, of whatever process.
// False when it cannot be reached: a file that is gone (its process ended,
// or it was removed) or an address outside it wakes nobody.
bool Wake(const std::filesystem::path& folder, const Address& address);
// Whether Wake could reach it now (its file is kept mapped for the wake).
bool Reachable(const std::filesystem::path& folder, const Address& address);

}  // namespace qm::parking

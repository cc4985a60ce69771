#pragma once
// Named kernel objects, shared by every process that uses the same system
// root. Each name is one file under <root>/kernel/, its name encoded so that
// no name can leave that folder. Open-file-description locks on single bytes
// of the file carry what must survive a crash:
//   byte 0  the guard, held briefly while reading or changing the state;
//   byte 1  references: every process with the object open holds it shared,
//           so nobody holding it exclusively-testable means "no such object";
//   byte 2  a named mutex's ownership, held by the owning process.
// The kernel releases them when a process ends, even by a crash.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/KernelObject.h"

namespace qm::named {

enum class Kind : uint8_t { Event = 'E', Mutex = 'M' };

// The state stored in the file.
struct State {
    char magic[4] = {'Q', 'M', 'K', 'O'};
    Kind kind = Kind::Event;
    uint8_t manualReset = 0;
    uint8_t signaled = 0;
    uint8_t held = 0;  // a mutex taken and not released: abandoned if the lock is free
};

class SharedFile {
public:
    explicit SharedFile(int fd) : m_fd(fd) {}
    ~SharedFile();
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    // Runs `change` on the state under the guard and stores it.
    void Update(const std::function<void(State&)>& change);
    State Read();

    bool TryLockOwnership();
    void UnlockOwnership();

    int Fd() const { return m_fd; }

private:
    const int m_fd;
};

// The name with "Global\" or "Local\" dropped; nullopt for no name (NULL or
// empty: an unnamed object).
std::optional<std::u16string> NameFromWide(LPCWSTR name);
std::optional<std::u16string> NameFromNarrow(LPCSTR name);

// The file name for a name: letters, digits, '_' and '-' stay, every other
// UTF-16 unit becomes %XXXX; over-long results end in a hash.
std::string EncodeFileName(const std::u16string& name);

using Factory = std::function<std::shared_ptr<KernelObject>(std::unique_ptr<SharedFile> file)>;

// The object called `name` (this process's, or a new local object over the
// shared file), or nullptr with `error` set: ERROR_FILE_NOT_FOUND when opening
// an unknown name, ERROR_INVALID_HANDLE when the name is another kind of
// object, ERROR_PATH_NOT_FOUND for a name with a backslash.
// `created` tells whether the object is new; `initial` is its first state.
std::shared_ptr<KernelObject> CreateOrOpen(const std::u16string& name, const State& initial,
                                           bool create, DWORD& error, bool& created,
                                           const Factory& make);

// OpenEvent and OpenMutex: a new handle to the existing object called
// `name`, or NULL with the last error set.
HANDLE OpenHandle(const std::optional<std::u16string>& name, Kind kind, const Factory& make);

}  // namespace qm::named

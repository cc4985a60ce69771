/*
 * Starts programs with posix_spawn and follows them through waitable handle objects. _wspawnl
 * gathers its arguments for _wspawnv, which finds the file with ProgramPath, spawns it and puts a
 * ProcessObject in the handle table. That object learns of the end through non-blocking waitpid
 * calls in Poll, made under the kernel wait lock, and stores the result because the system hands
 * out a child's status only once. GetLongPathNameW shares just the path translation.
 */
#include "platform/base/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/Errors.h"
#include "platform/base/HandleTable.h"
#include "platform/base/KernelObject.h"
#include "platform/base/Paths.h"
#include "platform/base/Threads.h"
#include "platform/base/Utf.h"
#include "platform/base/kernel/ProcessWatch.h"

namespace {

constexpr DWORD kSignalExitBase = 0xC0000000u;

// A started program. Its end is learnt by asking the system when the
// process watch says it has come (or, where no watch could be started, in
// steps).
class ProcessObject : public qm::KernelObject, public qm::Waitable {
public:
    explicit ProcessObject(pid_t pid)
        : m_pid(pid), m_watched(qm::kernel::LookAgainWhenChildEnds(pid)) {}

    // Under the kernel wait lock: the exit code, STILL_ACTIVE, or nothing
    // when the system kept no status of the child (SIGCHLD ignored, or
    // another waiter collected it): no code it did not give is made up.
    std::optional<DWORD> ExitCode() {
        Poll();
        if (!m_ended) return STILL_ACTIVE;
        return m_exitCode;
    }

    Waitable* AsWaitable() override { return this; }
    bool IsSignaled(DWORD) override {
        // Asking may itself collect the child; the code is then kept in m_exitCode for a later
        // ExitCode call.
        Poll();
        return m_ended;
    }
    bool Acquire(DWORD) override { return false; }
    bool NeedsPolling() const override { return !m_watched; }

    void OnHandleClosed() override {
        bool running = false;
        {
            auto lock = qm::kernel::LockWaits();
            Poll();
            running = !m_ended;
            // Set even though the program still runs, so that no later Poll competes with the
            // thread below for the status, or asks about a pid that has since been reused.
            m_ended = true;
        }
        // A program that outlives its handle is still collected when it ends.
        if (running) std::thread([pid = m_pid] { waitpid(pid, nullptr, 0); }).detach();
    }

private:
    void Poll() {
        if (m_ended) return;
        int status = 0;
        pid_t done = 0;
        // WNOHANG makes waitpid return 0 while the child runs; a call interrupted by a signal is
        // simply repeated.
        while ((done = waitpid(m_pid, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (done == 0) return;
        m_ended = true;
        if (done < 0) {
            m_exitCode.reset();
        } else if (WIFEXITED(status)) {
            // Only the low 8 bits of an exit code arrive, so it cannot be mistaken for
            // STILL_ACTIVE (259): exit(259) is seen as 3.
            m_exitCode = static_cast<DWORD>(WEXITSTATUS(status));
        } else {
            // A program ended by SIGKILL, signal 9, gives 0xC0000009.
            m_exitCode = kSignalExitBase + static_cast<DWORD>(WTERMSIG(status));
        }
    }

    const pid_t m_pid;
    const bool m_watched;
    bool m_ended = false;
    std::optional<DWORD> m_exitCode;
};

bool IsProgram(const std::filesystem::path& path) {
    // The error_code overload does not throw; a path that cannot be examined counts as no program.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The program file for `path`, or nothing with the last error set.
std::optional<std::filesystem::path> ProgramPath(const WCHAR* path) {
    std::optional<std::filesystem::path> host = qm::HostPathOrSetError(qm::utf::Utf16ToUtf8(path));
    if (!host) return std::nullopt;
    if (IsProgram(*host)) return host;
    // Only this copy of the extension is lowered, so "Tool.EXE" falls back to "Tool" with the case
    // of the name kept. A file that exists under the exact name wins.
    std::string extension = host->extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".exe") {
        std::filesystem::path bare = *host;
        bare.replace_extension();
        if (IsProgram(bare)) return bare;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
}

}  // namespace

intptr_t _wspawnv(int mode, const WCHAR* path, const WCHAR* const* argv) {
    if (mode != _P_NOWAIT || path == nullptr || argv == nullptr || argv[0] == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    const std::optional<std::filesystem::path> program = ProgramPath(path);
    if (!program) return -1;
    std::vector<std::string> args;
    for (const WCHAR* const* a = argv; *a != nullptr; ++a) args.push_back(qm::utf::Utf16ToUtf8(*a));
    // The pointers are taken in a second pass because push_back can move the strings, and short
    // ones hold their text inside the object.
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, and does no PATH search.
    // Failures other than ENOENT, even a lack of memory, are reported as ERROR_ACCESS_DENIED.
    const int error = posix_spawn(&pid, program->c_str(), nullptr, nullptr, pointers.data(), environ);
    if (error != 0) {
        SetLastError(error == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return -1;
    }
    HANDLE handle = qm::handles::Insert(std::make_shared<ProcessObject>(pid));
    if (handle == nullptr) {
        // No handle to watch it by: the program is not left running unseen.
        kill(pid, SIGKILL);
        // Collects the killed child so that no zombie is left behind.
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return reinterpret_cast<intptr_t>(handle);
}

intptr_t _wspawnl(int mode, const WCHAR* path, const WCHAR* arg0, ...) {
    std::vector<const WCHAR*> argv{arg0};
    // A null arg0 already ends the list, so nothing after it may be read; _wspawnv then refuses
    // the call.
    if (arg0 != nullptr) {
        va_list list;
        va_start(list, arg0);
        for (const WCHAR* a = va_arg(list, const WCHAR*); a != nullptr; a = va_arg(list, const WCHAR*)) argv.push_back(a);
        va_end(list);
        argv.push_back(nullptr);
    }
    return _wspawnv(mode, path, argv.data());
}

bool qm::ProgramExists(const WCHAR* path) {
    // ProgramPath sets the last error on a miss; saving it lets callers probe without losing their
    // own.
    const DWORD error = GetLastError();
    const bool found = path != nullptr && ProgramPath(path).has_value();
    SetLastError(error);
    return found;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    auto object = qm::handles::GetAs<ProcessObject>(process);
    // The object is tested first, so a bad handle is reported as such even when exitCode is null
    // too.
    if (!object || exitCode == nullptr) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::optional<DWORD> code;
    {
        auto lock = qm::kernel::LockWaits();
        code = object->ExitCode();
    }
    if (!code) {
        SetLastError(ERROR_WAIT_NO_CHILDREN);
        return FALSE;
    }
    *exitCode = *code;
    return TRUE;
}

DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD size) {
    if (shortPath == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::optional<std::filesystem::path> host = qm::HostPathOrSetError(qm::utf::Utf16ToUtf8(shortPath));
    if (!host) return 0;
    std::error_code error;
    if (!std::filesystem::exists(*host, error)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    const std::u16string text = shortPath;
    const DWORD length = static_cast<DWORD>(text.size());
    // For "C:\a", length 4, a size of 4 returns 5 and copies nothing, while a size of 5 copies and
    // returns 4.
    if (longPath == nullptr || size <= length) return length + 1;
    // The same buffer may be given for both.
    std::copy(text.begin(), text.end(), longPath);
    longPath[length] = 0;
    return length;
}

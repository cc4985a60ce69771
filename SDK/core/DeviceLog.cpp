#include "SDK/core/DeviceLog.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "platform/base/Clock.h"
#include "SDK/core/LogText.h"
#include "SDK/core/SdkFolders.h"
#include "platform/base/CrtFiles.h"
#include "platform/base/Errors.h"
#include "platform/base/FileOperations.h"
#include "platform/base/LogRotation.h"
#include "platform/base/Paths.h"
#include "platform/base/Threads.h"

namespace {

// The log stays open between lines: opening, appending and closing per line
// cost ten times the line itself. The log's name is looked at (which file
// it shows, and how big) only when a name in its folder changed, when the
// log may have passed its limit, and every so many appends (another
// process's lines grow it too): a look at every append was a path lookup
// per line. Rotation, reopening and appending happen under one lock: two
// threads that both see the log past the limit must not both rotate, or the
// second would replace the first one's rotated log with a nearly empty file.
// Other processes (a second client, a tool) write the same log too: the
// rotation itself is decided again under a lock they all take (RotateOnce).
struct OpenLog {
    std::mutex mutex;
    // The Windows name and the host path it resolves to, kept between lines
    // (a longer name is resolved and reopened at every line), and which
    // naming of the log folder they come from.
    unsigned names = 0;
    char name[1024] = {};
    char host[1024] = {};
    // The log's folder, held open and watched, and the log's name in it: the
    // look at the name is one step, not a walk down the whole path.
    qm::OpenFolder folder;
    qm::FolderWatch watch;
    char leaf[256] = {};
    FILE* file = nullptr;
    qm::FileStamp stamp;  // which file is open
    uint64_t size = 0;    // its size at the last look, with this process's appends since
    unsigned unlooked = 0;  // appends since the last look
};

// Appends between two looks at the log's name when nothing else calls for one.
constexpr unsigned kAppendsPerLook = 64;

// Never destroyed, since device objects of a module unloaded at process end
// may still log from static destructors; and kept off the heap, since once
// the module is unloaded nothing would point at heap memory any more.
OpenLog& TheLog() {
    alignas(OpenLog) static unsigned char storage[sizeof(OpenLog)];
    static OpenLog* log = new (storage) OpenLog;
    return *log;
}

void CloseLog(OpenLog& log) {
    if (log.file) std::fclose(log.file);
    log.file = nullptr;
}

// Copies `text` into `buffer` when it fits, else leaves the buffer empty.
template <size_t N>
void Keep(char (&buffer)[N], const std::string& text) {
    std::snprintf(buffer, N, "%s", text.size() < N ? text.c_str() : "");
}

// Moves the log `name` (at `host`) over the rotated log, when it is still
// past the limit once the lock all writers of the log take is held.
void RotateOnce(const char* name, const char* host) {
    qm::RotateLogOnce(
        host,
        [host] {
            const std::optional<qm::FileStamp> now = qm::StampOfPath(host);
            return now && now->size > kDeviceLogRotateAbove;
        },
        [name] { MoveFileExA(name, RotatedDeviceLogFileName().c_str(), MOVEFILE_REPLACE_EXISTING); });
}

// The exchange each thread holds its lines for, in a platform thread slot:
// storage of the module's own would outlive an unloaded module in every
// thread that logged.
class ExchangeSlot {
public:
    ExchangeSlot() : m_index(TlsAlloc()) {}
    ~ExchangeSlot() { TlsFree(m_index); }
    ExchangeSlot(const ExchangeSlot&) = delete;
    ExchangeSlot& operator=(const ExchangeSlot&) = delete;

    // Without a slot every line is written at once. A line logged inside an
    // exchange leaves the caller's last error as it was (reading a slot
    // clears it).
    DeviceLogExchange* Get() const {
        const DWORD error = GetLastError();
        auto* exchange = static_cast<DeviceLogExchange*>(TlsGetValue(m_index));
        SetLastError(error);
        return exchange;
    }
    void Set(DeviceLogExchange* exchange) const { TlsSetValue(m_index, exchange); }

private:
    const DWORD m_index;
};
const ExchangeSlot g_exchange;

// Appends `lines` (whole lines) to the log.
void AppendLines(const std::string& lines) {
    if (lines.empty()) return;
    OpenLog& log = TheLog();
    std::lock_guard lock(log.mutex);
    // The name is built again only when the log folder was named anew.
    const unsigned names = LogFileNamesGeneration();
    std::string built;
    const char* name = log.name;
    if (names != log.names || !log.name[0]) {
        built = DeviceLogFileName();
        name = built.c_str();
    }
    if (!*name) return;
    std::string resolved;
    const char* host = log.host;
    if (names != log.names || std::strcmp(name, log.name) != 0) {
        // The first line, or the log's folder named anew: the same name may
        // lead to another place now (another system root).
        CloseLog(log);
        qm::CloseFolder(log.folder);
        qm::StopWatching(log.watch);
        std::optional<std::filesystem::path> path = qm::HostPath(name);
        if (!path) return;
        resolved = path->string();
        Keep(log.name, name);
        Keep(log.host, resolved);
        Keep(log.leaf, path->filename().string());
        if (!log.name[0] || !log.host[0] || !log.leaf[0]) log.name[0] = log.host[0] = log.leaf[0] = '\0';
        host = resolved.c_str();
    }
    if (std::strcmp(name, log.name) == 0) log.names = names;
    const bool moved = qm::NamesMayHaveChanged(log.watch);
    const bool periodic = ++log.unlooked >= kAppendsPerLook;
    if (moved || periodic || !log.file || log.size > kDeviceLogRotateAbove) {
        log.unlooked = 0;
        std::optional<qm::FileStamp> named = qm::StampIn(log.folder, log.leaf);
        if (!named || (periodic && log.watch.descriptor < 0)) {
            // No log there, or the folder held open is not the log's folder
            // any more (it was removed and made again): watch and hold the
            // folder that is there now, then walk the whole path.
            qm::CloseFolder(log.folder);
            qm::StopWatching(log.watch);
            if (log.leaf[0]) {
                const std::string folder = std::filesystem::path(host).parent_path().string();
                log.watch = qm::WatchFolder(folder.c_str());
                log.folder = qm::OpenFolderAt(folder.c_str());
            }
            named = qm::StampOfPath(host);
        }
        // The lines that crossed the limit stay in the rotated log; replacing
        // the rotated log in one rename leaves no moment without it.
        if (named && named->size > kDeviceLogRotateAbove) {
            CloseLog(log);
            RotateOnce(name, host);
            named.reset();
        }
        // The open file is still the log only while the name shows that very
        // file: anyone's rotation (or removal) puts another file, or none, there.
        if (log.file && (!named || !named->IsSameFile(log.stamp))) CloseLog(log);
        if (log.file) log.size = named->size;
    }
    if (!log.file) {
        log.file = _fsopen(name, "a", _SH_DENYNO);
        if (!log.file) return;
        std::optional<qm::FileStamp> opened = qm::StampOfStream(log.file);
        if (!opened) {
            CloseLog(log);
            return;
        }
        log.stamp = *opened;
        log.size = opened->size;
        // Unbuffered: the lines go out in one append, so lines of other
        // processes never cut into them.
        std::setvbuf(log.file, nullptr, _IONBF, 0);
    }
    std::fwrite(lines.data(), 1, lines.size(), log.file);
    log.size += lines.size();
}

}  // namespace

void WriteDeviceLog(LONG usbInstance, const char* function, const char* text, LONG level) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::string line = FormatDeviceLogLine(now, usbInstance, function, text, level);
    if (DeviceLogExchange* exchange = g_exchange.Get())
        exchange->m_lines += line;
    else
        AppendLines(line);
}

DeviceLogExchange::DeviceLogExchange() : m_outer(g_exchange.Get()) {
    if (!m_outer) g_exchange.Set(this);
}

DeviceLogExchange::~DeviceLogExchange() {
    if (m_outer) return;
    g_exchange.Set(nullptr);
    AppendLines(m_lines);
}

#include "SDK/core/DeviceLog.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "platform/base/Clock.h"
#include "SDK/core/LogText.h"
#include "SDK/core/SdkFolders.h"
#include "platform/base/CrtFiles.h"
#include "platform/base/FileOperations.h"
#include "platform/base/Paths.h"

namespace {

// The log stays open between lines: opening, appending and closing per line
// cost ten times the line itself. Each append costs one look at the log's
// name (which file it is, and how big) and the write. Rotation, reopening and
// appending happen under one lock: two threads that both see the log past
// the limit must not both rotate, or the second would replace the first
// one's rotated log with a nearly empty file. Only one process drives the
// microscope (the SDK's process-wide mutex), so an in-process lock is enough.
struct OpenLog {
    std::mutex mutex;
    // The Windows name and the host path it resolves to, kept between lines
    // (a longer name is resolved and reopened at every line).
    char name[1024] = {};
    char host[1024] = {};
    // The log's folder, held open, and the log's name in it: the look at
    // the name is one step, not a walk down the whole path.
    qm::OpenFolder folder;
    char leaf[256] = {};
    FILE* file = nullptr;
    qm::FileStamp stamp;  // which file is open
};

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

// The exchange this thread holds its lines for; a plain pointer, so that no
// thread-exit destructor ties the module to the process.
thread_local DeviceLogExchange* t_exchange = nullptr;

// Appends `lines` (whole lines) to the log: one rotation check and one append.
void AppendLines(const std::string& lines) {
    std::string name = DeviceLogFileName();
    if (name.empty() || lines.empty()) return;

    OpenLog& log = TheLog();
    std::lock_guard lock(log.mutex);
    std::string resolved;
    const char* host = log.host;
    if (name != log.name) {
        // The first line, or the log's folder changed.
        CloseLog(log);
        qm::CloseFolder(log.folder);
        std::optional<std::filesystem::path> path = qm::HostPath(name);
        if (!path) return;
        resolved = path->string();
        Keep(log.name, name);
        Keep(log.host, resolved);
        Keep(log.leaf, path->filename().string());
        if (!log.name[0] || !log.host[0] || !log.leaf[0]) log.name[0] = log.host[0] = log.leaf[0] = '\0';
        host = resolved.c_str();
    }
    std::optional<qm::FileStamp> named = qm::StampIn(log.folder, log.leaf);
    if (!named) {
        // No log there, or the folder held open is not the log's folder any
        // more (it was removed and made again): walk the whole path, and hold
        // the folder that is there now.
        named = qm::StampOfPath(host);
        qm::CloseFolder(log.folder);
        if (log.leaf[0]) log.folder = qm::OpenFolderAt(std::filesystem::path(host).parent_path().c_str());
    }
    // The lines that crossed the limit stay in the rotated log; replacing the
    // rotated log in one rename leaves no moment without it.
    if (named && named->size > kDeviceLogRotateAbove) {
        CloseLog(log);
        MoveFileExA(name.c_str(), RotatedDeviceLogFileName().c_str(), MOVEFILE_REPLACE_EXISTING);
        named.reset();
    }
    // The open file is still the log only while the name shows that very
    // file: anyone's rotation (or removal) puts another file, or none, there.
    if (log.file && (!named || !named->IsSameFile(log.stamp))) CloseLog(log);
    if (!log.file) {
        log.file = _fsopen(name.c_str(), "a", _SH_DENYNO);
        if (!log.file) return;
        std::optional<qm::FileStamp> opened = qm::StampOfStream(log.file);
        if (!opened) {
            CloseLog(log);
            return;
        }
        log.stamp = *opened;
        // Unbuffered: the lines go out in one append, so lines of other
        // processes never cut into them.
        std::setvbuf(log.file, nullptr, _IONBF, 0);
    }
    std::fwrite(lines.data(), 1, lines.size(), log.file);
}

}  // namespace

void WriteDeviceLog(LONG usbInstance, const char* function, const char* text, LONG level) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::string line = FormatDeviceLogLine(now, usbInstance, function, text, level);
    if (t_exchange)
        t_exchange->m_lines += line;
    else
        AppendLines(line);
}

DeviceLogExchange::DeviceLogExchange() : m_outer(t_exchange) {
    if (!m_outer) t_exchange = this;
}

DeviceLogExchange::~DeviceLogExchange() {
    if (m_outer) return;
    t_exchange = nullptr;
    AppendLines(m_lines);
}

#include "SDK/core/DeviceLog.h"

#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "platform/base/Clock.h"
#include "SDK/core/LogText.h"
#include "SDK/core/SdkFolders.h"
#include "platform/base/FileOperations.h"
#include "platform/base/KeptLogFile.h"

namespace {

// The log stays open between lines (see KeptLogFile). Rotation, reopening and
// appending happen under one lock: two threads that both see the log past
// the limit must not both rotate, or the second would replace the first
// one's rotated log with a nearly empty file. Only one process drives the
// microscope (the SDK's process-wide mutex), so an in-process lock is enough.
struct OpenLog {
    std::mutex mutex;
    qm::KeptLogFile file;
};

// Never destroyed, since device objects of a module unloaded at process end
// may still log from static destructors; and kept off the heap, since once
// the module is unloaded nothing would point at heap memory any more.
OpenLog& TheLog() {
    alignas(OpenLog) static unsigned char storage[sizeof(OpenLog)];
    static OpenLog* log = new (storage) OpenLog;
    return *log;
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
    std::optional<uint64_t> size = log.file.Look(name);
    // The lines that crossed the limit stay in the rotated log; replacing the
    // rotated log in one rename leaves no moment without it.
    if (size && *size > kDeviceLogRotateAbove) {
        log.file.Close();
        MoveFileExA(name.c_str(), RotatedDeviceLogFileName().c_str(), MOVEFILE_REPLACE_EXISTING);
        log.file.Look(name);
    }
    log.file.Append(lines);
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

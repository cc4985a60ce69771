#include "SDK/core/DeviceLog.h"

#include <cstdio>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "platform/base/Clock.h"
#include "SDK/core/LogText.h"
#include "SDK/core/SdkFolders.h"
#include "platform/base/CrtFiles.h"
#include "platform/base/FileAttributes.h"
#include "platform/base/FileOperations.h"

namespace {

// The log stays open between lines: opening, appending and closing per line
// cost ten times the line itself. Rotation, reopening and appending happen
// under one lock: two threads that both see the log past the limit must not
// both rotate, or the second would replace the first one's rotated log with
// a nearly empty file. Only one process drives the microscope (the SDK's
// process-wide mutex), so an in-process lock is enough.
struct OpenLog {
    std::mutex mutex;
    char name[1024] = {};  // a longer name is reopened at every line
    FILE* file = nullptr;
};

// Never destroyed, since device objects of a module unloaded at process end
// may still log from static destructors; and kept off the heap, since once
// the module is unloaded nothing would point at heap memory any more.
OpenLog& TheLog() {
    alignas(OpenLog) static unsigned char storage[sizeof(OpenLog)];
    static OpenLog* log = new (storage) OpenLog;
    return *log;
}

// The size of the file the name now refers to, or nothing when there is none.
std::optional<ULONGLONG> NamedFileSize(const std::string& name) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The open file's own size (the stream is unbuffered: nothing waits in it).
long OpenFileSize(FILE* file) { return _filelength(_fileno(file)); }

}  // namespace

void WriteDeviceLog(LONG usbInstance, const char* function, const char* text, LONG level) {
    std::string name = DeviceLogFileName();
    if (name.empty()) return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::string line = FormatDeviceLogLine(now, usbInstance, function, text, level);

    OpenLog& log = TheLog();
    std::lock_guard lock(log.mutex);
    std::optional<ULONGLONG> size = NamedFileSize(name);
    // The line that crossed the limit stays in the rotated log; replacing the
    // rotated log in one rename leaves no moment without it.
    if (size && *size > kDeviceLogRotateAbove) {
        if (log.file) std::fclose(log.file);
        log.file = nullptr;
        MoveFileExA(name.c_str(), RotatedDeviceLogFileName().c_str(), MOVEFILE_REPLACE_EXISTING);
        size.reset();
    }
    // The open file is still the log only while the name shows a file of its
    // size: anyone's rotation (or removal) puts another file, or none, there.
    // (A file of the same size by chance is caught at the next line.)
    const bool named = size.has_value();
    const long namedSize = named ? static_cast<long>(*size) : -1;
    if (log.file && (!named || name != log.name || OpenFileSize(log.file) != namedSize)) {
        std::fclose(log.file);
        log.file = nullptr;
    }
    if (!log.file) {
        log.file = _fsopen(name.c_str(), "a", _SH_DENYNO);
        if (!log.file) return;
        // Unbuffered: the whole line goes out in one append, so lines of
        // other processes never cut into it.
        std::setvbuf(log.file, nullptr, _IONBF, 0);
        std::snprintf(log.name, sizeof log.name, "%s", name.size() < sizeof log.name ? name.c_str() : "");
    }
    std::fwrite(line.data(), 1, line.size(), log.file);
}

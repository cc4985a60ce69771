#include "SDK/core/DeviceLog.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/base/Clock.h"
#include "SDK/core/LogText.h"
#include "SDK/core/SdkFolders.h"
#include "platform/base/CrtFiles.h"
#include "platform/base/FileAttributes.h"
#include "platform/base/FileOperations.h"

namespace {

// Rotation and append happen under one lock: two threads that both see the
// log past the limit must not both rotate, or the second would replace the
// first one's rotated log with a nearly empty file. Only one process drives
// the microscope (the SDK's process-wide mutex), so an in-process lock is
// enough.
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}

bool IsPastLimit(const std::string& name) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data)) return false;
    return data.nFileSizeHigh != 0 || data.nFileSizeLow > kDeviceLogRotateAbove;
}

}  // namespace

void WriteDeviceLog(LONG usbInstance, const char* function, const char* text, LONG level) {
    std::string name = DeviceLogFileName();
    if (name.empty()) return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::string line = FormatDeviceLogLine(now, usbInstance, function, text, level);

    std::lock_guard lock(LogMutex());
    // The line that crossed the limit stays in the rotated log; replacing the
    // rotated log in one rename leaves no moment without it.
    if (IsPastLimit(name)) MoveFileExA(name.c_str(), RotatedDeviceLogFileName().c_str(), MOVEFILE_REPLACE_EXISTING);
    FILE* file = _fsopen(name.c_str(), "a", _SH_DENYNO);
    if (!file) return;
    // Unbuffered: the whole line goes out in one append, so lines of other
    // processes never cut into it.
    std::setvbuf(file, nullptr, _IONBF, 0);
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

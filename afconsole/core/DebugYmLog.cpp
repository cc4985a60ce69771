#include "afconsole/core/DebugYmLog.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

#include "SDK/core/CommandLanguage.h"
#include "platform/base/CrtFiles.h"
#include "platform/base/FileOperations.h"

namespace {

// The line count of the log as this process last left it, known good while
// the file is the same one and has the size it had then: counting the whole
// file at every line would cost a read of up to 5000 lines per request.
struct KnownCount {
    std::optional<qm::FileStamp> stamp;
    long lines = 0;
};
std::mutex g_mutex;
KnownCount g_known;

// Lines as reads of at most 1023 characters count them.
long CountReads(std::size_t length) { return static_cast<long>((length + 1022) / 1023); }

long CountLines() {
    FILE* file = _fsopen(kDebugYmLogName, "rb", _SH_DENYNO);
    if (!file) return 0;
    long lines = 0;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, file)) ++lines;
    std::fclose(file);
    return lines;
}

bool Known(FILE* log) {
    auto stamp = qm::StampOfStream(log);
    return stamp && g_known.stamp && stamp->IsSameFile(*g_known.stamp) && stamp->size == g_known.stamp->size;
}

}  // namespace

void WriteDebugLog(const char* name, const char* text, HANDLE handle) {
    std::lock_guard lock(g_mutex);
    FILE* log = _fsopen(kDebugYmLogName, "ab", _SH_DENYNO);
    if (!log) return;
    if (!Known(log)) g_known.lines = CountLines();
    if (g_known.lines > kDebugYmMaxLines) {
        std::fclose(log);
        DeleteFileA(kDebugYmRotatedName);
        MoveFileA(kDebugYmLogName, kDebugYmRotatedName);
        log = _fsopen(kDebugYmLogName, "ab", _SH_DENYNO);
        g_known = {};
        if (!log) return;
    }
    char head[64];
    std::snprintf(head, sizeof head, "%8X,%lld,%20s,", static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle)),
                  static_cast<long long>(std::time(nullptr)), name);
    std::string line = std::string(head) + qm::cmdlang::OneLogLine(text ? text : "") + "\n";
    std::fwrite(line.data(), 1, line.size(), log);
    std::fflush(log);
    g_known.lines += CountReads(line.size());
    g_known.stamp = qm::StampOfStream(log);
    std::fclose(log);
}

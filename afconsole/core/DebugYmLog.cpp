#include "afconsole/core/DebugYmLog.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "SDK/core/CommandLanguage.h"
#include "platform/base/CrtFiles.h"
#include "platform/base/FileOperations.h"
#include "platform/base/LogRotation.h"
#include "platform/base/Paths.h"

namespace {

// What this process last counted of the log: which file, how far into it
// (to the end of its last whole line), the lines up to there and the last
// bytes before that point. The count is always taken from the file itself,
// whichever console wrote the lines; only what was written since is read,
// where counting the whole log at every line would read up to 5000 lines
// per request. The bytes tell a log emptied or written anew in place (by a
// person, or a tool) from the one counted, which must then be counted whole.
struct Counted {
    qm::FileStamp stamp;
    uint64_t end = 0;
    long lines = 0;
    std::string tail;
};
std::mutex g_mutex;
Counted g_counted;

constexpr uint64_t kTailBytes = 64;

// Lines as reads of at most 1023 characters count them: a longer line is
// several.
long Reads(uint64_t characters) { return static_cast<long>((characters + 1022) / 1023); }

// The last bytes (up to kTailBytes) before `end`, read so that the file
// is left at `end`; nullopt when they cannot be read.
std::optional<std::string> BytesBefore(FILE* file, uint64_t end) {
    const uint64_t from = end > kTailBytes ? end - kTailBytes : 0;
    std::string bytes(end - from, '\0');
    if (std::fseek(file, static_cast<long>(from), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return std::nullopt;
    return bytes;
}

// The lines of the log now; 0 when it cannot be opened for reading.
long CountLines() {
    FILE* file = _fsopen(kDebugYmLogName, "rb", _SH_DENYNO);
    if (!file) return 0;
    const std::optional<qm::FileStamp> stamp = qm::StampOfStream(file);
    Counted counted;
    if (stamp && stamp->IsSameFile(g_counted.stamp) && g_counted.end <= stamp->size &&
        BytesBefore(file, g_counted.end) == g_counted.tail) {
        counted = g_counted;
    } else {
        std::fseek(file, 0, SEEK_SET);
    }
    // A line another console is writing at this moment counts now, and is
    // read again from its start the next time.
    uint64_t run = 0;  // characters of the line not yet ended
    char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        for (const char *at = buffer, *end = buffer + n; at < end;) {
            const char* feed = static_cast<const char*>(std::memchr(at, '\n', end - at));
            if (!feed) {
                run += end - at;
                break;
            }
            run += feed - at + 1;
            counted.lines += Reads(run);
            counted.end += run;
            run = 0;
            at = feed + 1;
        }
    }
    const std::optional<std::string> tail = BytesBefore(file, counted.end);
    std::fclose(file);
    g_counted = Counted{};
    if (stamp && tail) {
        g_counted = counted;
        g_counted.stamp = *stamp;
        g_counted.tail = *tail;
    }
    return counted.lines + Reads(run);
}

}  // namespace

void WriteDebugLog(const char* name, const char* text, HANDLE handle) {
    std::lock_guard lock(g_mutex);
    // Every console writes this log: whichever finds it past the limit
    // rotates it, once, the count taken again under the lock they all take.
    if (CountLines() > kDebugYmMaxLines) {
        if (const std::optional<std::filesystem::path> host = qm::HostPath(kDebugYmLogName)) {
            qm::RotateLogOnce(
                *host, [] { return CountLines() > kDebugYmMaxLines; },
                [] { MoveFileExA(kDebugYmLogName, kDebugYmRotatedName, MOVEFILE_REPLACE_EXISTING); });
        }
    }
    FILE* log = _fsopen(kDebugYmLogName, "ab", _SH_DENYNO);
    if (!log) return;
    // Unbuffered: the line goes out in one append, so lines of other
    // consoles never cut into it.
    std::setvbuf(log, nullptr, _IONBF, 0);
    char head[64];
    std::snprintf(head, sizeof head, "%8X,%lld,%20s,", static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle)),
                  static_cast<long long>(std::time(nullptr)), name);
    const std::string line = std::string(head) + qm::cmdlang::OneLogLine(text ? text : "") + "\n";
    std::fwrite(line.data(), 1, line.size(), log);
    std::fclose(log);
}

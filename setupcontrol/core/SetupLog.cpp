#include "setupcontrol/core/SetupLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/CrtFiles.h"
#include "platform/base/Directories.h"
#include "platform/base/FileAttributes.h"
#include "platform/base/FileOperations.h"
#include "platform/base/FindFile.h"
#include "platform/base/Format.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/LogRotation.h"
#include "platform/base/Paths.h"

namespace {

// The run-time's text mode: every line feed goes out as CR LF.
std::string ToTextMode(const std::u16string& line) {
    std::string utf8 = qm::ToUtf8(line);
    std::string out;
    out.reserve(utf8.size() + 8);
    for (char c : utf8) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

void CreateLevel(std::u16string& folder, const char16_t* level) {
    folder += level;
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
        CreateDirectoryW(folder.c_str(), nullptr);
    }
}

}  // namespace

CSetupLog::CSetupLog() : m_isStarted(FALSE), m_szText{}, m_nTextSize(kSetupLogBufferChars) {}

void CSetupLog::Start(const WCHAR* logName) {
    std::lock_guard lock(m_mutex);
    if (m_isStarted) {
        _snwprintf(m_szText, m_nTextSize, u"***** Start Log  %s  error m_isStarted ***** \n",
                   logName ? logName : u"");
        m_szText[m_nTextSize - 1] = 0;
        WriteLocked();
        return;
    }
    m_strFilePath.clear();
    m_strFolder.clear();
    m_strLogName = logName ? logName : u"";
    WCHAR common[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, common) >= 0) {
        std::u16string folder = common;
        CreateLevel(folder, u"\\Orvek");
        CreateLevel(folder, u"\\Shared");
        CreateLevel(folder, u"\\Data");
        CreateLevel(folder, (u"\\" + m_strLogName).c_str());
        CreateLevel(folder, u"\\Log");
        m_strFolder = folder + u"\\";
    }
    m_strFilePath = m_strFolder + m_strLogName + u".log";
    m_strFileName = qm::ToUtf8(m_strFilePath);
    m_isStarted = TRUE;
    _snwprintf(m_szText, m_nTextSize, u"***** Start Log  %s ***** \n", m_strLogName.c_str());
    m_szText[m_nTextSize - 1] = 0;
    WriteLocked();
}

void CSetupLog::End() {
    std::lock_guard lock(m_mutex);
    if (!m_isStarted) {
        return;
    }
    _snwprintf(m_szText, m_nTextSize, u"***** End Log  %s ***** \n", m_strLogName.c_str());
    m_szText[m_nTextSize - 1] = 0;
    WriteLocked();
    m_file.Close();
    m_isStarted = FALSE;
}

void CSetupLog::Print(const WCHAR* format, ...) {
    std::lock_guard lock(m_mutex);
    if (!m_isStarted || format == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    // A text longer than the buffer is cut (the run-time stores what fits).
    int n = _vsnwprintf(m_szText, m_nTextSize - 1, format, args);
    va_end(args);
    if (n >= 0 && n < m_nTextSize) {
        m_szText[n] = 0;
    }
    m_szText[m_nTextSize - 1] = 0;
    WriteLocked();
}

void CSetupLog::Write() {
    std::lock_guard lock(m_mutex);
    WriteLocked();
}

void CSetupLog::SetTag(const WCHAR* tag) {
    std::lock_guard lock(m_mutex);
    m_strTag = tag ? tag : u"";
}

std::u16string CSetupLog::FilePath() const {
    std::lock_guard lock(m_mutex);
    return m_strFilePath;
}

void CSetupLog::WriteLocked() {
    if (!m_isStarted) {
        return;
    }
    WCHAR stamp[32];
    m_Util.GetTimeStamp(TRUE, stamp, 32);
    std::u16string line = qm::Format(u"%s\t[%s]\t%s", stamp, m_strTag.empty() ? m_strLogName.c_str() : m_strTag.c_str(),
                                     m_szText);
    // The file stays open between lines; one look at its name tells whether
    // it is still the log and how big it is.
    m_file.Look(m_strFileName);
    std::optional<uint64_t> size = m_file.Append(ToTextMode(line));
    if (!size || *size < static_cast<uint64_t>(kSetupLogRotateSize)) {
        return;
    }
    // Other control processes write this log too: whichever finds it past
    // the limit rotates it, once, the size looked at again under the lock
    // they all take.
    if (const std::optional<std::filesystem::path> host = qm::HostPath(m_strFileName)) {
        qm::RotateLogOnce(
            *host,
            [&host] {
                const std::optional<qm::FileStamp> now = qm::StampOfPath(host->c_str());
                return now && now->size >= static_cast<uint64_t>(kSetupLogRotateSize);
            },
            [this] { RotateLocked(); });
    }
}

void CSetupLog::RotateLocked() {
    std::vector<std::u16string> copies;
    std::u16string pattern = m_strFolder + m_strLogName + u"-*.log";
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            copies.emplace_back(found.cFileName);
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    std::sort(copies.begin(), copies.end());
    for (std::size_t i = 0; copies.size() - i > static_cast<std::size_t>(kSetupLogKeptCopies); ++i) {
        DeleteFileW((m_strFolder + copies[i]).c_str());
    }
    WCHAR stamp[32];
    m_Util.GetTimeStamp(FALSE, stamp, 32);
    std::u16string copy = qm::Format(u"%s%s-%s%s", m_strFolder.c_str(), m_strLogName.c_str(), stamp, u".log");
    // Moved, not copied and emptied: the other controls append without the
    // lock, and a line of theirs between the copy and the emptying would be
    // in neither file.
    MoveFileExW(m_strFilePath.c_str(), copy.c_str(), MOVEFILE_REPLACE_EXISTING);
    // The next line goes into an empty log; one another control has made
    // meanwhile keeps its line.
    if (FILE* file = _wfopen(m_strFilePath.c_str(), u"a")) {
        std::fclose(file);
    }
}

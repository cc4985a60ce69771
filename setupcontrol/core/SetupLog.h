#pragma once
// The set-up control's log: one line per event with a time stamp and a tag
// (the system name, else the log name), appended to <name>.log under the
// common application-data folder and rotated into dated copies once it has
// grown to 2 MB. Every thread of the control logs through one object; a
// line is formatted, written and rotated as a whole before the next. Other
// processes holding the control write the same log; whichever of them finds
// it past the limit rotates it, once.
#include <cstddef>
#include <mutex>
#include <string>

#include "platform/base/KeptLogFile.h"
#include "platform/base/Types.h"
#include "setupcontrol/core/SetupUtil.h"

inline constexpr long kSetupLogRotateSize = 2097152;
inline constexpr int kSetupLogKeptCopies = 8;
inline constexpr int kSetupLogBufferChars = 4096;

class CSetupLog {
public:
    CSetupLog();

    void Start(const WCHAR* logName);
    void End();
    // Formats into the text buffer (cut to 4095 characters), then Write.
    void Print(const WCHAR* format, ...);
    // The text buffer as one line; nothing while not started.
    void Write();
    void SetTag(const WCHAR* tag);

    // The log file ("" before Start or without the common folder's path).
    std::u16string FilePath() const;

private:
    void WriteLocked();
    void RotateLocked();

    mutable std::recursive_mutex m_mutex;
    BOOL m_isStarted;
    std::u16string m_strFilePath;
    std::string m_strFileName;  // m_strFilePath in the ANSI code page
    qm::KeptLogFile m_file;
    std::u16string m_strFolder;
    std::u16string m_strLogName;
    std::u16string m_strTag;
    WCHAR m_szText[kSetupLogBufferChars];
    int m_nTextSize;
    CSetupUtil m_Util;
};

#pragma once
// The console's debug log "debugYm.txt" in the shared data folder: one line
// per send and receive, moved to "debugYm.1.txt" once it holds more than
// 5000 lines, whichever consoles (several may run at once) wrote them. A log
// that cannot be opened is skipped without a word. Every logged text stays on
// its one line and never shows the controller's password.
#include "platform/base/Types.h"

inline constexpr const char* kDebugYmLogName = "C:\\Program Files\\Orvek\\Shared\\Data\\debugYm.txt";
inline constexpr const char* kDebugYmRotatedName = "C:\\Program Files\\Orvek\\Shared\\Data\\debugYm.1.txt";
inline constexpr long kDebugYmMaxLines = 5000;

// Appends "%8X,%d,%20s,%s": the handle, Unix time, the operation's name and the text.
void WriteDebugLog(const char* name, const char* text, HANDLE handle);

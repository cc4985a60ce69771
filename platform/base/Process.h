#pragma once
// Starting other programs and watching them. A process handle is waitable
// (signaled once the program has ended) and keeps its exit code until it is
// closed. Programs are started directly, never through a shell: the
// arguments reach the program as they are.
//
// Paths are taken as the file functions take them (see Paths.h). A name
// ending in ".exe" also finds the program without the extension, as the
// build names programs.
#include <cstdint>

#include "platform/base/Types.h"

inline constexpr int _P_WAIT = 0;
inline constexpr int _P_NOWAIT = 1;

// Starts `path` with the arguments `argv` (argv[0] first, null-terminated)
// and this process's environment. Only _P_NOWAIT is supported: it returns
// the process handle, to be closed with CloseHandle, or -1 with the last
// error set (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_PARAMETER).
intptr_t _wspawnv(int mode, const WCHAR* path, const WCHAR* const* argv);
// As _wspawnv with the arguments listed, the last one null.
intptr_t _wspawnl(int mode, const WCHAR* path, const WCHAR* arg0, ...);

// STILL_ACTIVE (259) while the program runs, then its exit code; a program
// ended by a signal gives 0xC0000000 plus the signal number, as an
// unhandled fault does. FALSE with ERROR_WAIT_NO_CHILDREN once it has ended
// when the system kept no status of it (the program ignores SIGCHLD, or
// collected the child itself): its end is known, its code is not.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

namespace qm {
// Whether _wspawnv finds a program at `path`, ".exe" or not.
bool ProgramExists(const WCHAR* path);
}  // namespace qm

// The long form of a path. Names have no short forms here, so an existing
// path comes back as it is. Returns its length without the terminator, or
// the size needed with the terminator when `size` is too small; 0 with
// ERROR_FILE_NOT_FOUND when nothing is there.
DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD size);

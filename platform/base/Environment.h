#pragma once
// Environment variables with Windows semantics. Names compare without case.
// The Windows variables the programs read have their Windows values when the
// host does not set them:
//   ProgramFiles   C:\Program Files
//   ProgramData    C:\ProgramData
//   USERPROFILE    C:\Users\<user>
//   APPDATA        C:\Users\<user>\AppData\Roaming
//   LOCALAPPDATA   C:\Users\<user>\AppData\Local
// A variable removed with SetEnvironmentVariable(name, NULL) has no default
// any more until it is set again.
#include "platform/base/Types.h"

// Returns the length without the terminator, or, when the buffer is too
// small, the size needed including it. A missing variable: 0 and
// ERROR_ENVVAR_NOT_FOUND.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// A null value removes the variable.
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);

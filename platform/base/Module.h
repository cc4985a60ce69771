#pragma once
// Modules: shared objects loaded at run time, each with a DllMain.
//
// Names: a bare name is looked up beside the program only (its case does
// not matter there); any other name is a path as the file functions take it
// (see Paths.h): an absolute host path ("/...") as it is, "C:\..." in the
// system root. A name ending in ".dll" or ".ocx", or without an extension,
// also finds the module's ".so" file.
//
// The module's exported DllMain(HINSTANCE, DWORD, LPVOID) is called with
// DLL_PROCESS_ATTACH on the first load in the process (FALSE fails the load
// with ERROR_DLL_INIT_FAILED) and with DLL_PROCESS_DETACH on the last
// FreeLibrary. LOAD_LIBRARY_AS_DATAFILE gives a separate handle that only
// serves resources: no DllMain, no GetProcAddress.
#include "platform/base/Types.h"

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;

inline constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x00000001;
inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
inline constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;
inline constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x00000020;
inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE = 0x00000040;

// Returns nothing so that casting it to the export's real type is clean:
// void (*)() converts to every function pointer type without a warning.
using FARPROC = void (*)();
using DllMainProc = BOOL (*)(HINSTANCE, DWORD, LPVOID);

HMODULE LoadLibraryA(LPCSTR fileName);
HMODULE LoadLibraryW(LPCWSTR fileName);
HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE reserved, DWORD flags);
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// NULL gives the program. A name matches a loaded module by its path or by
// its file name (without case, ".dll", ".ocx" and ".so" alike); no reference is added.
HMODULE GetModuleHandleA(LPCSTR moduleName);
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// The host path of the program (NULL) or of a loaded module. A short buffer
// gets size - 1 characters and the terminator; the call then returns size
// with ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
BOOL DisableThreadLibraryCalls(HMODULE module);

// Calls a module's exported function with its real signature.
template <typename F>
F GetProcAddressAs(HMODULE module, LPCSTR procName) {
    return reinterpret_cast<F>(GetProcAddress(module, procName));
}

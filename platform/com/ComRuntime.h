#pragma once
// The COM runtime: per-thread initialisation, task memory, class and ProgID
// lookups in HKEY_CLASSES_ROOT, and creation of objects of in-process servers.
// Every object here is free-threaded and in-process; nothing is marshalled.
#include "platform/com/Unknown.h"

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
inline constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER |
                                    CLSCTX_REMOTE_SERVER;

// The first call on a thread gives S_OK, later ones S_FALSE (each needs its
// CoUninitialize); asking the other threading model while initialised gives
// RPC_E_CHANGED_MODE and counts nothing.
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize();

LPVOID CoTaskMemAlloc(SIZE_T size);
LPVOID CoTaskMemRealloc(LPVOID memory, SIZE_T size);
void CoTaskMemFree(LPVOID memory);

// Through HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, whose default value
// names the module (a Windows path or a host path). The module is loaded once
// (its DllMain runs) and asked with DllGetClassObject. Every context that
// includes an in-process one is served in-process. Not registered:
// REGDB_E_CLASSNOTREG; module missing: its load error; no DllGetClassObject:
// CO_E_ERRORINDLL.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID serverInfo, REFIID riid, LPVOID* object);
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid, LPVOID* object);
// Unloads each module loaded by the two calls above whose DllCanUnloadNow
// answers S_OK.
void CoFreeUnusedLibraries();

// Puts an object into its running state. Every object here runs from its
// creation: S_OK for any object, E_INVALIDARG for none.
HRESULT OleRun(LPUNKNOWN object);

// HKEY_CLASSES_ROOT\<progid>\CLSID, following CurVer when present. Unknown:
// CO_E_CLASSSTRING.
HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
// HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID, in task memory. None: REGDB_E_CLASSNOTREG.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

// The entry points an in-process server exports.
using DllGetClassObjectProc = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using DllCanUnloadNowProc = HRESULT (*)();
using DllRegisterServerProc = HRESULT (*)();

namespace qm::com {
// Classes that come with the system, which Windows keeps registered for every
// program (the XML DOM document): CoGetClassObject serves them when the
// registry names no server for the class. Registered by the platform itself
// while it loads.
using SystemClassObjectProc = HRESULT (*)(REFCLSID clsid, REFIID riid, LPVOID* object);
void RegisterSystemClass(REFCLSID clsid, SystemClassObjectProc getClassObject);
}  // namespace qm::com

/*
 * Holds two numberings for failure and the way between them. Win32 codes are small positive
 * numbers passed through the thread's last error; HRESULTs are signed 32-bit values that carry
 * success or failure in the top bit, with a facility and a code below it. HRESULT_FROM_WIN32 wraps
 * the first kind into the second, and the HRESULT_ functions take a value apart again. The numbers
 * are those of the Windows headers, so they must not be renumbered.
 */
#pragma once
// Win32 error codes, HRESULTs and their helpers, and the thread's last error.
#include "platform/base/Types.h"

DWORD GetLastError();
void SetLastError(DWORD code);

// Zero is success in both numberings. Deliver in Environment.cpp stores it on purpose, to set an
// empty value apart from a missing variable when both return 0.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD NO_ERROR = 0;
inline constexpr DWORD ERROR_INVALID_FUNCTION = 1;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_BAD_FORMAT = 11;
inline constexpr DWORD ERROR_INVALID_DATA = 13;
// Two separate codes tell of exhausted memory, 8 and 14; a test for one does not catch the other.
inline constexpr DWORD ERROR_OUTOFMEMORY = 14;
// The list is not strictly in numeric order (21 stands before 17, and 87 after 112), so search for
// a value before adding it.
inline constexpr DWORD ERROR_NOT_READY = 21;
inline constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_CRC = 23;
inline constexpr DWORD ERROR_WRITE_FAULT = 29;
inline constexpr DWORD ERROR_READ_FAULT = 30;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_HANDLE_EOF = 38;
inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;
// SHCreateDirectoryEx tells the two apart: 80 when a file stands at the path, ERROR_ALREADY_EXISTS
// (183) when a directory does.
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_BROKEN_PIPE = 109;
inline constexpr DWORD ERROR_SEM_TIMEOUT = 121;
// Distinct from ERROR_BUFFER_OVERFLOW (111) and ERROR_MORE_DATA (234), so a retry with a larger
// buffer must test for the code its call really gives.
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_INVALID_NAME = 123;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_WAIT_NO_CHILDREN = 128;
inline constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
inline constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
inline constexpr DWORD ERROR_BAD_PATHNAME = 161;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
inline constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
inline constexpr DWORD ERROR_PIPE_BUSY = 231;
inline constexpr DWORD ERROR_MORE_DATA = 234;
// Shares the number space of the errors although it is also the result of a wait.
// ERROR_SEM_TIMEOUT (121) and ERROR_TIMEOUT (1460) are different values, and code that handles one
// does not see the others.
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
// Means that the path is not a directory: RemoveDirectory gives it for a file.
inline constexpr DWORD ERROR_DIRECTORY = 267;
inline constexpr DWORD ERROR_NOT_OWNER = 288;
inline constexpr DWORD ERROR_TOO_MANY_POSTS = 298;
inline constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
inline constexpr DWORD ERROR_OPERATION_ABORTED = 995;
inline constexpr DWORD ERROR_IO_INCOMPLETE = 996;
inline constexpr DWORD ERROR_IO_PENDING = 997;
inline constexpr DWORD ERROR_NOACCESS = 998;
inline constexpr DWORD ERROR_INVALID_FLAGS = 1004;
inline constexpr DWORD ERROR_BADDB = 1009;
inline constexpr DWORD ERROR_BADKEY = 1010;
inline constexpr DWORD ERROR_CANTOPEN = 1011;
inline constexpr DWORD ERROR_CANTREAD = 1012;
inline constexpr DWORD ERROR_CANTWRITE = 1013;
inline constexpr DWORD ERROR_KEY_DELETED = 1018;
inline constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
inline constexpr DWORD ERROR_DLL_INIT_FAILED = 1114;
inline constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;
inline constexpr DWORD ERROR_NOT_FOUND = 1168;
inline constexpr DWORD ERROR_REVISION_MISMATCH = 1306;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_NO_SYSTEM_RESOURCES = 1450;
inline constexpr DWORD ERROR_TIMEOUT = 1460;
inline constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
inline constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
inline constexpr DWORD ERROR_RESOURCE_LANG_NOT_FOUND = 1815;

// HRESULT layout: severity bit 31, facility bits 16-26, code bits 0-15.
inline constexpr LONG SEVERITY_SUCCESS = 0;
// Severities and facilities are plain field values; MAKE_HRESULT shifts them into place.
inline constexpr LONG SEVERITY_ERROR = 1;
inline constexpr LONG FACILITY_NULL = 0;
inline constexpr LONG FACILITY_RPC = 1;
inline constexpr LONG FACILITY_DISPATCH = 2;
inline constexpr LONG FACILITY_STORAGE = 3;
inline constexpr LONG FACILITY_ITF = 4;
inline constexpr LONG FACILITY_WIN32 = 7;
inline constexpr LONG FACILITY_WINDOWS = 8;
inline constexpr LONG FACILITY_CONTROL = 10;

// Tests the sign only, so S_FALSE (1) succeeds just as S_OK does; compare with S_OK where the
// difference matters.
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// The cast to unsigned makes the shift bring in zeros, so a failure gives 1 and not -1. The answer
// equals that of FAILED.
inline constexpr bool IS_ERROR(HRESULT hr) { return (static_cast<uint32_t>(hr) >> 31) == SEVERITY_ERROR; }
// For 0x80070005 this gives 5, the Win32 code that was wrapped.
inline constexpr DWORD HRESULT_CODE(HRESULT hr) { return static_cast<DWORD>(hr) & 0xFFFF; }
// For 0x80070005 the shift leaves 0x8007, and the mask drops the severity bit to give 7,
// FACILITY_WIN32.
inline constexpr DWORD HRESULT_FACILITY(HRESULT hr) { return (static_cast<DWORD>(hr) >> 16) & 0x1FFF; }
inline constexpr DWORD HRESULT_SEVERITY(HRESULT hr) { return (static_cast<DWORD>(hr) >> 31) & 1; }
// MAKE_HRESULT(1, 7, 5) gives 0x80070005. Nothing is masked: a code above 0xFFFF would run into
// the facility bits, so callers must keep each part within its field.
inline constexpr HRESULT MAKE_HRESULT(DWORD sev, DWORD fac, DWORD code) {
    return static_cast<HRESULT>((sev << 31) | (fac << 16) | code);
}
// Zero stays S_OK, and a value that is already a failing HRESULT has its sign bit set and passes
// unchanged, so wrapping twice does no harm. Otherwise the low 16 bits are kept:
// ERROR_FILE_NOT_FOUND (2) becomes 0x80070002, and 1113 (0x459) becomes 0x80070459.
inline constexpr HRESULT HRESULT_FROM_WIN32(DWORD x) {
    return static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x)
                                        : static_cast<HRESULT>((x & 0x0000FFFF) | (FACILITY_WIN32 << 16) | 0x80000000u);
}
inline constexpr HRESULT AtlHresultFromLastError() { return HRESULT_FROM_WIN32(ERROR_GEN_FAILURE); }

// Pastes a "u" onto the literal to make it unsigned, then casts it to the signed type, which turns
// 0x8... values negative as FAILED needs. It is undefined again after the last constant, so it
// does not leak to includers.
#define QM_HR(x) static_cast<HRESULT>(x##u)
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT NOERROR = 0;
inline constexpr HRESULT E_NOTIMPL = QM_HR(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = QM_HR(0x80004002);
inline constexpr HRESULT E_POINTER = QM_HR(0x80004003);
inline constexpr HRESULT E_ABORT = QM_HR(0x80004004);
inline constexpr HRESULT E_FAIL = QM_HR(0x80004005);
inline constexpr HRESULT E_PENDING = QM_HR(0x8000000A);
inline constexpr HRESULT E_UNEXPECTED = QM_HR(0x8000FFFF);
// These four are wrapped Win32 codes, equal to what HRESULT_FROM_WIN32 gives for 5, 6, 14 and 87.
// E_OUTOFMEMORY therefore matches ERROR_OUTOFMEMORY, while ERROR_NOT_ENOUGH_MEMORY (8) wraps to a
// different value.
inline constexpr HRESULT E_ACCESSDENIED = QM_HR(0x80070005);
inline constexpr HRESULT E_HANDLE = QM_HR(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = QM_HR(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = QM_HR(0x80070057);

inline constexpr HRESULT RPC_E_CHANGED_MODE = QM_HR(0x80010106);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = QM_HR(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = QM_HR(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = QM_HR(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = QM_HR(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = QM_HR(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = QM_HR(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = QM_HR(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = QM_HR(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = QM_HR(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = QM_HR(0x8002000B);
inline constexpr HRESULT DISP_E_UNKNOWNLCID = QM_HR(0x8002000C);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = QM_HR(0x8002000D);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = QM_HR(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = QM_HR(0x8002000F);
inline constexpr HRESULT DISP_E_NOTACOLLECTION = QM_HR(0x80020011);
// The TYPE_E values share facility 2 with the DISP_E ones; only their codes, from 0x8000 up, keep
// them apart.
inline constexpr HRESULT TYPE_E_LIBNOTREGISTERED = QM_HR(0x8002801D);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = QM_HR(0x8002802B);
inline constexpr HRESULT TYPE_E_FIELDNOTFOUND = QM_HR(0x80028017);
inline constexpr HRESULT TYPE_E_INVALIDSTATE = QM_HR(0x80028029);
inline constexpr HRESULT TYPE_E_CANTLOADLIBRARY = QM_HR(0x80029C4A);
// From here on the values have facility 4 (FACILITY_ITF), so the facility alone cannot tell the
// CLASS_E, REGDB_E, CONNECT_E, SELFREG_E and CO_E groups apart.
inline constexpr HRESULT CLASS_E_NOAGGREGATION = QM_HR(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = QM_HR(0x80040111);
inline constexpr HRESULT REGDB_E_READREGDB = QM_HR(0x80040150);
inline constexpr HRESULT REGDB_E_WRITEREGDB = QM_HR(0x80040151);
inline constexpr HRESULT REGDB_E_KEYMISSING = QM_HR(0x80040152);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = QM_HR(0x80040154);
inline constexpr HRESULT REGDB_E_IIDNOTREG = QM_HR(0x80040155);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = QM_HR(0x80040200);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = QM_HR(0x80040201);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = QM_HR(0x80040202);
inline constexpr HRESULT CONNECT_E_OVERRIDDEN = QM_HR(0x80040203);
// Same number as CONNECT_E_NOCONNECTION, and the next equals CONNECT_E_ADVISELIMIT. What they mean
// depends on the call that returned them, and one switch cannot hold both names of a pair.
inline constexpr HRESULT SELFREG_E_TYPELIB = QM_HR(0x80040200);
inline constexpr HRESULT SELFREG_E_CLASS = QM_HR(0x80040201);
inline constexpr HRESULT CO_E_NOTINITIALIZED = QM_HR(0x800401F0);
inline constexpr HRESULT CO_E_CLASSSTRING = QM_HR(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND = QM_HR(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = QM_HR(0x800401F9);
inline constexpr HRESULT CO_E_OBJNOTCONNECTED = QM_HR(0x800401FD);
#undef QM_HR

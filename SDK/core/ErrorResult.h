#pragma once
// How the SDK's objects turn their failure codes into the HRESULTs a client
// sees, with a description in the status text and in the thread's error
// object.
#include <string>

#include "platform/com/Guid.h"

// The root, accessory, element, collection and database objects return the
// SDK's codes under this base...
inline constexpr DWORD ORVEKQM_OBJECT_ERROR_BASE = 0xE0000000;
// ...and the device object under this one, as the type library publishes them.
inline constexpr DWORD ORVEKQM_DEVICE_OBJECT_ERROR_BASE = 0xE00A0000;

// A code outside 0xE0000000-0xEFFFFFFF (0 and the platform's HRESULTs
// included) comes back unchanged and leaves the status text alone. Any other
// comes back as `base` with the code's low word, and its description becomes
// the status text: the caller's text when there is one, else the device
// message library's text for the code, else the SDK's own string of the low
// word, else empty.
HRESULT BuildErrorResult(HRESULT code, const char* text, std::string& status, DWORD base);

// The same, after blanking a status text that reads exactly "Connected."
// (the link state, which is no description of an error).
HRESULT BuildStatusErrorResult(HRESULT code, const char* text, std::string& status, DWORD base);

// What every SDK class's ReportError does: BuildStatusErrorResult, then, for a
// result other than S_OK, the thread's error object with the class's CLSID
// (its ProgID as the source), the status text as the description and the
// class's main interface. Returns the result.
HRESULT ReportErrorInfo(HRESULT code, const char* text, std::string& status, DWORD base, REFCLSID clsid, REFIID iid);

// The parameter objects' reporting: the code is returned unchanged, with the
// SDK's message-table text for it (else "Unknown error 0x...\n") in the
// thread's error object, under the parameter class and IQelParameter.
HRESULT ReportParamError(HRESULT code);

// The parameter objects' class, as their errors name it (with their
// interface IQelParameter, defined by the outside parameter component).
inline constexpr CLSID CLSID_QelParamMember = qm::MakeGuid("2239D112-807D-4E27-9376-25E65A63C3AF");

/*
 * Turns a Win32 error code or an HRESULT into fixed English text from a table built into the
 * program. SystemMessage first reduces a wrapped Win32 error to its plain code, then scans the
 * table for an exact match. There is no state and nothing to set up, so calls may come from any
 * thread in any order.
 */
#include "platform/base/SystemMessages.h"

#include "platform/base/Errors.h"

namespace qm::res {
namespace {

// One message. The text ends in a line break where it is stored, so a caller that wants a bare
// sentence has to strip it.
struct Text {
    DWORD id;
    const WCHAR* text;
};

// The codes the programs report to their users and logs.
constexpr Text kTexts[] = {
    {ERROR_SUCCESS, u"The operation completed successfully.\r\n"},
    {ERROR_INVALID_FUNCTION, u"Incorrect function.\r\n"},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified.\r\n"},
    {ERROR_ACCESS_DENIED, u"Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, u"The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command.\r\n"},
    {ERROR_NOT_READY, u"The device is not ready.\r\n"},
    {ERROR_CRC, u"Data error (cyclic redundancy check).\r\n"},
    {ERROR_GEN_FAILURE, u"A device attached to the system is not functioning.\r\n"},
    {ERROR_NOT_SUPPORTED, u"The request is not supported.\r\n"},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small.\r\n"},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found.\r\n"},
    {ERROR_PROC_NOT_FOUND, u"The specified procedure could not be found.\r\n"},
    {ERROR_WAIT_NO_CHILDREN, u"There are no child processes to wait for.\r\n"},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists.\r\n"},
    {ERROR_NO_MORE_ITEMS, u"No more data is available.\r\n"},
    {ERROR_OPERATION_ABORTED, u"The I/O operation has been aborted because of either a thread exit or an application request.\r\n"},
    {ERROR_IO_PENDING, u"Overlapped I/O operation is in progress.\r\n"},
    {ERROR_DEVICE_NOT_CONNECTED, u"The device is not connected.\r\n"},
    {ERROR_REVISION_MISMATCH, u"Indicates two revision levels are incompatible.\r\n"},
    {ERROR_NO_SYSTEM_RESOURCES, u"Insufficient system resources exist to complete the requested service.\r\n"},
    {static_cast<DWORD>(E_NOTIMPL), u"Not implemented\r\n"},
    {static_cast<DWORD>(E_NOINTERFACE), u"No such interface supported\r\n"},
    {static_cast<DWORD>(E_POINTER), u"Invalid pointer\r\n"},
    {static_cast<DWORD>(E_FAIL), u"Unspecified error\r\n"},
    {static_cast<DWORD>(E_UNEXPECTED), u"Catastrophic failure\r\n"},
    {static_cast<DWORD>(REGDB_E_CLASSNOTREG), u"Class not registered\r\n"},
};

}  // namespace

// The result points at static text: it stays valid for the whole run and must not be freed. For
// example 0x80070005 has the failure bit and the Win32 facility, so it is looked up as 5, access
// denied. E_FAIL has another facility and is matched whole.
const WCHAR* SystemMessage(DWORD id) {
    // A Win32 code wrapped in an HRESULT has the code's text.
    if (HRESULT_FACILITY(static_cast<HRESULT>(id)) == FACILITY_WIN32 && HRESULT_SEVERITY(static_cast<HRESULT>(id)))
        id = HRESULT_CODE(static_cast<HRESULT>(id));
    // The first match wins, so a second entry for the same id would never be reached.
    for (const Text& t : kTexts)
        if (t.id == id) return t.text;
    return nullptr;
}

}  // namespace qm::res

#pragma once
// Inside the base layer: the system's message texts (FORMAT_MESSAGE_FROM_SYSTEM).
#include "platform/base/Types.h"

namespace qm::res {

// The text of a Win32 error code or HRESULT, or nullptr when there is none.
const WCHAR* SystemMessage(DWORD id);

}  // namespace qm::res

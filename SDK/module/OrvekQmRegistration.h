#pragma once
// The registry entries of the OrvekQm module, one registration per resource
// id (101 to 134). The classes of the objective catalogue (129 to 134) are
// written in a shorter form: "QmMic." ProgIDs, no CurVer, Programmable or
// TypeLib, and threading model "both".
#include "platform/base/Types.h"

// Writes (or removes) the keys of one resource for the module that is
// running the registration. An unknown id: E_INVALIDARG.
HRESULT UpdateOrvekQmRegistration(UINT resourceId, BOOL bRegister);

// The table's routine for one resource.
template <UINT ResourceId>
HRESULT UpdateOrvekQmResource(BOOL bRegister) {
    return UpdateOrvekQmRegistration(ResourceId, bRegister);
}

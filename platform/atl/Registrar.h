#pragma once
// The registrar: writes and removes the keys a class registers under
// HKEY_CLASSES_ROOT.
//
// Registering writes, with C the class id, P1 the ProgID, P the
// version-independent ProgID and D the description:
//   P1 = D, P1\CLSID = C
//   P = D, P\CLSID = C, P\CurVer = P1 (when curVer)
//   CLSID\C = D (the key is removed first when present), with ProgID = P1,
//   VersionIndependentProgID = P, an empty Programmable (when programmable),
//   InprocServer32 = the module path with ThreadingModel, TypeLib = {LIBID}
//   (when typeLib).
// Unregistering removes CLSID\C with everything under it, and the ProgID
// keys' CLSID and CurVer, then each ProgID key when nothing else is left
// under it. The CLSID key itself is never removed.
#include "platform/com/Guid.h"

namespace qm::atl {

struct ClassRegistration {
    const OLECHAR* description;
    const OLECHAR* progId = nullptr;                    // versioned, "Maker.Thing.1"
    const OLECHAR* versionIndependentProgId = nullptr;  // "Maker.Thing"
    const OLECHAR* threadingModel = u"Both";
    bool curVer = true;
    bool programmable = true;
    const GUID* typeLib = nullptr;
};

HRESULT UpdateClassRegistration(REFCLSID clsid, const ClassRegistration& reg, LPCOLESTR modulePath, bool registering);

}  // namespace qm::atl

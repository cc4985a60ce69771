/*
 * Turns a resource number into the registry entries of one COM class, for registering and
 * unregistering alike. The number is looked up in two tables, and the table that holds it decides
 * the ProgID prefix, the description and the registration options. The resulting names and the
 * class id then go to the ATL module, which does the registry work.
 */
#include "SDK/module/OrvekQmRegistration.h"

#include <iterator>
#include <string>

#include "SDK/core/OrvekQmGuids.h"
#include "platform/atl/ComModule.h"

namespace {

struct ClassResource {
    // Must be unique across both tables, because the first match wins and the maker table is
    // searched first.
    UINT id;
    const char16_t* word;
    const CLSID* clsid;
};

// 101 to 128: "Orvek.QmMic.<word>", described "<word> Class".
const ClassResource kMakerClasses[] = {
    {101, u"OrvekQmDevice", &CLSID_OrvekQmDevice},
    {102, u"OrvekQmDevices", &CLSID_OrvekQmDevices},
    {103, u"ZDrive", &CLSID_ZDrive},
    {104, u"DiaLamp", &CLSID_DiaLamp},
    {105, u"EpiLamp", &CLSID_EpiLamp},
    {106, u"DicPrism", &CLSID_DICPrism},
    {107, u"NDFilter", &CLSID_NDFilter},
    {108, u"Nosepiece", &CLSID_Nosepiece},
    {109, u"Objective", &CLSID_Objective},
    {110, u"Objectives", &CLSID_Objectives},
    {111, u"FilterBlock", &CLSID_FilterBlock},
    {112, u"FilterBlocks", &CLSID_FilterBlocks},
    {113, u"FilterBlockCassette", &CLSID_FilterBlockCassette},
    {114, u"EpiApertureStop", &CLSID_EpiApertureStop},
    {115, u"EpiShutter", &CLSID_EpiShutter},
    {116, u"Presets", &CLSID_Presets},
    {117, u"DbObjective", &CLSID_DbObjective},
    {118, u"DbObjectives", &CLSID_DbObjectives},
    {119, u"DbFilterBlock", &CLSID_DbFilterBlock},
    {120, u"DbFilterBlocks", &CLSID_DbFilterBlocks},
    {121, u"DbExcitationFilter", &CLSID_DbExcitationFilter},
    {122, u"DbExcitationFilters", &CLSID_DbExcitationFilters},
    {123, u"DbBarrierFilter", &CLSID_DbBarrierFilter},
    {124, u"DbBarrierFilters", &CLSID_DbBarrierFilters},
    {125, u"DbDichroicMirror", &CLSID_DbDichroicMirror},
    {126, u"DbDichroicMirrors", &CLSID_DbDichroicMirrors},
    {127, u"Database", &CLSID_Database},
    {128, u"OrvekQm", &CLSID_OrvekQm},
};

// 129 to 134: "QmMic.<word>", described "<word> \xff\xff\xff" (those twelve
// characters as they stand, not escapes).
const ClassResource kCatalogueClasses[] = {
    {129, u"DbObjectiveModel", &CLSID_DbObjectiveModel},
    {130, u"DbObjectiveModels", &CLSID_DbObjectiveModels},
    {131, u"DbObjectiveType", &CLSID_DbObjectiveType},
    {132, u"DbObjectiveTypes", &CLSID_DbObjectiveTypes},
    {133, u"DbObjectiveDic", &CLSID_DbObjectiveDic},
    {134, u"DbObjectiveDics", &CLSID_DbObjectiveDics},
};

// The range is half-open: last is one past the final entry and is not read.
const ClassResource* Find(const ClassResource* first, const ClassResource* last, UINT id) {
    for (const ClassResource* r = first; r != last; ++r)
        if (r->id == id) return r;
    return nullptr;
}

}  // namespace

HRESULT UpdateOrvekQmRegistration(UINT resourceId, BOOL bRegister) {
    // The cast relies on the process's ATL module being a CComModule; before that module is made
    // the pointer is null and the call fails.
    auto* module = static_cast<CComModule*>(_pAtlModule);
    if (module == nullptr) return E_UNEXPECTED;

    bool catalogue = false;
    const ClassResource* r = Find(std::begin(kMakerClasses), std::end(kMakerClasses), resourceId);
    if (r == nullptr) {
        r = Find(std::begin(kCatalogueClasses), std::end(kCatalogueClasses), resourceId);
        // Also set when the second search finds nothing, but the check below returns before it is
        // used.
        catalogue = true;
    }
    if (r == nullptr) return E_INVALIDARG;

    // Id 103 gives "Orvek.QmMic.ZDrive" and the versioned "Orvek.QmMic.ZDrive.1"; id 131 gives
    // "QmMic.DbObjectiveType".
    const std::u16string progId = (catalogue ? u"QmMic." : u"Orvek.QmMic.") + std::u16string(r->word);
    const std::u16string versioned = progId + u".1";
    const std::u16string description = r->word + std::u16string(catalogue ? u" \\xff\\xff\\xff" : u" Class");
    // Built from pointers into the three strings, so they stay named locals until the registry
    // call is done.
    qm::atl::ClassRegistration registration{description.c_str(), versioned.c_str(), progId.c_str()};
    if (catalogue) {
        registration.threadingModel = u"both";
        registration.curVer = false;
        registration.programmable = false;
        registration.typeLib = nullptr;
    } else {
        // Options not set in this branch keep the defaults of ClassRegistration.
        registration.threadingModel = u"Both";
        registration.typeLib = &LIBID_ORVEKQMLib;
    }
    return module->UpdateClassRegistry(*r->clsid, registration, bRegister);
}

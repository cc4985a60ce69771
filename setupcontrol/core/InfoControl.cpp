/*
 * Reads a microscope's controller type, catalogues and limits over COM and copies them into the
 * fixed-size members of CInfoControl. Load runs the loaders in a fixed order: LoadSystem comes
 * first because it sets m_nControllerType, which the other loaders test to skip hardware that a
 * controller is not asked about. Each loader numbers its COM calls through a LoaderSteps object
 * and returns FALSE at the first one that fails. The catalogue loaders drop unused entries and
 * pack the rest from index 0, so an entry's nCode, not its array index, leads back to the
 * catalogue.
 */
#include "setupcontrol/core/InfoControl.h"

#include <cmath>
#include <string>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/atl/ComPtr.h"
#include "platform/atl/ComVariant.h"
#include "platform/com/Bstr.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupSteps.h"

namespace {

// The count given to StartsWithDashes must not exceed this string's length, because compare reads
// that many characters from it. The callers use 15 and 10.
constexpr const WCHAR* kDashes = u"--------------------";

// The steps of one loader.
class LoaderSteps : public CSetupSteps {
public:
    // Hands the base class the info object's own m_nErrorId and m_hResult, together with
    // kInfoLoadErrorId, the same id that Load and the two partial loads store on failure.
    LoaderSteps(CInfoControl& info, const WCHAR* name)
        : CSetupSteps(u"CInfoControl", name, kInfoLoadErrorId, info.m_nErrorId, info.m_hResult) {}
};

// A name as the SDK gave it, without trailing white space.
std::u16string Trimmed(BSTR name) {
    // A null BSTR becomes an empty string, because building a u16string from a null pointer is
    // undefined.
    std::u16string text = name != nullptr ? std::u16string(name) : std::u16string();
    // The search gives the index of the last character to keep: "10x  " gives 2, so erasing from 3
    // leaves "10x". A name of white space alone gives npos and is erased from 0, which leaves it
    // empty.
    std::size_t end = text.find_last_not_of(u" \t\r\n\v\f");
    text.erase(end == std::u16string::npos ? 0 : end + 1);
    return text;
}

// Longer runs and text after the dashes match too, since just the first count characters are
// compared. A name shorter than count does not match, even if it is all dashes.
bool StartsWithDashes(const std::u16string& name, std::size_t count) {
    return name.compare(0, count, kDashes, count) == 0 && name.size() >= count;
}

// Empty, or a run of dashes that marks an unused entry.
bool IsUnused(const std::u16string& name, std::size_t dashes) {
    // Expects a name that has been through Trimmed; a name of blanks would otherwise not count as
    // empty.
    return name.empty() || StartsWithDashes(name, dashes);
}

// Owns one BSTR returned through an out parameter and frees it at scope end, so the early returns
// of the loaders need no cleanup. Copying is deleted because two owners would free the same string
// twice.
class Bstr {
public:
    Bstr() = default;
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(m_value); }
    // Gives the address of the raw pointer without freeing a string already held, so use each
    // object for one call. The loops declare theirs inside the body for this reason.
    BSTR* operator&() { return &m_value; }
    operator BSTR() const { return m_value; }

private:
    BSTR m_value = nullptr;
};

// Reads the limits and scale of one accessory, using step numbers firstStep + 1 to firstStep + 3;
// with firstStep 10 these are 11, 12 and 13. The values go through locals, so range changes only
// when all three reads succeed.
bool AccessoryRange(LoaderSteps& steps, IScopeAccessory* accessory, int firstStep, ValueRange& range) {
    LONG lower = 0;
    LONG upper = 0;
    LONG perUnit = 0;
    if (!steps.Ok(firstStep + 1, accessory->get__LowerLimit(&lower))) return false;
    if (!steps.Ok(firstStep + 2, accessory->get__UpperLimit(&upper))) return false;
    if (!steps.Ok(firstStep + 3, accessory->get__ValuePerUnit(&perUnit))) return false;
    range.nLower = lower;
    range.nUpper = upper;
    range.nValuePerUnit = perUnit;
    return true;
}

// Reads `count` names of a catalogue (models, types, DICs): each item's
// Name, unused names skipped, kept names cut to `chars` characters.
template <class Collection, class Item>
bool LoadNames(LoaderSteps& steps, Collection* collection, LONG count, int firstStep, std::size_t chars,
               CatalogueName* entries, int capacity, int& kept) {
    // The count is reset before the first read and grows with each stored entry, so after a
    // failure it covers the entries stored until then.
    kept = 0;
    // Catalogue items are numbered from 1, the array from 0. The loop ends quietly when the array
    // is full, and a count of zero or less gives an empty list.
    for (LONG i = 1; i <= count && kept < capacity; ++i) {
        CComPtr<Item> item;
        if (!steps.ItemGot(firstStep, i, collection->get_Item(i, &item), item)) return false;
        Bstr name;
        if (!steps.ItemOk(firstStep + 1, i, item->get_Name(&name))) return false;
        std::u16string text = Trimmed(name);
        // The test sees the whole trimmed name, before it is cut to chars. With a limit of one
        // character, the dashes could no longer be recognised after the cut.
        if (IsUnused(text, 15)) continue;
        // nCode is the catalogue position, which skipped items do not shift: if item 2 of 3 is
        // unused, the entries hold codes 1 and 3 and kept is 2.
        entries[kept].nCode = i;
        // The size passed is one more than the characters to keep, which leaves room for the
        // terminator.
        SetupCopyText(entries[kept].szName, chars + 1, text.c_str());
        ++kept;
    }
    return true;
}

// Reads a filter catalogue (excitation, dichroic, barrier): user entries
// count even without a name.
template <class Collection, class Item>
bool LoadFilterNames(LoaderSteps& steps, Collection* collection, LONG count, int firstStep,
                     FilterCatalogueName* entries, int& kept) {
    kept = 0;
    for (LONG t = 1; t <= count && kept < kInfoFilterCapacity; ++t) {
        CComPtr<Item> item;
        if (!steps.ItemGot(firstStep, t, collection->get_Item(t, &item), item)) return false;
        // Unlike LoadNames, the stored code is the item's own Code and not its position t, and
        // filter blocks refer to filters by such codes.
        LONG code = 0;
        if (!steps.ItemOk(firstStep + 1, t, item->get_Code(&code))) return false;
        Bstr name;
        if (!steps.ItemOk(firstStep + 2, t, item->get_Name(&name))) return false;
        std::u16string text = Trimmed(name);
        // The name decides only for codes below kUserCodeFirst. A user filter with an empty name
        // is stored, while a catalogue filter named with ten dashes is skipped.
        if (code < kUserCodeFirst && IsUnused(text, 10)) continue;
        entries[kept].nCode = code;
        SetupCopyText(entries[kept].szName, text.c_str());
        theApp.m_Log.Print(u"++++ CInfoControl::LoadFilter()      (%3d,%3d)   code=%d  name=%s \n", t, kept, code,
                           entries[kept].szName);
        ++kept;
    }
    theApp.m_Log.Print(u"++++ CInfoControl::LoadFilter()      num=%d\n", kept);
    return true;
}

}  // namespace

CInfoControl::CInfoControl() : m_nErrorId(0), m_hResult(S_OK) {}

BOOL CInfoControl::Load() {
    theApp.m_Log.Print(u"++++ CInfoControl::Load()  start \n");
    // The && chain stops at the first loader that fails; what earlier loaders stored stays in
    // place. LoadSystem has to stay in front, since the others branch on the controller type it
    // reads.
    BOOL ok = LoadSystem() && LoadNoespiece() && LoadFilter() && LoadInterlock() && LoadControl();
    if (!ok) {
        m_nErrorId = kInfoLoadErrorId;
        return FALSE;
    }
    theApp.m_Log.Print(u"++++ CInfoControl::Load()  end \n");
    return TRUE;
}

// Reloads the controller type and the nosepiece and objective data, leaving the filter, interlock
// and focus members as they are.
BOOL CInfoControl::LoadNoespieceData() {
    theApp.m_Log.Print(u"++++ CInfoControl::LoadNoespieceData()  start \n");
    if (!(LoadSystem() && LoadNoespiece())) {
        m_nErrorId = kInfoLoadErrorId;
        return FALSE;
    }
    theApp.m_Log.Print(u"++++ CInfoControl::LoadNoespieceData()  end \n");
    return TRUE;
}

// Does not call LoadSystem, so LoadInterlock works with the controller type already held in
// m_nControllerType. A load that reads the type has to come first.
BOOL CInfoControl::LoadInterlockData() {
    if (!LoadInterlock()) {
        m_nErrorId = kInfoLoadErrorId;
        return FALSE;
    }
    return TRUE;
}

BOOL CInfoControl::LoadSystem() {
    LoaderSteps steps(*this, u"LoadSystem");
    IOrvekQmDevice* device = theApp.m_pDevice;
    // The device pointer is tested before any step runs, as there is no COM result to report yet;
    // E_POINTER is recorded in its place.
    if (device == nullptr) {
        theApp.m_Log.Print(u"++++ CInfoControl::LoadSystem()  _com_error hr=%08lx \n", E_POINTER);
        m_nErrorId = kInfoLoadErrorId;
        m_hResult = E_POINTER;
        return FALSE;
    }
    // The type is read into a local, so m_nControllerType keeps its former value if the call
    // fails.
    EnumController type = ControllerUnknown;
    if (!steps.Ok(1, device->get__QmDeviceType(&type))) return FALSE;
    m_nControllerType = type;
    return steps.End();
}

BOOL CInfoControl::LoadNoespiece() {
    LoaderSteps steps(*this, u"LoadNoespiece");
    IOrvekQm* root = theApp.m_pOrvekQm;
    // No COM call has been made yet, so S_OK is passed along with the root pointer, which the
    // following calls dereference.
    if (!steps.Ok(1, S_OK, root)) return FALSE;
    CComPtr<INosepiece> nosepiece;
    if (!steps.Got(1, root->get_Nosepiece(&nosepiece), nosepiece)) return FALSE;
    LONG positions = 0;
    if (!steps.Ok(1, nosepiece->get__UpperLimit(&positions))) return FALSE;
    // The upper limit serves as the number of positions. Zero is accepted; a negative number or
    // one above kInfoMaxNosepiecePositions ends the load before m_nNosepieceNum is changed.
    if (positions < 0 || positions > kInfoMaxNosepiecePositions) return steps.OutOfRange(2);
    m_nNosepieceNum = positions;

    // An AF controller still gets its nosepiece count from the read above, but its objective lists
    // are emptied by setting the counts to 0, and the database is not opened.
    if (m_nControllerType == AF_Controller) {
        steps.Line(u"AF_Controller");
        m_nObjectiveModelNum = 0;
        m_nObjectiveTypeNum = 0;
        m_nObjectiveDicNum = 0;
        m_nObjectiveNum = 0;
        steps.Line(u"end AF_Controller");
        return TRUE;
    }

    // All four catalogues are opened and counted before any list is filled, so a catalogue that
    // cannot be opened leaves the earlier lists untouched.
    CComPtr<IDatabase> database;
    if (!steps.Got(3, root->get_Database(&database), database)) return FALSE;
    CComPtr<IDbObjectives> objectives;
    if (!steps.Got(4, database->get_Objectives(&objectives), objectives)) return FALSE;
    LONG objectiveCount = 0;
    if (!steps.Ok(5, objectives->get_Count(&objectiveCount))) return FALSE;
    CComPtr<IDbObjectiveModels> models;
    if (!steps.Got(6, database->get_ObjectiveModels(&models), models)) return FALSE;
    LONG modelCount = 0;
    if (!steps.Ok(7, models->get_Count(&modelCount))) return FALSE;
    CComPtr<IDbObjectiveTypes> types;
    if (!steps.Got(8, database->get_ObjectiveTypes(&types), types)) return FALSE;
    LONG typeCount = 0;
    if (!steps.Ok(9, types->get_Count(&typeCount))) return FALSE;
    CComPtr<IDbObjectiveDics> dics;
    if (!steps.Got(10, database->get_ObjectiveDics(&dics), dics)) return FALSE;
    LONG dicCount = 0;
    if (!steps.Ok(11, dics->get_Count(&dicCount))) return FALSE;

    // Both template arguments are written out: Item appears in no parameter type, and a CComPtr
    // converts to Collection* only when that type is not being deduced. The numbers are the first
    // step, 20, and the name length, 15.
    if (!LoadNames<IDbObjectiveModels, IDbObjectiveModel>(steps, models, modelCount, 20, 15, m_ObjectiveModel,
                                                          kInfoObjectiveNameCapacity, m_nObjectiveModelNum))
        return FALSE;
    if (!LoadNames<IDbObjectiveTypes, IDbObjectiveType>(steps, types, typeCount, 30, 8, m_ObjectiveType,
                                                        kInfoObjectiveNameCapacity, m_nObjectiveTypeNum))
        return FALSE;
    // DIC names keep a single character, against 15 for models and 8 for types.
    if (!LoadNames<IDbObjectiveDics, IDbObjectiveDic>(steps, dics, dicCount, 40, 1, m_ObjectiveDic,
                                                      kInfoObjectiveDicCapacity, m_nObjectiveDicNum))
        return FALSE;

    int kept = 0;
    // k walks the catalogue and kept the array, so skipped objectives leave no gaps. If objective
    // 1 is skipped and 2 is kept, m_Objective[0] has nCode 2.
    for (LONG k = 1; k <= objectiveCount && kept < kInfoObjectiveCapacity; ++k) {
        CComPtr<IDbObjective> objective;
        if (!steps.ItemGot(50, k, objectives->get_Item(k, &objective), objective)) return FALSE;
        ::ObjectiveData data{};
        HRESULT hr = objective->get_ObjectiveData(&data);
        // The description is not used here, but the caller owns the string. It is freed before hr
        // is tested so that the failure path frees it too; data starts zeroed, and SysFreeString
        // accepts null.
        SysFreeString(data.Description);
        if (!steps.ItemOk(51, k, hr)) return FALSE;
        // An objective without a model is skipped before its name is read, so a failing name call
        // cannot stop the load for it.
        if (data.ObjectiveModel <= 0) continue;
        Bstr name;
        if (!steps.ItemOk(52, k, objective->get_Name(&name))) return FALSE;
        std::u16string text = Trimmed(name);
        // Magnifications of zero, or too small to be real, mark an entry to skip. The name is not
        // tested here, so an objective with a blank name and a valid magnification is kept.
        if (data.Magnification < 0.0001) continue;
        ObjectiveEntry& entry = m_Objective[kept++];
        entry.nCode = k;
        entry.nModel = data.ObjectiveModel;
        entry.nType = data.ObjectiveType;
        entry.dMagnification = data.Magnification;
        entry.dWorkingDistance = data.WorkingDistance;
        entry.dNumericalAperture = data.NumericalAperture;
        SetupCopyText(entry.szName, text.c_str());
        entry.nDicPosition = data.DICPrismPosition;
    }
    // The count is stored only after the whole loop has succeeded.
    m_nObjectiveNum = kept;
    return steps.End();
}

BOOL CInfoControl::LoadFilter() {
    LoaderSteps steps(*this, u"LoadFilter");
    int type = m_nControllerType;
    // These four controllers get empty filter lists, and the counts are cleared before the root
    // object is touched. LoadNoespiece makes such an exception for AF_Controller alone.
    if (type == AF_Controller || type == QM860PH_Controller || type == QMHRBSN_Controller ||
        type == QMOTYK_Controller) {
        steps.Line(u"AF or QM860PH or QMOTYK");
        m_nFilterNum = 0;
        m_nExciterNum = 0;
        m_nDichroicNum = 0;
        m_nBarrierNum = 0;
        m_nFilterBlockNum = 0;
        steps.Line(u"end AF or QM860PH or QMOTYK");
        return TRUE;
    }
    IOrvekQm* root = theApp.m_pOrvekQm;
    if (!steps.Ok(1, S_OK, root)) return FALSE;
    CComPtr<IFilterBlockCassette> cassette;
    if (!steps.Got(1, root->get_FilterBlockCassette(&cassette), cassette)) return FALSE;
    LONG positions = 0;
    if (!steps.Ok(1, cassette->get__UpperLimit(&positions))) return FALSE;
    // Same rule as for the nosepiece: zero to kInfoMaxFilterPositions is valid, and m_nFilterNum
    // changes only after the check.
    if (positions < 0 || positions > kInfoMaxFilterPositions) return steps.OutOfRange(2);
    m_nFilterNum = positions;

    CComPtr<IDatabase> database;
    if (!steps.Got(3, root->get_Database(&database), database)) return FALSE;
    CComPtr<IDbFilterBlocks> blocks;
    if (!steps.Got(4, database->get_FilterBlocks(&blocks), blocks)) return FALSE;
    LONG blockCount = 0;
    if (!steps.Ok(5, blocks->get_Count(&blockCount))) return FALSE;
    CComPtr<IDbExcitationFilters> exciters;
    if (!steps.Got(6, database->get_ExcitationFilters(&exciters), exciters)) return FALSE;
    LONG exciterCount = 0;
    if (!steps.Ok(7, exciters->get_Count(&exciterCount))) return FALSE;
    CComPtr<IDbDichroicMirrors> dichroics;
    if (!steps.Got(8, database->get_DichroicMirrors(&dichroics), dichroics)) return FALSE;
    LONG dichroicCount = 0;
    if (!steps.Ok(9, dichroics->get_Count(&dichroicCount))) return FALSE;
    CComPtr<IDbBarrierFilters> barriers;
    if (!steps.Got(10, database->get_BarrierFilters(&barriers), barriers)) return FALSE;
    LONG barrierCount = 0;
    if (!steps.Ok(11, barriers->get_Count(&barrierCount))) return FALSE;

    theApp.m_Log.Print(u"++++ CInfoControl::LoadFilter()  Exciter num=%d \n", exciterCount);
    // The three filter lists share one reader and differ in their first step, 20, 30 or 40, so a
    // reported step number tells which catalogue failed.
    if (!LoadFilterNames<IDbExcitationFilters, IDbExcitationFilter>(steps, exciters, exciterCount, 20, m_Exciter,
                                                                    m_nExciterNum))
        return FALSE;
    theApp.m_Log.Print(u"++++ CInfoControl::LoadFilter()  Dichroic num=%d\n", dichroicCount);
    if (!LoadFilterNames<IDbDichroicMirrors, IDbDichroicMirror>(steps, dichroics, dichroicCount, 30, m_Dichroic,
                                                                m_nDichroicNum))
        return FALSE;
    theApp.m_Log.Print(u"++++ CInfoControl::LoadFilter()  Barrier num=%d\n", barrierCount);
    if (!LoadFilterNames<IDbBarrierFilters, IDbBarrierFilter>(steps, barriers, barrierCount, 40, m_Barrier,
                                                              m_nBarrierNum))
        return FALSE;

    theApp.m_Log.Print(u"++++ CInfoControl::LoadFilter()  FilterBlocks num=%d\n", blockCount);
    int kept = 0;
    for (LONG i = 1; i <= blockCount && kept < kInfoFilterCapacity; ++i) {
        CComPtr<IDbFilterBlock> block;
        if (!steps.ItemGot(50, i, blocks->get_Item(i, &block), block)) return FALSE;
        Bstr name;
        if (!steps.ItemOk(51, i, block->get_Name(&name))) return FALSE;
        std::u16string text = Trimmed(name);
        // The three codes are read for each block, even one that is dropped later, so a failure in
        // any of them ends the load.
        LONG excitation = 0;
        LONG dichroic = 0;
        LONG barrier = 0;
        if (!steps.ItemOk(52, i, block->get_ExcitationFilterCode(&excitation))) return FALSE;
        if (!steps.ItemOk(53, i, block->get_DichroicMirrorCode(&dichroic))) return FALSE;
        if (!steps.ItemOk(54, i, block->get_BarrierFilterCode(&barrier))) return FALSE;
        LONG code = 0;
        block->get_Code(&code);  // a block without a code is judged as a catalogue block
        // User blocks are judged by their dichroic code and catalogue blocks by name. A nameless
        // user block with dichroic 3 is kept; a catalogue block named with ten dashes is dropped
        // whatever its codes are.
        bool keep = code >= kUserCodeFirst ? dichroic > 0 : !IsUnused(text, 10);
        if (!keep) continue;
        FilterBlockEntry& entry = m_FilterBlock[kept];
        entry.nCode = code;
        // The size 11 keeps ten characters and the terminator.
        SetupCopyText(entry.szName, 11, text.c_str());
        entry.nExcitation = excitation;
        entry.nDichroic = dichroic;
        entry.nBarrier = barrier;
        theApp.m_Log.Print(u"++++ CInfoControl::LoadFilter()      (%3d,%3d)   code=%d  Ex=%d Di=%d Ba=%d \n", i,
                           kept, code, excitation, dichroic, barrier);
        ++kept;
    }
    m_nFilterBlockNum = kept;
    theApp.m_Log.Print(u"++++ CInfoControl::LoadFilter()      num=%d\n", kept);
    return steps.End();
}

BOOL CInfoControl::LoadInterlock() {
    LoaderSteps steps(*this, u"LoadInterlock");
    // The ranges are left as they were for an AF controller, not set to zero, and the load still
    // counts as a success.
    if (m_nControllerType == AF_Controller) {
        steps.Line(u"AF return");
        return TRUE;
    }
    IOrvekQm* root = theApp.m_pOrvekQm;
    if (!steps.Ok(1, S_OK, root)) return FALSE;
    CComPtr<IEpiLamp> epi;
    if (!steps.Got(1, root->get_EpiLamp(&epi), epi)) return FALSE;
    // The lamp itself is fetched as step 1 and its values are read as steps 2 to 4. The aperture
    // and the dia lamp follow the same pattern from 10 and 20.
    if (!AccessoryRange(steps, epi, 1, m_rangeEpi)) return FALSE;
    CComPtr<IEpiApertureStop> aperture;
    if (!steps.Got(10, root->get_EpiApertureStop(&aperture), aperture)) return FALSE;
    if (!AccessoryRange(steps, aperture, 10, m_rangeAperture)) return FALSE;
    CComPtr<IDiaLamp> dia;
    if (!steps.Got(20, root->get_DiaLamp(&dia), dia)) return FALSE;
    if (!AccessoryRange(steps, dia, 20, m_rangeDia)) return FALSE;

    CComPtr<IDICPrism> prism;
    if (!steps.Got(30, root->get_DICPrism(&prism), prism)) return FALSE;
    CComVariant phase;
    if (!steps.Ok(30, prism->get_PhaseDifference(&phase))) return FALSE;
    // The phase difference can arrive as an object that carries its own minimum and maximum, or as
    // another variant type, which gets the fixed range below. The pointer is tested as well, since
    // a VT_DISPATCH variant may hold null.
    if (phase.vt == VT_DISPATCH && phase.pdispVal != nullptr) {
        CComPtr<IQelParameter> parameter;
        if (!steps.Got(30, phase.pdispVal->QueryInterface(IID_IQelParameter, reinterpret_cast<void**>(&parameter)),
                       parameter))
            return FALSE;
        CComVariant lower;
        CComVariant upper;
        if (!steps.Ok(30, parameter->get_Minimum(&lower))) return FALSE;
        if (!steps.Ok(30, parameter->get_Maximum(&upper))) return FALSE;
        // The limits may come in another numeric type. Converting in place to VT_R8 makes dblVal
        // the active member; reading it without that would misinterpret the stored bits.
        if (!steps.Ok(30, lower.ChangeType(VT_R8))) return FALSE;
        if (!steps.Ok(30, upper.ChangeType(VT_R8))) return FALSE;
        // Limits are held as whole thousandths, cut toward zero: 12.3456 becomes 12345 and -1.2345
        // becomes -1234. The result stays a double until its size has been checked.
        double lowerSteps = std::trunc(lower.dblVal * 1000);
        double upperSteps = std::trunc(upper.dblVal * 1000);
        // Limits the block's integers cannot hold are not a range.
        if (!(std::fabs(lowerSteps) < 2147483647.0 && std::fabs(upperSteps) < 2147483647.0))
            return steps.OutOfRange(30);
        // Both casts fit an int here. The check is written as a negated "less than" so that NaN,
        // which fails every such comparison, is turned away too. The scale 1000 matches the factor
        // used above.
        m_rangeDic = {static_cast<int>(lowerSteps), static_cast<int>(upperSteps), 1000};
    } else {
        // With 100 steps per unit, the upper limit of 1000 stands for 10 units.
        m_rangeDic = {0, 1000, 100};
    }
    return steps.End();
}

BOOL CInfoControl::LoadControl() {
    LoaderSteps steps(*this, u"LoadControl");
    // The focus members keep their former values for an AF controller.
    if (m_nControllerType == AF_Controller) {
        steps.Line(u"AF return");
        return TRUE;
    }
    IOrvekQm* root = theApp.m_pOrvekQm;
    if (!steps.Ok(1, S_OK, root)) return FALSE;
    CComPtr<IZDrive> drive;
    if (!steps.Got(1, root->get_ZDrive(&drive), drive)) return FALSE;
    LONG upper = 0;
    LONG lower = 0;
    LONG perUnit = 0;
    // Step 2 is the upper limit and step 3 the lower one, the reverse of the order in
    // AccessoryRange, which matters when reading a logged step number.
    if (!steps.Ok(2, drive->get__UpperLimit(&upper))) return FALSE;
    if (!steps.Ok(3, drive->get__LowerLimit(&lower))) return FALSE;
    if (!steps.Ok(4, drive->get__ValuePerUnit(&perUnit))) return FALSE;
    // The members are assigned after all three reads have succeeded, so limits and scale belong to
    // the same load.
    m_nFocusUpper = upper;
    m_nFocusLower = lower;
    m_nFocusValuePerUnit = perUnit;
    return steps.End();
}

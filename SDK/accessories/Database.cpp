/*
 * Links the database's lists to a device and answers how many factory entries the controller
 * holds. put__Device links the base first, then the entries of the five fixed-size lists, and then
 * asks the controller for the number of objective models and types, whose lists are sized before
 * their entries are linked. The count getters share PresetCount, with CatalogueCount on top for
 * the two catalogue tables. They need a linked device, which is why the counts are read only after
 * LinkDevice.
 */
#include "SDK/accessories/Database.h"

#include "SDK/core/DebugTrace.h"

namespace {

// Every entry 1 to count of a list gets the device; the first failure ends it.
template <class List>
HRESULT LinkEntries(List& list, LONG count, IDevice* device) {
    for (LONG i = 1; i <= count; ++i) {
        HRESULT hr = list.Entry(i).put__Device(device);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

}  // namespace

CDatabase::CDatabase()
    : m_excitationFilters(Owner()),
      m_barrierFilters(Owner()),
      m_dichroicMirrors(Owner()),
      m_filterBlocks(Owner()),
      m_objectives(Owner()),
      m_objectiveModels(Owner()),
      m_objectiveTypes(Owner()),
      m_objectiveDics(Owner()) {}

HRESULT CDatabase::put__Device(IDevice* pDevice) {
    DebugTrace("### CDatabase::put_Device : start\n");
    // Putting the device that is already linked does no work: no entry is linked again and no
    // count is read.
    if (IsLinkedTo(pDevice)) return S_OK;
    HRESULT hr = LinkDevice(pDevice);
    // Only S_OK itself leads on to the entries; another success code, such as S_FALSE, goes
    // straight to ReportError.
    if (hr == S_OK) {
        ReadControllerType();
        CComPtr<IDevice> device = Device();
        hr = LinkEntries(m_excitationFilters, kDbEntries, device);
        // Each list is linked only if everything before it succeeded, so the first failure is the
        // one reported. Lists linked before it are not unlinked here.
        if (SUCCEEDED(hr)) hr = LinkEntries(m_barrierFilters, kDbEntries, device);
        if (SUCCEEDED(hr)) hr = LinkEntries(m_dichroicMirrors, kDbEntries, device);
        if (SUCCEEDED(hr)) hr = LinkEntries(m_filterBlocks, kDbEntries, device);
        if (SUCCEEDED(hr)) hr = LinkEntries(m_objectives, kDbEntries, device);
        LONG count = 0;
        if (SUCCEEDED(hr)) hr = get_PresetObjectiveModels(&count);
        if (SUCCEEDED(hr)) {
            // The size must be set before linking, because the loop takes its bound from the
            // list's own GetCount and not from the controller's answer.
            m_objectiveModels.SetCount(count);
            hr = LinkEntries(m_objectiveModels, m_objectiveModels.GetCount(), device);
        }
        if (SUCCEEDED(hr)) hr = get_PresetObjectiveTypes(&count);
        if (SUCCEEDED(hr)) {
            m_objectiveTypes.SetCount(count);
            hr = LinkEntries(m_objectiveTypes, m_objectiveTypes.GetCount(), device);
        }
    }
    DebugTrace("### CDatabase::put_Device : end\n");
    return ReportError(hr, "");
}

// The lists count their references on the database.
template <class List, class I>
HRESULT CDatabase::GetList(List& list, I** pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    return list.QueryInterface(pVal);
}

HRESULT CDatabase::get_Objectives(IDbObjectives** pVal) { return GetList(m_objectives, pVal); }
HRESULT CDatabase::get_ExcitationFilters(IDbExcitationFilters** pVal) { return GetList(m_excitationFilters, pVal); }
HRESULT CDatabase::get_BarrierFilters(IDbBarrierFilters** pVal) { return GetList(m_barrierFilters, pVal); }
HRESULT CDatabase::get_DichroicMirrors(IDbDichroicMirrors** pVal) { return GetList(m_dichroicMirrors, pVal); }
HRESULT CDatabase::get_FilterBlocks(IDbFilterBlocks** pVal) { return GetList(m_filterBlocks, pVal); }
HRESULT CDatabase::get_ObjectiveModels(IDbObjectiveModels** pVal) { return GetList(m_objectiveModels, pVal); }
HRESULT CDatabase::get_ObjectiveTypes(IDbObjectiveTypes** pVal) { return GetList(m_objectiveTypes, pVal); }
HRESULT CDatabase::get_ObjectiveDics(IDbObjectiveDics** pVal) { return GetList(m_objectiveDics, pVal); }

// The device's result as it comes; -1 after a failed read.
HRESULT CDatabase::PresetCount(const char* command, LONG simulated, LONG* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    *pVal = simulated;
    CComBSTR text(command);
    // The target already holds the simulated count, which stands if the call succeeds without
    // writing one. Without a device the method has returned earlier and the caller's variable is
    // untouched.
    HRESULT hr = device->GetLongData(nullptr, text, pVal);
    if (FAILED(hr)) *pVal = -1;
    return hr;
}

// The catalogue tables count one entry more than they name.
HRESULT CDatabase::CatalogueCount(const char* command, LONG simulated, LONG* pVal) {
    HRESULT hr = PresetCount(command, simulated, pVal);
    // Leaving here keeps the -1 of a failed read as it is, and also keeps a null pointer, refused
    // by PresetCount, from being dereferenced below.
    if (FAILED(hr)) return ReportError(hr, "");
    // 19 becomes 18 and 12 becomes 11, while an empty table stays at 0 and does not turn negative.
    if (*pVal > 0) --*pVal;
    return S_OK;
}

HRESULT CDatabase::get_PresetObjectives(LONG* pVal) { return PresetCount("rOMN", 80, pVal); }
HRESULT CDatabase::get_PresetExcitationFilters(LONG* pVal) { return PresetCount("rUMN", 80, pVal); }
HRESULT CDatabase::get_PresetBarrierFilters(LONG* pVal) { return PresetCount("rVMN", 80, pVal); }
HRESULT CDatabase::get_PresetDichroicMirrors(LONG* pVal) { return PresetCount("rMMN", 80, pVal); }
HRESULT CDatabase::get_PresetFilterBlocks(LONG* pVal) { return PresetCount("rIMN", 80, pVal); }
HRESULT CDatabase::get_PresetObjectiveModels(LONG* pVal) { return CatalogueCount("rORN", 19, pVal); }
HRESULT CDatabase::get_PresetObjectiveTypes(LONG* pVal) { return CatalogueCount("rOSN", 12, pVal); }

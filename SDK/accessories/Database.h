/*
 * Declares the COM object that owns the element lists as members and hands out their interfaces. A
 * client puts a device first, which spreads to list entries, and then fetches lists or asks for
 * counts; the counts are read from the device on each call and not kept here.
 */
#pragma once
// The controller's database of optical elements: one list per kind
// (objectives, excitation filters, barrier filters, dichroic mirrors, filter
// blocks; objective models, types and DIC positions), every entry linked to
// the device, and the number of factory entries of each kind.
#include "SDK/accessories/DbLists.h"

class CDatabase : public CComObjectRootEx<CComMultiThreadModel>,
                  public CComCoClass<CDatabase, &CLSID_Database>,
                  public ISupportErrorInfoImpl<&IID_IDatabase>,
                  public IScopeAccessoryImpl<CDatabase, IDatabase, &IID_IDatabase> {
public:
    CDatabase();

    BEGIN_COM_MAP(CDatabase)
        COM_INTERFACE_ENTRY(IDatabase)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE _OnStatusChanged(BSTR) override { return ReportError(S_OK, ""); }
    HRESULT STDMETHODCALLTYPE put__Device(IDevice* pDevice) override;

    HRESULT STDMETHODCALLTYPE get_Objectives(IDbObjectives** pVal) override;
    HRESULT STDMETHODCALLTYPE get_ExcitationFilters(IDbExcitationFilters** pVal) override;
    HRESULT STDMETHODCALLTYPE get_BarrierFilters(IDbBarrierFilters** pVal) override;
    HRESULT STDMETHODCALLTYPE get_DichroicMirrors(IDbDichroicMirrors** pVal) override;
    HRESULT STDMETHODCALLTYPE get_FilterBlocks(IDbFilterBlocks** pVal) override;
    HRESULT STDMETHODCALLTYPE get_PresetObjectives(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_PresetExcitationFilters(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_PresetBarrierFilters(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_PresetDichroicMirrors(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_PresetFilterBlocks(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_PresetObjectiveModels(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_PresetObjectiveTypes(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_ObjectiveModels(IDbObjectiveModels** pVal) override;
    HRESULT STDMETHODCALLTYPE get_ObjectiveTypes(IDbObjectiveTypes** pVal) override;
    HRESULT STDMETHODCALLTYPE get_ObjectiveDics(IDbObjectiveDics** pVal) override;

private:
    // Several bases bring their own IUnknown, so the cast goes through IDatabase to name one of
    // them without ambiguity. The constructor gives this pointer to the lists.
    IUnknown* Owner() { return static_cast<IDatabase*>(this); }
    // The body is in the .cpp file, so the template can be instantiated only there; being private,
    // it needs no other users.
    template <class List, class I>
    HRESULT GetList(List& list, I** pVal);
    // `simulated` is the count placed in the result before the device is asked.
    HRESULT PresetCount(const char* command, LONG simulated, LONG* pVal);
    HRESULT CatalogueCount(const char* command, LONG simulated, LONG* pVal);

    // CComMemberObject forwards AddRef and Release to the owner, so a client holding just a list
    // keeps the whole database alive. The lists are part of the object and end with it; they must
    // not be deleted or released on their own.
    CComMemberObject<CDbExcitationFilters> m_excitationFilters;
    CComMemberObject<CDbBarrierFilters> m_barrierFilters;
    CComMemberObject<CDbDichroicMirrors> m_dichroicMirrors;
    CComMemberObject<CDbFilterBlocks> m_filterBlocks;
    CComMemberObject<CDbObjectives> m_objectives;
    CComMemberObject<CDbObjectiveModels> m_objectiveModels;
    CComMemberObject<CDbObjectiveTypes> m_objectiveTypes;
    CComMemberObject<CDbObjectiveDics> m_objectiveDics;
};

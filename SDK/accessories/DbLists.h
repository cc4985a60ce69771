#pragma once
// The database's lists: every entry of a kind embedded by value (item i is
// code or index i), each list with its own status text for its errors. The
// objective, filter-block and filter lists add and remove custom entries
// (241 to 249): Add fills the first custom entry that reads as free, Remove
// frees one.
#include <string>

#include "SDK/accessories/DbCatalogue.h"
#include "SDK/accessories/DbFilter.h"
#include "SDK/accessories/DbFilterBlock.h"
#include "SDK/accessories/DbObjective.h"
#include "SDK/core/ContainedArrayImpl.h"
#include "SDK/core/ContainedItemCopy.h"

inline constexpr int kDbEntries = qm::turret::kLargestCode;

template <class L, const CLSID* pclsid, int N, class Item, class ItemI, class ListI, const IID* piid>
class CDbList : public CComObjectRootEx<CComMultiThreadModel>,
                public CComCoClass<L, pclsid>,
                public ISupportErrorInfoImpl<piid>,
                public IContainedArrayImpl<N, 1, Item, ItemI, CContainedItemCopy<Item, ItemI>, ListI, piid,
                                           &LIBID_ORVEKQMLib> {
public:
    BEGIN_COM_MAP(L)
        COM_INTERFACE_ENTRY(ListI)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    HRESULT ReportError(HRESULT hr, const char* text) {
        std::lock_guard lock(m_statusMutex);
        return ReportErrorInfo(hr, text, m_strStatus, ORVEKQM_OBJECT_ERROR_BASE, *pclsid, *piid);
    }
    // The entry of a database code.
    CContainedItem<Item>& Entry(LONG code) { return this->m_aItems[code - 1]; }

    // Custom entries in order; the first that `isFree` accepts takes the
    // record through `write`. An entry that cannot be read is not free: it
    // may hold a definition.
    template <class IsFree, class Write>
    HRESULT AddCustom(LONG* pIndex, IsFree isFree, Write write) {
        for (LONG code = qm::turret::kFirstCustomDbCode; code <= qm::turret::kLargestCode; ++code) {
            if (!isFree(Entry(code))) continue;
            *pIndex = code;
            return write(Entry(code));
        }
        return ReportError(ORVEKQM_ERROR_DATABASEFULL, "");
    }
    static bool IsCustom(LONG code) { return qm::turret::IsCustomCode(code, qm::turret::kFirstCustomDbCode); }
    // A named entry's name reads back; a free one has none.
    template <class E>
    static bool IsNameless(E& entry) {
        ElementData data{0, nullptr};
        if (FAILED(entry.get_Data(&data))) return false;
        const bool nameless = data.ElementName == nullptr || SysStringLen(data.ElementName) == 0;
        SysFreeString(data.ElementName);
        return nameless;
    }

private:
    std::mutex m_statusMutex;
    std::string m_strStatus = "Initialized.";
};

#define QM_DB_LIST(Class, List, Item, N)                                                                    \
    class Class : public CDbList<Class, &CLSID_##List, N, C##Item, I##Item, I##List, &IID_I##List>

QM_DB_LIST(CDbObjectives, DbObjectives, DbObjective, kDbEntries) {
public:
    HRESULT STDMETHODCALLTYPE Add(::ObjectiveData* pNewData, LONG* pIndex) override;
    HRESULT STDMETHODCALLTYPE Remove(LONG lIndex) override;
};

QM_DB_LIST(CDbFilterBlocks, DbFilterBlocks, DbFilterBlock, kDbEntries) {
public:
    HRESULT STDMETHODCALLTYPE Add(::FilterBlockData* pNewData, LONG* pIndex) override;
    HRESULT STDMETHODCALLTYPE Remove(LONG lIndex) override;
};

// The three filter lists: custom entries are free while they have no name.
template <class L, const CLSID* pclsid, class Item, class ItemI, class ListI, const IID* piid>
class CDbFilterList : public CDbList<L, pclsid, kDbEntries, Item, ItemI, ListI, piid> {
public:
    HRESULT STDMETHODCALLTYPE Add(ElementData* pNewData, LONG* pIndex) override {
        if (pNewData == nullptr || pIndex == nullptr) return this->ReportError(E_POINTER, "");
        return this->AddCustom(pIndex, this->template IsNameless<Item>,
                               [&](Item& entry) { return entry.put_Data(pNewData); });
    }
    // An entry without a name is free for Add.
    HRESULT STDMETHODCALLTYPE Remove(LONG lIndex) override {
        if (!this->IsCustom(lIndex)) return this->ReportError(ORVEKQM_ERROR_NOTCUSTOM, "");
        ElementData empty{0, nullptr};
        return this->Entry(lIndex).put_Data(&empty);
    }
};

#define QM_DB_FILTER_LIST(Class, List, Item)                                                                \
    class Class                                                                                             \
        : public CDbFilterList<Class, &CLSID_##List, C##Item, I##Item, I##List, &IID_I##List> {};

QM_DB_FILTER_LIST(CDbExcitationFilters, DbExcitationFilters, DbExcitationFilter)
QM_DB_FILTER_LIST(CDbBarrierFilters, DbBarrierFilters, DbBarrierFilter)
QM_DB_FILTER_LIST(CDbDichroicMirrors, DbDichroicMirrors, DbDichroicMirror)

QM_DB_LIST(CDbObjectiveModels, DbObjectiveModels, DbObjectiveModel, kDbEntries){};
QM_DB_LIST(CDbObjectiveTypes, DbObjectiveTypes, DbObjectiveType, kDbEntries){};
QM_DB_LIST(CDbObjectiveDics, DbObjectiveDics, DbObjectiveDic, 2){};

#undef QM_DB_FILTER_LIST
#undef QM_DB_LIST

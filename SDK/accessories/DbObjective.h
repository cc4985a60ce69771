#pragma once
// One objective entry of the controller's database (code 1 to 249): its
// optical data as the controller keeps it, and the nosepiece position that
// holds it.
#include "SDK/accessories/DbElementImpl.h"
#include "SDK/accessories/ObjectiveImpl.h"

class CDbObjective
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<CDbObjective, &CLSID_DbObjective>,
      public ISupportErrorInfoImpl<&IID_IDbObjective>,
      public IObjectiveImpl<CDbObjective, IDbElementImpl<CDbObjective, IDbObjective, &IID_IDbObjective, 'O', 5>> {
public:
    BEGIN_COM_MAP(CDbObjective)
        COM_INTERFACE_ENTRY(IDbObjective)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    // An entry's code never changes: a code text the controller does not
    // keep (a factory entry it has no data for, the blanked codes of an
    // older firmware) is an entry without optical data, which a program
    // reading the whole catalogue passes over.
    static constexpr bool kNoCodeTextIsNoData = true;

    HRESULT RefreshData(bool) {
        ObjectiveFields fields;
        return ReadObjectiveData(fields);
    }
    // Database entries are not the autofocus controller's nosepiece objectives.
    bool IsAutofocusObjective() { return false; }
    HRESULT ReadAfMagnification(double&) { return E_NOTIMPL; }
    HRESULT WriteAfMagnification(double) { return E_NOTIMPL; }
    HRESULT AfDescription(BSTR*) { return E_NOTIMPL; }
    // Frees a custom entry: no data, no name.
    HRESULT Clear();
};

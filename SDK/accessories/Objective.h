#pragma once
// The objective on one nosepiece position: an item of the nosepiece's
// Objectives. Its code is the one the controller reports for the position;
// its optical data is that code's entry. On the autofocus controller only the
// magnification is known, per position, through "rMGR" and "cMGB".
#include "SDK/accessories/ElementImpl.h"
#include "SDK/accessories/ObjectiveImpl.h"

class CObjective : public CComObjectRootEx<CComMultiThreadModel>,
                   public CComCoClass<CObjective, &CLSID_Objective>,
                   public ISupportErrorInfoImpl<&IID_IObjective>,
                   public IObjectiveImpl<CObjective, IElementImpl<CObjective, IObjective, &IID_IObjective, 'O'>> {
public:
    BEGIN_COM_MAP(CObjective)
        COM_INTERFACE_ENTRY(IObjective)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    // The link check of an objective also reads the controller type again.
    HRESULT CheckDeviceLink();
    HRESULT RefreshData(bool write);
    bool IsAutofocusObjective() { return ControllerType() == AF_Controller; }
    HRESULT ReadAfMagnification(double& magnification);
    HRESULT WriteAfMagnification(double magnification);
    HRESULT AfDescription(BSTR* pVal);

private:
    std::atomic<double> m_dAfMagnification{1.0};
};

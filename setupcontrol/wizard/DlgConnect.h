#pragma once
// The device chooser: one line per device; OK only while a line is chosen.
#include "platform/mfc/Mfc.h"

class CDlgConnect : public CDialog {
public:
    explicit CDlgConnect(CWnd* parent = nullptr);
    void SetDevices(const CStringArray& devices);

    // The chosen line after OK, -1 for none.
    int m_nSelect;
    CStringArray m_strDevices;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelChange();
    void OnDblClk();
    DECLARE_MESSAGE_MAP()
};

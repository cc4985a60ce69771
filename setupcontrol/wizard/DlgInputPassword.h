#pragma once
// Asks for the controller's password: at most 15 characters of the name set.
#include "platform/mfc/Mfc.h"

class CDlgInputPassword : public CDialog {
public:
    explicit CDlgInputPassword(CWnd* parent = nullptr);
    ~CDlgInputPassword() override;

    // The entered password after OK; the caller wipes it once compared.
    CString m_strPassword;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

#pragma once
// Changes the controller's password: the old and the new one, each at most
// 15 characters of the name set, confirmed before the dialog closes.
#include "platform/mfc/Mfc.h"

class CDlgPassword : public CDialog {
public:
    explicit CDlgPassword(CWnd* parent = nullptr);
    ~CDlgPassword() override;

    // After OK; the caller wipes them once used.
    CString m_strOldPassword;
    CString m_strNewPassword;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // Tells the user, then selects the field's whole text.
    void Refuse(int id);
};

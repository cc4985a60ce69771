#pragma once
// The modeless message window of the autofocus hand-over: the user cannot
// close it for good (closing hides it); its owner destroys it, and the
// object deletes itself with its window.
#include "platform/mfc/Mfc.h"

class CQMMessageBox : public CDialog {
public:
    CQMMessageBox();
    void SetMessage(LPCWSTR text);
    BOOL Create(CWnd* owner);

    CStatic m_staticMessage;
    CString m_strMessage;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override { ShowWindow(SW_HIDE); }
    void OnCancel() override { ShowWindow(SW_HIDE); }
    void OnClose();
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};

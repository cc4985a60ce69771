#pragma once
// The Ending page: lists the set-up about to be sent, sends it to the
// microscope on a thread of its own and saves it as a set-up file.
#include <memory>

#include "setupcontrol/wizard/DlgSetupBase.h"

class CDataControl;

class CDlgSetupEnding : public CDlgSetupBase {
public:
    CDlgSetupEnding();
    ~CDlgSetupEnding() override;

    BOOL CreatePage(CDlgMainControl* parent) override;
    UINT GetGuidanceId() override;
    int GetPageId() override;
    void RefreshPage() override;

    static DWORD SendThread(LPVOID page);
    // The send thread's body: works only on the copy made for it.
    BOOL SendWork();

    HANDLE m_hSendThread;
    DWORD m_dwSendThreadId;
    UINT m_nSendErrorId;
    HRESULT m_hrSendError;

protected:
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnSend();
    void OnSave();
    LRESULT OnSendFinished(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Brings a finished send's outcome into the global set-up and the page,
    // on this thread once the send thread has ended.
    void TakeSendResult();

    // The send's own set-up and outcome; the thread owns them until it ends.
    std::unique_ptr<CDataControl> m_pSendCopy;
    HWND m_hWndPage;
};

#pragma once
// The console's main dialog. Its parts live in files named after what they
// hold: QMRMXDlg.cpp (construction, message map, data exchange),
// QMRMXDlgLink.cpp (opening the device and the connection hooks) and
// QMRMXDlgExchange.cpp (the command exchange of the console pane).
#include <string>

#include "afconsole/core/DuvAVODlg.h"
#include "afconsole/core/QMRMXIds.h"

class CQMRMXDlg : public CDuvAVODlg {
public:
    explicit CQMRMXDlg(CWnd* parent = nullptr);
    ~CQMRMXDlg() override;
    enum { IDD = IDD_QMRMX_DIALOG };

    BOOL OpenDevice() override;

    // One exchange of a command routed for the connection: what the pages call.
    void SendCommand(const CString& command);
    CString RouteCommand(const CString& command) const;
    // One exchange with the command edit's text as typed.
    void OnBnClickedSend();
    void ClassifyReply(const CString& reply);
    // Takes the reply apart; the dispatch rules build on the head and data.
    virtual void DispatchReply(const CString& reply);
    void OnBnClickedClear1();
    void OnBnClickedClear2();

    CString m_strReplyText;
    CString m_strReplyText2;
    DWORD m_nSendClock = 0;
    DWORD m_nReplyClock = 0;
    LONG m_nResponseTime = 0;
    int m_nConnectKind = 0;

    // The head and data of the reply dispatched last.
    CString m_strReplyHead;
    CString m_strReplyData;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT OnDeviceArrival(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeviceRemoved(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void ShowMessage(UINT id);
    // Reads one line into the reply area; FALSE when none came in time.
    BOOL ReadReply();
    std::string ReplyAreaText() const;

    // The reply area of an exchange; each read fills at most its first kReplyReadSize bytes.
    static constexpr DWORD kReplyAreaSize = 4096;
    char m_replyArea[kReplyAreaSize] = {};
};

#pragma once
// The console's main dialog. Its parts live in files named after what they
// hold: QMRMXDlg.cpp (construction, start-up, shut-down, painting, data
// exchange), QMRMXDlgLink.cpp (opening the device and the connection hooks),
// QMRMXDlgExchange.cpp (the command exchange of the console pane) and
// QMRMXDlgDispatch.cpp (the replies turned into state, the connect sequence).
#include <atomic>
#include <cstdio>
#include <string>

#include "afconsole/core/DuvAVODlg.h"
#include "afconsole/core/QMRMXIds.h"
#include "afconsole/pages/CSetup.h"
#include "afconsole/pages/ConsolePageHost.h"
#include "afconsole/pages/Cus_Dlg01.h"
#include "afconsole/pages/Dlg01.h"
#include "afconsole/pages/Tab01.h"
#include "afconsole/pages/Tab02.h"
#include "afconsole/pages/Tab03.h"
#include "afconsole/pages/Tab04.h"
#include "afconsole/pages/Tab05.h"
#include "afconsole/pages/Tab06.h"
#include "afconsole/pages/Tab07.h"
#include "afconsole/pages/Tab08.h"

class CQMRMXDlg : public CDuvAVODlg, public ConsolePageHost {
public:
    explicit CQMRMXDlg(CWnd* parent = nullptr);
    ~CQMRMXDlg() override;
    enum { IDD = IDD_QMRMX_DIALOG };

    BOOL OpenDevice() override;

    // One exchange of a command routed for the connection: what the pages call.
    void SendCommand(const CString& command) override;
    CString RouteCommand(const CString& command) const;
    // One exchange with the command edit's text as typed.
    void OnBnClickedSend();
    void ClassifyReply(const CString& reply);
    // Turns a reply into state by its head; "aPNM" runs the connect sequence.
    virtual void DispatchReply(const CString& reply);
    void OnBnClickedClear1();
    void OnBnClickedClear2();

    // Page choice: the page shown alone, its section button checked.
    void ShowPage(CConsolePage& page, UINT sectionButton);
    void OnBnClickedMain();
    void OnBnClickedObjInfo();
    // Shows the navigation and the left column once connected.
    void ShowMainControls();
    // A run without a display: once the first connection has been tried,
    // print what was read to `out` and exit.
    void ReportWhenConnected(FILE* out);

    CString m_strReplyText;
    CString m_strReplyText2;
    DWORD m_nSendClock = 0;
    DWORD m_nReplyClock = 0;
    LONG m_nResponseTime = 0;
    int m_nBlock19Code[5] = {};
    HICON m_hIcon = nullptr;

    Tab01 m_tab01;
    Tab02 m_tab02;
    Tab03 m_tab03;
    Tab04 m_tab04;
    Tab05 m_tab05;
    Tab06 m_tab06;
    Tab07 m_tab07;
    Tab08 m_tab08;
    CSetup m_setup;

    // The status fields: the dispatcher writes them on this thread, the
    // status poller will write them on its own.
    std::atomic<int> m_nMic{0};
    std::atomic<int> m_nRevoAddress{0};
    std::atomic<int> m_nAfMode{0};
    std::atomic<int> m_nSearchMode2{0};
    std::atomic<int> m_nLimitStatus{0};
    std::atomic<int> m_nOffsetMode{0};
    std::atomic<int> m_nAfStatus{0};
    std::atomic<int> m_nZPos{0};

    int m_nMagnification[5] = {};
    int m_nObjectiveCode[5] = {};
    CString m_strMagnification[5];
    CString m_strObjectiveName[5];
    CString m_strRecipeName[10];
    CString m_strRecipeObjectiveLabel[10][5];
    int m_nRecipeObjectiveCode[10][5] = {};
    int m_nLastAjo[5] = {};
    int m_nCurrentRecipe = 0;
    Dlg01 m_dlg01;
    int m_nUpperSoftLimit = 0;
    int m_nLowerSoftLimit = 0;
    CString m_strLastRecipeName;
    Cus_Dlg01 m_cusDlg01;
    CString m_strLastCellReply;
    int m_nLanguage = 0;
    int m_nConnectKind = 0;
    HANDLE m_hHandOverEvent = nullptr;
    BYTE m_bObjectiveChanged = 0;
    int m_nAutoLowerLimitOn = 0;
    int m_nAutoLowerLimit = 0;
    BYTE m_bTransferring = 0;
    CString m_strLastParameterBlock;
    BYTE m_bCustomizeChanged = 0;
    std::atomic<BYTE> m_bStatusChanged{0};
    BYTE m_bConnected = 0;
    int m_nRequestedAddress = 0;
    CString m_strProgressTitle;

    // The head and data of the reply dispatched last.
    CString m_strReplyHead;
    CString m_strReplyData;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    LRESULT OnDeviceArrival(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeviceRemoved(WPARAM wParam, LPARAM lParam);
    LRESULT OnHeadlessReport(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void ShowMessage(UINT id);
    // A message box of the console, icon as given.
    void ShowText(const CString& text, UINT icon);
    // The text for the user's language: Japanese when it is 411.
    CString Localised(const char16_t* english, const char16_t* japanese) const;
    // Reads one line into the reply area; FALSE when none came in time.
    BOOL ReadReply();
    std::string ReplyAreaText() const;

    void RunConnectSequence();
    void ShowMagnifications(const std::string& data);
    void ShowObjectiveCodes(const std::string& data);
    void ShowOffsetSlider(const std::string& data);
    void ShowSearchMode(const std::string& data);
    void ShowBlock19(const std::string& data);
    void ShowRotationInhibit(const std::string& data);
    void ShowDownloadEnd(bool objectiveChangeOnly);
    void FillObjectiveLists();
    // Draws one indicator at the place of `anchor`, green when `on`.
    void DrawIndicator(CDC& dc, UINT anchor, bool on);

    // The reply area of an exchange; each read fills at most its first kReplyReadSize bytes.
    static constexpr DWORD kReplyAreaSize = 4096;
    char m_replyArea[kReplyAreaSize] = {};
    FILE* m_report = nullptr;
};

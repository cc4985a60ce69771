#pragma once
// The console's main dialog. Its parts live in files named after what they
// hold: QMRMXDlg.cpp (construction, start-up, shut-down, painting, data
// exchange), QMRMXDlgLink.cpp (opening the device and the connection hooks),
// QMRMXDlgExchange.cpp (the command exchange of the console pane),
// QMRMXDlgDispatch.cpp (the replies turned into state, the connect sequence)
// and QMRMXDlgNavigation.cpp (pages, guidance, enabling, layout, the timer).
#include <atomic>
#include <cstdio>
#include <string>

#include "afconsole/core/DuvAVODlg.h"
#include "afconsole/core/QMRMXIds.h"
#include "afconsole/core/Status.h"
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

    // Navigation (QMRMXDlgNavigation.cpp). Pages are numbered 1-8; the
    // visible one is the navigation state.
    void ShowPage(int page) override;
    void OnBnClickedMain();
    void OnBnClickedObjInfo() override;
    void OnBnClickedFocusInfo();
    void OnBnClickedRecipe();
    void OnBnClickedCalibration();
    void OnBnClickedNext();
    void OnBnClickedReturn();
    void OnBnClickedFinish();
    void OnBnClickedExit() override;
    void OnBnClickedReturnSize();
    void OnBnClickedButton8();
    void ShowGuidance();
    void EnableNavigation();
    void DisableNavigation();
    void LockForSearch1() override;
    void LockForSearch2() override;
    void SetJapaneseLabels();
    void ArrangeLayout();
    // Shows the navigation and the left column once connected.
    void ShowMainControls();
    BOOL PreTranslateMessage(MSG* msg) override;
    // A run without a display: once the first connection has been tried,
    // print what was read to `out` and exit.
    void ReportWhenConnected(FILE* out);

    // What the pages reach of the main dialog (QMRMXDlgServices.cpp).
    CWnd& MainWindow() override { return *this; }
    StatusFields& DeviceStatus() override { return m_status; }
    CSetup& SetupExecutor() override { return m_setup; }
    Dlg01& ReservationDialog() override { return m_dlg01; }
    Cus_Dlg01& CustomizeDialog() override { return m_cusDlg01; }
    void EnableAllControls() override;
    void DisableAllControls() override;
    void ReadRecipeNames() override;
    void UpdateRecipeLists() override;
    void ReadCustomizeSettings() override;
    void ShowCellSettings() override;
    void CloseConsole() override;  // QMRMXDlgRecipeNames.cpp
    // Set-up reservations (QMRMXDlgSetup.cpp).
    int SelectedRecipe() override;
    BOOL InnerSurfaceSelected() override;
    BOOL FocusInfoPageSelected() override;
    void ShowPageNumber(int page) override;
    int ShowConsoleMessage(const CString& text, UINT type) override;

    // The main operation page's services and the recipe lists
    // (QMRMXDlgMainPage.cpp, QMRMXDlgRecipes.cpp).
    void UpdateRevolverButtons() override;
    void SetRevolverButtonLabels() override;
    void OnBnClickedCustomize();
    void SetUpperSoftLimit(int value) { m_nUpperSoftLimit = value; }
    void SetLowerSoftLimit(int value) { m_nLowerSoftLimit = value; }
    CConsolePage* ConsolePage(int page) override;

    DWORD m_nSendClock = 0;
    DWORD m_nReplyClock = 0;
    LONG m_nResponseTime = 0;
    HICON m_hIcon = nullptr;

    Tab01 m_tab01;
    Tab02 m_tab02;
    Tab03 m_tab03;
    Tab04 m_tab04;
    Tab05 m_tab05;
    Tab06 m_tab06;
    Tab07 m_tab07;
    Tab08 m_tab08;
    CSetup m_setup{*this};

    // The device state: the dispatcher writes it on this thread, the status
    // poller on its own.
    Status m_status;

    Dlg01 m_dlg01;
    Cus_Dlg01 m_cusDlg01;
    HANDLE m_hHandOverEvent = nullptr;
    std::atomic<BYTE> m_bStatusChanged{0};

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnSysCommand(UINT id, LPARAM lParam);
    // Each new status block, on the poller's thread.
    void OnStatusChanged(const BYTE* block, DWORD count) override;
    // Repaints what shows the device state, at most once a tick.
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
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
    // The guidance line's background.
    CBrush m_guidanceBrush;

    CConsolePage* Page(int page);
    int FirstVisiblePage();
    // Shows the page at the frame of the guidance line, over its siblings.
    void PlaceAtFrame(CConsolePage& page);
    void PlaceObjectivePage();
    // One wizard step: hides `from`, moves the section check, shows `to`.
    void WizardStep(int from, int to, UINT uncheck, UINT check);
    // The width that ends the window 15 pixels right of the guidance line.
    int NarrowWidth() const;
    void EnableItem(UINT id, bool enable);
    // Stops the jog of every page that has one: the main page and the two
    // focusing steps.
    void StopJogs();
    // Every page's controls but the main page's, and the two pop-ups'.
    void DisableAllButMainPage();
};

#pragma once
// The host's only window: a modal dialog holding the set-up control, sized to
// it, that hands the SDK's root object to the control and follows its events.
#include <cstdio>

#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/mfc/Mfc.h"
#include "setuphost/Qmsetupctrl1.h"
#include "setuphost/SetupHostIds.h"

class CQmSetupTestDlg : public CDialog {
public:
    explicit CQmSetupTestDlg(CWnd* parent = nullptr);
    enum { IDD = IDD_QMSETUPTEST_DIALOG };

    // Without a screen nobody can work the wizard: once the control's load
    // is over the dialog writes what was loaded to `out` and closes as the
    // close box does. The outcome is what the program ends with.
    void ReportWhenLoaded(std::FILE* out) { m_report = out; }
    int ReportOutcome() const { return m_reportOutcome; }
    // The control refused to start (its message was shown).
    bool StartFailed() const { return m_startFailed; }

    // Asks before the control is ended, once: after End nothing is asked again.
    BOOL ConfirmEnd();

    CQmsetupctrl1 m_qmsetupctrl1;
    HICON m_hIcon;
    IOrvekQm* m_pOrvekQm;
    BOOL m_bBusy;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter and Esc never close the host.
    void OnOK() override {}
    void OnCancel() override {}

    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnClose();
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    LRESULT OnLoadOver(WPARAM wParam, LPARAM lParam);
    LRESULT OnStart(WPARAM wParam, LPARAM lParam);

    void OnEndNoticeQmsetupctrl1();
    void OnErrorNoticeQmsetupctrl1(BOOL isSdk, LONG lCode);
    void OnWindowStatusQmsetupctrl1(BOOL bShow);
    void OnWindowBusyQmsetupctrl1(BOOL bBusy);

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void ReleaseRoot();
    void Report();

    std::FILE* m_report = nullptr;
    int m_reportOutcome = 1;
    bool m_startFailed = false;
    bool m_reported = false;
    // Shown, but the root not yet made and handed to the control.
    BOOL m_bStarting = FALSE;
    // Set once End has been called: a later confirmation is not asked again.
    BOOL m_bEnded = FALSE;
};

#include "setuphost/QmSetupTestDlg.h"

#include "SDK/core/OrvekQmGuids.h"
#include "platform/com/Com.h"
#include "platform/mfc/DataExchange.h"
#include "platform/ui/display/Display.h"
#include "platform/ui/gdi/Gdi.h"
#include "setuphost/LoadedSetupReport.h"

namespace {

const WCHAR* const kCaption = u"QM Setup";
// A headless run's own message and timer: the load may be over; report once
// the wizard has taken it in.
constexpr UINT WM_HOST_LOADOVER = WM_APP + 1;
// Makes the root and starts the control, after the window has shown.
constexpr UINT WM_HOST_START = WM_APP + 2;
constexpr UINT_PTR kReportTimer = 1;

CString Text(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

// The message for a result of Start; 0 for none.
UINT StartMessage(LONG result) {
    switch (result) {
        case -1: return IDS_START_NO_ARGUMENT;
        case 1: return IDS_START_RUNNING;
        case 2: return IDS_START_NO_SDK;
        case 3: return IDS_START_LOCKED;
        default: return 0;
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CQmSetupTestDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_MESSAGE(WM_HOST_LOADOVER, &CQmSetupTestDlg::OnLoadOver)
    ON_MESSAGE(WM_HOST_START, &CQmSetupTestDlg::OnStart)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CQmSetupTestDlg, CDialog)
    ON_EVENT(CQmSetupTestDlg, IDC_QMSETUPCTRL1, 1, &CQmSetupTestDlg::OnEndNoticeQmsetupctrl1)
    ON_EVENT(CQmSetupTestDlg, IDC_QMSETUPCTRL1, 2, &CQmSetupTestDlg::OnErrorNoticeQmsetupctrl1)
    ON_EVENT(CQmSetupTestDlg, IDC_QMSETUPCTRL1, 3, &CQmSetupTestDlg::OnWindowStatusQmsetupctrl1)
    ON_EVENT(CQmSetupTestDlg, IDC_QMSETUPCTRL1, 4, &CQmSetupTestDlg::OnWindowBusyQmsetupctrl1)
END_EVENTSINK_MAP()

CQmSetupTestDlg::CQmSetupTestDlg(CWnd* parent)
    : CDialog(IDD, parent),
      m_hIcon(::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_pOrvekQm(nullptr),
      m_bBusy(FALSE) {}

void CQmSetupTestDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_QMSETUPCTRL1, m_qmsetupctrl1);
}

BOOL CQmSetupTestDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // The control and the dialog's client area take the wizard's size.
    const LONG width = m_qmsetupctrl1.GetWidth();
    const LONG height = m_qmsetupctrl1.GetHeight();
    m_qmsetupctrl1.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    RECT window{}, client{};
    GetWindowRect(&window);
    GetClientRect(&client);
    const LONG frameX = (window.right - window.left) - (client.right - client.left);
    const LONG frameY = (window.bottom - window.top) - (client.bottom - client.top);
    SetWindowPos(nullptr, 0, 0, width + frameX, height + frameY, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow();

    // On a screen the root is made once the window shows (headless, at
    // once): a first contact with a controller reads its tables for minutes
    // inside that creation.
    m_bStarting = TRUE;
    if (qm::ui::display::IsReal())
        PostMessage(WM_HOST_START);
    else
        OnStart(0, 0);
    return TRUE;
}

LRESULT CQmSetupTestDlg::OnStart(WPARAM, LPARAM) {
    // Drawn now, children too, and on the screen before the wait.
    CWaitCursor wait;
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
    // A root that cannot be made stays null; the control says so through Start.
    if (FAILED(CoCreateInstance(CLSID_OrvekQm, nullptr, CLSCTX_ALL, IID_IOrvekQm,
                                reinterpret_cast<void**>(&m_pOrvekQm))))
        m_pOrvekQm = nullptr;
    // The display went while the root was made: the wizard is not started
    // (a load from the controller) for a screen nobody sees.
    if (qm::ui::display::Lost()) {
        ReleaseRoot();
        EndDialog(IDCANCEL);
        return 0;
    }

    const LONG result = m_qmsetupctrl1.Start(m_pOrvekQm);
    m_bStarting = FALSE;
    if (result == 0) {
        if (m_report != nullptr) PostMessage(WM_HOST_LOADOVER);
        return 0;
    }
    m_startFailed = true;
    if (const UINT message = StartMessage(result); message != 0)
        ::MessageBoxW(m_hWnd, Text(message), kCaption, MB_ICONEXCLAMATION);
    else if (m_report != nullptr)
        std::fprintf(stderr, "QM Setup: the set-up control did not start (Start gave %ld).\n", static_cast<long>(result));
    EndDialog(IDCANCEL);
    return 0;
}

BOOL CQmSetupTestDlg::ConfirmEnd() {
    if (m_bEnded) return TRUE;
    if (::MessageBoxW(m_hWnd, Text(IDS_FINISH_SETUP), kCaption, MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL)
        return FALSE;
    m_qmsetupctrl1.End();
    m_bEnded = TRUE;
    return TRUE;
}

void CQmSetupTestDlg::ReleaseRoot() {
    if (m_pOrvekQm != nullptr) {
        m_pOrvekQm->Release();
        m_pOrvekQm = nullptr;
    }
}

void CQmSetupTestDlg::OnSysCommand(UINT, LPARAM) { Default(); }

void CQmSetupTestDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    RECT rect{};
    GetClientRect(&rect);
    const int x = (rect.right - rect.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (rect.bottom - rect.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CQmSetupTestDlg::OnQueryDragIcon() { return m_hIcon; }

void CQmSetupTestDlg::OnClose() {
    if (m_bBusy || m_bStarting) return;
    if (!ConfirmEnd()) return;
    ReleaseRoot();
    EndDialog(IDCANCEL);
    Default();
}

void CQmSetupTestDlg::OnDestroy() {
    // Gone with its display: nobody can be asked, but the control still
    // gives back the device and the SDK.
    if (qm::ui::display::Lost() && !m_bEnded && !m_bStarting) {
        m_qmsetupctrl1.End();
        m_bEnded = TRUE;
    }
    CDialog::OnDestroy();
    ReleaseRoot();
}

void CQmSetupTestDlg::OnEndNoticeQmsetupctrl1() {
    if (ConfirmEnd()) EndDialog(IDCANCEL);
}

void CQmSetupTestDlg::OnErrorNoticeQmsetupctrl1(BOOL, LONG) {}

void CQmSetupTestDlg::OnWindowStatusQmsetupctrl1(BOOL bShow) { ShowWindow(bShow ? SW_SHOW : SW_HIDE); }

void CQmSetupTestDlg::OnWindowBusyQmsetupctrl1(BOOL bBusy) {
    m_bBusy = bBusy;
    // Posted: the wizard goes on with the load's end after telling us.
    if (m_report != nullptr && !bBusy) PostMessage(WM_HOST_LOADOVER);
}

LRESULT CQmSetupTestDlg::OnLoadOver(WPARAM, LPARAM) {
    // The wizard takes a finished load in on its own timer: ours comes after it.
    if (!m_bBusy && !m_reported) SetTimer(kReportTimer, 1, nullptr);
    return 0;
}

void CQmSetupTestDlg::OnTimer(UINT_PTR id) {
    if (id != kReportTimer) {
        Default();
        return;
    }
    KillTimer(kReportTimer);
    if (m_bBusy || m_reported) return;
    Report();
}

void CQmSetupTestDlg::Report() {
    m_reported = true;
    m_reportOutcome = WriteLoadedSetup(m_qmsetupctrl1.m_hWnd, m_report) ? 0 : 1;
    std::fflush(m_report);
    PostMessage(WM_CLOSE);
}

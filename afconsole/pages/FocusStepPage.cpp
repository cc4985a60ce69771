/*
 * Lets the operator jog the focus with UP and DOWN and record the position reached as a
 * reservation. A press goes through PreTranslateMessage to the jog, which starts the move; the
 * click, the release or hiding the page ends it, and the jog's commands leave through the host.
 * Painting copies the device's state to the labels and to the speed buttons. Set runs its checks
 * in order and reserves the position only when they pass.
 */
#include "afconsole/pages/FocusStepPage.h"

#include "afconsole/pages/CSetup.h"
#include "afconsole/pages/Dlg01.h"
#include "platform/ui/controls/Controls.h"

namespace {

// Within this many device units of a soft limit (and beyond it) no position is recorded.
constexpr int kLimitClearance = 1000;

}  // namespace

BEGIN_MESSAGE_MAP(FocusStepPage, CConsolePage)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_STEP_SET, &FocusStepPage::OnBnClickedSet)
    ON_BN_CLICKED(IDC_JOG_UP, &FocusStepPage::OnBnClickedUp)
    ON_BN_CLICKED(IDC_JOG_DOWN, &FocusStepPage::OnBnClickedDown)
    ON_MESSAGE(WM_SHOWWINDOW, &FocusStepPage::OnShowWindow)
END_MESSAGE_MAP()

FocusStepPage::FocusStepPage(UINT templateId, Captions japanese)
    : CConsolePage(templateId), m_japanese(japanese), m_jog([this](const CString& command) {
          // The host is looked up at each send, so the jog can be built before a host is known;
          // without one the command is dropped.
          if (ConsolePageHost* host = Host()) host->SendCommand(command);
      }) {}

BOOL FocusStepPage::OnInitDialog() {
    CConsolePage::OnInitDialog();
    // Subclassing needs the button windows, which exist by now. Until this call the jog has no
    // page and starts no move.
    m_jog.Attach(*this);
    return TRUE;
}

BOOL FocusStepPage::PreTranslateMessage(MSG* msg) {
    // The jog looks first but answers FALSE to a mouse press, even one that starts a move, so the
    // button still gets it and can click later.
    return m_jog.PreTranslate(*msg) || CConsolePage::PreTranslateMessage(msg);
}

void FocusStepPage::OnBnClickedUp() { m_jog.OnClicked(); }
void FocusStepPage::OnBnClickedDown() { m_jog.OnClicked(); }

LRESULT FocusStepPage::OnShowWindow(WPARAM shown, LPARAM) {
    // Sends the stop command only if a move is running, so hiding an idle page sends nothing.
    if (!shown) m_jog.Stop();
    return Default();
}

void FocusStepPage::EnableCommands(BOOL enable) {
    for (UINT id : {IDC_STEP_SET, IDC_JOG_UP, IDC_JOG_DOWN})
        if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
}

void FocusStepPage::EnableControls() { EnableCommands(TRUE); }
void FocusStepPage::DisableControls() { EnableCommands(FALSE); }
void FocusStepPage::SetJapaneseLabels() { qm::console::SetCaptions(*this, m_japanese); }

void FocusStepPage::OnPaint() {
    // Made before the host check because it validates the paint area; otherwise WM_PAINT would
    // keep coming.
    CPaintDC dc(this);
    ConsolePageHost* host = Host();
    if (host == nullptr) return;
    qm::console::ShowCondition(*this, *host);
    // The speed is reset only when the address changes, so a speed the operator picked survives
    // repaints at the same address.
    m_jog.FollowAddress(host->DeviceStatus().m_nRevoAddress, m_nShownAddress, host->m_nMagnification);
}

bool FocusStepPage::PositionAllowed(ConsolePageHost& host) {
    const int address = host.DeviceStatus().m_nRevoAddress;
    // Must come first: address - 1 indexes the magnification table below.
    if (address < 1 || address > 5) {
        host.ShowConsoleMessage(qm::console::Localised(&host, u"The addrees is not detected.", u"レボルバの番地が検出できません。"),
                                MB_ICONEXCLAMATION);
        host.OnBnClickedObjInfo();
        return false;
    }
    if (host.m_strMagnification[address - 1] == u" ") {
        host.ShowConsoleMessage(qm::console::Localised(&host, u"Set the objective lens", u"対物レンズを登録してください。"),
                                MB_ICONEXCLAMATION);
        host.OnBnClickedObjInfo();
        return false;
    }
    host.SendCommand(CString(u"rFLR8"));
    // A position and a limit may lie at opposite ends of the int range: their
    // distance is taken in a wider type.
    const long long z = host.DeviceStatus().m_nZPos;
    // Beyond a limit is refused as well as close to it: the reservation later
    // drives there, and the unit refuses a move beyond its soft limits.
    if (host.GetUpperSoftLimit() - z < kLimitClearance) {
        host.ShowConsoleMessage(qm::console::Localised(&host,
                                                       u"The focusing module is too close to the upper limit. Move the focusing module.",
                                                       u"焦準部が上限に近すぎます。焦準部を移動してください。"),
                                MB_ICONEXCLAMATION);
        return false;
    }
    // With a lower limit of 0, 999 is refused and 1000 passes. Limits less than 2000 units apart
    // leave no position that passes both checks.
    if (z - host.GetLowerSoftLimit() < kLimitClearance) {
        host.ShowConsoleMessage(qm::console::Localised(&host,
                                                       u"The focusing module is too close to the lower limit. Move the focusing module.",
                                                       u"焦準部が下限に近すぎます。焦準部を移動してください。"),
                                MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void FocusStepPage::OnBnClickedSet() {
    ConsolePageHost* host = Host();
    if (host == nullptr || !PositionAllowed(*host)) return;
    host->SetupExecutor().ReserveCurrentPosition();
    host->ReservationDialog().ShowReservationForm();
}

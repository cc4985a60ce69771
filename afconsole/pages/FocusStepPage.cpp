#include "afconsole/pages/FocusStepPage.h"

#include "afconsole/pages/CSetup.h"
#include "afconsole/pages/Dlg01.h"
#include "platform/ui/controls/Controls.h"

namespace {

using qm::console::Localised;

constexpr int kSpeeds = 9;
// Within this many device units of a soft limit (and beyond it) no position is recorded.
constexpr int kLimitClearance = 1000;

// The jog speed a magnification starts with: slower the finer the objective.
int DefaultSpeedIndex(int magnification) {
    switch (magnification) {
    case 5:
    case 10: return 1;   // 1250 um/s
    case 20: return 4;   // 125 um/s
    case 40:
    case 50: return 6;   // 38 um/s
    case 100:
    case 150: return 8;  // 1 um/s
    default: return 0;   // 2500 um/s, 2.5x among them
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(FocusStepPage, CConsolePage)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_STEP_SET, &FocusStepPage::OnBnClickedSet)
END_MESSAGE_MAP()

void FocusStepPage::EnableCommands(BOOL enable) {
    for (UINT id : {IDC_STEP_SET, IDC_FOCUS_UP, IDC_FOCUS_DOWN})
        if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
}

void FocusStepPage::EnableControls() { EnableCommands(TRUE); }
void FocusStepPage::DisableControls() { EnableCommands(FALSE); }
void FocusStepPage::SetJapaneseLabels() { qm::console::SetCaptions(*this, m_japanese); }

void FocusStepPage::PreselectSpeed(ConsolePageHost& host) {
    const int address = host.DeviceStatus().m_nRevoAddress;
    // Only a detected address (1-5) has a magnification to go by.
    if (address < 1 || address > 5 || address == m_nShownAddress) return;
    for (int index = 0; index < kSpeeds; ++index) CheckDlgButton(IDC_FOCUS_SPEED1 + index, BST_UNCHECKED);
    CheckDlgButton(IDC_FOCUS_SPEED1 + DefaultSpeedIndex(host.m_nMagnification[address - 1]), BST_CHECKED);
    m_nShownAddress = address;
}

void FocusStepPage::OnPaint() {
    CPaintDC dc(this);
    ConsolePageHost* host = Host();
    if (host == nullptr) return;
    qm::console::ShowCondition(*this, *host);
    PreselectSpeed(*host);
}

bool FocusStepPage::PositionAllowed(ConsolePageHost& host) {
    const int address = host.DeviceStatus().m_nRevoAddress;
    if (address < 1 || address > 5) {
        host.ShowText(Localised(&host, u"The addrees is not detected.", u"レボルバの番地が検出できません。"),
                      MB_ICONEXCLAMATION);
        host.OnBnClickedObjInfo();
        return false;
    }
    if (host.m_strMagnification[address - 1] == u" ") {
        host.ShowText(Localised(&host, u"Set the objective lens", u"対物レンズを登録してください。"), MB_ICONEXCLAMATION);
        host.OnBnClickedObjInfo();
        return false;
    }
    host.SendCommand(CString(u"rFLR8"));
    const int z = host.DeviceStatus().m_nZPos;
    // Beyond a limit is refused as well as close to it: the reservation later drives there.
    if (host.GetUpperSoftLimit() - z < kLimitClearance) {
        host.ShowText(Localised(&host, u"The focusing module is too close to the upper limit. Move the focusing module.",
                                u"焦準部が上限に近すぎます。焦準部を移動してください。"),
                      MB_ICONEXCLAMATION);
        return false;
    }
    if (z - host.GetLowerSoftLimit() < kLimitClearance) {
        host.ShowText(Localised(&host, u"The focusing module is too close to the lower limit. Move the focusing module.",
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
    Dlg01& reservation = host->ReservationDialog();
    reservation.CenterWindow();
    reservation.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    reservation.m_tab01.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

/*
 * Lets the operator step the observation method and pick a revolver address, and shows what the
 * device reports. A click only sends a command through the host, with the controls disabled around
 * it; it doesn't touch the lamps. OnPaint reads the method and address from the device status and
 * draws the lamps from them, so they show the reported state, not the requested one.
 */
#include "afconsole/pages/MicAddressPage.h"

#include "afconsole/pages/StepPageText.h"

namespace {
constexpr int kAddresses = 5;
constexpr int kMethods = 3;
}  // namespace

BEGIN_MESSAGE_MAP(MicAddressPage, CConsolePage)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_STEP_MIC, &MicAddressPage::OnBnClickedMic)
    ON_BN_CLICKED(IDC_ADDRESS1, &MicAddressPage::OnBnClickedAddress1)
    ON_BN_CLICKED(IDC_ADDRESS1 + 1, &MicAddressPage::OnBnClickedAddress2)
    ON_BN_CLICKED(IDC_ADDRESS1 + 2, &MicAddressPage::OnBnClickedAddress3)
    ON_BN_CLICKED(IDC_ADDRESS1 + 3, &MicAddressPage::OnBnClickedAddress4)
    ON_BN_CLICKED(IDC_ADDRESS1 + 4, &MicAddressPage::OnBnClickedAddress5)
END_MESSAGE_MAP()

void MicAddressPage::EnableCommands(BOOL enable) {
    for (UINT id : {IDC_STEP_MIC, IDC_ADDRESS1, IDC_ADDRESS1 + 1, IDC_ADDRESS1 + 2, IDC_ADDRESS1 + 3, IDC_ADDRESS1 + 4})
        if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
}

void MicAddressPage::EnableControls() { EnableCommands(TRUE); }
void MicAddressPage::DisableControls() { EnableCommands(FALSE); }
void MicAddressPage::SetJapaneseLabels() { qm::console::SetCaptions(*this, m_japanese); }

void MicAddressPage::OnBnClickedMic() {
    ConsolePageHost* host = Host();
    if (host == nullptr) return;
    host->DisableAllControls();
    // The next method follows from the reported one, so 3 wraps to 1. An unknown method sends
    // nothing, but the controls are still enabled again below.
    switch (host->DeviceStatus().m_nMic) {
    case 1: host->SendCommand(CString(u"cOBS2")); break;
    case 2: host->SendCommand(CString(u"cOBS3")); break;
    case 3: host->SendCommand(CString(u"cOBS1")); break;
    default: break;  // no method known: nothing to step from
    }
    host->EnableAllControls();
}

void MicAddressPage::OnBnClickedAddress(int address) {
    ConsolePageHost* host = Host();
    if (host == nullptr) return;
    host->DisableAllControls();
    // Set before the send, so code running during it already sees the new target.
    host->m_nRequestedAddress = address;
    CString command;
    // The 0 is literal: address 3 gives cRDM03, and only one-digit addresses keep the two-digit
    // form.
    command.Format(u"cRDM0%d", address);
    host->SendCommand(command);
    host->EnableAllControls();
}

void MicAddressPage::DrawLamp(CDC& dc, UINT placeholder, bool lit) {
    CWnd* place = GetDlgItem(placeholder);
    if (place == nullptr) return;
    RECT rect{};
    place->GetWindowRect(&rect);
    // The device context draws in the page's client coordinates, while GetWindowRect gives screen
    // ones.
    ScreenToClient(&rect);
    CBrush green(RGB(0, 255, 0));
    // Unlit lamps keep the paint's own (white) brush.
    CBrush* previous = lit ? dc.SelectObject(&green) : nullptr;
    dc.Rectangle(&rect);
    // The brush must leave the device context before it is destroyed at the end of this method.
    if (previous != nullptr) dc.SelectObject(previous);
}

void MicAddressPage::OnPaint() {
    CPaintDC dc(this);
    ConsolePageHost* host = Host();
    if (host == nullptr) return;
    qm::console::ShowCondition(*this, *host);
    const int mic = host->DeviceStatus().m_nMic;
    const int address = host->DeviceStatus().m_nRevoAddress;
    CPen pen(PS_SOLID, 1, RGB(4, 0, 0));
    CPen* previous = dc.SelectObject(&pen);
    for (int method = 1; method <= kMethods; ++method) DrawLamp(dc, m_lamps[method - 1], mic == method);
    // Address lamps follow the three method lamps: address 2 uses entry 3 + 2 - 1 = 4. An address
    // outside 1-5 lights none.
    for (int each = 1; each <= kAddresses; ++each) DrawLamp(dc, m_lamps[kMethods + each - 1], address == each);
    dc.SelectObject(previous);
    for (int each = 0; each < kAddresses; ++each) SetDlgItemText(IDC_ADDRESS1 + each, host->m_strMagnification[each]);
}

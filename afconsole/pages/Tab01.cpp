/*
 * Runs a console page that turns clicks into device command strings and paints the device's
 * reported state back onto its controls. Handlers build a command and hand it to Send, which
 * passes it to the page's host; the jog sends by the same way. OnPaint reads the host's
 * StatusFields, draws the lamps and arrows, and lets FollowState set the checks and enabled
 * states. What the buttons show therefore comes from the reported status at the next paint, not
 * from the click itself.
 */
#include "afconsole/pages/Tab01.h"

#include "platform/ui/controls/CommCtrl.h"

namespace {

constexpr UINT kAddress1 = IDC_TAB01_ADDRESS1;
// The four search buttons have consecutive ids, in the order search 1 on, off, search 2 on, off;
// the message map counts on the same order.
constexpr UINT kSearch1On = IDC_TAB01_SEARCH1, kSearch1Off = kSearch1On + 1;
constexpr UINT kSearch2On = kSearch1On + 2, kSearch2Off = kSearch1On + 3;
// The main dialog's indicator area, repainted when the inhibit changes.
constexpr int kMainRedrawArea = 1162;
// The searches run only while the AF status is this.
constexpr int kAfStatusReady = 9;
// Inclusive limits of the search values, used by the dialog data checks and again by the search
// handlers.
constexpr int kSearchLow = 1, kSearchHigh = 20;

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kOutline = RGB(4, 0, 0);
constexpr UINT kBitmapUp = 143, kBitmapDown = 145;

// The colour of a lit lamp; an unlit one is filled with the brush the device context came with.
enum class Fill { Red, Green, Black };
enum class Shape { Box, Ellipse, TriangleDown, TriangleUp };
// The anchor is the id of a control on the page whose rectangle gives the lamp its place and size.
struct Lamp {
    UINT anchor;
    Shape shape;
    Fill fill;
};

// In drawing order.
constexpr Lamp kLamps[] = {
    {1156, Shape::Box, Fill::Red},   {1157, Shape::Box, Fill::Red},   {1158, Shape::Box, Fill::Red},
    {1159, Shape::Box, Fill::Green}, {1160, Shape::Box, Fill::Green}, {1161, Shape::Box, Fill::Green},
    {1162, Shape::Box, Fill::Green}, {1163, Shape::Box, Fill::Green}, {1164, Shape::Box, Fill::Green},
    {1165, Shape::Box, Fill::Green}, {1166, Shape::Box, Fill::Green}, {1167, Shape::Box, Fill::Green},
    {1169, Shape::Box, Fill::Green}, {1170, Shape::Box, Fill::Green}, {1168, Shape::Box, Fill::Green},
    {1171, Shape::Box, Fill::Black}, {1175, Shape::Box, Fill::Black}, {1179, Shape::Box, Fill::Black},
    {1180, Shape::Box, Fill::Black}, {1174, Shape::Ellipse, Fill::Green}, {1176, Shape::TriangleDown, Fill::Green},
    {1172, Shape::TriangleUp, Fill::Green},
};

// The anchors of a group are consecutive, so subtracting a base gives the value to compare: 1162 -
// 1159 = 3 for the observation method, 1167 - 1162 = 5 for the revolver address. An anchor without
// a case here is drawn lit whatever the status.
bool LampLit(UINT anchor, const StatusFields& s) {
    switch (anchor) {
        case 1156: return s.m_nLimitStatus == 2;
        case 1157: return s.m_nLimitStatus == 1;
        case 1158: return s.m_nAfStatus == kAfStatusReady;
        case 1159: return s.m_nAfMode == 1;
        case 1160:
        case 1161:
        case 1162: return s.m_nMic == static_cast<int>(anchor - 1159);
        case 1163:
        case 1164:
        case 1165:
        case 1166:
        case 1167: return s.m_nRevoAddress == static_cast<int>(anchor - 1162);
        case 1168: return s.m_nOffsetMode == 1;
        case 1169: return s.m_nSearchMode2 == 1;
        case 1170: return s.m_nSearchMode2 == 2;
        case 1174: return s.m_nAfStatus == 1;
        case 1176: return s.m_nAfStatus == 2;
        case 1172: return s.m_nAfStatus == 3;
        default: return true;  // the bars
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(Tab01, CConsolePage)
    ON_WM_PAINT()
    ON_WM_HSCROLL()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_SHOWWINDOW, &Tab01::OnShowWindowMessage)
    ON_BN_CLICKED(IDC_TAB01_ADDRESS1, &Tab01::OnBnClickedAddress1)
    ON_BN_CLICKED(IDC_TAB01_ADDRESS1 + 1, &Tab01::OnBnClickedAddress2)
    ON_BN_CLICKED(IDC_TAB01_ADDRESS1 + 2, &Tab01::OnBnClickedAddress3)
    ON_BN_CLICKED(IDC_TAB01_ADDRESS1 + 3, &Tab01::OnBnClickedAddress4)
    ON_BN_CLICKED(IDC_TAB01_ADDRESS1 + 4, &Tab01::OnBnClickedAddress5)
    ON_BN_CLICKED(IDC_TAB01_INHIBIT, &Tab01::OnBnClickedInhibit)
    ON_BN_CLICKED(IDC_TAB01_MIC, &Tab01::OnBnClickedMic)
    ON_BN_CLICKED(IDC_TAB01_AF_ON, &Tab01::OnBnClickedAfOn)
    ON_BN_CLICKED(IDC_TAB01_AF_OFF, &Tab01::OnBnClickedAfOff)
    ON_BN_CLICKED(IDC_TAB01_LOAD, &Tab01::OnBnClickedLoad)
    ON_BN_CLICKED(IDC_TAB01_OFFSET_ON, &Tab01::OnBnClickedOffsetOn)
    ON_BN_CLICKED(IDC_TAB01_OFFSET_OFF, &Tab01::OnBnClickedOffsetOff)
    ON_BN_CLICKED(IDC_TAB01_SEARCH1, &Tab01::OnBnClickedSearch1On)
    ON_BN_CLICKED(IDC_TAB01_SEARCH1 + 1, &Tab01::OnBnClickedSearchOff)
    ON_BN_CLICKED(IDC_TAB01_SEARCH1 + 2, &Tab01::OnBnClickedSearch2On)
    ON_BN_CLICKED(IDC_TAB01_SEARCH1 + 3, &Tab01::OnBnClickedSearchOff)
    ON_BN_CLICKED(IDC_JOG_UP, &Tab01::OnBnClickedJog)
    ON_BN_CLICKED(IDC_JOG_DOWN, &Tab01::OnBnClickedJog)
END_MESSAGE_MAP()

Tab01::Tab01() : CConsolePage(IDD), m_jog([this](const CString& command) { Send(command); }) {}

BOOL Tab01::OnInitDialog() {
    CConsolePage::OnInitDialog();
    m_jog.Attach(*this);
    return TRUE;
}

// Each range check must directly follow the exchange of its own field, because it applies to the
// control exchanged last. A failed check makes UpdateData return FALSE.
void Tab01::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, IDC_TAB01_RANGE1, m_nSearch1Range);
    DDV_MinMaxInt(dx, m_nSearch1Range, kSearchLow, kSearchHigh);
    DDX_Text(dx, IDC_TAB01_UPPER2, m_nSearch2Upper);
    DDV_MinMaxInt(dx, m_nSearch2Upper, kSearchLow, kSearchHigh);
    DDX_Text(dx, IDC_TAB01_LOWER2, m_nSearch2Lower);
    DDV_MinMaxInt(dx, m_nSearch2Lower, kSearchLow, kSearchHigh);
}

// The jog sees the message first; one it takes does not reach the base class.
BOOL Tab01::PreTranslateMessage(MSG* msg) { return m_jog.PreTranslate(*msg) || CConsolePage::PreTranslateMessage(msg); }

LRESULT Tab01::OnShowWindowMessage(WPARAM shown, LPARAM) {
    // A jog never outlives the page it was started on.
    if (!shown) m_jog.Stop();
    return Default();
}

// The jog is stopped before the base handler runs, while the page's window still exists.
void Tab01::OnDestroy() {
    m_jog.Stop();
    CConsolePage::OnDestroy();
}

// Without a host the command is dropped silently.
void Tab01::Send(const CString& command) {
    if (ConsolePageHost* host = Host()) host->SendCommand(command);
}

bool Tab01::InhibitTicked() const { return IsDlgButtonChecked(IDC_TAB01_INHIBIT) == BST_CHECKED; }

// The tick is stored before the host is asked to update its revolver buttons. The repaint then
// covers just the indicator area of the main dialog.
void Tab01::OnBnClickedInhibit() {
    m_nRotationInhibit = InhibitTicked() ? 1 : 0;
    Send(m_nRotationInhibit ? CString(u"cRFS1:1") : CString(u"cRFS1:0"));
    ConsolePageHost* host = Host();
    if (!host) return;
    host->UpdateRevolverButtons();
    CWnd& main = host->MainWindow();
    // The id is looked up in the main dialog; the lamp anchor with the same number belongs to this
    // page. The rectangle arrives in screen coordinates and must be converted, since
    // InvalidateRect takes client ones.
    if (CWnd* area = main.GetDlgItem(kMainRedrawArea)) {
        RECT rect{};
        area->GetWindowRect(&rect);
        main.ScreenToClient(&rect);
        main.InvalidateRect(&rect, FALSE);
    }
}

// Address 3 sends cRDM03. The requested address is stored in the host before the command goes out,
// and the controls are disabled in between.
void Tab01::SelectAddress(int address) {
    ConsolePageHost* host = Host();
    if (!host) return;
    host->DisableAllControls();
    host->m_nRequestedAddress = address;
    CString command;
    command.Format(u"cRDM0%d", address);
    Send(command);
    host->EnableAllControls();
}

// Steps on from the method the device reports, not from the one last asked for, so two clicks
// before the status changes send the same command.
void Tab01::OnBnClickedMic() {
    ConsolePageHost* host = Host();
    if (!host) return;
    host->DisableAllControls();
    // BF -> DF -> OP -> BF; an unknown method sends nothing.
    switch (host->DeviceStatus().m_nMic) {
        case 1: Send(CString(u"cOBS2")); break;
        case 2: Send(CString(u"cOBS3")); break;
        case 3: Send(CString(u"cOBS1")); break;
        default: break;
    }
    host->EnableAllControls();
}

void Tab01::OnBnClickedAfOn() { Send(CString(u"cAFG2")); }
void Tab01::OnBnClickedAfOff() { Send(CString(u"cAFG1")); }

// The list's zero-based selection goes out unchanged: the second entry sends cI2S19,1.
void Tab01::OnBnClickedLoad() {
    const int index = static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_TAB01_RECIPE, CB_GETCURSEL, 0, 0));
    CString command;
    command.Format(u"cI2S19,%d", index);
    Send(command);
    Send(CString(u"rI2R19"));
    if (ConsolePageHost* host = Host()) host->UpdateRecipeLists();
}

// rSVC follows the switch; FollowState sends the same request when the objective changes, to get
// the slider its offset range.
void Tab01::SetOffsetMode(bool on) {
    Send(on ? CString(u"cOMS1") : CString(u"cOMS0"));
    Send(CString(u"rSVC"));
}
void Tab01::OnBnClickedOffsetOn() { SetOffsetMode(true); }
void Tab01::OnBnClickedOffsetOff() { SetOffsetMode(false); }

void Tab01::OnHScroll(UINT code, UINT, CWnd* scrollBar) {
    // Only the end of a drag is sent, not every position on the way.
    if (code == TB_ENDTRACK && scrollBar && scrollBar->GetDlgCtrlID() == static_cast<int>(IDC_TAB01_OFFSET)) {
        // The position is read from the slider because TB_ENDTRACK does not carry it. A position
        // of 12 sends cOFS12.
        CString command;
        command.Format(u"cOFS%d", static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_TAB01_OFFSET, TBM_GETPOS, 0, 0)));
        Send(command);
    }
    // Runs for other scroll codes and other controls too, so their normal handling is kept.
    Default();
}

// Exchanges and checks all three search values together, so a value out of range for one search
// also holds back the other.
bool Tab01::TakeSearchValues() { return UpdateData(TRUE) != FALSE; }

// UDM_GETPOS returns the position in the low word; the cast keeps its sign and matches the %hd in
// the commands.
short Tab01::SpinPosition(UINT spin) const {
    return static_cast<short>(LOWORD(SendDlgItemMessageW(m_hWnd, spin, UDM_GETPOS, 0, 0)));
}

// The edit value is only checked; the number sent is the spin's position. Position 5 sends
// fGSC1,5,1.
void Tab01::OnBnClickedSearch1On() {
    if (!TakeSearchValues() || m_nSearch1Range < kSearchLow || m_nSearch1Range > kSearchHigh) return;
    CString command;
    command.Format(u"fGSC1,%hd,1", SpinPosition(IDC_TAB01_SPIN1));
    Send(command);
}

// The order of the spins matters: positions 8 and 4 send fGSC2,8,4.
void Tab01::OnBnClickedSearch2On() {
    if (!TakeSearchValues()) return;
    for (int value : {m_nSearch2Upper, m_nSearch2Lower})
        if (value < kSearchLow || value > kSearchHigh) return;
    CString command;
    command.Format(u"fGSC2,%hd,%hd", SpinPosition(IDC_TAB01_SPIN2), SpinPosition(IDC_TAB01_SPIN3));
    Send(command);
}

// One command ends either search, so both Off buttons lead here.
void Tab01::OnBnClickedSearchOff() { Send(CString(u"cGST")); }

void Tab01::OnBnClickedJog() { m_jog.OnClicked(); }

// An id with no control on the page is skipped.
void Tab01::EnableItems(std::initializer_list<UINT> ids, bool enable) {
    for (UINT id : ids)
        if (HWND item = ::GetDlgItem(m_hWnd, static_cast<int>(id))) ::EnableWindow(item, enable);
}

void Tab01::EnableControls() { EnableCommands(true); }
void Tab01::DisableControls() { EnableCommands(false); }

void Tab01::EnableCommands(bool enable) {
    // Not the recipe list, the speeds, the searches or their values.
    EnableItems({kAddress1, kAddress1 + 1, kAddress1 + 2, kAddress1 + 3, kAddress1 + 4, IDC_TAB01_LOAD, IDC_TAB01_MIC,
                 IDC_JOG_UP, IDC_JOG_DOWN, IDC_TAB01_AF_ON, IDC_TAB01_AF_OFF, IDC_TAB01_OFFSET_ON,
                 IDC_TAB01_OFFSET_OFF, IDC_TAB01_INHIBIT, IDC_TAB01_OFFSET},
                enable);
}

// EnableCommands leaves the search buttons out, so they are set here one by one. Only the Off
// button of the running search stays enabled among them, as the way to end it.
void Tab01::DisableForSearch1() {
    DisableControls();
    EnableItems({kSearch1On, kSearch2On, kSearch2Off}, false);
    EnableItems({kSearch1Off}, true);
}

void Tab01::DisableForSearch2() {
    DisableControls();
    EnableItems({kSearch1On, kSearch1Off, kSearch2On}, false);
    EnableItems({kSearch2Off}, true);
}

void Tab01::SetJapaneseLabels() { SetDlgItemText(IDC_TAB01_INHIBIT, u"回転禁止"); }

void Tab01::OnPaint() {
    // Created before the host is checked, so the update region is validated even without one;
    // otherwise WM_PAINT would keep coming.
    CPaintDC dc(this);
    ConsolePageHost* host = Host();
    if (!host) return;
    const StatusFields& status = host->DeviceStatus();
    // The slider is moved only when the reported offset has changed since the last paint, so a
    // repaint during a drag does not pull the thumb back to an unchanged value.
    if (const int offset = status.m_nOffsetPos; offset != status.m_nTab01LastOffset) {
        SendDlgItemMessageW(m_hWnd, IDC_TAB01_OFFSET, TBM_SETPOS, TRUE, offset);
        host->DeviceStatus().m_nTab01LastOffset = offset;
    }
    DrawLamps(dc, status);
    DrawArrows();
    FollowState(*host, status);
}

void Tab01::DrawLamps(CDC& dc, const StatusFields& status) {
    CPen pen(PS_SOLID, 1, kOutline);
    CBrush green(kGreen), red(kRed), black(kBlack);
    CPen* previousPen = dc.SelectObject(&pen);
    // Selecting a brush is also how the original one is obtained; it serves as the unlit fill
    // below and is put back at the end.
    CBrush* previousBrush = dc.SelectObject(&red);
    RECT page{};
    GetWindowRect(&page);
    for (const Lamp& lamp : kLamps) {
        CWnd* anchor = GetDlgItem(static_cast<int>(lamp.anchor));
        if (!anchor) continue;
        // Screen coordinates, made relative to the page's window corner. This matches client
        // coordinates as long as the page has no border or caption.
        RECT r{};
        anchor->GetWindowRect(&r);
        ::OffsetRect(&r, -page.left, -page.top);
        CBrush* fill = lamp.fill == Fill::Red ? &red : lamp.fill == Fill::Green ? &green : &black;
        if (LampLit(lamp.anchor, status))
            dc.SelectObject(fill);
        else
            dc.SelectObject(previousBrush);
        const int width = r.right - r.left, height = r.bottom - r.top;
        switch (lamp.shape) {
            case Shape::Box: dc.Rectangle(&r); break;
            case Shape::Ellipse: dc.Ellipse(&r); break;
            case Shape::TriangleDown: {
                // The lower tip lies halfway along the top edge: left 10 and width 20 give (20 +
                // 20) / 2 = 20.
                const POINT points[] = {{r.left, r.top}, {r.left + width, r.top}, {(2 * r.left + width) / 2, r.top + height}};
                dc.Polygon(points, 3);
                break;
            }
            case Shape::TriangleUp: {
                const POINT points[] = {
                    {r.left, r.bottom}, {r.left + width, r.bottom}, {(2 * r.left + width) / 2, r.bottom - height}};
                dc.Polygon(points, 3);
                break;
            }
        }
    }
    // The original brush and pen go back before the local ones are destroyed, because a GDI object
    // must not be deleted while selected.
    dc.SelectObject(previousBrush);
    dc.SelectObject(previousPen);
}

// Draws through a client device context of its own, so the arrows are not clipped to the update
// region of the paint.
void Tab01::DrawArrows() {
    CClientDC dc(this);
    RECT page{};
    GetWindowRect(&page);
    const std::pair<UINT, UINT> arrows[] = {{1173, kBitmapUp}, {1177, kBitmapUp}, {1178, kBitmapDown}};
    for (auto [anchorId, bitmapId] : arrows) {
        CWnd* anchor = GetDlgItem(static_cast<int>(anchorId));
        CBitmap bitmap;
        if (!anchor || !bitmap.LoadBitmap(bitmapId)) continue;
        RECT r{};
        anchor->GetWindowRect(&r);
        ::OffsetRect(&r, -page.left, -page.top);
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        CBitmap* previous = memory.SelectObject(&bitmap);
        // The width serves for both directions, so the copied area is square whatever the anchor's
        // height.
        const int side = r.right - r.left;
        dc.BitBlt(r.left, r.top, side, side, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(previous);
    }
}

void Tab01::FollowState(ConsolePageHost& host, const StatusFields& status) {
    const int searchMode = status.m_nSearchMode2;
    // The search buttons are not among those EnableCommands handles, so this is where the page
    // enables them again after a search has ended.
    if (searchMode == 0) EnableItems({kSearch1On, kSearch1Off, kSearch2On, kSearch2Off}, status.m_nAfStatus == kAfStatusReady);
    const bool afOn = status.m_nAfMode == 1;
    CheckDlgButton(IDC_TAB01_AF_ON, afOn ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TAB01_AF_OFF, afOn ? BST_UNCHECKED : BST_CHECKED);
    if (searchMode == 1) {
        CheckDlgButton(kSearch1On, BST_CHECKED);
        CheckDlgButton(kSearch1Off, BST_UNCHECKED);
        host.LockForSearch1();
    } else if (searchMode == 2) {
        CheckDlgButton(kSearch2On, BST_CHECKED);
        CheckDlgButton(kSearch2Off, BST_UNCHECKED);
        host.LockForSearch2();
    } else {
        for (UINT id : {kSearch1Off, kSearch2Off}) CheckDlgButton(id, BST_CHECKED);
        for (UINT id : {kSearch1On, kSearch2On}) CheckDlgButton(id, BST_UNCHECKED);
        // A set-up run or a transfer holding the console keeps it disabled.
        if (host.m_nDisableHolds == 0) host.EnableAllControls();
    }
    const bool offsetOn = status.m_nOffsetMode == 1;
    CheckDlgButton(IDC_TAB01_OFFSET_ON, offsetOn ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TAB01_OFFSET_OFF, offsetOn ? BST_UNCHECKED : BST_CHECKED);
    // Comes after the enabling above, because EnableCommands includes the slider and would
    // otherwise leave it usable with the offset off.
    EnableItems({IDC_TAB01_OFFSET}, offsetOn);
    for (int i = 0; i < 5; ++i) SetDlgItemText(static_cast<int>(kAddress1 + i), host.m_strMagnification[i]);
    // The address last followed is kept in the status between paints, so rSVC goes out when
    // FollowAddress returns true and not on each repaint.
    int shown = host.DeviceStatus().m_nTab01LastAddress;
    if (m_jog.FollowAddress(status.m_nRevoAddress, shown, host.m_nMagnification)) {
        host.DeviceStatus().m_nTab01LastAddress = shown;
        // The slider takes the new objective's offset range.
        Send(CString(u"rSVC"));
    }
}

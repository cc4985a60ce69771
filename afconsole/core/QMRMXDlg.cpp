/*
 * Runs the console's main window: it builds the pages and the status window, fills their controls,
 * paints the indicators and ends the session. The base class's threads post device arrivals and
 * removals, which the message map brings onto the dialog's own thread. Start-up calls the base
 * first and then creates the pages, since later steps send messages to controls on them. On exit,
 * held movement is stopped and the last commands are sent before the base closes the device and
 * ends the dialog.
 */
#include "afconsole/core/QMRMXDlg.h"

#include <vector>

#include "afconsole/core/AboutDlg.h"
#include "afconsole/rules/ObjectiveTables.h"
#include "afconsole/core/QMRMXResources.h"
#include "afconsole/rules/ReplyFields.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Locale.h"
#include "platform/base/Synchronization.h"
#include "platform/mfc/DataExchange.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace {

// The set-up control waits on this event: once when the console has started, once when it ends.
const char16_t* const kHandOverEvent = u"ORVEK_QM_AF2";
constexpr LONG kJapanese = 411;
// Repaints what shows the device state when a block came since the last tick.
constexpr UINT_PTR kStatusTimer = 1;
constexpr UINT kStatusTimerMs = 100;
// Posted after the first arrival: a run without a display reports then.
constexpr UINT WM_APP_HEADLESS_REPORT = WM_APP + 1;

// Without the set-up control there may be no such event to open; the handle is then null and
// nothing is signalled.
void SignalHandOver(HANDLE event) {
    if (event != nullptr) SetEvent(event);
}

}  // namespace

// Messages not listed here go on to the map of CDuvAVODlg.
BEGIN_MESSAGE_MAP(CQMRMXDlg, CDuvAVODlg)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_SEND, &CQMRMXDlg::OnBnClickedSend)
    ON_BN_CLICKED(IDC_CLEAR1, &CQMRMXDlg::OnBnClickedClear1)
    ON_BN_CLICKED(IDC_CLEAR2, &CQMRMXDlg::OnBnClickedClear2)
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(IDC_MAIN, &CQMRMXDlg::OnBnClickedMain)
    ON_BN_CLICKED(IDC_OBJ_INFO, &CQMRMXDlg::OnBnClickedObjInfo)
    ON_BN_CLICKED(IDC_CUSTOMIZE, &CQMRMXDlg::OnBnClickedCustomize)
    ON_BN_CLICKED(IDC_FOCUS_INFO, &CQMRMXDlg::OnBnClickedFocusInfo)
    ON_BN_CLICKED(IDC_RECIPE, &CQMRMXDlg::OnBnClickedRecipe)
    ON_BN_CLICKED(IDC_CALIBRATION, &CQMRMXDlg::OnBnClickedCalibration)
    ON_BN_CLICKED(IDC_NEXT, &CQMRMXDlg::OnBnClickedNext)
    ON_BN_CLICKED(IDC_RETURN, &CQMRMXDlg::OnBnClickedReturn)
    ON_BN_CLICKED(IDC_FINISH, &CQMRMXDlg::OnBnClickedFinish)
    ON_BN_CLICKED(IDC_EXIT, &CQMRMXDlg::OnBnClickedExit)
    ON_BN_CLICKED(IDC_RETURN_SIZE, &CQMRMXDlg::OnBnClickedReturnSize)
    ON_BN_CLICKED(IDC_BUTTON8, &CQMRMXDlg::OnBnClickedButton8)
    ON_MESSAGE(WM_USER_DEVICE_ARRIVAL, &CQMRMXDlg::OnDeviceArrival)
    ON_MESSAGE(WM_USER_DEVICE_REMOVED, &CQMRMXDlg::OnDeviceRemoved)
    ON_MESSAGE(WM_APP_HEADLESS_REPORT, &CQMRMXDlg::OnHeadlessReport)
END_MESSAGE_MAP()

CQMRMXDlg::CQMRMXDlg(CWnd* parent)
    : CDuvAVODlg(IDD, parent), m_hIcon(LoadConsoleIcon()) {}

// The workers call back into this class: they end before it does.
CQMRMXDlg::~CQMRMXDlg() {
    CloseDevice();
    // Still open only when the dialog went without OnCancel, which closes the handle and sets it
    // to null.
    if (m_hHandOverEvent != nullptr) CloseHandle(m_hHandOverEvent);
}

// The poller writes into this dialog and its status window: it ends before
// they go, also when the window is destroyed without the exit sequence.
void CQMRMXDlg::OnDestroy() {
    CloseDevice();
    CDuvAVODlg::OnDestroy();
}

// Ties the two reply boxes to their strings; the direction of the copy depends on how UpdateData
// is called.
void CQMRMXDlg::DoDataExchange(CDataExchange* dx) {
    CDuvAVODlg::DoDataExchange(dx);
    DDX_Text(dx, IDC_REPLY, m_strReplyText);
    DDX_Text(dx, IDC_REPLY2, m_strReplyText2);
}

// The base call has already posted the first arrival, but the message waits in the queue until
// this method has returned, when pages, lists and status window exist.
BOOL CQMRMXDlg::OnInitDialog() {
    CDuvAVODlg::OnInitDialog();
    m_bConnected = 0;

    // Opens the event but does not create it; EVENT_MODIFY_STATE is the right SetEvent needs.
    m_hHandOverEvent = OpenEventW(EVENT_MODIFY_STATE, TRUE, kHandOverEvent);
    SignalHandOver(m_hHandOverEvent);

    // The language identifier is hexadecimal text read as a decimal number:
    // "0411" gives 411, "040C" 40; only 411 is Japanese.
    const int size = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, nullptr, 0);
    // The first call, without a buffer, returns the size needed with the closing zero; 0 means
    // failure, and m_nLanguage then keeps its value, as it does when no number can be read.
    if (size > 0) {
        std::vector<char> language(static_cast<size_t>(size));
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, language.data(), size);
        if (auto value = qm::console::ScanInts(language.data(), 1); !value.empty()) m_nLanguage = value[0];
    }

    // Everything below that uses a page's m_hWnd or looks up one of its controls depends on this
    // loop having run.
    for (CConsolePage* page : std::initializer_list<CConsolePage*>{&m_tab01, &m_tab02, &m_tab03, &m_tab04, &m_tab05,
                                                                    &m_tab06, &m_tab07, &m_tab08, &m_dlg01,
                                                                    &m_cusDlg01})
        page->CreatePage(this);
    m_status.Create(this);

    CString about;
    about.LoadString(IDS_ABOUTBOX);
    // If the text cannot be loaded, the system menu stays without the About entry.
    if (CMenu* menu = GetSystemMenu(FALSE); menu != nullptr && !about.IsEmpty()) {
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // Range 1 to 20, starting at 15. The range is set first because a position is clipped to the
    // range in force.
    for (UINT spin : {IDC_TAB01_SPIN1, IDC_TAB01_SPIN2, IDC_TAB01_SPIN3}) {
        ::SendDlgItemMessageW(m_tab01.m_hWnd, spin, UDM_SETRANGE32, 1, 20);
        ::SendDlgItemMessageW(m_tab01.m_hWnd, spin, UDM_SETPOS32, 0, 15);
    }
    for (int i = 0; i < 5; ++i) {
        CString tab;
        tab.Format(u"OBJ. %d", i + 1);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(tab));
        ::SendDlgItemMessageW(m_tab02.m_hWnd, IDC_TAB02_TABS, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    FillObjectiveLists();
    CheckDlgButton(IDC_MAIN, BST_CHECKED);
    m_tab03.InitRecipeTable();
    if (m_nLanguage == kJapanese) SetJapaneseLabels();
    ArrangeLayout();
    SetTimer(kStatusTimer, kStatusTimerMs, nullptr);
    // Queued behind the arrival the base posted, so the arrival is handled before the report.
    if (m_report != nullptr) PostMessage(WM_APP_HEADLESS_REPORT);
    return TRUE;
}

// Fills five list boxes, one per address, with the same objectives and lays them all on the
// placeholder's rectangle. Emptying each list first allows the method to be called again without
// doubling the entries.
void CQMRMXDlg::FillObjectiveLists() {
    RECT frame{};
    if (CWnd* placeholder = m_tab02.GetDlgItem(IDC_TAB02_LIST_FRAME)) {
        placeholder->GetWindowRect(&frame);
        // GetWindowRect gives screen coordinates, while MoveWindow expects those of the parent's
        // client area.
        m_tab02.ScreenToClient(&frame);
    }
    for (int address = 0; address < 5; ++address) {
        CWnd* list = m_tab02.GetDlgItem(IDC_TAB02_LIST1 + address);
        if (list == nullptr) continue;
        list->MoveWindow(&frame);
        list->ShowWindow(SW_SHOW);
        list->SendMessage(LB_RESETCONTENT);
        for (int position = 0; position < qm::console::kObjectiveCodes; ++position) {
            const CString name(g_strObjectiveNameDisplay[position].c_str());
            const LRESULT index = list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(name)));
            // Each entry carries its objective code, so a selection can be turned into a code
            // without going by its place. The index LB_ADDSTRING returned is used because a
            // sorting list may insert the name somewhere other than at `position`.
            list->SendMessage(LB_SETITEMDATA, index, qm::console::ObjectiveCodeAtPosition(position));
        }
        list->SendMessage(LB_SETCURSEL, 0);
    }
}

void CQMRMXDlg::OnCancel() {
    // The transfer's pacing thread still sends to the recipe page, which
    // ending the dialog would destroy: Exit waits for the transfer's end.
    if (m_cusDlg01.m_tab08.Transferring()) return;
    // A held UP or DOWN stops while the device can still hear it: the pages'
    // own stop comes only when they are destroyed, after the device is closed.
    StopJogs();
    // Both commands need the open device, so they come before the base's OnCancel, which closes
    // it.
    SendCommand(CString(u"cWES3:00"));
    SendCommand(CString(u"cWBS3:0"));
    SignalHandOver(m_hHandOverEvent);
    if (m_hHandOverEvent != nullptr) {
        CloseHandle(m_hHandOverEvent);
        // Set to null so that the destructor does not close the handle a second time.
        m_hHandOverEvent = nullptr;
    }
    CDuvAVODlg::OnCancel();
}

// Covers the three pages that can hold a movement; another page with a jog has to be added here,
// or closing the console would not stop it in time.
void CQMRMXDlg::StopJogs() {
    m_tab01.StopJog();
    m_tab05.StopJog();
    m_tab08.StopJog();
}

void CQMRMXDlg::OnSysCommand(UINT id, LPARAM) {
    // Windows uses the low four bits of a system command for itself, so they are masked off.
    // IDM_ABOUTBOX must therefore have those bits clear, or it would not match.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.DoModal();
        return;
    }
    Default();
}

// Draws one lamp over the place of a control, green when on and with the brush already in the
// device context when off. If either control is missing, nothing is drawn.
void CQMRMXDlg::DrawIndicator(CDC& dc, UINT anchor, bool on) {
    CWnd* place = GetDlgItem(anchor);
    CWnd* area = GetDlgItem(IDC_REDRAW_AREA);
    if (place == nullptr || area == nullptr) return;
    RECT rect{}, origin{};
    place->GetWindowRect(&rect);
    // Positions count from the corner of the redraw area: a control at (300, 220) with the area at
    // (100, 200) is drawn at (200, 20).
    area->GetWindowRect(&origin);
    ::OffsetRect(&rect, -origin.left, -origin.top);
    CBrush green(RGB(0, 255, 0));
    CBrush* previous = on ? dc.SelectObject(&green) : nullptr;
    dc.Rectangle(&rect);
    // The brush must be out of the device context before `green` is destroyed at the end of the
    // method.
    if (previous != nullptr) dc.SelectObject(previous);
}

void CQMRMXDlg::OnPaint() {
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        RECT client{};
        GetClientRect(&client);
        // Centres the icon: in a client area 36 wide, an icon of 32 starts at (36 - 32 + 1) / 2 =
        // 2.
        dc.DrawIcon((client.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2,
                    (client.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2, m_hIcon);
        return;
    }
    // The dialog paints itself first; the indicators go over it.
    Default();
    if (m_bConnected != 1) return;
    // A client DC, since the default painting has already validated the update region and a
    // CPaintDC would be clipped to nothing.
    CClientDC dc(this);
    CPen pen(PS_SOLID, 1, RGB(4, 0, 0));
    CPen* previous = dc.SelectObject(&pen);
    DrawIndicator(dc, IDC_INHIBIT_LAMP, m_tab01.InhibitTicked());
    const int address = m_status.m_nRevoAddress;
    const int mic = m_status.m_nMic;
    // Address and mic count from 1 and the table from 0: address 2 with mic 3 reads cell [1][2].
    // Outside 1 to 5 and 1 to 3 there is no cell, and the lamp is not drawn.
    if (address >= 1 && address <= 5 && mic >= 1 && mic <= 3)
        DrawIndicator(dc, IDC_GAIN_LAMP, m_cusDlg01.m_tab03.m_nCellValue[address - 1][mic - 1] != 0);
    // As with the brush, `pen` may not be destroyed while it is still selected.
    dc.SelectObject(previous);
}

// Windows asks for this when the minimised window is dragged; it gets the icon the window already
// uses.
HCURSOR CQMRMXDlg::OnQueryDragIcon() { return m_hIcon; }

CString CQMRMXDlg::Localised(const char16_t* english, const char16_t* japanese) const {
    return LanguageText(english, japanese);
}

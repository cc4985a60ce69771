// The main dialog's navigation: which page shows, the wizard's steps, the
// guidance line, enabling around exchanges, the Japanese captions, the
// window's width, and the timer that repaints the device state.
#include "afconsole/core/QMRMXDlg.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "afconsole/pages/ScreenPlacement.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/gdi/Gdi.h"

namespace {

// Decimal 411, as m_nLanguage holds it: the digits of the Windows identifier 0x0411, not its
// value.
constexpr int kJapanese = 411;
// Sizes the guidance table, the page array and both step tables; a further page needs an entry in
// each of them, and kLastPage has to follow.
constexpr int kPages = 8;
constexpr int kMainPage = 1;
constexpr int kObjectivePage = 2;
constexpr int kLastPage = 8;
// The window ends this far right of the guidance line; the console pane lies beyond.
constexpr int kFrameMargin = 15;
constexpr UINT kPageButtons[] = {IDC_MAIN, IDC_OBJ_INFO, IDC_FOCUS_INFO, IDC_RECIPE, IDC_CALIBRATION};

// One page's guidance line in both languages. The table is indexed by page number less one, and
// the empty first entry blanks the line on the main page.
struct Guidance {
    const char16_t* english;
    const char16_t* japanese;
};
const Guidance kGuidance[kPages] = {
    {u"", u""},
    {u"Click the revo address tab, and select the objective lens in the list. And press the [Set].",
     u"設定したいレボルバのアドレスタブをクリックし、リストから対物レンズを選択してください。設定できたら、[登録]を押してください。"},
    {u"Select the recipe in the list. And press the [Next].",
     u"レシピを選択してください。よろければ、「次へ」を押してください。"},
    {u"Select the MIC, objective lens. And press the [Next].", u"設定したい検鏡法、対物レンズを選択してください。"},
    {u"Focus on the sample by moving the focusing module. And press the [Setup Reservation].",
     u"上下動を動かし、目視でピントを合わせてください。"},
    {u"Enter up to 15 English one byte characters in the new name. And press the [Set].",
     u"｢変更後の名前｣の欄に半角英数15文字以内で入力し、[Set]ボタンを押してください。"},
    {u"Select the MIC and objective lens. And press the [Next].",
     u"検鏡法、対物レンズを選択してください。よろしければ、[次へ]ボタンを押してください。"},
    {u"Focus on the sample by moving the focusing module. And press the [Setup Reservation].",
     u"上下動を動かし、目視でピントを合わせてください。上記｢設定条件｣でよろしければ、[セットアップ予約]ボタンを押してください。"},
};

struct Caption {
    UINT id;
    const char16_t* japanese;
};
const Caption kJapaneseCaptions[] = {
    {IDC_MAIN, u"メイン画面"},       {IDC_OBJ_INFO, u"対物レンズ情報"},   {IDC_FOCUS_INFO, u"ピント情報"},
    {IDC_RECIPE, u"レシピ"},         {IDC_CALIBRATION, u"キャリブレーション"}, {IDC_NEXT, u"次へ"},
    {IDC_CUSTOMIZE, u"カスタマイズ"}, {IDC_FINISH, u"設定完了"},         {IDC_RETURN, u"戻る"},
    {IDC_INHIBIT_LABEL, u"対物回転禁止"}, {IDC_GAIN_LABEL, u"ゲイン制御"}, {IDC_AF_DOF_LABEL, u"AF DOF"},
    {IDC_INDICATOR_DOF_LABEL, u"表示DOF"}, {IDC_CCD_LABEL, u"CCDモード"}, {IDC_CONTRAST_LABEL, u"コントラスト比"},
};

// Shown once connected, in this order: the navigation and the left column.
constexpr UINT kMainControls[] = {
    IDC_MAIN, IDC_OBJ_INFO, IDC_FOCUS_INFO, IDC_RECIPE, IDC_CALIBRATION, IDC_EXIT, IDC_NEXT, IDC_CUSTOMIZE,
    IDC_FINISH, IDC_RETURN, IDC_INHIBIT_LABEL, IDC_GAIN_LABEL, IDC_AF_DOF_LABEL, IDC_INDICATOR_DOF_LABEL,
    IDC_CCD_LABEL, IDC_CONTRAST_LABEL, IDC_CELL_VALUE1, IDC_CELL_VALUE1 + 1, IDC_CELL_VALUE1 + 2,
    IDC_CELL_VALUE1 + 3, IDC_VERSION_LABEL, IDC_SETUP_VERSION_LABEL, IDC_VERSION_COLON1, IDC_VERSION_COLON2,
    IDC_SETUP_MENU, IDC_DEVICE_STATUS, IDC_DOF_UNIT1, IDC_DOF_UNIT2, IDC_PERCENT_UNIT, IDC_GUIDANCE,
    IDC_DEVICE_VERSION, IDC_CONSOLE_VERSION,
};

// The device-status rows: a label and the cell value right of it.
constexpr std::pair<UINT, UINT> kCellRows[] = {{IDC_AF_DOF_LABEL, IDC_CELL_VALUE1},
                                               {IDC_INDICATOR_DOF_LABEL, IDC_CELL_VALUE1 + 1},
                                               {IDC_CCD_LABEL, IDC_CELL_VALUE1 + 2},
                                               {IDC_CONTRAST_LABEL, IDC_CELL_VALUE1 + 3}};
// What a value keeps clear of its label's text, in pixels.
constexpr LONG kValueClearance = 6;

// Measures the text as the control draws it, using the control's own font. At most 63 characters
// fit the buffer, so a longer text is measured cut short.
LONG TextWidth(HWND control) {
    WCHAR text[64] = {};
    const int length = ::GetWindowTextW(control, text, static_cast<int>(std::size(text)));
    HDC dc = ::GetDC(control);
    HGDIOBJ font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    // WM_GETFONT answers null when no font was set on the control, hence the stock font. The old
    // font goes back in before the DC is released.
    HGDIOBJ old = ::SelectObject(dc, font != nullptr ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text, length, &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return size.cx;
}

// A label longer in the language shown than its place (Japanese
// "コントラスト比") would run into its value: it gets the room its text
// needs, and the value starts clear of it, its right edge kept.
void KeepCellValuesClearOfLabels(CWnd& dialog) {
    for (const auto& [labelId, valueId] : kCellRows) {
        CWnd* label = dialog.GetDlgItem(static_cast<int>(labelId));
        CWnd* value = dialog.GetDlgItem(static_cast<int>(valueId));
        if (label == nullptr || value == nullptr) continue;
        RECT labelRect{}, valueRect{};
        label->GetWindowRect(&labelRect);
        value->GetWindowRect(&valueRect);
        // GetWindowRect gives screen coordinates, while MoveWindow wants those of the dialog's
        // client area.
        dialog.ScreenToClient(&labelRect);
        dialog.ScreenToClient(&valueRect);
        const LONG textEnd = labelRect.left + TextWidth(label->m_hWnd);
        // Rows whose text already fits keep their template places. Example of one that does not: a
        // label from 10 to 80 with 90 pixels of text ends at 100, so a value from 90 to 130 is in
        // the way. The label is widened to 90 pixels and the value moves to 106 with a width of
        // 24, still ending at 130.
        if (textEnd + kValueClearance <= valueRect.left) continue;
        label->MoveWindow(labelRect.left, labelRect.top, std::max(textEnd, labelRect.right) - labelRect.left,
                          labelRect.bottom - labelRect.top);
        const LONG left = textEnd + kValueClearance;
        // The width stops at 0 if the text reaches past the value's right edge.
        value->MoveWindow(left, valueRect.top, std::max<LONG>(valueRect.right - left, 0),
                          valueRect.bottom - valueRect.top);
    }
}

}  // namespace

// Maps 1-8 to the page objects and anything else to null. ShowPage checks for null; the other
// users here dereference the result, so they must pass a number in range.
CConsolePage* CQMRMXDlg::Page(int page) {
    CConsolePage* pages[kPages] = {&m_tab01, &m_tab02, &m_tab03, &m_tab04, &m_tab05, &m_tab06, &m_tab07, &m_tab08};
    return page >= 1 && page <= kPages ? pages[page - 1] : nullptr;
}

// The visible page is the only record of where the user is. The lowest number wins if several are
// visible, pages without a window are passed over, and 0 means none is shown.
int CQMRMXDlg::FirstVisiblePage() {
    for (int page = 1; page <= kPages; ++page) {
        const CConsolePage* shown = Page(page);
        if (shown->m_hWnd != nullptr && shown->IsWindowVisible()) return page;
    }
    return 0;
}

void CQMRMXDlg::EnableItem(UINT id, bool enable) {
    if (CWnd* item = GetDlgItem(static_cast<int>(id))) item->EnableWindow(enable ? TRUE : FALSE);
}

// Both rectangles are in screen coordinates, so their difference is the distance from the window's
// left edge to the guidance line: 400 less 100 puts the page at 300. The top is 0 and the page's
// client size becomes its window size. The same call raises the page and makes it visible.
void CQMRMXDlg::PlaceAtFrame(CConsolePage& page) {
    RECT frame{}, window{}, size{};
    if (CWnd* guidance = GetDlgItem(IDC_GUIDANCE)) guidance->GetWindowRect(&frame);
    GetWindowRect(&window);
    page.GetClientRect(&size);
    page.SetWindowPos(&CWnd::wndTop, frame.left - window.left, 0, size.right - size.left, size.bottom - size.top,
                      SWP_SHOWWINDOW);
}

// The objective page needs more than the frame: its tab control is laid over a placeholder
// control, and the five address lists share one place, so only the selected tab's list may show.
void CQMRMXDlg::PlaceObjectivePage() {
    PlaceAtFrame(m_tab02);
    CWnd* tabs = m_tab02.GetDlgItem(IDC_TAB02_TABS);
    CWnd* frame = m_tab02.GetDlgItem(IDC_TAB02_TABS_FRAME);
    if (tabs == nullptr || frame == nullptr) return;
    RECT rect{};
    frame->GetWindowRect(&rect);
    m_tab02.ScreenToClient(&rect);
    tabs->MoveWindow(&rect);
    // Without a selected tab this is -1, which matches no address and hides all five lists.
    const LRESULT selected = tabs->SendMessage(TCM_GETCURSEL);
    for (int address = 0; address < 5; ++address)
        if (CWnd* list = m_tab02.GetDlgItem(IDC_TAB02_LIST1 + address))
            list->ShowWindow(address == selected ? SW_SHOW : SW_HIDE);
}

// A page shown by number (the reservation table's Continue) may never have
// been shown before: it goes to the frame like any page, or it would stand at
// its template's place over the left column, and the guidance follows it.
void CQMRMXDlg::ShowPage(int page) {
    // Every page is hidden first, so a number outside 1-8 leaves none visible and the guidance
    // text unchanged. Unlike the button handlers, this neither moves the section check nor enables
    // controls.
    for (int each = 1; each <= kPages; ++each) Page(each)->ShowWindow(SW_HIDE);
    if (CConsolePage* shown = Page(page)) {
        PlaceAtFrame(*shown);
        ShowGuidance();
    }
}

void CQMRMXDlg::OnBnClickedMain() {
    for (int page = 2; page <= kPages; ++page)
        if (Page(page)->IsWindowVisible()) Page(page)->ShowWindow(SW_HIDE);
    for (UINT id : {IDC_CALIBRATION, IDC_RECIPE, IDC_FOCUS_INFO, IDC_OBJ_INFO}) CheckDlgButton(id, BST_UNCHECKED);
    CheckDlgButton(IDC_MAIN, BST_CHECKED);
    PlaceAtFrame(m_tab01);
    // Called after the pages have been switched, since the guidance text is chosen by the page
    // that is visible.
    ShowGuidance();
    EnableAllControls();
    // Page 1 is the start of the wizard: there is nothing to return to, but Next leads on.
    EnableItem(IDC_RETURN, false);
    EnableItem(IDC_NEXT, true);
}

// Return and Next need no setting of their own here: with page 2 visible and pages 1 and 8 hidden,
// EnableNavigation turns both on.
void CQMRMXDlg::OnBnClickedObjInfo() {
    for (int page = 1; page <= kPages; ++page)
        if (page != kObjectivePage && Page(page)->IsWindowVisible()) Page(page)->ShowWindow(SW_HIDE);
    // The connect sequence and the focusing pages come here without a click:
    // the section button follows the page all the same.
    ::CheckRadioButton(m_hWnd, IDC_MAIN, IDC_CALIBRATION, IDC_OBJ_INFO);
    PlaceObjectivePage();
    ShowGuidance();
    EnableAllControls();
}

// Pages 3, 6 and 7 behind their own buttons, which check themselves when clicked.
void CQMRMXDlg::OnBnClickedFocusInfo() { WizardStep(0, 3, 0, 0); }
void CQMRMXDlg::OnBnClickedRecipe() { WizardStep(0, 6, 0, 0); }
void CQMRMXDlg::OnBnClickedCalibration() { WizardStep(0, 7, 0, 0); }

// A `from` of 0 means a section button was clicked, so all pages but the target are hidden;
// otherwise `from` is the page being left and only that one goes. `to` must be 1-8. An id of 0 for
// `uncheck` or `check` leaves the section buttons alone.
void CQMRMXDlg::WizardStep(int from, int to, UINT uncheck, UINT check) {
    if (from == 0) {
        // A page button: every other page goes.
        for (int page = 1; page <= kPages; ++page)
            if (page != to && Page(page)->IsWindowVisible()) Page(page)->ShowWindow(SW_HIDE);
    } else {
        Page(from)->ShowWindow(SW_HIDE);
    }
    if (uncheck != 0) CheckDlgButton(uncheck, BST_UNCHECKED);
    if (check != 0) CheckDlgButton(check, BST_CHECKED);
    // Page 2 must go through its own placing, or its tabs and lists would not be arranged.
    if (to == kObjectivePage)
        PlaceObjectivePage();
    else
        PlaceAtFrame(*Page(to));
    if (from == 0) {
        ShowGuidance();
        EnableAllControls();
        return;
    }
    // Runs after the page switch because it derives Return and Next from what is visible. The two
    // lines below then fix the ends: no Next on page 8, no Return on page 1.
    EnableAllControls();
    if (to == kLastPage) EnableItem(IDC_NEXT, false);
    if (to == kMainPage) EnableItem(IDC_RETURN, false);
    ShowGuidance();
}

void CQMRMXDlg::OnBnClickedNext() {
    struct Step {
        UINT uncheck, check;
    };
    // From page n (index n - 1) to page n + 1.
    static constexpr Step kNext[kPages - 1] = {
        {IDC_MAIN, IDC_OBJ_INFO}, {IDC_OBJ_INFO, IDC_FOCUS_INFO}, {0, 0}, {0, 0},
        {IDC_FOCUS_INFO, IDC_RECIPE}, {IDC_RECIPE, IDC_CALIBRATION}, {0, 0},
    };
    // The search stops at page 7, so on page 8 only the guidance is refreshed. The {0, 0} entries
    // are steps within one section: 3 to 4 to 5 stay under focus information, 7 to 8 under
    // calibration. From page 5, entry 4 moves the check from focus information to recipe and shows
    // page 6.
    for (int page = 1; page < kPages; ++page) {
        if (!Page(page)->IsWindowVisible()) continue;
        WizardStep(page, page + 1, kNext[page - 1].uncheck, kNext[page - 1].check);
        return;
    }
    ShowGuidance();
}

// The mirror of OnBnClickedNext, searching from page 8 down to 2 with the table shifted by one
// more: page 6 uses entry 4, which moves the check from recipe back to focus information and shows
// page 5. On page 1 only the guidance is refreshed.
void CQMRMXDlg::OnBnClickedReturn() {
    struct Step {
        UINT uncheck, check;
    };
    // From page n (index n - 2) to page n - 1.
    static constexpr Step kReturn[kPages - 1] = {
        {IDC_OBJ_INFO, IDC_MAIN}, {IDC_FOCUS_INFO, IDC_OBJ_INFO}, {0, 0}, {0, 0},
        {IDC_RECIPE, IDC_FOCUS_INFO}, {IDC_CALIBRATION, IDC_RECIPE}, {0, 0},
    };
    for (int page = kPages; page > 1; --page) {
        if (!Page(page)->IsWindowVisible()) continue;
        WizardStep(page, page - 1, kReturn[page - 2].uncheck, kReturn[page - 2].check);
        return;
    }
    ShowGuidance();
}

void CQMRMXDlg::OnBnClickedFinish() {
    for (int page = 2; page <= kPages; ++page) Page(page)->ShowWindow(SW_HIDE);
    for (UINT id : {IDC_CALIBRATION, IDC_RECIPE, IDC_FOCUS_INFO, IDC_OBJ_INFO}) CheckDlgButton(id, BST_UNCHECKED);
    CheckDlgButton(IDC_MAIN, BST_CHECKED);
    PlaceAtFrame(m_tab01);
    ShowGuidance();
    EnableItem(IDC_RETURN, false);
}

void CQMRMXDlg::OnBnClickedExit() { OnCancel(); }

// Adds the guidance line's offset in the window, its width and the margin. With the window at 100
// and the line from 300 to 900 that is 200 + 600 + 15 = 815. The offset does not depend on where
// the window stands, so callers may measure before or after moving it.
int CQMRMXDlg::NarrowWidth() const {
    RECT frame{}, window{};
    if (CWnd* guidance = GetDlgItem(IDC_GUIDANCE)) guidance->GetWindowRect(&frame);
    GetWindowRect(&window);
    return frame.left - window.left + (frame.right - frame.left) + kFrameMargin;
}

void CQMRMXDlg::OnBnClickedReturnSize() {
    RECT window{};
    GetWindowRect(&window);
    // Back on the screen, should the wide window have stood partly off it.
    const int width = NarrowWidth();
    SetWindowPos(nullptr, qm::console::LeftOnScreen(window.left, width), window.top, width,
                 window.bottom - window.top, SWP_NOZORDER | SWP_SHOWWINDOW);
}

void CQMRMXDlg::OnBnClickedButton8() { EnableNavigation(); }

// Has to run after a page change. With no page visible the guidance text stays as it was, while
// the Next button still gets a caption: the wizard's name on the main page, plain Next elsewhere.
void CQMRMXDlg::ShowGuidance() {
    const bool japanese = m_nLanguage == kJapanese;
    if (const int page = FirstVisiblePage(); page != 0) {
        const Guidance& text = kGuidance[page - 1];
        SetDlgItemText(IDC_GUIDANCE, japanese ? text.japanese : text.english);
    }
    const bool main = m_tab01.m_hWnd != nullptr && m_tab01.IsWindowVisible();
    if (main)
        SetDlgItemText(IDC_NEXT, japanese ? u"設定ウィザード" : u"Setup Wizard");
    else
        SetDlgItemText(IDC_NEXT, japanese ? u"次へ" : u"Next");
    UpdateData(FALSE);
}

// Return is off on page 1 and Next on page 8. Both are read from window visibility, so switch the
// page before calling this.
void CQMRMXDlg::EnableNavigation() {
    EnableItem(IDC_CUSTOMIZE, true);
    EnableItem(IDC_FINISH, true);
    for (UINT id : kPageButtons) EnableItem(id, true);
    EnableItem(IDC_RETURN, !m_tab01.IsWindowVisible());
    EnableItem(IDC_NEXT, !m_tab08.IsWindowVisible());
}

void CQMRMXDlg::DisableNavigation() {
    for (UINT id : {IDC_NEXT, IDC_CUSTOMIZE, IDC_FINISH, IDC_RETURN}) EnableItem(id, false);
    for (UINT id : kPageButtons) EnableItem(id, false);
}

void CQMRMXDlg::EnableAllControls() {
    EnableNavigation();
    for (int page = 1; page <= kPages; ++page) Page(page)->EnableControls();
    m_dlg01.EnableControls();
    m_cusDlg01.EnableControls();
    // Last, so that the buttons ruled out by the rotation inhibit end up disabled whatever the
    // pages enabled before.
    UpdateRevolverButtons();
}

void CQMRMXDlg::DisableAllControls() {
    DisableNavigation();
    m_tab01.DisableControls();
    DisableAllButMainPage();
}

// The two search locks differ from DisableAllControls only in the main page's part: that page
// decides which of its controls stay usable during the search.
void CQMRMXDlg::LockForSearch1() {
    DisableNavigation();
    m_tab01.DisableForSearch1();
    DisableAllButMainPage();
}

void CQMRMXDlg::LockForSearch2() {
    DisableNavigation();
    m_tab01.DisableForSearch2();
    DisableAllButMainPage();
}

// Starts at page 2 because each caller treats the main page in its own way.
void CQMRMXDlg::DisableAllButMainPage() {
    for (int page = 2; page <= kPages; ++page) Page(page)->DisableControls();
    m_dlg01.DisableControls();
    m_cusDlg01.DisableControls();
}

void CQMRMXDlg::SetJapaneseLabels() {
    // This gives the Next button its plain caption even on the main page; a later ShowGuidance
    // puts the wizard caption back.
    for (const Caption& caption : kJapaneseCaptions) SetDlgItemText(caption.id, caption.japanese);
    for (int page = 1; page <= kPages; ++page) Page(page)->SetJapaneseLabels();
    m_dlg01.SetJapaneseLabels();
    m_cusDlg01.SetJapaneseLabels();
}

// The window is centred at its present width first and then cut on the right, so its left edge
// stays where centring put it.
void CQMRMXDlg::ArrangeLayout() {
    const int width = NarrowWidth();
    CenterWindow();
    RECT window{};
    GetWindowRect(&window);
    SetWindowPos(nullptr, window.left, window.top, width, window.bottom - window.top, SWP_NOZORDER | SWP_SHOWWINDOW);
    m_tab03.ArrangeLayout();
    m_tab04.ArrangeLayout();
    m_tab07.ArrangeLayout();
    // Measures the captions as they stand, so the labels must already be in their final language.
    KeepCellValuesClearOfLabels(*this);
}

void CQMRMXDlg::ShowMainControls() {
    for (UINT id : kMainControls)
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->ShowWindow(SW_SHOW);
}

BOOL CQMRMXDlg::PreTranslateMessage(MSG* msg) {
    // Enter neither presses a button nor closes the console.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) return TRUE;
    return CDuvAVODlg::PreTranslateMessage(msg);
}

HBRUSH CQMRMXDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
    if (kind == CTLCOLOR_STATIC && wnd != nullptr && wnd->GetDlgCtrlID() == static_cast<int>(IDC_GUIDANCE)) {
        dc->SetBkMode(TRANSPARENT);
        // Created on first use and kept in a member, because the system paints with the returned
        // brush after this handler has ended. The transparent mode lets the white show behind the
        // letters.
        if (m_guidanceBrush.m_hObject == nullptr) m_guidanceBrush.CreateSolidBrush(RGB(255, 255, 255));
        return static_cast<HBRUSH>(m_guidanceBrush);
    }
    return CDuvAVODlg::OnCtlColor(dc, wnd, kind);
}

// Runs on the poller's thread, so it only updates the state and leaves the repainting to OnTimer.
void CQMRMXDlg::OnStatusChanged(const BYTE* block, DWORD) { m_status.Update(block); }

void CQMRMXDlg::OnTimer(UINT_PTR) {
    // Without a flagged change a tick repaints nothing, and several changes between two ticks cost
    // one repaint. The relaxed access covers the flag alone and puts no order on the status data.
    if (m_bStatusChanged.load(std::memory_order_relaxed) == 1) {
        // The pages that show device state, plus one of the customize dialog's. Those without a
        // window yet are skipped, and the background is not erased, which avoids flicker.
        for (CWnd* page : std::initializer_list<CWnd*>{&m_tab01, &m_tab04, &m_tab05, &m_tab07, &m_tab08,
                                                        &m_cusDlg01.m_tab01})
            if (page->m_hWnd != nullptr) page->InvalidateRect(nullptr, FALSE);
        if (CWnd* area = GetDlgItem(IDC_REDRAW_AREA)) {
            RECT rect{};
            area->GetClientRect(&rect);
            InvalidateRect(&rect, FALSE);
        }
        m_bStatusChanged.store(0, std::memory_order_relaxed);
    }
    Default();
}

/*
 * Runs the wizard's frame window: it opens one page at a time and keeps the page buttons, sub-page
 * radios and Previous/Next in step with it. Button clicks pass through GoToPage or the sub-page
 * handlers to ShowPage, which asks the old page to apply itself, picks a reachable target and
 * gives a new page object to CreatePageObject. The row table ties buttons to pages and sets the
 * order of travel. Status and error ids are kept in members and drawn by OnPaint. User messages
 * feed the same members, and StartBusy and StopBusy control the busy window's thread.
 */
#include "setupcontrol/wizard/DlgMainControl.h"

#include <iterator>
#include <string>

#include "platform/base/Format.h"
#include "platform/base/Synchronization.h"
#include "platform/ui/gdi/Gdi.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/BusyWindow.h"
#include "setupcontrol/wizard/DlgSetupBase.h"
#include "setupcontrol/wizard/MainControlSite.h"
#include "setupcontrol/wizard/WizardIds.h"

namespace {

// These sizes hold only until OnInitDialog measures the real window.
constexpr int kInitialWidth = 752;
constexpr int kInitialHeight = 418;
constexpr COLORREF kBandColour = RGB(192, 192, 192);
constexpr COLORREF kVersionColour = RGB(0, 0, 255);
constexpr COLORREF kStatusColour = RGB(255, 255, 234);
constexpr COLORREF kErrorColour = RGB(255, 72, 48);

// The pages in the order of their buttons, which is also the order of
// Previous and Next.
struct PageRow {
    int button;
    int page;
};
constexpr PageRow kPageRows[] = {
    {IDC_PAGE_ACCESSORIES, IDD_SETUP_COMPOSE}, {IDC_PAGE_SYSTEMNAME, IDD_SETUP_SYSTEMNAME},
    {IDC_PAGE_SETUPMODE, IDD_SETUP_SETUPMODE}, {IDC_PAGE_OBJECTIVE, IDD_SETUP_OBJECTIVE},
    {IDC_PAGE_FILTERCUBE, IDD_SETUP_FILTERCUBES}, {IDC_PAGE_LAMP, IDD_SETUP_LAMP},
    {IDC_PAGE_INTERLOCK, IDD_SETUP_INTERLOCK}, {IDC_PAGE_CONTROL, IDD_SETUP_CONTROL},
    {IDC_PAGE_ENDING, IDD_SETUP_ENDING},
};
constexpr int kRowCount = static_cast<int>(std::size(kPageRows));

// The buttons enabled at initialisation unless the controller is of the
// revolver-controller family.
constexpr int kInitialButtons[] = {IDC_CONNECT,        IDC_PAGE_ACCESSORIES, IDC_PAGE_SYSTEMNAME, IDC_PAGE_FILTERCUBE,
                                   IDC_PAGE_INTERLOCK, IDC_PAGE_CONTROL,     IDC_PAGE_LAMP,       IDC_CHANGE_PASSWORD};

int ControllerType() { return theApp.m_InfoData.m_nControllerType; }
// Types 5 to 7 form one family, which loses several page buttons and gets its reset button on
// another page.
bool RevolverFamily(int type) { return type >= 5 && type <= 7; }

// Sub-pages belong to the page of their parent's button.
int MainPageOf(int pageId) {
    switch (pageId) {
        case IDD_SETUP_LIMITCONTROL:
        case IDD_SETUP_OPTIONALOBJ: return IDD_SETUP_OBJECTIVE;
        case IDD_SETUP_OPTIONALCUBE:
        case IDD_SETUP_OPTIONALITEM: return IDD_SETUP_FILTERCUBES;
        default: return pageId;
    }
}

// Turns a page or sub-page into its table row. IDD_SETUP_LIMITCONTROL first becomes
// IDD_SETUP_OBJECTIVE and so gives row 3; an id outside the table gives -1.
int RowOf(int pageId) {
    const int main = MainPageOf(pageId);
    for (int row = 0; row < kRowCount; ++row)
        if (kPageRows[row].page == main) return row;
    return -1;
}

// No device, or a device that fails to answer, counts as a simulation, so UpdatePageButtons then
// keeps the accessories button disabled.
bool IsSimulationDevice() {
    if (theApp.m_pDevice == nullptr) return true;
    LONG simulation = 0;
    return FAILED(theApp.m_pDevice->get_IsSimulation(&simulation)) || simulation != 0;
}

void FillArea(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// The rectangle is taken by value, so the two-pixel margin on each side does not alter the
// caller's copy. DT_NOPREFIX keeps an ampersand in the text from becoming an underline.
void DrawAreaText(HDC dc, RECT rect, const std::u16string& text, COLORREF colour) {
    rect.left += 2;
    rect.right -= 2;
    SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), -1, &rect, DT_LEFT | DT_TOP | DT_NOPREFIX);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgMainControl, CDialog)
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_CTLCOLORBTN, &CDlgMainControl::OnCtlColor)
    ON_MESSAGE(WM_CTLCOLORSTATIC, &CDlgMainControl::OnCtlColor)
    ON_BN_CLICKED(IDC_PAGE_ACCESSORIES, &CDlgMainControl::OnPageAccessories)
    ON_BN_CLICKED(IDC_PAGE_SYSTEMNAME, &CDlgMainControl::OnPageSystemName)
    ON_BN_CLICKED(IDC_PAGE_SETUPMODE, &CDlgMainControl::OnPageSetupMode)
    ON_BN_CLICKED(IDC_PAGE_OBJECTIVE, &CDlgMainControl::OnPageObjective)
    ON_BN_CLICKED(IDC_PAGE_FILTERCUBE, &CDlgMainControl::OnPageFilterCube)
    ON_BN_CLICKED(IDC_PAGE_LAMP, &CDlgMainControl::OnPageLamp)
    ON_BN_CLICKED(IDC_PAGE_INTERLOCK, &CDlgMainControl::OnPageInterlock)
    ON_BN_CLICKED(IDC_PAGE_CONTROL, &CDlgMainControl::OnPageControl)
    ON_BN_CLICKED(IDC_PAGE_ENDING, &CDlgMainControl::OnPageEnding)
    ON_BN_CLICKED(IDC_NEXT, &CDlgMainControl::OnNext)
    ON_BN_CLICKED(IDC_PREVIOUS, &CDlgMainControl::OnPrevious)
    ON_BN_CLICKED(IDC_FINISH, &CDlgMainControl::OnFinish)
    ON_BN_CLICKED(IDC_SUBPAGE1, &CDlgMainControl::OnSubPage1)
    ON_BN_CLICKED(IDC_SUBPAGE2, &CDlgMainControl::OnSubPage2)
    ON_BN_CLICKED(IDC_SUBPAGE3, &CDlgMainControl::OnSubPage3)
    ON_BN_CLICKED(IDC_QUIT, &CDlgMainControl::OnQuit)
    ON_MESSAGE(WM_USER_STATUS, &CDlgMainControl::OnUserStatus)
    ON_MESSAGE(WM_USER_ERROR, &CDlgMainControl::OnUserError)
    ON_MESSAGE(WM_USER_ERRORNOTICE, &CDlgMainControl::OnUserErrorNotice)
    ON_MESSAGE(WM_USER_RESHOWPAGE, &CDlgMainControl::OnUserReshowPage)
    ON_MESSAGE(WM_USER_BUSYON, &CDlgMainControl::OnUserBusyOn)
    ON_MESSAGE(WM_USER_BUSYOFF, &CDlgMainControl::OnUserBusyOff)
    ON_MESSAGE(WM_USER_PROGRESS, &CDlgMainControl::OnUserProgress)
    ON_MESSAGE(WM_USER_LOADFIN, &CDlgMainControl::OnLoadFinished)
    ON_MESSAGE(WM_USER_LAMPCHANGED, &CDlgMainControl::OnLampChanged)
    ON_BN_CLICKED(IDC_AF_SETTING, &CDlgMainControl::OnAfSetting)
    ON_MESSAGE(WM_USER_AFSETUPFIN, &CDlgMainControl::OnAfSetupFinished)
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_CONNECT, &CDlgMainControl::OnConnect)
    ON_BN_CLICKED(IDC_CHANGE_PASSWORD, &CDlgMainControl::OnPassword)
    ON_BN_CLICKED(IDC_RESET_SYSTEM, &CDlgMainControl::OnResetSystem)
END_MESSAGE_MAP()

CDlgMainControl::CDlgMainControl()
    : CDialog(IDD_MAIN_CONTROL),
      m_pParentCtrl(nullptr),
      m_pSite(nullptr),
      m_pCurrentPage(nullptr),
      m_nPageX(0),
      m_nPageY(0),
      m_nStatusId(0),
      m_nErrorId(0),
      m_hrError(0),
      m_hAfThread(nullptr),
      m_hLoadThread(nullptr),
      m_bFirstLoadDone(FALSE),
      m_pMessageBox(nullptr),
      m_strAfConsolePath(AfConsolePath()),
      m_brushBack(nullptr),
      m_nWidth(kInitialWidth),
      m_nHeight(kInitialHeight),
      m_nLastPercent(0),
      m_nTimer(0),
      m_pBusyThread(nullptr),
      m_nLastTextKind(0),
      m_hWndLoad(nullptr),
      m_nLoadGuidanceId(0),
      m_bLoadSwitchOnLoad(FALSE),
      m_bLoadBuzzerOnLoad(FALSE),
      m_bLoadAbandoned(FALSE),
      m_hAfStop(nullptr),
      m_hWndAf(nullptr),
      m_bAfHostHidden(FALSE),
      m_bAfAbandoned(FALSE) {}

CDlgMainControl::~CDlgMainControl() {
    if (m_brushBack != nullptr) DeleteObject(m_brushBack);
}

// Both pointers are stored before the window is created, so that handlers running during creation
// can already find the site.
BOOL CDlgMainControl::Create(CWnd* parentCtrl, IMainControlSite* site) {
    m_pParentCtrl = parentCtrl;
    m_pSite = site;
    return CDialog::Create(IDD_MAIN_CONTROL, parentCtrl);
}

// An explicit site wins; otherwise the parent is used if it implements the interface. The result
// may be null, so callers test it before firing an event.
IMainControlSite* CDlgMainControl::Site() const {
    return m_pSite != nullptr ? m_pSite : dynamic_cast<IMainControlSite*>(m_pParentCtrl);
}

// Gives a control's rectangle in the frame's client coordinates, which is what painting and page
// placement need. A missing control gives an empty rectangle at 0,0.
RECT CDlgMainControl::ItemRect(int id) const {
    RECT rect{};
    HWND item = ::GetDlgItem(m_hWnd, id);
    if (item == nullptr) return rect;
    ::GetWindowRect(item, &rect);
    ScreenToClient(&rect);
    return rect;
}

// A control that does not exist counts as disabled, because IsWindowEnabled returns false for a
// null handle. The page search relies on this to skip it.
BOOL CDlgMainControl::ItemEnabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(m_hWnd, id)); }
void CDlgMainControl::EnableItem(int id, BOOL enable) { ::EnableWindow(::GetDlgItem(m_hWnd, id), enable); }
void CDlgMainControl::ShowItem(int id, BOOL show) { ::ShowWindow(::GetDlgItem(m_hWnd, id), show ? SW_SHOW : SW_HIDE); }
void CDlgMainControl::FocusItem(int id) { ::SetFocus(::GetDlgItem(m_hWnd, id)); }

BOOL CDlgMainControl::OnInitDialog() {
    CDialog::OnInitDialog();
    // This brush is handed out by OnCtlColor for the controls on the band, so it must live as long
    // as the window; the destructor deletes it.
    m_brushBack = CreateSolidBrush(kBandColour);
    // The placeholder frame in the dialog template marks where pages go. CreatePageObject passes
    // its top left corner to each new page.
    const RECT frame = ItemRect(IDC_PAGE_FRAME);
    m_nPageX = frame.left;
    m_nPageY = frame.top;
    ShowItem(IDC_AF_SETTING, FALSE);
    const BOOL enable = RevolverFamily(ControllerType()) ? FALSE : TRUE;
    for (int id : kInitialButtons) EnableItem(id, enable);
    RECT window;
    GetWindowRect(&window);
    m_nWidth = window.right - window.left;
    m_nHeight = window.bottom - window.top;
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Timer and busy thread are ended here, while the window handle still exists. StopBusy dispatches
// messages as it waits, so handlers of this frame can still run during this call.
void CDlgMainControl::OnDestroy() {
    if (m_nTimer != 0) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    // The busy window must not outlive the frame it reports for.
    if (m_pBusyThread != nullptr) StopBusy();
    Default();
}

// The frame deletes itself as its last window message ends, so it must be created with new and
// must not be touched afterwards. The site is told first, since Site reads members of this object.
void CDlgMainControl::PostNcDestroy() {
    if (IMainControlSite* site = Site()) site->MainControlDestroyed();
    delete this;
}

// ---- pages ------------------------------------------------------------------

int CDlgMainControl::PageButtonOf(int pageId) {
    const int row = RowOf(pageId);
    return row < 0 ? 0 : kPageRows[row].button;
}

int CDlgMainControl::SubPageRadioOf(int pageId) {
    switch (pageId) {
        case IDD_SETUP_FILTERCUBES:
        case IDD_SETUP_OBJECTIVE: return IDC_SUBPAGE1;
        case IDD_SETUP_OPTIONALCUBE:
        case IDD_SETUP_OPTIONALOBJ: return IDC_SUBPAGE2;
        case IDD_SETUP_LIMITCONTROL:
        case IDD_SETUP_OPTIONALITEM: return IDC_SUBPAGE3;
        default: return 0;
    }
}

int CDlgMainControl::FirstEnabledRow() const {
    for (int row = 0; row < kRowCount; ++row)
        if (ItemEnabled(kPageRows[row].button)) return row;
    return -1;
}

// Decides which pages can be reached from the controller type and the current composition.
// ShowPage calls it before it judges a target, and the Next and Previous searches read the
// resulting button states.
void CDlgMainControl::UpdatePageButtons() {
    const int type = ControllerType();
    // Type 3 has a fixed set and ignores the composition. Buttons not named here, such as the one
    // for control, keep the state they had.
    if (type == 3) {
        EnableItem(IDC_PAGE_ACCESSORIES, FALSE);
        EnableItem(IDC_PAGE_OBJECTIVE, TRUE);
        EnableItem(IDC_PAGE_FILTERCUBE, FALSE);
        EnableItem(IDC_PAGE_INTERLOCK, FALSE);
        EnableItem(IDC_PAGE_LAMP, FALSE);
        return;
    }
    const SetupComposition& compose = theApp.m_SetupData.m_Setup.composeCurrent;
    const BOOL notRevolver = RevolverFamily(type) ? FALSE : TRUE;
    EnableItem(IDC_PAGE_ACCESSORIES, notRevolver && !IsSimulationDevice());
    EnableItem(IDC_PAGE_OBJECTIVE, compose.bNosepiece != 0);
    EnableItem(IDC_PAGE_FILTERCUBE, compose.bFilterCube != 0);
    EnableItem(IDC_PAGE_INTERLOCK, notRevolver);
    EnableItem(IDC_PAGE_CONTROL, notRevolver);
    EnableItem(IDC_PAGE_LAMP, theApp.IsLampSelectable());
}

// Opens a page, or the first reachable one if the wanted page's button is disabled. With check
// set, the current page must first accept its own values through ApplyPage; a reshow passes FALSE
// and so skips that step.
void CDlgMainControl::ShowPage(int pageId, BOOL check) {
    if (m_pCurrentPage != nullptr && check && !m_pCurrentPage->ApplyPage()) {
        // The page keeps its place; the buttons go back to it.
        const int current = m_pCurrentPage->GetPageId();
        const int targetButton = PageButtonOf(pageId);
        const int currentButton = PageButtonOf(current);
        if (targetButton != currentButton) {
            if (targetButton != 0) Check(targetButton, FALSE);
            if (currentButton != 0) {
                Check(currentButton, TRUE);
                FocusItem(currentButton);
            }
        }
        // Sub-pages of one parent share a page button, so only the radios need to go back. If the
        // limit control page is refused while the objective page is open, IDC_SUBPAGE3 is
        // unchecked and IDC_SUBPAGE1 is checked again.
        const int targetRadio = SubPageRadioOf(pageId);
        const int currentRadio = SubPageRadioOf(current);
        if (targetRadio != currentRadio && targetRadio != 0 && currentRadio != 0) {
            Check(targetRadio, FALSE);
            Check(currentRadio, TRUE);
            FocusItem(currentRadio);
        }
        return;
    }
    // The button states must be fresh before the target is tested below, because a disabled button
    // is what marks a page as out of reach.
    UpdatePageButtons();
    const int button = PageButtonOf(pageId);
    // An unknown id or a disabled button falls back to the first enabled row. With no enabled row
    // at all, the current page simply stays.
    if (button == 0 || pageId == 0 || !ItemEnabled(button)) {
        const int row = FirstEnabledRow();
        if (row < 0) return;
        if (kPageRows[row].button != button) {
            if (button != 0) Check(button, FALSE);
            Check(kPageRows[row].button, TRUE);
        }
        pageId = kPageRows[row].page;
    }
    // Type 3 has no plain objective page, so its objective button leads to the optional objective
    // page. RowOf maps both ids to row 3, and the button handling stays the same.
    if (ControllerType() == 3 && pageId == IDD_SETUP_OBJECTIVE) pageId = IDD_SETUP_OPTIONALOBJ;
    // NewPage gives null for an id that is no page, and then nothing changes. Otherwise
    // CreatePageObject takes over the object, and deletes it if it cannot be opened.
    if (CDlgSetupBase* page = NewPage(pageId)) CreatePageObject(page);
}

// Opens the new page before the old one is destroyed, so that a failure leaves the person on a
// working page. It returns FALSE only when the new page could not be created.
BOOL CDlgMainControl::CreatePageObject(CDlgSetupBase* page) {
    page->m_nOriginX = m_nPageX;
    page->m_nOriginY = m_nPageY;
    // Cleared before the page opens: what its opening reports (a value it
    // could not read or send) stays until the person's next action.
    const UINT oldError = m_nErrorId;
    const HRESULT oldResult = m_hrError;
    SetError(0, 0);
    if (!page->CreatePage(this)) {
        delete page;
        // The old page stays, and with it what it showed, unless the failed
        // page said why.
        if (m_nErrorId == 0) SetError(oldError, oldResult);
        return FALSE;
    }
    int oldId = 0;
    int oldButton = 0;
    if (m_pCurrentPage != nullptr) {
        oldId = m_pCurrentPage->GetPageId();
        oldButton = PageButtonOf(oldId);
        m_pCurrentPage->DestroyPage();
    }
    // The pointer is set after the old page has been destroyed, so a ForgetPage call for the old
    // page during that step cannot clear the new one.
    m_pCurrentPage = page;
    const int newId = page->GetPageId();
    const int newButton = PageButtonOf(newId);
    // Reopening the same page, as OnUserReshowPage does, leaves the guidance text, the buttons and
    // the radios as they stand.
    if (newId == oldId) return TRUE;

    const int type = ControllerType();
    SetStatus(theApp.m_nZDriveType == 2 && newId == IDD_SETUP_OBJECTIVE ? 0 : page->GetGuidanceId());
    // A sub-page keeps its parent's button, Previous/Next states and radios, so the work stops
    // here. For type 3 the optional objective page stands in for the main page and goes on to set
    // them.
    const bool subPage = newId == IDD_SETUP_LIMITCONTROL || newId == IDD_SETUP_OPTIONALCUBE ||
                         newId == IDD_SETUP_OPTIONALITEM || (newId == IDD_SETUP_OPTIONALOBJ && type != 3);
    if (subPage) return TRUE;
    if (oldButton != newButton) {
        if (oldButton != 0) Check(oldButton, FALSE);
        if (newButton != 0) Check(newButton, TRUE);
    }
    EnableItem(IDC_PREVIOUS, TRUE);
    EnableItem(IDC_NEXT, TRUE);
    EnableItem(IDC_FINISH, TRUE);
    // The ending page is the last row, so nothing follows it and Finish would lead to itself.
    // Elsewhere, Previous is switched off when the page is that of the first enabled row.
    if (newId == IDD_SETUP_ENDING) {
        EnableItem(IDC_NEXT, FALSE);
        EnableItem(IDC_FINISH, FALSE);
    } else {
        const int first = FirstEnabledRow();
        if (first >= 0 && kPageRows[first].page == newId) EnableItem(IDC_PREVIOUS, FALSE);
    }
    ShowSubPages(newId);
    return TRUE;
}

// Everything optional is hidden first, and the case for the page then shows what it needs, so no
// control is left over from the page before.
void CDlgMainControl::ShowSubPages(int pageId) {
    const int type = ControllerType();
    ShowItem(IDC_RESET_SYSTEM, FALSE);
    ShowItem(IDC_SUBPAGE1, FALSE);
    ShowItem(IDC_SUBPAGE2, FALSE);
    ShowItem(IDC_SUBPAGE3, FALSE);
    auto radios = [this](UINT first, UINT second, UINT third, int checked) {
        SetDlgItemText(IDC_SUBPAGE1, SetupLoadString(first).c_str());
        SetDlgItemText(IDC_SUBPAGE2, SetupLoadString(second).c_str());
        SetDlgItemText(IDC_SUBPAGE3, SetupLoadString(third).c_str());
        // The loop counts through the ids, so the three radio ids must stay consecutive in
        // WizardIds.h.
        for (int id = IDC_SUBPAGE1; id <= IDC_SUBPAGE3; ++id) {
            Check(id, id == checked);
            ShowItem(id, TRUE);
        }
    };
    switch (pageId) {
        case IDD_SETUP_COMPOSE:
            if (type != 3) {
                ShowItem(IDC_RESET_SYSTEM, TRUE);
                // On this page the reset needs both a loaded set-up and an accepted password. The
                // revolver family has its reset on the system name page, where a loaded set-up is
                // enough.
                EnableItem(IDC_RESET_SYSTEM, theApp.m_SetupData.m_bLoaded && theApp.m_bPasswordAccepted);
            }
            break;
        case IDD_SETUP_SYSTEMNAME:
            if (RevolverFamily(type)) {
                ShowItem(IDC_RESET_SYSTEM, TRUE);
                EnableItem(IDC_RESET_SYSTEM, theApp.m_SetupData.m_bLoaded);
            }
            break;
        case IDD_SETUP_FILTERCUBES:
            for (int id = IDC_SUBPAGE1; id <= IDC_SUBPAGE3; ++id) EnableItem(id, TRUE);
            radios(IDS_SUBPAGE_FILTER_CUBE, IDS_SUBPAGE_OPTIONAL_CUBE, IDS_SUBPAGE_OPTIONAL_ITEM, IDC_SUBPAGE1);
            break;
        case IDD_SETUP_OBJECTIVE:
            EnableItem(IDC_SUBPAGE1, TRUE);
            // The radios are enabled one by one before the lambda shows them, because it sets only
            // text, check and visibility. A Z drive of type 2 closes the optional page, and limit
            // control needs a controllable nosepiece.
            EnableItem(IDC_SUBPAGE2, theApp.m_nZDriveType != 2);
            EnableItem(IDC_SUBPAGE3, theApp.IsNosepieceControl());
            radios(IDS_SUBPAGE_OBJECTIVE, IDS_SUBPAGE_OPTIONAL_OBJ, IDS_SUBPAGE_LIMIT_CONTROL, IDC_SUBPAGE1);
            break;
        case IDD_SETUP_OPTIONALOBJ:  // the autofocus controller's objective page
            EnableItem(IDC_SUBPAGE1, FALSE);
            EnableItem(IDC_SUBPAGE2, TRUE);
            EnableItem(IDC_SUBPAGE3, TRUE);
            radios(IDS_SUBPAGE_OBJECTIVE, IDS_SUBPAGE_OPTIONAL_OBJ, IDS_SUBPAGE_LIMIT_CONTROL, IDC_SUBPAGE2);
            break;
        default: break;
    }
}

// The comparison matters: a page that has already been replaced must not clear the pointer to its
// successor.
void CDlgMainControl::ForgetPage(CDlgSetupBase* page) {
    if (m_pCurrentPage == page) m_pCurrentPage = nullptr;
}

// Compares buttons and not page ids, so a click on the objective button while one of its sub-pages
// is open does nothing. Another page is always asked to apply itself first.
void CDlgMainControl::GoToPage(int pageId) {
    CWaitCursor wait;
    if (m_pCurrentPage == nullptr || PageButtonOf(m_pCurrentPage->GetPageId()) != PageButtonOf(pageId))
        ShowPage(pageId, TRUE);
}

void CDlgMainControl::OnNext() {
    // The button holds a check state. The handler acts when it is set and clears it at once, so
    // the button springs back and the next click counts again.
    if (!Checked(IDC_NEXT)) return;
    Check(IDC_NEXT, FALSE);
    CWaitCursor wait;
    if (m_pCurrentPage != nullptr && !m_pCurrentPage->CanGoNext()) return;
    // The search starts after the current row and skips disabled buttons. From the objective page
    // in row 3, with the filter cube button in row 4 disabled, it goes to the lamp in row 5 if
    // that is enabled. Without a page, -1 makes it start at row 0.
    const int row = m_pCurrentPage != nullptr ? RowOf(m_pCurrentPage->GetPageId()) : -1;
    for (int next = row + 1; next < kRowCount; ++next) {
        if (ItemEnabled(kPageRows[next].button)) {
            ShowPage(kPageRows[next].page, TRUE);
            return;
        }
    }
}

void CDlgMainControl::OnPrevious() {
    if (!Checked(IDC_PREVIOUS)) return;
    Check(IDC_PREVIOUS, FALSE);
    CWaitCursor wait;
    if (m_pCurrentPage == nullptr) return;
    // The mirror image of OnNext, walking down to row 0. If no earlier button is enabled, the page
    // stays.
    for (int previous = RowOf(m_pCurrentPage->GetPageId()) - 1; previous >= 0; --previous) {
        if (ItemEnabled(kPageRows[previous].button)) {
            ShowPage(kPageRows[previous].page, TRUE);
            return;
        }
    }
}

void CDlgMainControl::OnFinish() {
    if (!Checked(IDC_FINISH)) return;
    Check(IDC_FINISH, FALSE);
    GoToPage(IDD_SETUP_ENDING);
}

// The three radios serve both the objective and the filter cube pages, so each handler works out
// the target from the page now open. If that page is already the one the radio stands for, no
// branch matches and nothing is reopened.
void CDlgMainControl::OnSubPage1() {
    const int current = m_pCurrentPage != nullptr ? m_pCurrentPage->GetPageId() : 0;
    if (current == IDD_SETUP_LIMITCONTROL || current == IDD_SETUP_OPTIONALOBJ) ShowPage(IDD_SETUP_OBJECTIVE, TRUE);
    else if (current == IDD_SETUP_OPTIONALCUBE || current == IDD_SETUP_OPTIONALITEM) ShowPage(IDD_SETUP_FILTERCUBES, TRUE);
}

void CDlgMainControl::OnSubPage2() {
    const int current = m_pCurrentPage != nullptr ? m_pCurrentPage->GetPageId() : 0;
    if (current == IDD_SETUP_FILTERCUBES || current == IDD_SETUP_OPTIONALITEM) ShowPage(IDD_SETUP_OPTIONALCUBE, TRUE);
    else if (current == IDD_SETUP_LIMITCONTROL || current == IDD_SETUP_OBJECTIVE) ShowPage(IDD_SETUP_OPTIONALOBJ, TRUE);
}

void CDlgMainControl::OnSubPage3() {
    const int current = m_pCurrentPage != nullptr ? m_pCurrentPage->GetPageId() : 0;
    if (current == IDD_SETUP_FILTERCUBES || current == IDD_SETUP_OPTIONALCUBE) ShowPage(IDD_SETUP_OPTIONALITEM, TRUE);
    else if (current == IDD_SETUP_OBJECTIVE || current == IDD_SETUP_OPTIONALOBJ) ShowPage(IDD_SETUP_LIMITCONTROL, TRUE);
}

void CDlgMainControl::OnQuit() {
    if (!Checked(IDC_QUIT)) return;
    Check(IDC_QUIT, FALSE);
    if (IMainControlSite* site = Site()) site->FireEndNotice();
}

// ---- status and error areas ---------------------------------------------------

void CDlgMainControl::SetStatus(UINT id) {
    if (id == m_nStatusId) return;
    m_nStatusId = id;
    Invalidate(TRUE);
    UpdateWindow();
}

// Repaints even for the same id, since the result code may differ. An id of 0 removes the error
// area, because OnPaint then leaves it undrawn on the erased background.
void CDlgMainControl::SetError(UINT id, HRESULT hr) {
    m_nErrorId = id;
    m_hrError = hr;
    Invalidate(TRUE);
    UpdateWindow();
}

void CDlgMainControl::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    // A font is made for each paint. It must be selected out of the device context before it is
    // deleted at the end, and a null font leaves the context's own font in use.
    HFONT font = theApp.m_Util.CreateFixedFont();
    HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);

    const RECT left = ItemRect(IDC_BAND_LEFT);
    RECT top = ItemRect(IDC_BAND_TOP);
    FillArea(dc, left, kBandColour);
    FillArea(dc, top, kBandColour);
    std::u16string version = theApp.m_strVersion;
    const WCHAR* systemName = theApp.m_SetupData.m_Setup.szSystemName;
    if (systemName[0] != 0) version += std::u16string(u"\n") + systemName;
    if (!version.empty()) {
        // The band is filled at full size first; only the text is drawn inside the rectangle
        // shrunk by seven pixels on each side.
        InflateRect(&top, -7, -7);
        SetTextColor(dc, kVersionColour);
        DrawTextW(dc, version.c_str(), -1, &top, DT_RIGHT | DT_TOP | DT_NOPREFIX | DT_NOCLIP);
    }

    const RECT status = ItemRect(IDC_STATUS_AREA);
    FillArea(dc, status, kStatusColour);
    if (m_nStatusId != 0) DrawAreaText(dc, status, SetupLoadString(m_nStatusId), RGB(0, 0, 0));
    if (m_nErrorId != 0) {
        std::u16string text = SetupLoadString(m_nErrorId);
        // The code is added as eight hexadecimal digits, so E_FAIL appears as " [80004005]". A
        // zero result adds nothing.
        if (m_hrError != 0) text += qm::Format(u" [%08lX]", m_hrError);
        const RECT error = ItemRect(IDC_ERROR_AREA);
        FillArea(dc, error, kErrorColour);
        DrawAreaText(dc, error, text, RGB(255, 255, 255));
    }

    if (oldFont != nullptr) SelectObject(dc, oldFont);
    if (font != nullptr) DeleteObject(font);
    ::EndPaint(m_hWnd, &paint);
}

LRESULT CDlgMainControl::OnCtlColor(WPARAM, LPARAM lParam) {
    const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    // The range test depends on the numeric order of the ids from IDC_QUIT to IDC_PAGE_SYSTEMNAME.
    // A control given an id within it is painted with the band colour too.
    const bool band = id == IDC_CONNECT || id == IDC_CHANGE_PASSWORD || (id >= IDC_QUIT && id <= IDC_PAGE_SYSTEMNAME) ||
                      id == IDC_PAGE_LAMP;
    if (band) return reinterpret_cast<LRESULT>(m_brushBack);
    return Default();
}

// ---- user messages ---------------------------------------------------------------

LRESULT CDlgMainControl::OnUserStatus(WPARAM wParam, LPARAM) {
    SetStatus(static_cast<UINT>(wParam));
    return 0;
}

LRESULT CDlgMainControl::OnUserError(WPARAM wParam, LPARAM lParam) {
    // The cast through DWORD keeps the low 32 bits, so a result such as 0x80004005 arrives the
    // same whether or not it was sign-extended to a 64-bit LPARAM.
    SetError(static_cast<UINT>(wParam), static_cast<HRESULT>(static_cast<DWORD>(lParam)));
    return 0;
}

LRESULT CDlgMainControl::OnUserErrorNotice(WPARAM wParam, LPARAM lParam) {
    const HRESULT hr = static_cast<HRESULT>(static_cast<DWORD>(lParam));
    // An HRESULT names the failing SDK call; without one the text's id is the code.
    if (IMainControlSite* site = Site()) site->FireErrorNotice(hr != 0, hr != 0 ? hr : static_cast<LONG>(wParam));
    SetError(static_cast<UINT>(wParam), hr);
    return 0;
}

LRESULT CDlgMainControl::OnUserReshowPage(WPARAM, LPARAM) {
    // ApplyPage is skipped, so the page is rebuilt without storing what was typed in it. With no
    // page open, the accessories page is asked for.
    ShowPage(m_pCurrentPage != nullptr ? m_pCurrentPage->GetPageId() : IDD_SETUP_COMPOSE, FALSE);
    return 0;
}

LRESULT CDlgMainControl::OnUserBusyOn(WPARAM, LPARAM) {
    StartBusy();
    return 0;
}

LRESULT CDlgMainControl::OnUserBusyOff(WPARAM, LPARAM) {
    StopBusy();
    return 0;
}

// The percentage is recorded even when no busy window is running. The text kind is passed on only
// when it differs from the last one, while the percentage goes over with every message.
LRESULT CDlgMainControl::OnUserProgress(WPARAM wParam, LPARAM lParam) {
    m_nLastPercent = static_cast<int>(lParam);
    if (m_pBusyThread != nullptr) {
        if (wParam != m_nLastTextKind) {
            m_nLastTextKind = wParam;
            m_pBusyThread->PostThreadMessage(WM_USER_SPLASH_TEXT, wParam, 0);
        }
        m_pBusyThread->PostThreadMessage(WM_USER_SPLASH_PERCENT, 0, lParam);
    }
    return 0;
}

// ---- busy window -------------------------------------------------------------------

POINT CDlgMainControl::GetBusyCentre() const {
    RECT rect{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_PAGE_FRAME), &rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void CDlgMainControl::WaitPumping(HANDLE thread) {
    // A quit taken from the queue here belongs to the loop outside: it is
    // put back once the thread has ended, or the program would run on.
    bool quit = false;
    int quitCode = 0;
    for (;;) {
        // Wakes when the thread ends or when any message arrives. A failed wait also ends the
        // loop, so a bad handle cannot make it spin.
        const DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED) break;
        MSG msg;
        // The queue must be emptied on each round, because MsgWaitForMultipleObjects does not wake
        // again for messages that were already there when it last returned.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (quit) PostQuitMessage(quitCode);
}

// Calls are not counted: a second start keeps the running window, and one StopBusy ends it. The
// site is told that the wizard is busy even if the thread could not be created.
void CDlgMainControl::StartBusy() {
    if (m_pBusyThread == nullptr) {
        // The thread's queue exists once it has been created, so the first
        // messages need no pause before them.
        m_pBusyThread = static_cast<CQMSetupSplashThread*>(AfxBeginThread(RUNTIME_CLASS(CQMSetupSplashThread)));
        if (m_pBusyThread != nullptr) {
            const POINT centre = GetBusyCentre();
            // Posted messages are taken in order, so the owner and the centre are known before the
            // window is shown. The thread receives a pointer to this frame, which is why OnDestroy
            // has to end it.
            m_pBusyThread->PostThreadMessage(WM_USER_SPLASH_OWNER, reinterpret_cast<WPARAM>(this), 0);
            m_pBusyThread->PostThreadMessage(WM_USER_SPLASH_CENTER, static_cast<WPARAM>(centre.x), centre.y);
            // Shown without taking the keyboard: taking it waits on this
            // thread, busy with the microscope, and the window would stay
            // blank until that work is over.
            m_pBusyThread->PostThreadMessage(WM_USER_SPLASH_SHOW, 0, SW_SHOWNA);
        }
    }
    if (IMainControlSite* site = Site()) site->FireWindowBusy(TRUE);
}

void CDlgMainControl::StopBusy() {
    if (CQMSetupSplashThread* thread = m_pBusyThread) {
        // Forgotten first: a busy phase started while this one ends gets a window of its own.
        m_pBusyThread = nullptr;
        // The handle is read before the end message is posted, and the object is deleted after the
        // wait, so that the thread is not still running on it. Messages are dispatched meanwhile,
        // so this call can be re-entered; the cleared member then makes the inner call skip this
        // block.
        HANDLE handle = thread->m_hThread;
        thread->PostThreadMessage(WM_USER_SPLASH_END, 0, 0);
        WaitPumping(handle);
        delete thread;
    }
    if (IMainControlSite* site = Site()) site->FireWindowBusy(FALSE);
}

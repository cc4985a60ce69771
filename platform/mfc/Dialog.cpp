/*
 * Builds a dialog's window from its template and runs it, modal or modeless. Create and DoModal
 * both go through CreateFromTemplate, which sets aside the items named by class id and passes the
 * object's pointer to AfxDlgProc. On WM_INITDIALOG that procedure binds the object to the window,
 * makes the items set aside and then calls OnInitDialog, so those controls exist before the data
 * exchange runs. A modal run lasts until EndDialog clears m_continueModal, and its answer travels
 * back in m_modalResult.
 */
#include "platform/mfc/Dialog.h"

#include "platform/base/Resources.h"
#include <dlfcn.h>

#include "platform/base/Module.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/OleControlSite.h"
#include "platform/mfc/WinApp.h"
#include "platform/ui/dialogs/Dialogs.h"
#include "platform/ui/input/InputPath.h"

// Both handlers are virtual and called through member pointers, so a derived class's override runs
// without an entry of its own.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {}

INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    // From here on the dialog's messages pass through its object first.
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    // With no object bound there is nothing to initialise; TRUE leaves the default focus to the
    // dialog manager.
    if (!dialog || !dialog->SubclassWindow(hwnd)) return TRUE;
    if (!dialog->CreateOleControls()) {
        // As a control that cannot be made: the dialog is not created.
        ::DestroyWindow(hwnd);
        return FALSE;
    }
    // The answer is kept until the end because OnInitDialog may already have destroyed the window,
    // which the next test checks.
    const BOOL result = dialog->OnInitDialog();
    // A pop-up whose template gives it no place of its own (it lies at its
    // owner's client origin, or the screen's) is centred on its owner.
    if (::IsWindow(hwnd) && !(::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) {
        RECT rect{};
        ::GetWindowRect(hwnd, &rect);
        // Without an owner the origin stays 0,0. With an owner's client area at 200,150 on the
        // screen, a dialog at 200,150 is centred and one at 210,150 stays put.
        POINT origin{0, 0};
        if (HWND owner = ::GetWindow(hwnd, GW_OWNER)) ::ClientToScreen(owner, &origin);
        if (rect.left == origin.x && rect.top == origin.y) qm::ui::CenterWindow(hwnd);
    }
    return result;
}

// The first candidate that has the template wins; `found` is written only then.
const qm::res::DialogTemplate* CDialog::FindTemplate(HINSTANCE* found) const {
    HINSTANCE candidates[3] = {m_hResources, AfxGetResourceHandle(), nullptr};
    // The module whose code defines this dialog's class.
    Dl_info where{};
    // The object's first word is its vtable pointer, and the vtable lies in the module that
    // defines the most derived class, so its address leads to that module's file name.
    if (dladdr(*reinterpret_cast<void* const*>(this), &where) != 0 && where.dli_fname != nullptr)
        candidates[2] = ::GetModuleHandleA(where.dli_fname);
    for (int i = 0; i < 3; ++i) {
        if (i == 0 && !candidates[0]) continue;
        if (const qm::res::DialogTemplate* t = qm::res::FindDialog(candidates[i], m_templateId)) {
            *found = candidates[i];
            return t;
        }
    }
    return nullptr;
}

HWND CDialog::CreateFromTemplate(CWnd* parent) {
    HINSTANCE resources = nullptr;
    const qm::res::DialogTemplate* dialog = FindTemplate(&resources);
    if (!dialog) return nullptr;
    m_plainItems.clear();
    m_oleItems.clear();
    for (const qm::res::DialogItem& item : dialog->items)
        (qm::mfc::IsOleControlItem(item) ? m_oleItems : m_plainItems).push_back(item);
    // The found template is const and stays as it is; the reduced copy lives in the object.
    if (!m_oleItems.empty()) {
        m_plainTemplate = *dialog;
        m_plainTemplate.items = m_plainItems;
        dialog = &m_plainTemplate;
    }
    HWND owner = parent ? parent->m_hWnd : nullptr;
    return ::CreateDialogIndirectParamW(resources, dialog, owner, &AfxDlgProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::CreateOleControls() {
    for (const qm::res::DialogItem& item : m_oleItems) {
        CLSID clsid{};
        qm::mfc::IsOleControlItem(item, &clsid);
        // Template coordinates are dialog units: x 7 and cx 50 give a right edge of 57, which
        // MapDialogRect then turns into pixels for this window's font.
        RECT rect{item.x, item.y, item.x + item.cx, item.y + item.cy};
        ::MapDialogRect(m_hWnd, &rect);
        if (!m_pCtrlCont) m_pCtrlCont = new COleControlContainer(this);
        CPropertyBagOnMap* state = item.initData.empty() ? nullptr : CPropertyBagOnMap::FromStrings(item.initData);
        COleControlSite* site = m_pCtrlCont->CreateControl(clsid, item.text, item.style | WS_CHILD, rect, item.id, state);
        // Gives up this function's reference, whether or not the control was made.
        if (state) state->Release();
        if (!site) return FALSE;
    }
    return TRUE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_templateId = templateId;
    if (parent) m_pParentWnd = parent;
    m_modal = false;
    return CreateFromTemplate(m_pParentWnd) != nullptr;
}

INT_PTR CDialog::DoModal() {
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    // The parent may be a child window, so its top-level ancestor becomes the owner.
    HWND owner = parent && ::IsWindow(parent->m_hWnd) ? ::GetAncestor(parent->m_hWnd, GA_ROOT) : nullptr;
    // Read before the dialog exists, since creating it can move the focus.
    HWND focus = ::GetFocus();
    m_modal = true;
    // Set before creation, because OnInitDialog may already call EndDialog; the loop's condition
    // then sees the cleared flag.
    m_continueModal = true;
    m_modalResult = -1;
    HWND hwnd = CreateFromTemplate(owner ? CWnd::FromHandle(owner) : nullptr);
    if (!hwnd) {
        m_modal = false;
        return -1;
    }
    int quitCode = 0;
    // The loop's own pre-translation: from the message's window up to the dialog.
    const bool quit = !qm::ui::RunModalDialog(
        hwnd, focus, [hwnd](MSG* msg) { return CWnd::WalkPreTranslateTree(hwnd, msg) != FALSE; },
        [this] { return !m_continueModal; }, quitCode);
    if (::IsWindow(hwnd)) {
        ::ShowWindow(hwnd, SW_HIDE);
        ::DestroyWindow(hwnd);
    }
    m_modal = false;
    // This loop consumed the quit message, so it is posted again for the loop outside.
    if (quit) ::PostQuitMessage(quitCode);
    return m_modalResult;
}

// A modal dialog is only hidden here; DoModal destroys it once its loop has ended.
void CDialog::EndDialog(int result) {
    if (!m_modal) {
        ::EndDialog(m_hWnd, result);
        return;
    }
    m_modalResult = result;
    m_continueModal = false;
    if (m_hWnd) {
        qm::ui::ModalDialogEnding(m_hWnd);
        ::ShowWindow(m_hWnd, SW_HIDE);
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wakes the loop
    }
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// Fail leaves DoDataExchange by an exception. Members saved before the failing control keep their
// new values.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    try {
        DoDataExchange(&exchange);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) { return m_hWnd && ::IsDialogMessageW(m_hWnd, msg); }

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

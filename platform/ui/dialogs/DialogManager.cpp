// Dialog creation, the dialog procedure and the modal loop.
#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/Errors.h"
#include "platform/base/Resources.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/UiText.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/input/InputPath.h"
#include "platform/ui/dialogs/DialogState.h"
#include "platform/ui/dialogs/ModalOwners.h"
#include "platform/ui/gdi/Gdi.h"

namespace qm::ui {
namespace {

constexpr const WCHAR* kDialogClass = u"#32770";
const auto kButtonFaceBrush = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(15 + 1));  // COLOR_BTNFACE + 1

// Runs before each dialog is created; the once flag is shared by all threads, so the class is
// registered a single time.
void RegisterDialogClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
        wc.lpfnWndProc = &DefDlgProcW;
        // Room for the DWLP_ slots: the message result and the procedure that DefDlgProcW uses,
        // and the application's own value.
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hbrBackground = kButtonFaceBrush;
        wc.lpszClassName = kDialogClass;
        RegisterClassExW(&wc);
    });
}

// A modal loop running on this thread: its dialog and what the dialog holds.
struct RunningModal {
    HWND m_dialog;
    ModalOwners* m_owners;
};

// The innermost loop filters and modal dialogs of this thread.
thread_local std::vector<std::function<bool(MSG*)>>* t_filters = nullptr;
// Innermost last. Each entry points at a ModalOwners on the stack of its RunModalDialog call, so
// it must be removed before that call returns.
thread_local std::vector<RunningModal> t_modal;
thread_local ModalHook t_modalHook;

// Only the newest scope is asked: while a nested dialog runs, the filters of the loops around it
// see nothing.
bool InnermostFilter(MSG* msg) {
    if (!t_filters || t_filters->empty()) return false;
    auto filter = t_filters->back();  // a copy: the filter may push or pop scopes
    return filter(msg);
}
// The variable exists for its initializer, which installs the filter during static initialization;
// the comma expression then yields true.
const bool kFilterInstalled = (SetLoopFilter(&InnermostFilter), true);

// A class can also be given as a number in the pointer's place, which must not be read as a
// string.
bool IsClass(const WCHAR* className, const WCHAR* name) {
    return className && !IS_INTRESOURCE(className) && EqualsIgnoreCase(className, name);
}

// Strings from the template go only to list boxes and combo boxes; for other classes the data is
// ignored.
void FillInitData(HWND control, const res::DialogItem& item) {
    UINT add = IsClass(item.className, WC_LISTBOX) ? LB_ADDSTRING : IsClass(item.className, WC_COMBOBOX) ? CB_ADDSTRING : 0;
    if (!add) return;
    for (const WCHAR* text : item.initData) SendMessageW(control, add, 0, reinterpret_cast<LPARAM>(text));
}

// Builds the dialog hidden, attaches its state and procedure, adds the controls, sends
// WM_INITDIALOG, and only then settles focus, position and visibility. Application code can run
// during the messages sent here, so handles and state are checked again after WM_INITDIALOG.
HWND CreateFromTemplate(HINSTANCE instance, const res::DialogTemplate* t, HWND parent, DLGPROC proc,
                        LPARAM param, bool modal) {
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    RegisterDialogClass();
    const DialogFont font = MeasureDialogFont(t->faceName, t->pointSize);
    const bool child = (t->style & WS_CHILD) != 0;
    DWORD exStyle = t->exStyle | ((t->style & DS_CONTROL) ? WS_EX_CONTROLPARENT : 0);
    HWND owner = parent;
    // A modal dialog may be opened from a control deep inside a window; its owner is then the
    // top-level window around that control.
    if (modal && parent) owner = GetAncestor(parent, GA_ROOT);
    LONG x = DialogUnitsToPixelsX(font, t->x), y = DialogUnitsToPixelsY(font, t->y);
    LONG cx = DialogUnitsToPixelsX(font, t->cx), cy = DialogUnitsToPixelsY(font, t->cy);
    // A child's position is already relative to its parent. For a pop-up whose owner's client area
    // starts at (100, 200), a converted position of (10, 20) becomes (110, 220).
    if (!child && owner && !(t->style & DS_ABSALIGN)) {
        // A pop-up's template position is relative to its owner's client area.
        POINT origin{0, 0};
        ClientToScreen(owner, &origin);
        x += origin.x;
        y += origin.y;
    }
    // WS_VISIBLE is held back until the controls exist and WM_INITDIALOG has run. Messages sent
    // during this call reach DefDlgProcW with neither a DLGPROC nor a DialogState attached, which
    // is why it checks for both.
    HWND dialog = CreateWindowExW(exStyle, kDialogClass, t->caption, t->style & ~WS_VISIBLE, x, y, cx, cy, owner,
                                  nullptr, instance, nullptr);
    if (!dialog) return nullptr;
    auto state = std::make_unique<DialogState>();
    state->m_font = font;
    state->m_modal = modal;
    // The state is handed over here; from now on it is reached through DialogOf, which gives null
    // once the window no longer has it.
    SetWindowData(dialog, std::move(state));
    // From here on the application's procedure sees the messages, starting with WM_SETFONT, which
    // arrives before any control exists.
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (font.m_font) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font.m_font), FALSE);

    for (const res::DialogItem& item : t->items) {
        // For a child window the menu argument carries the control id, which is what GetDlgItem
        // later compares.
        HWND control = CreateWindowExW(
            item.exStyle, item.className, item.text, item.style | WS_CHILD, DialogUnitsToPixelsX(font, item.x),
            DialogUnitsToPixelsY(font, item.y), DialogUnitsToPixelsX(font, item.cx),
            DialogUnitsToPixelsY(font, item.cy), dialog, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)),
            instance, nullptr);
        if (!control) {
            // With DS_NOFAILCREATE a control that cannot be made is left out; without it the whole
            // dialog is given up, along with the controls made so far.
            if (t->style & DS_NOFAILCREATE) continue;
            DestroyWindow(dialog);
            return nullptr;
        }
        if (font.m_font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.m_font), FALSE);
        FillInitData(control, item);
    }

    // Works while the dialog is still hidden, since reachability is judged by each control's own
    // style. Null when there is no tab stop.
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // A nonzero answer lets the manager place the focus on the first control; zero means the
    // procedure has dealt with the focus itself.
    LRESULT focus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    // The procedure may have destroyed the dialog while handling the message.
    if (!IsWindow(dialog)) return nullptr;
    if (focus && first && IsWindow(first)) {
        // A dialog that stays hidden is not made active: it keeps its first
        // control for when it is shown and activated.
        if (modal || (t->style & WS_VISIBLE))
            FocusControl(first);
        else if (DialogState* s = DialogOf(dialog))
            s->m_savedFocus = first;
    }
    if (t->style & DS_CENTER) CenterWindow(dialog);
    DialogState* s = DialogOf(dialog);
    // A dialog that called EndDialog during WM_INITDIALOG is not shown, so it does not flash up
    // before it goes away.
    if ((t->style & WS_VISIBLE) && !(s && s->m_ended)) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        // A modal dialog is activated later, by RunModalDialog, once its owners are held.
        if (!child && !modal) SetActiveWindow(dialog);
    }
    return dialog;
}

}  // namespace

void FocusControl(HWND control) {
    // Callers pass the result of a tab stop search straight in, and that can be null.
    if (!control) return;
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
    SetFocus(control);
}

LoopFilterScope::LoopFilterScope(std::function<bool(MSG*)> filter) {
    // Made on first use; a null pointer means that no scope is open on this thread.
    if (!t_filters) t_filters = new std::vector<std::function<bool(MSG*)>>;
    t_filters->push_back(std::move(filter));
}

// The last scope frees the thread's list, so a thread that ends leaves nothing.
LoopFilterScope::~LoopFilterScope() {
    // Removes the newest filter, whichever scope it belongs to, so scopes must end in reverse
    // order and on the thread that opened them.
    t_filters->pop_back();
    if (t_filters->empty()) {
        delete t_filters;
        t_filters = nullptr;
    }
}

ModalHook SetModalDialogHook(ModalHook hook) { return std::exchange(t_modalHook, std::move(hook)); }

std::vector<HWND> ModalDialogs() {
    std::vector<HWND> dialogs;
    for (const RunningModal& running : t_modal) dialogs.push_back(running.m_dialog);
    return dialogs;
}

bool RunModalDialog(HWND dialog, HWND focus, const std::function<bool(MSG*)>& filter,
                    const std::function<bool()>& ended, int& quitCode) {
    ModalOwners owners(GetWindow(dialog, GW_OWNER), focus);
    // The dialog may have ended during WM_INITDIALOG; then nothing is held or shown and no loop
    // runs. This counts as a normal end, not as a quit.
    if (ended() || !IsWindow(dialog)) return true;
    owners.Hold();
    ShowWindow(dialog, SW_SHOWNORMAL);
    SetActiveWindow(dialog);
    // Focus that WM_INITDIALOG placed on a control inside the dialog is kept; otherwise it goes to
    // the first tab stop.
    if (!input::TakesInput(GetFocus()) || !IsChild(dialog, GetFocus()))
        FocusControl(GetNextDlgTabItem(dialog, nullptr, FALSE));
    // Entered before the hook and the loop run, since either may call EndDialog, which finds the
    // owners through this list.
    t_modal.push_back(RunningModal{dialog, &owners});
    bool quit = false;
    {
        LoopFilterScope scope(filter);
        if (t_modalHook) {
            auto hook = t_modalHook;  // the hook may drive nested dialogs and replace itself
            hook(dialog);
        }
        MSG msg;
        // Checked before each wait: the dialog can end through EndDialog or by being destroyed
        // directly. The WM_NULL that EndDialog posts makes a waiting GetMessageW return, so this
        // test is reached.
        while (IsWindow(dialog) && !ended()) {
            // Zero means WM_QUIT, which this call has now taken off the queue; the code is passed
            // out so that the caller can post it again.
            if (!GetMessageW(&msg, nullptr, 0, 0)) {
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                break;
            }
            // A message the filter took has already been handled or dispatched, so dispatching it
            // here would deliver it twice.
            if (FilterLoopMessage(&msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Removed by handle, before the ModalOwners it points to goes out of scope.
    std::erase_if(t_modal, [dialog](const RunningModal& running) { return running.m_dialog == dialog; });
    // After EndDialog this has already been done through ModalDialogEnding; the call here covers a
    // dialog that was destroyed directly or a loop stopped by WM_QUIT.
    owners.End();
    return !quit;
}

void ModalDialogEnding(HWND dialog) {
    for (const RunningModal& running : t_modal)
        if (running.m_dialog == dialog) running.m_owners->End();
}

}  // namespace qm::ui

using qm::ui::DialogState;

HWND CreateDialogIndirectParamW(HINSTANCE instance, const qm::res::DialogTemplate* dialog, HWND parent,
                                DLGPROC proc, LPARAM param) {
    return qm::ui::CreateFromTemplate(instance, dialog, parent, proc, param, false);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
    // Templates are found by numeric id only; a real string name fails as not found.
    if (!IS_INTRESOURCE(templateName)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName));
    // An unknown id gives a null template, which CreateFromTemplate turns into the error code and
    // a null handle.
    return CreateDialogIndirectParamW(instance, qm::res::FindDialog(instance, id), parent, proc, param);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const qm::res::DialogTemplate* dialog, HWND parent,
                                DLGPROC proc, LPARAM param) {
    // Read before the dialog is created, because creation may already move the focus into it.
    HWND focus = GetFocus();
    HWND hwnd = qm::ui::CreateFromTemplate(instance, dialog, parent, proc, param, true);
    if (!hwnd) return -1;
    int quitCode = 0;
    const bool quit = !qm::ui::RunModalDialog(
        hwnd, focus, [hwnd](MSG* msg) { return IsDialogMessageW(hwnd, msg) != FALSE; },
        [hwnd] {
            // Looked up afresh each time: the dialog may be gone by then, and having no state
            // counts as ended.
            const DialogState* state = qm::ui::DialogOf(hwnd);
            return !state || state->m_ended;
        },
        quitCode);
    INT_PTR result = 0;
    // The result lives in the window's state, so it is read before DestroyWindow. A dialog that
    // was destroyed from inside its loop yields 0.
    if (const DialogState* state = qm::ui::DialogOf(hwnd)) {
        result = state->m_result;
        ShowWindow(hwnd, SW_HIDE);
        DestroyWindow(hwnd);
    }
    if (quit) PostQuitMessage(quitCode);  // the quit is for the loop outside
    return result;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
    if (!IS_INTRESOURCE(templateName)) return -1;
    auto id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName));
    const qm::res::DialogTemplate* dialog = qm::res::FindDialog(instance, id);
    if (!dialog) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    return DialogBoxIndirectParamW(instance, dialog, parent, proc, param);
}

// Does not destroy anything: it records the result and marks the dialog as ended. A modal dialog
// is also hidden, and DialogBoxIndirectParamW destroys it when the loop returns; a modeless one
// stays as it is. FALSE means the window has no dialog state.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* state = qm::ui::DialogOf(dialog);
    if (!state) return FALSE;
    state->m_ended = true;
    state->m_result = result;
    if (state->m_modal) {
        qm::ui::ModalDialogEnding(dialog);
        ShowWindow(dialog, SW_HIDE);
    }
    PostMessageW(dialog, WM_NULL, 0, 0);  // wakes the modal loop
    return TRUE;
}

// The application's procedure sees each message first; what it leaves unhandled gets the dialog
// behaviour below, and the rest goes to DefWindowProcW.
LRESULT DefDlgProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hwnd, DWLP_DLGPROC))) {
        // Cleared so that a procedure that handles a message without setting a result returns 0,
        // not the value left by an earlier message.
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(hwnd, message, wParam, lParam);
        // The procedure may have destroyed the window, and then its result slot can no longer be
        // read.
        if (!IsWindow(hwnd)) return handled;
        switch (message) {
            case WM_INITDIALOG:  // these answer with the procedure's own result
            case WM_QUERYDRAGICON:
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC: 
                // A zero from a colour message means no brush was given, so the default applies.
                // For WM_INITDIALOG zero is an answer in its own right and must reach
                // CreateFromTemplate.
                if (handled || message == WM_INITDIALOG) return handled;
                break;
            default:
                // The procedure's return value says only that the message was handled; the answer
                // for the sender is in DWLP_MSGRESULT.
                if (handled) return GetWindowLongPtrW(hwnd, DWLP_MSGRESULT);
        }
    } else if (message == WM_INITDIALOG) {
        // Without a procedure nobody has set the focus, so TRUE lets it go to the first control.
        return TRUE;
    }
    // Fetched after the procedure has run, and null while the window is still being created, so
    // the cases below test it.
    DialogState* state = qm::ui::DialogOf(hwnd);
    switch (message) {
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(hwnd, IDCANCEL);
            // Closing becomes the Cancel command, so the procedure decides what happens. A
            // disabled Cancel button blocks closing; without such a button the command is still
            // posted, with a null control handle.
            if (!cancel || IsWindowEnabled(cancel))
                PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        case WM_ACTIVATE:
            if (!state) break;
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                // Remembered only if it is one of the dialog's own controls; the next activation
                // restores it.
                if (focus && IsChild(hwnd, focus)) state->m_savedFocus = focus;
            } else if (HWND coming = qm::ui::FocusComing();
                       !IsChild(hwnd, GetFocus()) && coming != hwnd && !IsChild(hwnd, coming)) {
                HWND target = state->m_savedFocus && IsChild(hwnd, state->m_savedFocus) ? state->m_savedFocus
                                                                                         : GetNextDlgTabItem(hwnd, nullptr, FALSE);
                // With no control to take it (none yet shown, or none that
                // stops the Tab key), the dialog holds the keyboard itself:
                // left where it was, it would keep typing into the window
                // behind, the Escape and Space meant for this one included.
                SetFocus(target ? target : hwnd);
            }
            return 0;
        case WM_SETFOCUS: {
            // From a control that was just disabled the focus moves on to the next one.
            const auto previous = reinterpret_cast<HWND>(wParam);
            const bool movesOn = previous && IsChild(hwnd, previous) && !IsWindowEnabled(previous);
            HWND saved = state ? state->m_savedFocus : nullptr;
            HWND target = GetNextDlgTabItem(hwnd, nullptr, FALSE);
            // Moving on from a disabled control comes before the remembered one, so the focus
            // continues in tab order instead of jumping back.
            if (movesOn) target = GetNextDlgTabItem(hwnd, previous, FALSE);
            else if (saved && IsChild(hwnd, saved) && IsWindowEnabled(saved)) target = saved;
            // With no other tab stop the search returns the control it started from, which may be
            // the disabled one; the test keeps the focus off it.
            if (target && IsWindowEnabled(target)) SetFocus(target);
            return 0;
        }
        case DM_GETDEFID: {
            // An id set through DM_SETDEFID wins over any button's style; otherwise the first
            // direct child that reports itself as the default button is used. The id travels in
            // the low word, DC_HASDEFID in the high word.
            if (state && state->m_defaultId) return MAKELRESULT(static_cast<WORD>(state->m_defaultId), DC_HASDEFID);
            for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                if (SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
                    return MAKELRESULT(static_cast<WORD>(GetDlgCtrlID(child)), DC_HASDEFID);
            return 0;
        }
        case DM_SETDEFID: {
            if (!state) return FALSE;
            // Asked before m_defaultId changes; afterwards the answer would name the new button
            // and the old one would keep its default look.
            LRESULT current = SendMessageW(hwnd, DM_GETDEFID, 0, 0);
            if (HWND old = HIWORD(current) == DC_HASDEFID ? GetDlgItem(hwnd, LOWORD(current)) : nullptr;
                old && (SendMessageW(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
                SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
            // Kept even when no control has this id: Enter then still sends it as a command.
            state->m_defaultId = static_cast<int>(wParam);
            if (HWND now = GetDlgItem(hwnd, state->m_defaultId);
                now && (SendMessageW(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
                SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
            return TRUE;
        }
        case WM_ERASEBKGND: {
            // The brush the dialog gives for itself, else the button face.
            HDC dc = reinterpret_cast<HDC>(wParam);
            // Sent to the dialog itself, so the application's procedure can supply the brush
            // through WM_CTLCOLORDLG.
            auto brush = reinterpret_cast<HBRUSH>(SendMessageW(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
            RECT client;
            if (dc && GetClientRect(hwnd, &client)) FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
            return 1;
        }
        default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

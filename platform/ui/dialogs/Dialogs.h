#pragma once
// Dialogs from templates: creation (modeless and modal), the dialog
// procedure, items by id, dialog units, keyboard navigation.
//
// A dialog is a window of class "#32770" whose procedure (DefDlgProc) calls
// the application's DLGPROC first. Controls are created in template order,
// which is the tab order; each gets the dialog font (WM_SETFONT), then the
// dialog gets WM_INITDIALOG and the focus goes to the control it names (or
// the first tab stop). A modal dialog disables its owner and runs the
// thread's ordinary message loop until EndDialog, so sent and posted
// messages keep being served, nested modal dialogs included.
#include <functional>
#include <vector>

#include "platform/base/DialogResources.h"
#include "platform/ui/UiConstants.h"
#include "platform/ui/UiTypes.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles.
inline constexpr DWORD DS_ABSALIGN = 0x01;
inline constexpr DWORD DS_SYSMODAL = 0x02;
inline constexpr DWORD DS_LOCALEDIT = 0x20;
inline constexpr DWORD DS_SETFONT = 0x40;
inline constexpr DWORD DS_MODALFRAME = 0x80;
inline constexpr DWORD DS_NOIDLEMSG = 0x100;
inline constexpr DWORD DS_SETFOREGROUND = 0x200;
inline constexpr DWORD DS_3DLOOK = 0x0004;
inline constexpr DWORD DS_FIXEDSYS = 0x0008;
inline constexpr DWORD DS_NOFAILCREATE = 0x0010;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;
inline constexpr DWORD DS_CENTERMOUSE = 0x1000;
inline constexpr DWORD DS_CONTEXTHELP = 0x2000;
inline constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// Dialog window data (GetWindowLongPtr).
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_DLGPROC = static_cast<int>(sizeof(LRESULT));
inline constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(DLGPROC));
inline constexpr int DLGWINDOWEXTRA = DWLP_USER + static_cast<int>(sizeof(LONG_PTR));

// WM_GETDLGCODE answers.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// Standard command ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDCLOSE = 8;
inline constexpr int IDHELP = 9;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

// A resource id in place of a name.
inline LPCWSTR MAKEINTRESOURCEW(UINT id) { return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id & 0xFFFF)); }
inline LPCWSTR MAKEINTRESOURCE(UINT id) { return MAKEINTRESOURCEW(id); }

// Creation. The template forms take the platform's C++ template table; the
// by-id forms find the template in the module's resources, in the UI
// language. Failure gives null (modeless) or -1 (modal).
HWND CreateDialogIndirectParamW(HINSTANCE instance, const qm::res::DialogTemplate* dialog, HWND parent,
                                DLGPROC proc, LPARAM param);
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const qm::res::DialogTemplate* dialog, HWND parent,
                                DLGPROC proc, LPARAM param);
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Items.
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Leading and trailing blanks are allowed; *translated is FALSE for text that
// is not a number or does not fit.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);

// Dialog units: x through the dialog font's average character width / 4,
// y through its height / 8.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();

// Keyboard navigation: Tab and Shift+Tab through WS_TABSTOP controls, arrows
// inside a WS_GROUP group, Enter to the default button (else IDOK), Escape
// to IDCANCEL, Alt+letter (or a letter where the focus takes no characters)
// to the control with that mnemonic. Returns TRUE when the message was for
// the dialog (it has then been handled or dispatched).
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

inline HWND CreateDialogIndirectParam(HINSTANCE i, const qm::res::DialogTemplate* d, HWND p, DLGPROC f, LPARAM l) {
    return CreateDialogIndirectParamW(i, d, p, f, l);
}
inline HWND CreateDialogParam(HINSTANCE i, LPCWSTR t, HWND p, DLGPROC f, LPARAM l) {
    return CreateDialogParamW(i, t, p, f, l);
}
inline HWND CreateDialog(HINSTANCE i, LPCWSTR t, HWND p, DLGPROC f) { return CreateDialogParamW(i, t, p, f, 0); }
inline INT_PTR DialogBoxIndirectParam(HINSTANCE i, const qm::res::DialogTemplate* d, HWND p, DLGPROC f, LPARAM l) {
    return DialogBoxIndirectParamW(i, d, p, f, l);
}
inline INT_PTR DialogBoxParam(HINSTANCE i, LPCWSTR t, HWND p, DLGPROC f, LPARAM l) {
    return DialogBoxParamW(i, t, p, f, l);
}
inline INT_PTR DialogBox(HINSTANCE i, LPCWSTR t, HWND p, DLGPROC f) { return DialogBoxParamW(i, t, p, f, 0); }
inline LRESULT DefDlgProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefDlgProcW(h, m, w, l); }
inline LRESULT SendDlgItemMessage(HWND d, int id, UINT m, WPARAM w, LPARAM l) { return SendDlgItemMessageW(d, id, m, w, l); }
inline BOOL SetDlgItemText(HWND d, int id, LPCWSTR t) { return SetDlgItemTextW(d, id, t); }
inline UINT GetDlgItemText(HWND d, int id, LPWSTR t, int n) { return GetDlgItemTextW(d, id, t, n); }
inline BOOL IsDialogMessage(HWND d, LPMSG m) { return IsDialogMessageW(d, m); }

namespace qm::ui {

// The dialog font: its handle (null until drawing provides fonts) and its
// average character width and height in 1/1024 pixel. One function, so the
// drawing layer can replace the fixed table with real font metrics.
struct DialogFont {
    HFONT m_font = nullptr;
    LONG m_aveWidth1024 = 0;
    LONG m_height1024 = 0;
};
using DialogFontSource = DialogFont (*)(const WCHAR* faceName, WORD pointSize);
DialogFont MeasureDialogFont(const WCHAR* faceName, WORD pointSize);
void SetDialogFontSource(DialogFontSource source);

// Dialog units of a template's font to pixels.
LONG DialogUnitsToPixelsX(const DialogFont& font, LONG units);
LONG DialogUnitsToPixelsY(const DialogFont& font, LONG units);

// Centres the window on another (its owner or parent when null), kept on
// the screen; a window with neither is centred on the screen.
BOOL CenterWindow(HWND hwnd, HWND alternateOwner = nullptr);

// What the innermost message loop of this thread asks of each message before
// dispatching it (see SetLoopFilter); a modal dialog's loop pushes
// IsDialogMessage for its dialog. Scopes nest and end in reverse order.
class LoopFilterScope {
public:
    explicit LoopFilterScope(std::function<bool(MSG*)> filter);
    ~LoopFilterScope();
    LoopFilterScope(const LoopFilterScope&) = delete;
    LoopFilterScope& operator=(const LoopFilterScope&) = delete;
};

// Called on this thread when a modal dialog has been initialised and shown,
// just before its loop waits for input: a test drives the dialog from here.
// Returns the previous hook.
using ModalHook = std::function<void(HWND dialog)>;
ModalHook SetModalDialogHook(ModalHook hook);
// The modal dialogs running on this thread, innermost last.
std::vector<HWND> ModalDialogs();

// Runs the modal loop of a dialog made hidden and not ended yet (`ended`
// says when it is): its owners take no input while it runs (ModalOwners),
// it is shown and activated, the test hook gets its turn, and each message
// of the thread passes `filter` (the dialog's keyboard navigation or a
// framework's pre-translation) before it is dispatched. `focus` is the
// window that had the focus before the dialog was made: it gets the focus
// back at the end. The dialog is left to the caller to hide and destroy.
// Returns false when a WM_QUIT ended the loop (its exit code in `quitCode`;
// the caller posts it again for the loop outside).
bool RunModalDialog(HWND dialog, HWND focus, const std::function<bool(MSG*)>& filter,
                    const std::function<bool()>& ended, int& quitCode);
// A running modal dialog is ending (EndDialog): its owners take input again
// and the focus goes back before the dialog hides.
void ModalDialogEnding(HWND dialog);

}  // namespace qm::ui

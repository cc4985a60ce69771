/*
 * Turns a list of macro lines into a class's message table. BEGIN_MESSAGE_MAP opens the definition
 * of GetThisMessageMap and its static array, the ON_ macros append rows, and END_MESSAGE_MAP
 * closes the array with a zero row and returns the map, linked to the base class's. A row names
 * the message, and where needed a code and an id, and holds a lambda that casts the target,
 * unpacks the parameters and calls the member. Answers go back through `result`.
 */
#pragma once
// Message maps: a static table per class, searched from the class to its
// bases. Each entry carries a small function that calls the member with the
// message's arguments unpacked, so handlers keep their usual signatures.
#include "platform/ui/User.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"

// Only declared here; the cast in QM_AFX_THIS needs the complete classes where a map is expanded.
class CCmdTarget;

// Returns true when the entry handled the message (its answer in `result`).
using AfxHandler = bool (*)(CCmdTarget* target, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// Fields a macro has no use for are 0. The row with a null pfn ends the table, so a real row must
// have a handler.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_COMMAND, WM_NOTIFY, a reflected message, any other message
    // ON_COMMAND stores 0 here, which is also the value of BN_CLICKED, so a menu choice and a
    // button click match the same row.
    UINT nCode;     // the notification code for WM_COMMAND and WM_NOTIFY
    UINT nID;       // the control id (first of a range)
    // The last id of the range; the macros in this header that take an id set it equal to nID.
    UINT nLastID;
    AfxHandler pfn;
};

struct AFX_MSGMAP {
    // A function and not a pointer to the base's map, so no table depends on another source file's
    // statics being set up first.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Reflected messages reach the child as WM_REFLECT_BASE + message.
inline constexpr UINT WM_REFLECT_BASE = 0xBC00;

// The static function names this very class's table, for derived classes to link to; the virtual
// one gives the table of the object's actual class. The macro leaves the access at protected, so
// members declared after it need their own access label.
#define DECLARE_MESSAGE_MAP()                        \
protected:                                           \
    static const AFX_MSGMAP* GetThisMessageMap();    \
    const AFX_MSGMAP* GetMessageMap() const override;

// Ends inside the array's initialiser, so only rows may follow until END_MESSAGE_MAP. The two
// aliases serve the rows (ThisClass) and the closing macro (TheBaseClass); naming the wrong base
// class would leave the skipped class's handlers out of the chain.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                              \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }       \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                        \
        using ThisClass = theClass;                                                          \
        using TheBaseClass = baseClass;                                                      \
        static const AFX_MSGMAP_ENTRY kEntries[] = {

// The zero row comes first because the array carries no length. The lone semicolon ends the
// array's declaration, and the last brace closes the function opened by BEGIN_MESSAGE_MAP.
#define END_MESSAGE_MAP()                                                       \
    {0, 0, 0, 0, nullptr}                                                       \
    }                                                                           \
    ;                                                                           \
    static const AFX_MSGMAP kMap = {&TheBaseClass::GetThisMessageMap, kEntries}; \
    return &kMap;                                                               \
    }

// An unchecked cast: the target must really be a ThisClass, which holds when the search starts
// from the object's own GetMessageMap.
#define QM_AFX_THIS(target) static_cast<ThisClass*>(target)
// The lambda captures nothing, so it converts to the plain AfxHandler pointer. The void casts
// quiet warnings about parameters a body leaves unused. `body` is a single macro argument: commas
// in it must stand inside parentheses, and it must return a bool itself.
#define QM_AFX_HANDLER(body) \
    [](CCmdTarget* target, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) -> bool { \
        (void)message; (void)wParam; (void)lParam; (void)result; body }

// Commands and control notifications: void handler().
#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), QM_AFX_HANDLER((QM_AFX_THIS(target)->*(memberFxn))(); return true;)},
// The casts to UINT let negative ids and codes be stored without a narrowing error in the braces.
#define ON_CONTROL(code, id, memberFxn) \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), QM_AFX_HANDLER((QM_AFX_THIS(target)->*(memberFxn))(); return true;)},
// This and the following shorthands differ only in the code they pass to ON_CONTROL; their
// handlers take no arguments.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
// STN_CLICKED is 0 like BN_CLICKED, so the control id alone tells the two rows apart. A static
// control sends it only with the SS_NOTIFY style.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// WM_NOTIFY: void handler(NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, memberFxn)                                                                  \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),                  \
     QM_AFX_HANDLER((QM_AFX_THIS(target)->*(memberFxn))(reinterpret_cast<NMHDR*>(lParam), &result); return true;)},

// Any message: LRESULT handler(WPARAM, LPARAM).
#define ON_MESSAGE(msg, memberFxn) \
    {static_cast<UINT>(msg), 0, 0, 0, QM_AFX_HANDLER(result = (QM_AFX_THIS(target)->*(memberFxn))(wParam, lParam); return true;)},
// A message to a thread: void handler(WPARAM, LPARAM).
#define ON_THREAD_MESSAGE(msg, memberFxn) \
    {static_cast<UINT>(msg), 0, 0, 0, QM_AFX_HANDLER((QM_AFX_THIS(target)->*(memberFxn))(wParam, lParam); return true;)},

// The window messages, each with its usual handler name and signature.
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, QM_AFX_HANDLER(QM_AFX_THIS(target)->OnPaint(); return true;)},
// The handler gets the timer's id from wParam; lParam is not passed on.
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, QM_AFX_HANDLER(QM_AFX_THIS(target)->OnTimer(wParam); return true;)},
// The handler's return value is the message's answer: 0 lets creation go on, -1 abandons the
// window.
#define ON_WM_CREATE() \
    {WM_CREATE, 0, 0, 0, QM_AFX_HANDLER(result = QM_AFX_THIS(target)->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); return true;)},
// The handler returns nothing, so `result` keeps what the caller put in it.
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, QM_AFX_HANDLER(QM_AFX_THIS(target)->OnClose(); return true;)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, QM_AFX_HANDLER(QM_AFX_THIS(target)->OnDestroy(); return true;)},
// wParam is passed whole, and the system uses its low four bits. A handler must mask with 0xFFF0
// before comparing: 0xF012 becomes 0xF010, SC_MOVE.
#define ON_WM_SYSCOMMAND() \
    {WM_SYSCOMMAND, 0, 0, 0, QM_AFX_HANDLER(QM_AFX_THIS(target)->OnSysCommand(static_cast<UINT>(wParam), lParam); return true;)},
// void OnDrawItem(int id, LPDRAWITEMSTRUCT); the message's answer is TRUE.
#define ON_WM_DRAWITEM()                                                                                         \
    {WM_DRAWITEM, 0, 0, 0,                                                                                       \
     QM_AFX_HANDLER(QM_AFX_THIS(target)->OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); \
                    result = TRUE; return true;)},
// The cursor or icon handle travels back as the message's answer.
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0, 0, QM_AFX_HANDLER(result = reinterpret_cast<LRESULT>(QM_AFX_THIS(target)->OnQueryDragIcon()); return true;)},
// Every WM_CTLCOLOR* message: HBRUSH OnCtlColor(CDC*, CWnd*, UINT kind), the
// kind being CTLCOLOR_MSGBOX ... CTLCOLOR_STATIC.
#define QM_AFX_CTLCOLOR(msg)                                                                                   \
    {msg, 0, 0, 0,                                                                                             \
     QM_AFX_HANDLER(result = reinterpret_cast<LRESULT>(QM_AFX_THIS(target)->OnCtlColor(                       \
                        CDC::FromHandle(reinterpret_cast<HDC>(wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), \
                        message - WM_CTLCOLORMSGBOX));                                                         \
                    return true;)},
// Seven rows that share one OnCtlColor; the brush it returns becomes the answer. The kind is the
// distance from WM_CTLCOLORMSGBOX: for WM_CTLCOLORSTATIC, 0x0138 - 0x0132 = 6, CTLCOLOR_STATIC.
#define ON_WM_CTLCOLOR()                                                                                     \
    QM_AFX_CTLCOLOR(WM_CTLCOLORMSGBOX) QM_AFX_CTLCOLOR(WM_CTLCOLOREDIT) QM_AFX_CTLCOLOR(WM_CTLCOLORLISTBOX) \
    QM_AFX_CTLCOLOR(WM_CTLCOLORBTN) QM_AFX_CTLCOLOR(WM_CTLCOLORDLG) QM_AFX_CTLCOLOR(WM_CTLCOLORSCROLLBAR)  \
    QM_AFX_CTLCOLOR(WM_CTLCOLORSTATIC)
// These values follow the order of the WM_CTLCOLOR messages, from which the kind is computed by
// subtraction; renumbering them would break the match.
inline constexpr UINT CTLCOLOR_MSGBOX = 0;
inline constexpr UINT CTLCOLOR_EDIT = 1;
inline constexpr UINT CTLCOLOR_LISTBOX = 2;
inline constexpr UINT CTLCOLOR_BTN = 3;
inline constexpr UINT CTLCOLOR_DLG = 4;
inline constexpr UINT CTLCOLOR_SCROLLBAR = 5;
inline constexpr UINT CTLCOLOR_STATIC = 6;

// The high word is a signed 16-bit position, widened with its sign: 0xFFFB becomes -5, which the
// handler gets back by casting its UINT to int. Without the inner cast it would read 65531. lParam
// is the scroll bar control, or null for the window's own bar.
#define QM_AFX_SCROLL(msg, fn)                                                                                 \
    {msg, 0, 0, 0, QM_AFX_HANDLER(QM_AFX_THIS(target)->fn(LOWORD(wParam), static_cast<UINT>(static_cast<SHORT>(HIWORD(wParam))), \
                                                         CWnd::FromHandle(reinterpret_cast<HWND>(lParam))); return true;)},
#define ON_WM_HSCROLL() QM_AFX_SCROLL(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() QM_AFX_SCROLL(WM_VSCROLL, OnVScroll)
// Reflected to the control that sent them: the child consumes what it handles.
#define ON_CONTROL_REFLECT(code, memberFxn) \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0, QM_AFX_HANDLER((QM_AFX_THIS(target)->*(memberFxn))(); return true;)},
// The number stored is the sum: WM_NOTIFY is 0x004E, so the row waits for 0xBC4E and cannot be
// confused with a WM_NOTIFY the control receives from its own children. No id is needed, as the
// control is the sender.
#define ON_NOTIFY_REFLECT(code, memberFxn)                              \
    {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0,        \
     QM_AFX_HANDLER((QM_AFX_THIS(target)->*(memberFxn))(reinterpret_cast<NMHDR*>(lParam), &result); return true;)},
// Calls HScroll, not OnHScroll, and passes no window because the target is the scroll bar itself.
// A class can thus handle its own scrolling and that of its children separately.
#define ON_WM_HSCROLL_REFLECT()                                                                                     \
    {WM_REFLECT_BASE + WM_HSCROLL, 0, 0, 0,                                                                         \
     QM_AFX_HANDLER(QM_AFX_THIS(target)->HScroll(LOWORD(wParam), static_cast<UINT>(static_cast<SHORT>(HIWORD(wParam)))); return true;)},
// The position is widened with its sign, as in QM_AFX_SCROLL.
#define ON_WM_VSCROLL_REFLECT()                                                                                     \
    {WM_REFLECT_BASE + WM_VSCROLL, 0, 0, 0,                                                                         \
     QM_AFX_HANDLER(QM_AFX_THIS(target)->VScroll(LOWORD(wParam), static_cast<UINT>(static_cast<SHORT>(HIWORD(wParam)))); return true;)},


/*
 * Shows progress in a window that lives on its own user-interface thread. InitInstance makes the
 * window, and thread messages then show it, move it or change its percentage and text. The
 * handlers keep these values in file-level atomics and repaint at once, and OnPaint reads them
 * back, so a message that finds no window does no harm. OnEnd destroys the window, which clears
 * the shared pointers and deletes its object, and then ends the thread.
 */
#include "setupcontrol/wizard/BusyWindow.h"

#include <atomic>
#include <string>

#include "platform/base/Threads.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/gdi/Gdi.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/WizardIds.h"

namespace {

constexpr WCHAR kClassName[] = u"QMSetupSplashWnd";
constexpr int kBarLeft = 72;
constexpr int kBarTop = 130;
constexpr int kBarBottom = 146;
constexpr int kBarFullWidth = 246;
constexpr COLORREF kBarColour = RGB(64, 96, 255);
constexpr COLORREF kTextBackColour = RGB(240, 240, 240);

// The busy window's state, shared by the busy thread's handlers; the text
// kind outlives a window, so a new window shows the last kind again.
std::atomic<CQMSetupSplashWnd*> g_pSplashWnd{nullptr};
// Kept beside the object pointer so that another thread can read the handle without touching an
// object the busy thread may delete.
std::atomic<HWND> g_hSplashWnd{nullptr};
std::atomic<bool> g_bSplashEnable{false};
std::atomic<int> g_nSplashPercent{0};
std::atomic<WPARAM> g_nSplashTextKind{0};
// -1 stands for nothing painted yet, as 0 is a real percentage. Neither this nor the paint count
// is reset for a new window.
std::atomic<int> g_nPaintedPercent{-1};
std::atomic<int> g_nPaintCount{0};

void CreateSplashWindow() {
    if (!g_bSplashEnable || g_pSplashWnd != nullptr) return;
    g_nSplashPercent = 0;
    auto* wnd = new CQMSetupSplashWnd;
    // Create publishes the pointer only when nothing can fail any more, so a failed object is
    // known to nobody else and is deleted here. After success the window deletes itself in
    // PostNcDestroy.
    if (!wnd->Create()) delete wnd;
}

// UpdateWindow paints before it returns. Left to the queue, WM_PAINT would wait behind further
// posted messages and steps of the bar could be skipped.
void RepaintNow() {
    if (CQMSetupSplashWnd* wnd = g_pSplashWnd) {
        wnd->Invalidate(TRUE);
        wnd->UpdateWindow();
    }
}

}  // namespace

namespace qm::setup {
// The values are read one after another, not as one snapshot: the percentage can already be new
// while the painted one is still old.
BusyWindowState CurrentBusyWindow() {
    return {g_hSplashWnd, g_nSplashPercent, g_nSplashTextKind, g_nPaintedPercent, g_nPaintCount};
}
// The added 0.1 keeps truncation from losing a pixel to binary fractions: 0 gives 0, 50 gives 123
// (123.246) and 100 gives 246. Nothing is clamped, so 110 gives 270, wider than the full bar.
int BusyBarWidth(int percent) { return static_cast<int>((percent + 0.1) / 100.0 * kBarFullWidth); }
}  // namespace qm::setup

// ---- the thread ------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CQMSetupSplashThread, CWinThread)

BEGIN_MESSAGE_MAP(CQMSetupSplashThread, CWinThread)
    ON_THREAD_MESSAGE(WM_USER_SPLASH_END, &CQMSetupSplashThread::OnEnd)
    ON_THREAD_MESSAGE(WM_USER_SPLASH_SHOW, &CQMSetupSplashThread::OnShow)
    ON_THREAD_MESSAGE(WM_USER_SPLASH_PERCENT, &CQMSetupSplashThread::OnPercent)
    ON_THREAD_MESSAGE(WM_USER_SPLASH_TEXT, &CQMSetupSplashThread::OnText)
    ON_THREAD_MESSAGE(WM_USER_SPLASH_OWNER, &CQMSetupSplashThread::OnOwner)
    ON_THREAD_MESSAGE(WM_USER_SPLASH_CENTER, &CQMSetupSplashThread::OnCentre)
END_MESSAGE_MAP()

// The frame deletes the object once it has waited for the thread's end.
CQMSetupSplashThread::CQMSetupSplashThread() : m_pOwner(nullptr), m_ptCentre{0, 0} { m_bAutoDelete = FALSE; }

BOOL CQMSetupSplashThread::InitInstance() {
    // Must come before CreateSplashWindow, which does nothing while the flag is off.
    g_bSplashEnable = true;
    CreateSplashWindow();
    // TRUE even when no window could be made: the message loop still runs, and the handlers skip
    // their window work on the null pointer.
    return TRUE;
}

void CQMSetupSplashThread::OnEnd(WPARAM, LPARAM) {
    // The object is deleted inside this call, by PostNcDestroy, so `wnd` must not be used
    // afterwards.
    if (CQMSetupSplashWnd* wnd = g_pSplashWnd) wnd->DestroyWindow();
    DWORD code = 0;
    ::GetExitCodeThread(m_hThread, &code);
    AfxEndThread(code);
}

void CQMSetupSplashThread::OnShow(WPARAM, LPARAM command) {
    // The window is created without WS_VISIBLE, so it stays hidden until this message brings a
    // show command.
    if (CQMSetupSplashWnd* wnd = g_pSplashWnd) wnd->ShowWindow(static_cast<int>(command));
}

void CQMSetupSplashThread::OnPercent(WPARAM, LPARAM percent) {
    g_nSplashPercent = static_cast<int>(percent);
    RepaintNow();
}

void CQMSetupSplashThread::OnText(WPARAM kind, LPARAM) {
    // A repeated kind would repaint for nothing. Kind 0 takes the text away.
    if (kind == g_nSplashTextKind) return;
    g_nSplashTextKind = kind;
    RepaintNow();
}

void CQMSetupSplashThread::OnOwner(WPARAM owner, LPARAM) { m_pOwner = reinterpret_cast<CDlgMainControl*>(owner); }

void CQMSetupSplashThread::OnCentre(WPARAM x, LPARAM y) {
    // The coordinate travels as an unsigned WPARAM; the cast through int brings back a negative x,
    // as on a monitor left of the primary one.
    m_ptCentre = POINT{static_cast<LONG>(static_cast<int>(x)), static_cast<LONG>(y)};
    CQMSetupSplashWnd* wnd = g_pSplashWnd;
    if (wnd == nullptr) return;
    RECT rect;
    wnd->GetWindowRect(&rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Half the size is taken off the centre: a window 300 wide centred on x = 500 starts at 350.
    // SWP_NOACTIVATE leaves the focus where it is.
    wnd->SetWindowPos(nullptr, m_ptCentre.x - width / 2, m_ptCentre.y - height / 2, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- the window ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQMSetupSplashWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CQMSetupSplashWnd::CQMSetupSplashWnd()
    : m_hBitmap(nullptr), m_sizeBitmap{0, 0}, m_hFont(nullptr), m_bFontCreated(FALSE) {}

// Also frees the picture when Create fails after loading it.
CQMSetupSplashWnd::~CQMSetupSplashWnd() {
    if (m_hBitmap != nullptr) DeleteObject(m_hBitmap);
    if (m_hFont != nullptr) DeleteObject(m_hFont);
}

BOOL CQMSetupSplashWnd::Create() {
    HINSTANCE instance = AfxGetResourceHandle();
    m_hBitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(IDB_BUSY));
    if (m_hBitmap == nullptr) return FALSE;
    BITMAP info{};
    GetObjectW(m_hBitmap, sizeof(info), &info);
    m_sizeBitmap = SIZE{info.bmWidth, info.bmHeight};

    WNDCLASSW wc{};
    // The class itself has only default handling; SubclassWindow below routes the messages to this
    // object's message map.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);  // already registered by an earlier busy phase is fine
    HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, kClassName, u"", WS_POPUP, 0, 0, m_sizeBitmap.cx, m_sizeBitmap.cy,
                                nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr || !SubclassWindow(hwnd)) {
        // The raw handle is destroyed because the object is not attached to it, so PostNcDestroy
        // does not run and the caller still owns the object.
        if (hwnd != nullptr) ::DestroyWindow(hwnd);
        return FALSE;
    }
    g_pSplashWnd = this;
    g_hSplashWnd = hwnd;
    CenterWindow();
    UpdateWindow();
    return TRUE;
}

void CQMSetupSplashWnd::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ oldBitmap = SelectObject(memory, m_hBitmap);
    // Painted first because it covers the whole client area; the bar and the text go on top.
    BitBlt(dc, 0, 0, m_sizeBitmap.cx, m_sizeBitmap.cy, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldBitmap);
    DeleteDC(memory);

    const int percent = g_nSplashPercent;
    const RECT bar{kBarLeft, kBarTop, kBarLeft + qm::setup::BusyBarWidth(percent), kBarBottom};
    HBRUSH brush = CreateSolidBrush(kBarColour);
    FillRect(dc, &bar, brush);
    DeleteObject(brush);

    const WPARAM kind = g_nSplashTextKind;
    if (kind != 0) {
        // A flag, not a test of m_hFont, so that a failed font is not tried again at each paint;
        // the text then uses the device context's own font.
        if (!m_bFontCreated) {
            m_hFont = theApp.m_Util.CreateFixedFont();
            m_bFontCreated = TRUE;
        }
        HGDIOBJ oldFont = m_hFont != nullptr ? SelectObject(dc, m_hFont) : nullptr;
        RECT client;
        GetClientRect(&client);
        RECT text{client.left + 2, (client.top + client.bottom) / 2, client.right - 2, client.bottom};
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, kTextBackColour);
        SetBkMode(dc, OPAQUE);
        // The kind is itself the string's resource id. DT_NOPREFIX below keeps an ampersand in the
        // text as a character.
        const std::u16string words = SetupLoadString(static_cast<UINT>(kind));
        DrawTextW(dc, words.c_str(), -1, &text, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
        if (oldFont != nullptr) SelectObject(dc, oldFont);
    }
    ::EndPaint(m_hWnd, &paint);
    // Stored before the count is raised, so a thread that sees the count rise finds the percentage
    // of that paint or a later one.
    g_nPaintedPercent = percent;
    ++g_nPaintCount;
}

// The last call in the window's life. The pointers are cleared before the delete so that later
// handlers see no window; the object must come from new.
void CQMSetupSplashWnd::PostNcDestroy() {
    g_pSplashWnd = nullptr;
    g_hSplashWnd = nullptr;
    delete this;
}

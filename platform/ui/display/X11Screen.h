#pragma once
// The X11 side of the display: one connection per process, one X window per
// shown top-level window, and a reader thread that turns what the server
// reports into device-neutral screen events. It knows nothing of the window
// core: Display.cpp tells it what to show and routes its events.
#include "platform/ui/gdi/DrawingLibraries.h"
#include <xcb/xcb.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace qm::ui::display {

struct ScreenEvent {
    // Lost: the connection to the server is gone (no window: it is about them all).
    enum class Kind { Exposed, Configured, PointerMoved, ButtonDown, ButtonUp, Wheel, KeyDown, KeyUp, Activated, CloseAsked, Lost };
    explicit ScreenEvent(Kind kind) : m_kind(kind) {}
    Kind m_kind;
    // Exposed: the area (window coordinates); Configured: the screen rectangle,
    // placed where the window manager's frame around the window stands
    RECT m_rect{};
    RECT m_frame{};    // Configured: how far that frame reaches on each side
    POINT m_point{};   // pointer events: window coordinates
    int m_button = 0;  // 0 left, 1 right, 2 middle; Wheel: the turn, 120 a notch away from the user
    UINT m_virtualKey = 0;
    std::string m_text;  // what a key types (UTF-8), empty for none
};

// How a top-level window is shown.
struct WindowLook {
    RECT m_rect{};  // screen
    std::string m_title;
    HWND m_owner = nullptr;
    bool m_topmost = false;
    bool m_framed = true;  // the window manager gives it a frame (false: a drop-down, a tooltip)
    bool m_sizable = true;      // a sizing border: the window manager may resize it
    bool m_maximizable = true;  // a maximise box
    bool m_minimizable = true;  // a minimise box
    // Shown to be used next: the program activates it. A window shown
    // without activation asks the window manager to leave the focus alone.
    bool m_activating = true;
};

class X11Screen {
public:
    using EventSink = std::function<void(HWND, ScreenEvent&&)>;

    // Connects to the named display; null when it cannot. The screen lives
    // as long as the process (its reader thread waits on the connection).
    static X11Screen* Open(const char* name, EventSink sink);
    X11Screen(const X11Screen&) = delete;
    X11Screen& operator=(const X11Screen&) = delete;

    void Show(HWND hwnd, const WindowLook& look);
    void Hide(HWND hwnd);
    // Moves and sizes the window to the look's rectangle; it keeps above
    // every other window when the look says so.
    void Place(HWND hwnd, const WindowLook& look);
    void SetTitle(HWND hwnd, const std::string& title);
    // Gives the window the keyboard focus and raises it, now if it is
    // mapped, else once it is; a window manager is asked to activate it.
    void TakeFocus(HWND hwnd);
    // Shows this cursor (an IDC_ number, 0 none) over every window.
    void SetCursor(unsigned shape);
    void Forget(HWND hwnd);
    void Present(HWND hwnd, cairo_surface_t* surface, const RECT& area);
    void Flush();

private:
    struct Shown {
        xcb_window_t m_id = 0;
        // The window's last picture, kept by the server as the window's
        // background: uncovered or mapped again it shows at once, whatever
        // its thread is doing. What is presented is drawn here.
        xcb_pixmap_t m_picture = 0;
        int m_pictureWidth = 0, m_pictureHeight = 0;
        cairo_surface_t* m_target = nullptr;  // the picture as a cairo surface
        int m_width = 0, m_height = 0;
        bool m_topmost = false;
        bool m_fixed = false;   // no sizing border: its size is the program's alone
        bool m_mapRequested = false;  // shown by the program
        bool m_mapped = false;  // as the server last said
    };
    X11Screen(xcb_connection_t* connection, EventSink sink);

    xcb_atom_t Atom(const char* name);
    void SetTitleLocked(xcb_window_t id, const std::string& title);
    void SizeHintsLocked(xcb_window_t id, const RECT& rect, bool fixed);
    void MappedLocked(xcb_window_t id, bool mapped);
    void FocusLocked(xcb_window_t id);
    void ActivateLocked(xcb_window_t id);
    void SetStateAboveLocked(const Shown& shown, bool above);
    // Whether the program's last activation has yet to reach the server.
    bool ActivationPendingLocked() const;
    xcb_cursor_t CursorLocked(unsigned shape);
    void RaiseTopmostLocked();
    // Gives the window a picture of its present size, keeping what the old one held.
    void SizePictureLocked(Shown& shown);
    void ReadKeyboardMap();
    HWND WindowOf(xcb_window_t id);
    void ReadEvents();
    // Keeps the server's time of an event that carries one.
    void NoteTime(const xcb_generic_event_t* event);
    void Translate(xcb_generic_event_t* event);
    // Tells where the window lies now, with the frame around it.
    void ReportPlace(HWND hwnd, xcb_window_t id, int width, int height);
    void TranslateKey(HWND hwnd, bool down, xcb_keycode_t code, uint16_t state);

    xcb_connection_t* const m_connection;
    const xcb_screen_t* m_screen = nullptr;
    xcb_visualtype_t* m_visual = nullptr;
    xcb_gcontext_t m_copyGc = 0;  // copies a picture into its successor
    EventSink m_sink;
    xcb_atom_t m_protocols = 0, m_deleteWindow = 0, m_netName = 0, m_utf8 = 0, m_state = 0, m_stateAbove = 0,
               m_windowType = 0, m_typeDialog = 0, m_typeNormal = 0, m_motifHints = 0, m_activeWindow = 0,
               m_userTime = 0, m_frameExtents = 0;

    std::mutex m_mutex;  // guards the maps and every drawing on the connection
    std::unordered_map<HWND, Shown> m_shown;
    std::unordered_map<xcb_window_t, HWND> m_windows;
    HWND m_focusOnMap = nullptr;  // activated by the program, not mapped yet
    xcb_window_t m_focused = 0;   // the X window holding the keyboard, as last known
    std::vector<xcb_window_t> m_focusEchoes;  // focus given here whose FocusIn is still to come
    xcb_timestamp_t m_lastTime = 0;  // the server's time in the newest event that carried one
    unsigned m_cursorShape = 32512;  // the arrow until the program sets another
    std::unordered_map<unsigned, xcb_cursor_t> m_cursors;

    // Read by the reader thread only.
    xcb_keycode_t m_minKeycode = 8;
    int m_keysymsPerCode = 0;
    std::vector<xcb_keysym_t> m_keysyms;

    std::thread m_reader;
};

}  // namespace qm::ui::display

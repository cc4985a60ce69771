#pragma once
// An X server of the tests' own (Xvfb), for tests that show windows on a real
// display. One per test process, started on first use: the window system
// picks its screen once per process. Starting it points DISPLAY at it and
// lifts QM_HEADLESS, so the process (and the programs it starts) show their
// windows there. A test that ends a server under its programs takes one of
// its own (Separate), so the tests after it still have the process's.
#include "platform/ui/gdi/DrawingLibraries.h"
#include <xcb/xcb.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace qm::test {

class XvfbScreen {
public:
    // The process's server; Ok() is false when it could not be started.
    static XvfbScreen& Get();
    // A server apart from the process's, for programs started with
    // DISPLAY=Name(); ends with the object.
    static std::unique_ptr<XvfbScreen> Separate();
    // Ends the window manager a test started on the process's server (the
    // test main calls it after each test); nothing when there is none.
    static void EndTestsWindowManager();
    ~XvfbScreen();

    bool Ok() const { return m_connection != nullptr; }
    const std::string& Name() const { return m_name; }

    // The whole screen read back from the server; the caller destroys it.
    cairo_surface_t* Capture() const;
    // Ends the server at once, as when a display goes away under its
    // programs; the screen is of no use afterwards.
    void Kill();
    // Starts a window manager (openbox) on the screen, as a person's desktop
    // has: it frames, stacks and focuses the windows the programs map. Once
    // per test: it is ended when the test ends, so the tests after it find
    // the bare server they would find alone. False when none could be started.
    bool StartWindowManager();
    // Ends the window manager and waits until the server has let it go
    // (its windows back on the root, no one asking to manage the screen).
    void StopWindowManager();
    bool HasWindowManager() const { return m_wmPid > 0; }
    // Returns once the window manager has handled every map asked of it so
    // far (it handles them in the order they come); false when it has none
    // or did not within the bound.
    bool WaitForWindowManager(int timeoutMs = 20000) const;
    // Runs xdotool on this display; its exit status.
    int Xdotool(const std::vector<std::string>& arguments) const;

    // The mapped top-level window with this title, 0 when none.
    xcb_window_t FindWindow(const std::string& title) const;
    // Every top-level window with this title, mapped or not (inside the
    // window manager's frames too).
    std::vector<xcb_window_t> WindowsTitled(const std::string& title) const;
    bool IsMapped(xcb_window_t window) const;
    // The image of the cursor the pointer shows now: width, height, hot spot
    // x and y, then the ARGB pixels; empty when it cannot be read.
    std::vector<uint32_t> CursorImage() const;
    // The image a glyph of the server's cursor font shows, read from a window of its own.
    std::vector<uint32_t> GlyphCursorImage(uint16_t glyph) const;
    // Moves the pointer to a point of the screen, as a person would.
    void MovePointer(int x, int y) const;
    // The window holding the keyboard focus (or PointerRoot, None).
    xcb_window_t InputFocus() const;
    // Captures the screen each time something is drawn in the window until
    // `done` holds for the capture (or the bound passes); the last capture,
    // which the caller destroys.
    cairo_surface_t* CaptureWhen(xcb_window_t window, const std::function<bool(cairo_surface_t*)>& done,
                                 int timeoutMs = 20000) const;
    // Waits (up to the bound) for a mapped top-level window with this title
    // that is none of `known`; 0 when none came. Woken by the server's map
    // notices, so it may be called from any thread.
    xcb_window_t WaitForWindow(const std::string& title, const std::vector<xcb_window_t>& known = {},
                               int timeoutMs = 20000) const;
    // Waits (up to the bound) until the window is no longer shown: unmapped
    // or destroyed. Woken by the server's notices.
    bool WaitUntilGone(xcb_window_t window, int timeoutMs = 20000) const;
    // Waits (up to the bound) until the window holds the keyboard focus, as
    // a person waits for a box to take the keys before typing into it.
    // Woken by the window's focus notices.
    bool WaitForFocus(xcb_window_t window, int timeoutMs = 20000) const;
    // Whether `upper` is stacked above `lower` (each taken with the window
    // manager's frame around it, when it has one).
    bool IsAbove(xcb_window_t upper, xcb_window_t lower) const;
    // The X window of a program's shown top-level window (found by its title), 0 when none.
    xcb_window_t WindowOf(HWND top) const;
    // Clicks the middle of a control through the server, placed by where
    // the server shows its top-level window (the window manager may have
    // moved it since the program last heard). Safe on any thread.
    bool ClickControl(HWND control) const;
    // The window's position on the screen and size: left, top, right, bottom.
    bool Geometry(xcb_window_t window, int rect[4]) const;
    // The window with the window manager's frame around it (its
    // _NET_FRAME_EXTENTS; the window itself when it has none).
    bool FrameGeometry(xcb_window_t window, int rect[4]) const;
    // Moves and sizes a window as a window manager would.
    void Configure(xcb_window_t window, int x, int y, int width, int height) const;
    // Asks the window's program to close it, as a window manager's close box does.
    void AskToClose(xcb_window_t window) const;
    // A property holding atoms or windows (32-bit values), empty when unset.
    std::vector<xcb_atom_t> AtomsOf(xcb_window_t window, const char* property) const;
    xcb_atom_t AtomNamed(const char* name) const;

private:
    explicit XvfbScreen(bool processDisplay);
    // Maps a window of a connection of its own and waits until the window
    // manager frames it, or the bound passes, or `gaveUp` holds.
    bool ProbeFramed(int timeoutMs, const std::function<bool()>& gaveUp) const;
    // Waits (up to the bound) until `done` holds, looked at again each time
    // one of the notices asked for (a window and its event mask) comes.
    bool WaitWatching(std::initializer_list<std::pair<xcb_window_t, uint32_t>> events, int timeoutMs,
                      const std::function<bool()>& done) const;

    int m_pid = -1;
    int m_wmPid = -1;
    std::string m_name;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

// The colour of a pixel of an RGB24 surface, as 0xRRGGBB.
unsigned PixelAt(cairo_surface_t* surface, int x, int y);
// The colour a window drew at a point of its client area, as 0xRRGGBB.
unsigned DrawnPixel(HWND hwnd, int x, int y);
// Pumps the calling thread until quiescent, then waits until the server has
// taken everything drawn.
void SettleScreen();

}  // namespace qm::test

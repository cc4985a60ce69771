#pragma once
// The state behind one window handle. Guarded by the user lock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UiTypes.h"
#include "platform/ui/WindowClass.h"

namespace qm::ui {

class ThreadQueue;
struct WindowSurface;  // the drawing layer's; only top-level windows have one

// State a window class keeps with each of its windows (a control's items,
// a dialog's default button). Made and used by the class's procedure on the
// window's own thread; freed with the window.
struct WindowData {
    virtual ~WindowData() = default;
};

struct WindowObject {
    enum class Life { Creating, Alive, Destroying };

    HWND m_handle = nullptr;
    std::shared_ptr<WindowClass> m_class;
    std::shared_ptr<ThreadQueue> m_queue;  // the owning thread's queue
    uint64_t m_serial = 0;                 // its place in its thread's creation order
    Life m_life = Life::Creating;

    HWND m_parent = nullptr;
    HWND m_owner = nullptr;
    bool m_messageOnly = false;
    std::vector<HWND> m_children;  // z-order, top first

    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    LONG_PTR m_id = 0;
    HINSTANCE m_instance = nullptr;
    WNDPROC m_proc = nullptr;
    bool m_ansi = false;  // its procedure expects narrow text
    LONG_PTR m_userData = 0;
    std::vector<BYTE> m_extra;
    std::u16string m_text;
    RECT m_rect{};  // relative to the parent's client area; screen for top-level windows
    // A top-level window: how far the screen's frame around it (a window
    // manager's caption and borders) reaches on each side. Its rectangle's
    // position is the frame's, its client area lies inside. None headless.
    RECT m_frame{};

    std::unique_ptr<WindowData> m_data;
    bool m_mouseTransparent = false;  // the pointer passes through to what lies below
    bool m_seeThrough = false;        // draws only a frame: its parent paints what lies inside

    // Update region, kept as its bounding rectangle. m_invalid changes only
    // through SetInvalid, which keeps the thread's list of windows to paint.
    bool m_invalid = false;
    bool m_erase = false;
    RECT m_update{};

    std::shared_ptr<WindowSurface> m_surface;
};

}  // namespace qm::ui

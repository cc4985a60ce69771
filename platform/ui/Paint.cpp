// Update regions, WM_PAINT generation and BeginPaint/EndPaint.
#include "platform/ui/Paint.h"

#include <algorithm>

#include "platform/base/Errors.h"
#include "platform/ui/DrawingHooks.h"
#include "platform/ui/Invalidation.h"
#include "platform/ui/Messaging.h"

namespace qm::ui {
namespace {

RECT ClientRectOf(const WindowObject& window) {
    return RECT{0, 0, window.m_rect.right - window.m_rect.left, window.m_rect.bottom - window.m_rect.top};
}

bool Intersect(const RECT& a, const RECT& b, RECT& out) {
    out = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    return out.left < out.right && out.top < out.bottom;
}

bool Covers(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

}  // namespace

// Recurses down the window tree with the user lock held by the caller; `rect` is in the window's
// own client coordinates, and null means the whole client area.
void InvalidateTree(UserState& state, WindowObject& window, const RECT* rect, bool erase, ChildPolicy children) {
    const RECT client = ClientRectOf(window);
    RECT area;
    if (!Intersect(rect ? *rect : client, client, area)) return;  // nothing to paint in an empty window
    // The region is a single bounding rectangle, so adding {50,50,60,60} to {0,0,10,10} leaves
    // {0,0,60,60}, including the space between.
    if (window.m_invalid) {
        window.m_update = RECT{std::min(window.m_update.left, area.left), std::min(window.m_update.top, area.top),
                               std::max(window.m_update.right, area.right),
                               std::max(window.m_update.bottom, area.bottom)};
    } else {
        window.m_update = area;
        SetInvalid(window, true);
    }
    // An erase request sticks: a later call without erase does not cancel it before the region is
    // emptied.
    window.m_erase = window.m_erase || erase;
    window.m_queue->Wake();
    if (children == ChildPolicy::ClipStyle && (window.m_style & WS_CLIPCHILDREN)) return;
    for (HWND hwnd : window.m_children) {
        WindowObject* child = state.Windows().Find(hwnd);
        if (!child || !(child->m_style & WS_VISIBLE)) continue;  // a hidden child is redrawn when shown
        // Shifts the area into the child's coordinates: a left edge of 30 over a child at 20
        // becomes 10. Parts outside the child, even negative ones, are clipped by the recursive
        // call.
        RECT inChild{area.left - child->m_rect.left, area.top - child->m_rect.top, area.right - child->m_rect.left,
                     area.bottom - child->m_rect.top};
        InvalidateTree(state, *child, &inChild, erase, children);
    }
}

void InvalidateUnder(UserState& state, WindowObject& child, const RECT& rectInParent) {
    if (WindowObject* parent = child.m_parent ? state.Windows().Find(child.m_parent) : nullptr)
        InvalidateTree(state, *parent, &rectInParent, true, ChildPolicy::ClipStyle);
}

// Keeps the window's flag and its queue's list in step. The early return prevents duplicate
// entries, and the binary search relies on the list staying sorted by serial.
void SetInvalid(WindowObject& window, bool invalid) {
    if (window.m_invalid == invalid) return;
    window.m_invalid = invalid;
    auto& list = window.m_queue->m_invalid;
    const std::pair entry{window.m_serial, window.m_handle};
    auto at = std::lower_bound(list.begin(), list.end(), entry);
    if (invalid) {
        list.insert(at, entry);
        // Moves the change count on, so a remembered "nothing to paint" result no longer matches.
        // Removal needs no such step, as it cannot make a window paintable.
        UserState::Get().NotePaintableChange();
    } else if (at != list.end() && *at == entry) {
        list.erase(at);
    }
}

// Returns the earliest created window that is invalid, visible and within the filter; the region
// stays, so the same window is found again until it is emptied.
HWND FindWindowToPaint(UserState& state, ThreadQueue& queue, HWND filter) {
    if (queue.m_nothingToPaintAt == state.PaintableChanges()) return nullptr;
    for (const auto& [serial, hwnd] : queue.m_invalid) {
        WindowObject* window = state.Windows().Find(hwnd);
        if (window && state.IsVisible(*window) && state.PassesFilter(filter, hwnd)) return hwnd;
    }
    // Only an unfiltered search proves that the whole list has nothing to paint; a filtered miss
    // may have skipped a paintable window.
    if (!filter) queue.m_nothingToPaintAt = state.PaintableChanges();
    return nullptr;
}

}  // namespace qm::ui

using qm::ui::UserState;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    if (!hwnd) {
        // A null handle reaches every top-level window, with `rect` read in each one's own client
        // coordinates.
        for (qm::ui::WindowObject* window : state.Windows().All())
            if (!window->m_parent)
                qm::ui::InvalidateTree(state, *window, rect, erase, qm::ui::ChildPolicy::ClipStyle);
        return TRUE;
    }
    qm::ui::WindowObject* window = state.Find(hwnd);
    if (!window) return FALSE;
    qm::ui::InvalidateTree(state, *window, rect, erase != FALSE, qm::ui::ChildPolicy::ClipStyle);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    qm::ui::WindowObject* window = state.Find(hwnd);
    if (!window) return FALSE;
    // The region is kept as a rectangle: a part of it stays invalid as a whole.
    if (!rect || !window->m_invalid || qm::ui::Covers(*rect, window->m_update)) {
        qm::ui::SetInvalid(*window, false);
        window->m_erase = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    qm::ui::WindowObject* window = state.Find(hwnd);
    if (!window) return FALSE;
    if (rect) *rect = window->m_invalid ? window->m_update : RECT{0, 0, 0, 0};
    return window->m_invalid ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    auto& state = UserState::Get();
    // Decided under the lock but sent after its release, because the window's paint handler takes
    // the same lock in BeginPaint.
    bool paint;
    {
        auto lock = state.Lock();
        qm::ui::WindowObject* window = state.Find(hwnd);
        if (!window) return FALSE;
        paint = window->m_invalid && state.IsVisible(*window);
    }
    if (paint) SendMessageW(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    auto& state = UserState::Get();
    PAINTSTRUCT ps{};
    bool erase;
    {
        auto lock = state.Lock();
        qm::ui::WindowObject* window = state.Find(hwnd);
        if (!window || !paint) return nullptr;
        if (!UserState::IsOwnedByCaller(*window)) {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return nullptr;
        }
        ps.rcPaint = window->m_invalid ? window->m_update : RECT{0, 0, 0, 0};
        erase = window->m_erase;
        // Emptied before WM_ERASEBKGND goes out, so an invalidation made by that handler starts a
        // new region instead of being lost.
        qm::ui::SetInvalid(*window, false);
        window->m_erase = false;
    }
    ps.hdc = qm::ui::CreatePaintDc(hwnd, ps.rcPaint);
    if (!ps.hdc) return nullptr;
    // Stays true only if an erase was pending and the handler returned 0, leaving the background
    // to the caller.
    ps.fErase = erase && SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps.hdc), 0) == 0;
    *paint = ps;
    return ps.hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    qm::ui::ReleasePaintDc(paint->hdc);
    return TRUE;
}

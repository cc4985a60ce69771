// Creating and destroying windows.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/Errors.h"
#include "platform/ui/Invalidation.h"
#include "platform/ui/MessageDelivery.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UserState.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/display/Display.h"

namespace qm::ui {
namespace {

constexpr int kDefaultWidth = 640;  // CW_USEDEFAULT on a top-level window
constexpr int kDefaultHeight = 480;

// The arguments of both CreateWindowEx forms in one shape, so that a single path serves them. The
// title pointers still belong to the caller.
struct CreateRequest {
    DWORD m_exStyle;
    ClassRef m_class;
    LPCWSTR m_titleW;  // one of the two titles is set, or both are null
    LPCSTR m_titleA;
    DWORD m_style;
    int m_x, m_y, m_width, m_height;
    HWND m_parent;
    HMENU m_menu;
    HINSTANCE m_instance;
    LPVOID m_param;
};

// CW_USEDEFAULT in x also discards y, and in the width also discards the height. With both
// defaulted a top-level window gets {0, 0, 640, 480} and a child an empty rectangle. A negative
// size counts as zero.
RECT InitialRect(const CreateRequest& r, bool child) {
    int x = r.m_x == CW_USEDEFAULT ? 0 : r.m_x;
    int y = r.m_x == CW_USEDEFAULT ? 0 : r.m_y;
    int width = r.m_width, height = r.m_height;
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : kDefaultWidth;
        height = child ? 0 : kDefaultHeight;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    return RECT{x, y, x + width, y + height};
}

// Registers the new window; null with the last error set on bad arguments.
HWND AddWindow(const CreateRequest& r, const std::shared_ptr<ThreadQueue>& queue, bool& ansi) {
    // One lock hold covers the class look-up, the parent check and the insertion, so neither class
    // nor parent can go away halfway. The class's window count and the lists of windows change
    // only after the table has accepted the window.
    auto& state = UserState::Get();
    auto lock = state.Lock();
    auto cls = state.Classes().Find(r.m_class.m_name, r.m_class.m_atom, r.m_instance);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    auto window = std::make_unique<WindowObject>();
    const bool child = (r.m_style & WS_CHILD) != 0;
    WindowObject* parent = nullptr;
    // HWND_MESSAGE is a marker and not a window, so it must be tested before the parent is looked
    // up.
    if (r.m_parent == HWND_MESSAGE) {
        window->m_messageOnly = true;
    } else if (r.m_parent) {
        parent = state.Find(r.m_parent);
        if (!parent) return nullptr;
        if (!child) {
            // The owner of a top-level window is always a top-level window.
            HWND owner = r.m_parent;
            // Climbs from a child to its root: given a button in a panel in a dialog, the recorded
            // owner is the dialog.
            while (parent->m_parent) {
                owner = parent->m_parent;
                parent = state.Windows().Find(owner);
            }
            window->m_owner = owner;
            parent = nullptr;
        }
    } else if (child) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    window->m_class = cls;
    window->m_queue = queue;
    window->m_parent = parent ? parent->m_handle : nullptr;
    window->m_style = r.m_style;
    window->m_exStyle = r.m_exStyle;
    window->m_id = reinterpret_cast<LONG_PTR>(r.m_menu);
    window->m_instance = r.m_instance;
    // Copied from the class, so that SetLong can later replace the procedure of this one window.
    window->m_proc = cls->m_proc;
    window->m_ansi = ansi = cls->m_ansi;
    window->m_extra.assign(static_cast<size_t>(cls->m_windowExtra), 0);
    window->m_rect = InitialRect(r, child);
    window->m_serial = queue->m_nextSerial++;
    // The update rectangle is in client coordinates and starts at 0,0 wherever the window stands:
    // {10, 20, 110, 70} gives {0, 0, 100, 50}.
    window->m_erase = true;
    window->m_update = RECT{0, 0, window->m_rect.right - window->m_rect.left,
                            window->m_rect.bottom - window->m_rect.top};
    // The reference stays good across the move below, which hands over the pointer and leaves the
    // object where it is.
    WindowObject& added = *window;
    HWND hwnd = state.Windows().Add(std::move(window));
    if (!hwnd) {
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return nullptr;
    }
    SetInvalid(added, true);  // painted in full once it shows
    ++cls->m_windowCount;
    queue->m_windows.push_back(hwnd);
    // A child goes below its older siblings, while a new top-level window goes in front of the
    // others. A message-only window enters neither list.
    if (parent) parent->m_children.push_back(hwnd);  // new children go to the bottom
    else if (r.m_parent != HWND_MESSAGE) state.TopLevels().insert(state.TopLevels().begin(), hwnd);
    return hwnd;
}

// Forgets a window whose WM_NCDESTROY has been delivered.
void FreeWindow(HWND hwnd) {
    // Takes the handle out of the lists and fields that still name it before the table entry goes,
    // in one lock hold, so other threads do not see a half-removed window.
    auto& state = UserState::Get();
    // Declared ahead of the lock because locals are destroyed in reverse order. A destructor that
    // calls a window function would otherwise try to take the same mutex twice.
    std::unique_ptr<WindowData> data;  // freed after the lock is let go
    auto lock = state.Lock();
    WindowObject* window = state.Windows().Find(hwnd);
    if (!window) return;
    data = std::move(window->m_data);
    if (WindowObject* parent = window->m_parent ? state.Windows().Find(window->m_parent) : nullptr)
        std::erase(parent->m_children, hwnd);
    for (HWND child : window->m_children)  // children that could not be destroyed lose their parent
        if (WindowObject* c = state.Windows().Find(child)) c->m_parent = nullptr;
    if (!window->m_children.empty()) state.NotePaintableChange();  // a hidden parent hides them no more
    for (WindowObject* other : state.Windows().All())
        if (other->m_owner == hwnd) other->m_owner = nullptr;
    auto& input = state.InputState();
    for (HWND* held : {&input.m_focus, &input.m_active, &input.m_capture})
        if (*held == hwnd) *held = nullptr;
    std::erase(state.TopLevels(), hwnd);
    // The queue is reached through the window, so its timers, messages and lists must be cleared
    // before the window leaves the table.
    ThreadQueue& queue = *window->m_queue;
    queue.m_timers.KillWindow(hwnd);
    PurgeWindowMessages(queue, hwnd);
    // Goes through SetInvalid so that the thread's list of windows to paint drops this one too.
    SetInvalid(*window, false);
    std::erase(queue.m_windows, hwnd);
    --window->m_class->m_windowCount;
    state.Windows().Remove(hwnd);
}

// Returns a copy, so callers can send messages without the lock while procedures add or destroy
// children. A missing window gives an empty list.
std::vector<HWND> ChildrenOf(HWND hwnd) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* window = state.Windows().Find(hwnd);
    return window ? window->m_children : std::vector<HWND>();
}

// WM_DESTROY to the window, then to its children while all still exist.
void SendDestroy(HWND hwnd) {
    // The children are listed after this send, so those the handler itself destroyed are not
    // visited.
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : ChildrenOf(hwnd)) {
        {
            auto& state = UserState::Get();
            auto lock = state.Lock();
            WindowObject* c = state.Windows().Find(child);
            // A sibling's handler may have destroyed this child since the list was copied, or its
            // own destruction may already be under way. Marking it makes a DestroyWindow call from
            // its handlers return at once.
            if (!c || c->m_life == WindowObject::Life::Destroying) continue;
            c->m_life = WindowObject::Life::Destroying;
        }
        SendDestroy(child);
    }
}

// WM_NCDESTROY to the children first, then to the window; each is freed after it.
void SendNcDestroy(HWND hwnd) {
    // FreeWindow takes each child out of the parent's list during this loop, which is why it walks
    // a copy.
    for (HWND child : ChildrenOf(hwnd)) SendNcDestroy(child);
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    FreeWindow(hwnd);
    display::WindowGone(hwnd);
}

// WM_NCCREATE and WM_CREATE in the text form the window's procedure expects.
template <class Char>
bool SendCreate(HWND hwnd, const CreateRequest& r, const Char* title, const Char* className) {
    // The structure lives in this stack frame, so the pointer in lParam is good only while the two
    // messages are being handled.
    CREATESTRUCT_T<Char> cs{r.m_param, r.m_instance, r.m_menu,  r.m_parent, r.m_height, r.m_width,
                                         r.m_y,     r.m_x,        static_cast<LONG>(r.m_style), title,
                                         className, r.m_exStyle};
    auto param = reinterpret_cast<LPARAM>(&cs);
    // A window refused here gets WM_NCDESTROY without WM_DESTROY, as it never reached WM_CREATE. A
    // refusal of WM_CREATE goes through the full DestroyWindow.
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, param)) {
        SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
        FreeWindow(hwnd);
        return false;
    }
    if (SendMessageW(hwnd, WM_CREATE, 0, param) == -1) {
        DestroyWindow(hwnd);
        return false;
    }
    return true;
}

// An id travels in the pointer value itself, and a null title must arrive as null and not as an
// empty string, so the converted text is used only for real text.
template <class Char>
const Char* PassTitle(const void* raw, bool isId, const std::basic_string<Char>& converted) {
    if (isId) return static_cast<const Char*>(raw);
    return raw ? converted.c_str() : nullptr;
}

HWND Create(const CreateRequest& r) {
    // Fetched before AddWindow takes the user lock, because CurrentQueue must be called without
    // it.
    auto queue = UserState::Get().CurrentQueue();
    bool ansi = false;
    HWND hwnd = AddWindow(r, queue, ansi);
    if (!hwnd) return nullptr;

    // A title may be a resource id (a picture static); it passes through untouched.
    const void* rawTitle = r.m_titleW ? static_cast<const void*>(r.m_titleW) : static_cast<const void*>(r.m_titleA);
    const bool titleIsId = rawTitle && IS_INTRESOURCE(rawTitle);
    std::u16string titleW = titleIsId ? u"" : r.m_titleW ? WideText(r.m_titleW) : WideFromUtf8(r.m_titleA);
    std::u16string classW;
    {
        auto& state = UserState::Get();
        auto lock = state.Lock();
        // The registered name is passed on, since the caller may have given an atom or different
        // upper and lower case.
        classW = state.Windows().Find(hwnd)->m_class->m_name;
    }
    bool created;
    if (ansi) {
        std::string titleA = Utf8FromWide(titleW), classA = Utf8FromWide(classW);
        created = SendCreate<char>(hwnd, r, PassTitle(rawTitle, titleIsId, titleA), classA.c_str());
    } else {
        created = SendCreate<WCHAR>(hwnd, r, PassTitle(rawTitle, titleIsId, titleW), classW.c_str());
    }
    // A handler can destroy the window and still report success, hence the second test.
    if (!created || !IsWindow(hwnd)) return nullptr;

    RECT rect;
    {
        auto& state = UserState::Get();
        auto lock = state.Lock();
        WindowObject* window = state.Windows().Find(hwnd);
        window->m_life = WindowObject::Life::Alive;
        // Read again because the creation handlers may have moved or resized the window.
        rect = window->m_rect;
    }
    if (r.m_style & WS_VISIBLE) SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(rect.right - rect.left), static_cast<WORD>(rect.bottom - rect.top)));
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(rect.left), static_cast<WORD>(rect.top)));
    if (r.m_style & WS_VISIBLE) display::WindowShown(hwnd);
    // The messages above run the window's procedure, which may have destroyed it by now.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

}  // namespace
}  // namespace qm::ui

using qm::ui::UserState;
using qm::ui::WindowObject;

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return qm::ui::Create({exStyle, qm::ui::ClassRefOf(className), windowName, nullptr, style, x, y, width, height,
                           parent, menu, instance, param});
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return qm::ui::Create({exStyle, qm::ui::ClassRefOf(className), nullptr, windowName, style, x, y, width, height,
                           parent, menu, instance, param});
}

// Marks the window, destroys the windows it owns, then sends WM_DESTROY from the top of the tree
// down and WM_NCDESTROY from the bottom up. The lock is released before the first message, since
// procedures call back into these functions.
BOOL DestroyWindow(HWND hwnd) {
    auto& state = UserState::Get();
    std::vector<HWND> owned;
    {
        auto lock = state.Lock();
        WindowObject* window = state.Find(hwnd);
        if (!window) return FALSE;
        if (!UserState::IsOwnedByCaller(*window)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (window->m_life == WindowObject::Life::Destroying) return TRUE;  // already on its way
        // Set before any message goes out, so a handler that calls DestroyWindow on the same
        // handle does not start a second round.
        window->m_life = WindowObject::Life::Destroying;
        // Owned windows of other threads are left out, as only their own thread may destroy them;
        // FreeWindow later clears their m_owner.
        for (WindowObject* other : state.Windows().All())
            if (other->m_owner == hwnd && UserState::IsOwnedByCaller(*other)) owned.push_back(other->m_handle);
        // Done while the window still has its parent and rectangle, which tell what area is
        // uncovered.
        if (window->m_parent && state.IsVisible(*window)) qm::ui::InvalidateUnder(state, *window, window->m_rect);
    }
    for (HWND other : owned) DestroyWindow(other);
    qm::ui::SendDestroy(hwnd);
    qm::ui::SendNcDestroy(hwnd);
    return TRUE;
}

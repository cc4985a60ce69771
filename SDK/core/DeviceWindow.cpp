#include "SDK/core/DeviceWindow.h"

#include <atomic>
#include <mutex>

#include "platform/base/Module.h"
#include "platform/base/Threads.h"

namespace qm::device {
namespace {

constexpr const char* kClassName = "OrvekQmDeviceWindow";

// The class names this copy's procedure, so it goes when the module is
// unloaded: a module loaded again (elsewhere) would find the class still
// registered and its windows would call into the freed code.
struct ClassRegistration {
    std::atomic<bool> ours{false};
    ~ClassRegistration() {
        if (ours) UnregisterClassA(kClassName, GetModuleHandleA(nullptr));
    }
};
ClassRegistration g_registration;

}  // namespace

LRESULT CALLBACK CDeviceWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The window keeps its own reference to the link, so a message that
    // arrives after the object went away still finds the (detached) link.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* adopted = static_cast<std::shared_ptr<Link>*>(create->lpCreateParams);
        (*adopted)->adopted = true;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(adopted));
    }
    auto* holder = reinterpret_cast<std::shared_ptr<Link>*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        delete holder;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    if (holder) {
        Link& link = **holder;
        std::unique_lock lock(link.mutex);
        if (IWindowMessageHandler* handler = link.handler) {
            ++link.deliveries;
            link.deliveringThread = GetCurrentThreadId();
            lock.unlock();
            LRESULT result = 0;
            BOOL handled = handler->ProcessWindowMessage(hwnd, message, wParam, lParam, result);
            lock.lock();
            if (--link.deliveries == 0) link.idle.notify_all();
            if (handled) return result;
        }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND CDeviceWindow::Create(IWindowMessageHandler* handler, const char* title, DWORD style, const RECT& rect) {
    // Registered again whenever it is missing: another copy that owned it
    // may have been unloaded since.
    WNDCLASSA wc{};
    wc.lpfnWndProc = &CDeviceWindow::WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClassName;
    if (RegisterClassA(&wc)) g_registration.ours = true;
    Destroy();
    m_link = std::make_shared<Link>();
    m_link->handler = handler;
    auto* holder = new std::shared_ptr<Link>(m_link);
    m_hWnd = CreateWindowExA(0, kClassName, title, style, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleA(nullptr), holder);
    HWND hwnd = m_hWnd.load();
    if (!hwnd) {
        // Once the window took the holder, its WM_NCDESTROY frees it.
        if (!m_link->adopted) delete holder;
        m_link.reset();
    }
    return hwnd;
}

void CDeviceWindow::Destroy() {
    if (m_link) {
        std::unique_lock lock(m_link->mutex);
        m_link->handler = nullptr;
        // A delivery on this very thread is the caller's own frame: it
        // cannot be waited for.
        m_link->idle.wait(lock, [&] {
            return m_link->deliveries == 0 || m_link->deliveringThread == GetCurrentThreadId();
        });
    }
    m_link.reset();
    HWND hwnd = m_hWnd.exchange(nullptr);
    if (!hwnd || !IsWindow(hwnd)) return;
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
        DestroyWindow(hwnd);
    else
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
}

BOOL CDeviceWindow::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
    HWND hwnd = m_hWnd.load();
    return hwnd && IsWindow(hwnd) && PostMessageA(hwnd, message, wParam, lParam);
}

}  // namespace qm::device

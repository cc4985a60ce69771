#pragma once
// The device object's hidden window: it brings what the status thread posts
// to the thread that created the window, where the status events are fired.
//
// The object may be released on another thread while messages for it are
// still queued or one is being handled. Detaching first stops delivery (and
// waits for a delivery running on another thread to end), so a queued
// message never reaches a freed object; the window itself is then destroyed
// by its own thread, which is the only one allowed to.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/ui/User.h"

namespace qm::device {

class IWindowMessageHandler {
public:
    virtual ~IWindowMessageHandler() = default;
    // TRUE when handled (`result` is the answer); else the default handling.
    virtual BOOL ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;
};

class CDeviceWindow {
public:
    CDeviceWindow() = default;
    ~CDeviceWindow() { Destroy(); }
    CDeviceWindow(const CDeviceWindow&) = delete;
    CDeviceWindow& operator=(const CDeviceWindow&) = delete;

    // A pop-up window owned by the calling thread, never shown. NULL on
    // failure (the last error says why).
    HWND Create(IWindowMessageHandler* handler, const char* title, DWORD style, const RECT& rect);
    // Stops delivery, then destroys the window (here when this thread owns
    // it, else through a WM_CLOSE its own thread handles).
    void Destroy();
    // FALSE when the window no longer exists.
    BOOL Post(UINT message, WPARAM wParam, LPARAM lParam) const;
    HWND Handle() const { return m_hWnd.load(); }

private:
    struct Link {
        std::mutex mutex;
        std::condition_variable idle;
        IWindowMessageHandler* handler = nullptr;
        int deliveries = 0;
        DWORD deliveringThread = 0;
        bool adopted = false;  // the window holds its own reference
    };
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Read by the status thread, which posts.
    std::atomic<HWND> m_hWnd{nullptr};
    std::shared_ptr<Link> m_link;
};

}  // namespace qm::device

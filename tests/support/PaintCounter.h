#pragma once
// Test and benchmark support: the WM_PAINT messages a window receives.
#include <map>
#include <utility>

#include "platform/ui/Messaging.h"
#include "platform/ui/Windowing.h"

namespace qm::test {

// Counts the paints a window gets while it lives (one window one counter),
// its own procedure still painting.
class PaintCounter {
public:
    explicit PaintCounter(HWND hwnd) : m_hwnd(hwnd) {
        Counters()[hwnd] = this;
        m_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    ~PaintCounter() {
        SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
        Counters().erase(m_hwnd);
    }
    int Take() { return std::exchange(m_paints, 0); }

private:
    static std::map<HWND, PaintCounter*>& Counters() {
        static std::map<HWND, PaintCounter*> counters;
        return counters;
    }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        PaintCounter* counter = Counters().at(hwnd);
        if (message == WM_PAINT) ++counter->m_paints;
        return CallWindowProcW(counter->m_previous, hwnd, message, wParam, lParam);
    }
    HWND m_hwnd;
    WNDPROC m_previous = nullptr;
    int m_paints = 0;
};

}  // namespace qm::test

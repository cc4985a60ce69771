/*
 * Keeps windows within the primary screen, whose size is asked for afresh on each call.
 */
#include "afconsole/pages/ScreenPlacement.h"

#include <algorithm>

#include "platform/ui/Focus.h"

namespace qm::console {

LONG LeftOnScreen(LONG left, LONG width) {
    const LONG screen = GetSystemMetrics(SM_CXSCREEN);
    // Must come before the clamp, whose upper bound would fall below 0: 1400 on a 1280 screen
    // gives -120.
    if (width > screen) return screen - width;
    return std::clamp<LONG>(left, 0, screen - width);
}

void CenterOnScreen(CWnd& window) {
    RECT rect{};
    window.GetWindowRect(&rect);
    const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
    const LONG x = std::max<LONG>(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const LONG y = std::max<LONG>(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    window.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace qm::console

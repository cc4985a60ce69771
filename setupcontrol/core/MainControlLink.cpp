// The control's link to its wizard frame. Until the frame is built into the
// module, an empty child window of the frame's size stands in its place.
#include "setupcontrol/core/MainControlLink.h"

#include "setupcontrol/core/QMSetupCtrl.h"

class CDlgMainControl : public CWnd {};

namespace {
constexpr LONG kFrameWidth = 752;
constexpr LONG kFrameHeight = 418;
}  // namespace

CDlgMainControl* CreateMainControl(CQMSetupCtrl* parent) {
    auto* frame = new CDlgMainControl;
    const RECT rect{0, 0, kFrameWidth, kFrameHeight};
    if (!frame->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent->m_hWnd, 0)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

BOOL StartMainControl(CDlgMainControl*) { return TRUE; }

void EndMainControl(CDlgMainControl*) {}

void DestroyMainControl(CDlgMainControl* frame) {
    frame->DestroyWindow();
    delete frame;
}

SIZE MainControlSize(CDlgMainControl* frame) {
    RECT rect{};
    frame->GetWindowRect(&rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

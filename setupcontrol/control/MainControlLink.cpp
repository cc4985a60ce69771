// The control's link to its wizard frame. The frame fires the control's
// events through a small site that also forgets the frame in the control
// when the frame's window is gone.
#include "setupcontrol/control/MainControlLink.h"

#include "setupcontrol/control/QMSetupCtrl.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/MainControlSite.h"

namespace {

class ControlSite final : public IMainControlSite {
public:
    explicit ControlSite(CQMSetupCtrl* control) : m_control(control) {}

    void FireEndNotice() override { m_control->EndNotice(); }
    void FireErrorNotice(BOOL isSdk, LONG code) override { m_control->ErrorNotice(isSdk, code); }
    void FireWindowStatus(BOOL show) override { m_control->WindowStatus(show); }
    void FireWindowBusy(BOOL busy) override { m_control->WindowBusy(busy); }
    void MainControlDestroyed() override {
        m_control->m_pdlgMainControl = nullptr;
        delete this;
    }

private:
    CQMSetupCtrl* m_control;
};

}  // namespace

CDlgMainControl* CreateMainControl(CQMSetupCtrl* parent) {
    auto* site = new ControlSite(parent);
    auto* frame = new CDlgMainControl;
    if (!frame->Create(parent, site)) {
        // A dialog that was never created has no window to end it.
        delete frame;
        delete site;
        return nullptr;
    }
    return frame;
}

BOOL StartMainControl(CDlgMainControl* frame) { return frame->Start(); }

void EndMainControl(CDlgMainControl* frame) { frame->End(); }

void DestroyMainControl(CDlgMainControl* frame) { frame->Destroy(); }

SIZE MainControlSize(CDlgMainControl* frame) { return SIZE{frame->m_nWidth, frame->m_nHeight}; }

#pragma once
// A small dialog of the tests' own holding the three bound controls (a
// push-like check box, a drop-down list and a slider with ticks), which
// records what of their notifications reaches it.
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/mfc/Mfc.h"
#include "setupcontrol/wizard/ParamCheckBox.h"
#include "setupcontrol/wizard/ParamCombo.h"
#include "setupcontrol/wizard/ParamSlider.h"

namespace qm::test {

enum : int { kBoundDialogId = 9541, kBoundCheck = 251, kBoundCombo = 254, kBoundSlider = 256 };

inline const qm::res::ModuleResources& BoundControlsResources() {
    static const qm::res::DialogItem items[] = {
        {kBoundCheck, WC_BUTTON, u"Lamp", BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 40, 14},
        {kBoundCombo, WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 55, 7, 60, 80},
        {kBoundSlider, TRACKBAR_CLASS, nullptr, TBS_AUTOTICKS | WS_TABSTOP | WS_VISIBLE, 0, 7, 27, 150, 18},
        {IDOK, WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 125, 7, 32, 14},
    };
    static const qm::res::DialogTemplate dialogs[] = {
        {kBoundDialogId, 0x0409, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 165, 52, u"Bound controls", 9, nullptr,
         items},
    };
    static const qm::res::ModuleResources resources = {{}, {}, nullptr, dialogs, {}};
    return resources;
}

class CBoundControlsDlg : public CDialog {
public:
    CBoundControlsDlg() : CDialog(kBoundDialogId) {}

    // Made modeless, its keys handled as a modal loop handles them: the
    // pre-translate walk (the combo's Tab and Enter), then dialog navigation.
    BOOL Open() {
        if (!Create(kBoundDialogId)) return FALSE;
        m_keys = std::make_unique<qm::ui::LoopFilterScope>(
            [this](MSG* msg) { return m_hWnd != nullptr && CWnd::WalkPreTranslateTree(m_hWnd, msg) != FALSE; });
        return TRUE;
    }
    CParamCheckBox m_check;
    CParamCombo m_combo;
    CParamSlider m_slider;
    // The notifications that reached the dialog, in order.
    std::vector<std::string> m_heard;

private:
    std::unique_ptr<qm::ui::LoopFilterScope> m_keys;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kBoundCheck, m_check);
        DDX_Control(dx, kBoundCombo, m_combo);
        DDX_Control(dx, kBoundSlider, m_slider);
    }
    void OnCheck() { m_heard.push_back("check clicked"); }
    void OnCombo() { m_heard.push_back("combo changed"); }
    void OnHScroll(UINT, UINT, CWnd*) { m_heard.push_back("scroll"); }
    DECLARE_MESSAGE_MAP()
};

}  // namespace qm::test

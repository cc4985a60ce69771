// The arrow button's painting, probed in the surface's pixels: the frame of
// each state, the glyph's colour, tips and arm ends for every glyph type,
// and no glyph for an unknown type.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/base/Resources.h"
#include "platform/mfc/Mfc.h"
#include "platform/ui/gdi/Gdi.h"
#include "setupcontrol/wizard/ArrowButton.h"
#include "tests/setupcontrol/wizard/WizardFixture.h"
#include "tests/support/UiDriver.h"

namespace qm::test {
namespace {

// The arrow for type i has the id kFirstArrow + i, so the template, the data exchange and the
// click map must keep the ids consecutive from 361.
enum : int { kDialogId = 9540, kFirstArrow = 361 };
constexpr int kButtons = 5;
constexpr int kSize = 20;

// The positions and sizes here are dialog units and only provisional; OnInitDialog moves each
// button to exact pixels, because the checks probe fixed coordinates.
const qm::res::DialogItem kItems[] = {
    {kFirstArrow + 0, WC_BUTTON, nullptr, BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, 5, 5, 14, 14},
    {kFirstArrow + 1, WC_BUTTON, nullptr, BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, 25, 5, 14, 14},
    {kFirstArrow + 2, WC_BUTTON, nullptr, BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, 45, 5, 14, 14},
    {kFirstArrow + 3, WC_BUTTON, nullptr, BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, 65, 5, 14, 14},
    {kFirstArrow + 4, WC_BUTTON, nullptr, BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, 85, 5, 14, 14},
};
const qm::res::DialogTemplate kDialogs[] = {
    {kDialogId, 0x0409, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 110, 30, u"Arrows", 9, nullptr, kItems},
};
const qm::res::ModuleResources kResources = {{}, {}, nullptr, kDialogs, {}};

// Five 20 by 20 arrow buttons of the types 0 to 4, side by side.
class CArrowsDlg : public CDialog {
public:
    CArrowsDlg() : CDialog(kDialogId) {}
    std::array<CArrowButton, kButtons> m_arrows;
    int m_clicks = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        for (int i = 0; i < kButtons; ++i) DDX_Control(dx, kFirstArrow + i, m_arrows[i]);
    }
    // The base call comes first because it runs DoDataExchange, which attaches m_arrows to their
    // windows; MoveWindow needs those windows.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        for (int i = 0; i < kButtons; ++i) {
            // Index and type are the same number, which lets the test pick a button with
            // m_arrows[c.type].
            m_arrows[i].m_nType = i;
            // Left edges fall at 10, 40, 70, 100 and 130, leaving 10 pixels between neighbours.
            m_arrows[i].MoveWindow(10 + 30 * i, 10, kSize, kSize);
        }
        return TRUE;
    }
    void OnArrow() { ++m_clicks; }
    DECLARE_MESSAGE_MAP()
};
// Only the first arrow's click is mapped, so pressing the other four leaves m_clicks alone.
BEGIN_MESSAGE_MAP(CArrowsDlg, CDialog)
    ON_BN_CLICKED(kFirstArrow, &CArrowsDlg::OnArrow)
END_MESSAGE_MAP()

enum class State { Normal, Pressed, Disabled };

// A chevron's tip and the direction of its arms (+1: below the tip).
struct Tip {
    // x and y are pixels within the button; down is the sign applied to the arm's vertical offset,
    // so -1 puts the arms above the tip.
    int x, y, down;
};

struct GlyphCase {
    int type;
    State state;
    std::vector<Tip> tips;  // none: no glyph
};

constexpr int kArm = 8;  // (20 - 2) / 2 - 1

// A pressed glyph sits one pixel right and down of the normal one, as {10, 5} becomes {11, 6}.
// Types 1 and 3 draw two chevrons five pixels apart.
const GlyphCase kCases[] = {
    {0, State::Normal, {{10, 5, 1}}},
    {0, State::Pressed, {{11, 6, 1}}},
    {0, State::Disabled, {{10, 5, 1}}},
    {1, State::Normal, {{10, 3, 1}, {10, 8, 1}}},
    {1, State::Pressed, {{11, 4, 1}, {11, 9, 1}}},
    {2, State::Normal, {{10, 13, -1}}},
    {2, State::Pressed, {{11, 14, -1}}},
    {2, State::Disabled, {{10, 13, -1}}},
    {3, State::Normal, {{10, 15, -1}, {10, 10, -1}}},
    {3, State::Pressed, {{11, 16, -1}, {11, 11, -1}}},
    {3, State::Disabled, {{10, 15, -1}, {10, 10, -1}}},
    {4, State::Normal, {}},
    {4, State::Pressed, {}},
    {4, State::Disabled, {}},
};

const char* Name(State state) {
    return state == State::Normal ? "normal" : state == State::Pressed ? "pressed" : "disabled";
}

// Reads the button as it is currently painted, so the caller must have set the state and pumped
// before calling.
void CheckPaint(HWND button, const GlyphCase& c) {
    auto pixel = [&](int x, int y) { return gdi::SurfacePixel(button, x, y); };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const bool pressed = c.state == State::Pressed;
    // The two frames, by their sides (corners left out).
    const COLORREF black = RGB(0, 0, 0);
    EXPECT_EQ(pixel(5, 0), pressed ? black : GetSysColor(COLOR_BTNHIGHLIGHT)) << "outer top";
    EXPECT_EQ(pixel(0, 5), pressed ? black : GetSysColor(COLOR_BTNHIGHLIGHT)) << "outer left";
    EXPECT_EQ(pixel(5, 19), pressed ? black : GetSysColor(COLOR_3DDKSHADOW)) << "outer bottom";
    EXPECT_EQ(pixel(19, 5), pressed ? black : GetSysColor(COLOR_3DDKSHADOW)) << "outer right";
    EXPECT_EQ(pixel(5, 1), pressed ? GetSysColor(COLOR_3DDKSHADOW) : face) << "inner top";
    EXPECT_EQ(pixel(5, 18), pressed ? GetSysColor(COLOR_BTNHIGHLIGHT) : GetSysColor(COLOR_BTNSHADOW)) << "inner bottom";

    const COLORREF pen = GetSysColor(c.state == State::Disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    int inked = 0;
    // The scan covers 2 to 17 and skips both frame rings, whose colours may equal the pen's.
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < 18; ++x) inked += pixel(x, y) == pen ? 1 : 0;
    if (c.tips.empty()) {
        EXPECT_EQ(inked, 0) << "no glyph";
        return;
    }
    // An arm covers seven columns beside the tip, 15 pixels in all. A pressed chevron with its tip
    // at x 11 reaches column 18, outside the scan, which leaves 14.
    EXPECT_GE(inked, 14 * static_cast<int>(c.tips.size()));
    for (const Tip& t : c.tips) {
        SCOPED_TRACE("tip " + std::to_string(t.x) + "," + std::to_string(t.y));
        EXPECT_EQ(pixel(t.x, t.y), pen);
        // Each arm up to one pixel before its end point; the end point itself is left.
        EXPECT_EQ(pixel(t.x - kArm + 1, t.y + t.down * (kArm - 1)), pen);
        EXPECT_EQ(pixel(t.x + kArm - 1, t.y + t.down * (kArm - 1)), pen);
        // Only the left end is checked: the right one would be at x 18, or 19 when pressed, which
        // belongs to the frame and not to the face.
        EXPECT_EQ(pixel(t.x - kArm, t.y + t.down * kArm), face) << "the left end point is not painted";
        EXPECT_NE(pixel(t.x, t.y - t.down), pen) << "nothing beyond the tip";
    }
}

using ArrowButtonTest = WizardFixture;

TEST_F(ArrowButtonTest, PaintsFrameAndGlyphByTypeAndState) {
    // Declared before the dialog, so the template is registered when Create needs it and stays so
    // until the dialog is gone.
    const qm::res::Registration registration(&kResources);
    CArrowsDlg dialog;
    ASSERT_TRUE(dialog.Create(kDialogId));
    ASSERT_TRUE(m_driver.Pump());
    ASSERT_TRUE(gdi::CaptureWindowToPng(dialog.m_hWnd, WizardArtifactPath("arrow-buttons.png").c_str()));

    // Each case puts its button back to normal before the next one, since all the cases share one
    // dialog.
    for (const GlyphCase& c : kCases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " " + Name(c.state));
        CArrowButton& arrow = dialog.m_arrows[c.type];
        if (c.state == State::Disabled) arrow.EnableWindow(FALSE);
        if (c.state == State::Pressed) {
            // The button is held down through CheckPaint and released only afterwards; the pumps
            // let the repaint happen before pixels are read.
            ASSERT_TRUE(m_driver.Press(arrow.m_hWnd));
        }
        ASSERT_TRUE(m_driver.Pump());
        CheckPaint(arrow.m_hWnd, c);
        if (c.state == State::Pressed) {
            ASSERT_TRUE(m_driver.Release(arrow.m_hWnd));
        }
        if (c.state == State::Disabled) arrow.EnableWindow(TRUE);
        ASSERT_TRUE(m_driver.Pump());
    }
    // Five cases press a button, but only type 0 has a handler, hence one click.
    EXPECT_EQ(dialog.m_clicks, 1) << "a press and release of the first arrow is its click";
    dialog.DestroyWindow();
}

}  // namespace
}  // namespace qm::test

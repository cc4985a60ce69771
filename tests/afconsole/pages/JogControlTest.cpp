// The focus jog the pages share, on the main page's template: what a hold of
// UP or DOWN sends however it ends, and the default speed of an objective.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afconsole/core/QMRMXResources.h"
#include "afconsole/pages/JogControl.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/input/InputPath.h"
#include "tests/support/UiDriver.h"

namespace qm::test {
namespace {

// A page with the jog alone, recording what it sends.
class JogPage : public CDialog {
public:
    JogPage() : CDialog(IDD_TAB01), m_jog([this](const CString& c) { m_sent.push_back(c.Utf8()); }) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_jog.Attach(*this);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override { return m_jog.PreTranslate(*msg) || CDialog::PreTranslateMessage(msg); }
    void OnJogClicked() { m_jog.OnClicked(); }

    std::vector<std::string> m_sent;
    JogControl m_jog;

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(JogPage, CDialog)
    ON_BN_CLICKED(IDC_JOG_UP, &JogPage::OnJogClicked)
    ON_BN_CLICKED(IDC_JOG_DOWN, &JogPage::OnJogClicked)
END_MESSAGE_MAP()

class Jog : public testing::Test {
protected:
    void SetUp() override {
        RECT frame{0, 0, 700, 560};
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, u"jog", WS_OVERLAPPEDWINDOW | WS_VISIBLE, frame, nullptr, 0));
        ASSERT_TRUE(m_page.Create(IDD_TAB01, &m_frame));
        m_page.ShowWindow(SW_SHOW);
        m_ui.Pump();
    }
    void TearDown() override { m_frame.DestroyWindow(); }
    HWND Item(unsigned id) const { return UiDriver::Item(m_page.m_hWnd, static_cast<int>(id)); }
    void CheckSpeed(int index) {
        for (int i = 0; i < kJogSpeeds; ++i)
            m_page.CheckDlgButton(static_cast<int>(IDC_JOG_SPEED1 + i), i == index ? BST_CHECKED : BST_UNCHECKED);
    }

    res::Registration m_resources{&kQMRMXResources};
    UiDriver m_ui;
    // Messages pass the page's pre-translation as the program's loop passes them.
    ui::LoopFilterScope m_loop{[this](MSG* msg) { return CWnd::WalkPreTranslateTree(m_frame.m_hWnd, msg) != FALSE; }};
    CWnd m_frame;
    JogPage m_page;
};

TEST_F(Jog, AHoldMovesAtTheCheckedSpeedAndStopsOnceHoweverItEnds) {
    struct Case {
        const char* name;
        unsigned button;
        int speed;  // -1: none checked
        enum { ReleaseInside, ReleaseOutside, CaptureLost, StoppedByPage } end;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"up, released over it", IDC_JOG_UP, 5, Case::ReleaseInside, {"cZGO0,5", "cZST"}},
        {"down, released beside it", IDC_JOG_DOWN, 8, Case::ReleaseOutside, {"cZGO1,8", "cZST"}},
        {"no speed checked", IDC_JOG_UP, -1, Case::ReleaseInside, {"cZGO0,", "cZST"}},
        {"capture taken away", IDC_JOG_UP, 0, Case::CaptureLost, {"cZGO0,0", "cZST"}},
        {"stopped by the page while held", IDC_JOG_DOWN, 4, Case::StoppedByPage, {"cZGO1,4", "cZST"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_page.ShowWindow(SW_SHOW);
        m_page.m_sent.clear();
        CheckSpeed(c.speed);
        ASSERT_TRUE(m_ui.Press(Item(c.button)));
        EXPECT_TRUE(m_page.m_jog.Moving());
        switch (c.end) {
            case Case::ReleaseInside: m_ui.Release(Item(c.button), true); break;
            case Case::ReleaseOutside: m_ui.Release(Item(c.button), false); break;
            case Case::CaptureLost:
                ::SetCapture(m_frame.m_hWnd);
                ::ReleaseCapture();
                m_ui.Pump();
                break;
            case Case::StoppedByPage:
                m_page.m_jog.Stop();  // as on hiding the page or losing the device
                ::ReleaseCapture();
                m_ui.Pump();
                break;
        }
        EXPECT_EQ(m_page.m_sent, c.sent);
        EXPECT_FALSE(m_page.m_jog.Moving());
    }
}

TEST_F(Jog, ADisabledButtonAndEnterMoveNothing) {
    CheckSpeed(2);
    // A disabled button passes the press to the page, whose pre-translation sees it.
    ::EnableWindow(Item(IDC_JOG_UP), FALSE);
    const RECT up = UiDriver::ScreenRect(Item(IDC_JOG_UP));
    const POINT centre{(up.left + up.right) / 2, (up.top + up.bottom) / 2};
    EXPECT_EQ(ui::input::ButtonPressed(ui::input::Button::Left, centre), m_page.m_hWnd);
    ui::input::ButtonReleased(ui::input::Button::Left, centre);
    m_ui.Pump();
    ::SetFocus(Item(IDC_JOG_DOWN));
    EXPECT_TRUE(m_ui.Key(VK_RETURN));
    EXPECT_TRUE(m_page.m_sent.empty());
    EXPECT_FALSE(m_page.m_jog.Moving());
    m_page.m_jog.Stop();  // nothing running: nothing to stop
    EXPECT_TRUE(m_page.m_sent.empty());
}

TEST(JogSpeed, DefaultSpeedByMagnification) {
    const std::pair<int, int> cases[] = {{2, 0},  {4, 0},  {5, 1},  {10, 1}, {20, 4},   {40, 6},
                                         {50, 6}, {60, 0}, {100, 8}, {150, 8}, {0, 0}, {-1, 0}};
    for (auto [magnification, index] : cases) EXPECT_EQ(DefaultJogSpeedIndex(magnification), index) << magnification;
}

TEST_F(Jog, FollowsEachNewAddressOnceAndKeepsThePicksBetween) {
    const int magnification[5] = {100, 20, 50, 2, 10};
    int shown = 0;
    struct Step {
        int pick;  // the user's pick before the address comes, -1 none
        int address;
        bool changed;
        int checked;  // the speed checked afterwards
    };
    const Step steps[] = {
        {3, 0, false, 3},     // no address: nothing
        {-1, 2, true, 4},     // 20x: 125 um/s
        {7, 2, false, 7},     // the same address again: the user's pick stays
        {-1, 1, true, 8},     // 100x: 1 um/s
        {-1, 7, true, 8},     // no objective can sit there: the speed stays
        {-1, 255, true, 8},
        {-1, 3, true, 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.address);
        if (s.pick >= 0) CheckSpeed(s.pick);
        EXPECT_EQ(m_page.m_jog.FollowAddress(s.address, shown, magnification), s.changed);
        EXPECT_EQ(m_page.m_jog.SpeedIndex(), s.checked);
        EXPECT_EQ(shown, s.address == 0 ? 0 : s.address);
    }
}

}  // namespace
}  // namespace qm::test

// The console on a real screen (the tests' own Xvfb) under a window manager,
// against the emulated autofocus unit, used as a person would through the
// server: the boxes it shows take their answer at once, and the reservation
// dialog comes in front of the console with the keyboard.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <utility>

#include "afconsole/core/DebugYmLog.h"
#include "afconsole/core/QMRMXDlg.h"
#include "afconsole/core/QMRMXIds.h"
#include "afconsole/core/QMRMXResources.h"
#include "afconsole/pages/PageIds.h"
#include "platform/base/Paths.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/display/Display.h"
#include "tests/emulator/Emulator.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/PersonAtTheScreen.h"
#include "tests/support/UiLanguage.h"
#include "tests/support/XvfbScreen.h"

namespace qm::test {
namespace {

constexpr int kBoundMs = 10000;  // how long a person waits for the console to react

class ConsoleScreenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_screen.Ok()) << "Xvfb did not start (scripts/install-deps installs it)";
        ASSERT_TRUE(ui::display::IsReal());
        ASSERT_TRUE(m_screen.StartWindowManager()) << "openbox did not start (scripts/install-deps installs it)";
        std::filesystem::create_directories(HostPath(kDebugYmLogName)->parent_path());
        m_emulator.AddDevice(emulator::EmulatedDeviceConfig::ForProductId(0x7803));
        m_dlg = std::make_unique<CQMRMXDlg>();
        ASSERT_TRUE(m_dlg->Create(IDD_QMRMX_DIALOG));
        m_dlg->ShowWindow(SW_SHOW);
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }, 60000));
        SettleScreen();
        m_console = m_screen.WindowOf(m_dlg->m_hWnd);
        ASSERT_NE(m_console, 0u);
    }
    void TearDown() override {
        if (m_dlg && m_dlg->m_hWnd) m_dlg->DestroyWindow();
        m_dlg.reset();
    }
    bool Key(const char* key) const { return m_screen.Xdotool({"key", key}) == 0; }

    XvfbScreen& m_screen = XvfbScreen::Get();  // first: a process picks its screen once
    res::Registration m_resources{&kQMRMXResources};
    emulator::Emulator m_emulator;
    std::unique_ptr<CQMRMXDlg> m_dlg;
    xcb_window_t m_console = 0;
};

// Setup Start with nothing reserved: the question, then at once "Complete".
// The box takes a person's Enter or click on OK the moment it shows, each
// time.
TEST_F(ConsoleScreenTest, TheCompleteBoxAfterSetupStartWithNothingReservedTakesItsAnswerAtOnce) {
    Dlg01& reservation = m_dlg->m_dlg01;
    reservation.ShowCentredOnTop();
    reservation.ShowPage(reservation.m_tab02);
    SettleScreen();
    const HWND setupStart = ::GetDlgItem(reservation.m_tab02.m_hWnd, IDC_RESERVE);
    constexpr int kRounds = 4;
    std::atomic<int> answered{0};
    ModalWatch watch;
    EXPECT_TRUE(WhileAPersonActs([&] {
        for (int round = 0; round < kRounds; ++round) {
            const int boxes = watch.Count();
            if (!m_screen.ClickControl(setupStart)) break;
            const xcb_window_t question = m_screen.WaitForWindow("QM-RMX", {m_console}, kBoundMs);
            if (!question) break;
            Key("Return");
            m_screen.WaitUntilGone(question, kBoundMs);
            const xcb_window_t complete = m_screen.WaitForWindow("QM-RMX", {m_console, question}, kBoundMs);
            if (!complete || !ui::PumpUntil([&] { return watch.Count() == boxes + 2; })) {
                watch.Rescue(IDOK);
                break;
            }
            if (round % 2 == 0) Key("Return");
            else m_screen.ClickControl(::GetDlgItem(watch.Newest(), IDOK));
            if (m_screen.WaitUntilGone(complete, kBoundMs)) {
                ++answered;
            } else {
                watch.Rescue(IDOK);
                m_screen.WaitUntilGone(complete, kBoundMs);
            }
        }
    }, 120000));
    EXPECT_EQ(answered.load(), kRounds);
}

// The device-status rows as drawn, in both languages: each value stands
// clear of its label's text (the Japanese "コントラスト比" ran into its
// "100"), and no label's text runs to its edge, where it would be cut.
TEST_F(ConsoleScreenTest, EachCellValueStandsClearOfItsLabelInBothLanguages) {
    constexpr std::pair<UINT, UINT> kRows[] = {{IDC_AF_DOF_LABEL, IDC_CELL_VALUE1},
                                               {IDC_INDICATOR_DOF_LABEL, IDC_CELL_VALUE1 + 1},
                                               {IDC_CCD_LABEL, IDC_CELL_VALUE1 + 2},
                                               {IDC_CONTRAST_LABEL, IDC_CELL_VALUE1 + 3}};
    constexpr LONG kClearance = 4;  // blank pixels between the two texts
    for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(lang);
        UiLanguage language(lang);
        m_dlg->DestroyWindow();
        m_dlg = std::make_unique<CQMRMXDlg>();
        ASSERT_TRUE(m_dlg->Create(IDD_QMRMX_DIALOG));
        m_dlg->ShowWindow(SW_SHOW);
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }, 60000));
        SettleScreen();
        const HWND dlg = m_dlg->m_hWnd;
        const auto clientRect = [&](UINT id) {
            RECT rect{};
            ::GetWindowRect(::GetDlgItem(dlg, static_cast<int>(id)), &rect);
            ::ScreenToClient(dlg, reinterpret_cast<POINT*>(&rect.left));
            ::ScreenToClient(dlg, reinterpret_cast<POINT*>(&rect.right));
            return rect;
        };
        for (const auto& [labelId, valueId] : kRows) {
            SCOPED_TRACE(labelId);
            const RECT label = clientRect(labelId), value = clientRect(valueId);
            const unsigned paper = DrawnPixel(dlg, value.right - 1, value.top);
            const auto ink = [&](LONG x) {
                for (LONG y = label.top; y < label.bottom; ++y)
                    if (DrawnPixel(dlg, x, y) != paper) return true;
                return false;
            };
            LONG labelEnd = -1, valueStart = -1;
            for (LONG x = label.left; x < value.left; ++x)
                if (ink(x)) labelEnd = x;
            for (LONG x = value.left; x < value.right && valueStart < 0; ++x)
                if (ink(x)) valueStart = x;
            ASSERT_GE(labelEnd, 0);
            ASSERT_GE(valueStart, 0);
            EXPECT_GE(valueStart - labelEnd - 1, kClearance) << labelEnd << " " << valueStart;
            EXPECT_LT(labelEnd, label.right - 1);
        }
    }
}

// Set on focus-information step 3: the reservation dialog opens in front of
// the console and Reserve takes the keys.
TEST_F(ConsoleScreenTest, SetOnTheFocusStepOpensTheReservationDialogInFrontOfTheConsole) {
    ASSERT_TRUE(m_screen.ClickControl(::GetDlgItem(m_dlg->m_hWnd, IDC_FOCUS_INFO)));
    ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_tab03.IsWindowVisible() != FALSE; }));
    for (int step = 0; step < 2; ++step) {
        SettleScreen();
        ASSERT_TRUE(m_screen.ClickControl(::GetDlgItem(m_dlg->m_hWnd, IDC_NEXT)));
        const HWND next = step == 0 ? m_dlg->m_tab04.m_hWnd : m_dlg->m_tab05.m_hWnd;
        ASSERT_TRUE(ui::PumpUntil([&] { return ::IsWindowVisible(next) != FALSE; }));
    }
    SettleScreen();
    ASSERT_TRUE(m_screen.ClickControl(::GetDlgItem(m_dlg->m_tab05.m_hWnd, IDC_STEP_SET)));
    xcb_window_t reservation = 0;
    ASSERT_TRUE(ui::PumpUntil([&] { return (reservation = m_screen.FindWindow("Setup Reservation")) != 0; }));
    EXPECT_TRUE(ui::PumpUntil([&] { return m_screen.InputFocus() == reservation; })) << "the keyboard";
    EXPECT_TRUE(m_screen.IsAbove(reservation, m_console)) << "in front of the console";
    EXPECT_EQ(GetActiveWindow(), m_dlg->m_dlg01.m_hWnd);
}

}  // namespace
}  // namespace qm::test

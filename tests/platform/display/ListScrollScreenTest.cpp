// A long list on a real X server: the wheel and a drag of the scroll bar's
// thumb come through the server as a person gives them, the drag on past
// the window's edge.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/QuiescencePump.h"
#include "platform/ui/display/Display.h"
#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/support/XvfbScreen.h"

namespace qm::test {
namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

std::string Number(LONG value) { return std::to_string(value); }

TEST(ListScrollScreenTest, TheWheelAndADraggedThumbScrollAList) {
    XvfbScreen& screen = XvfbScreen::Get();
    ASSERT_TRUE(screen.Ok()) << "Xvfb did not start (scripts/install-deps installs it)";
    ASSERT_TRUE(ui::display::IsReal());
    const DialogItem items[] = {
        Control(1, WC_LISTBOX, nullptr, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 5, 5,
                80, 60),
    };
    const DialogTemplate dialogTemplate{41, 0x0409, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 100, 75,
                                        u"Long list", 9, nullptr, items};
    TestDialog dialog(dialogTemplate);
    HWND list = dialog.Item(1);
    for (int i = 0; i < 30; ++i) {
        const std::u16string text = u"item " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SettleScreen();
    ASSERT_NE(screen.FindWindow("Long list"), 0u);
    auto top = [&] { return SendMessageW(list, LB_GETTOPINDEX, 0, 0); };
    RECT r;
    ASSERT_TRUE(GetWindowRect(list, &r));

    // A click on the first item gives the list the keyboard, and so the wheel.
    ASSERT_EQ(screen.Xdotool({"mousemove", Number(r.left + 20), Number(r.top + 6), "click", "1"}), 0);
    ASSERT_TRUE(ui::PumpUntil([&] { return GetFocus() == list && SendMessageW(list, LB_GETCURSEL, 0, 0) == 0; }));
    ASSERT_EQ(screen.Xdotool({"click", "5"}), 0);
    EXPECT_TRUE(ui::PumpUntil([&] { return top() == 3; })) << "top " << top();
    ASSERT_EQ(screen.Xdotool({"click", "4"}), 0);
    EXPECT_TRUE(ui::PumpUntil([&] { return top() == 0; })) << "top " << top();

    // The thumb, just under the up arrow, dragged to well below the window.
    SendMessageW(list, WM_VSCROLL, SB_BOTTOM, 0);
    const LRESULT last = top();
    SendMessageW(list, WM_VSCROLL, SB_TOP, 0);
    ASSERT_GT(last, 10);
    const LONG x = r.right - 2 - 8;
    ASSERT_EQ(screen.Xdotool({"mousemove", Number(x), Number(r.top + 2 + 17 + 3), "mousedown", "1"}), 0);
    ASSERT_TRUE(ui::PumpUntil([&] { return GetCapture() == list; })) << "the press on the thumb holds the mouse";
    ASSERT_EQ(screen.Xdotool({"mousemove", Number(x), Number(r.bottom + 150)}), 0);
    EXPECT_TRUE(ui::PumpUntil([&] { return top() == last; })) << "top " << top();
    ASSERT_EQ(screen.Xdotool({"mouseup", "1"}), 0);
    EXPECT_TRUE(ui::PumpUntil([&] { return GetCapture() == nullptr; }));
    EXPECT_EQ(top(), last);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0) << "the bar chooses nothing";
}

}  // namespace
}  // namespace qm::test

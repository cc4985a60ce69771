// List view, tab control, trackbar, up-down and progress bar.
#include <gtest/gtest.h>

#include <climits>

#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/input/InputPath.h"
#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/support/UiDriver.h"

namespace qm::test {
namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

// The dialog has to be visible, since the tests click into it and read painted pixels back from
// its surface.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_VISIBLE;

// Keeps what one control sent, in order. The focus notifications are dropped because they depend
// on which control had the focus before, and would shift the positions the tests index. The NM_
// codes are unsigned and wrap below zero, so they are cast to match the signed code field.
std::vector<Heard> From(const std::vector<Heard>& heard, int id) {
    std::vector<Heard> out;
    for (const Heard& h : heard)
        if (h.id == id && h.code != static_cast<int>(NM_SETFOCUS) && h.code != static_cast<int>(NM_KILLFOCUS))
            out.push_back(h);
    return out;
}

// Each test gets a fresh dialog with one of each control. As the callback may run while the dialog
// is being created, m_refuse and the template come before m_dialog.
class CommonControlTest : public ::testing::Test {
protected:
    // The order is part of the set-up: UDS_AUTOBUDDY makes the up-down control take the control
    // before it, edit 4, as its buddy. An item put between the two would become the buddy instead.
    // The up-down control's own position of 0, 0 does not last, because UDS_ALIGNRIGHT moves it to
    // the buddy's edge.
    const DialogItem m_items[7] = {
        Control(1, WC_LISTVIEW, nullptr, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, 5, 5, 150, 80),
        Control(2, WC_TABCONTROL, nullptr, WS_TABSTOP, 160, 5, 120, 40),
        Control(3, TRACKBAR_CLASS, nullptr, TBS_AUTOTICKS | WS_TABSTOP, 160, 50, 120, 20),
        Control(4, WC_EDIT, u"", ES_RIGHT | WS_TABSTOP, 160, 75, 40, 12),
        Control(5, UPDOWN_CLASS, nullptr, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 10, 12),
        Control(6, PROGRESS_CLASS, nullptr, 0, 160, 95, 120, 10),
        Control(7, WC_EDIT, u"", WS_TABSTOP, 220, 75, 40, 12),
    };
    const DialogTemplate m_template{40, 0x0409, kPopup, 0, 0, 0, 290, 110, u"Common", 9, nullptr, m_items};
    // While this is set, the parent turns down every tab change and every up-down step; tests set
    // it back before they go on with gestures that should succeed.
    bool m_refuse = false;
    TestDialog m_dialog{m_template, nullptr, [this](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
        if (message == WM_NOTIFY && m_refuse) {
            UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
            if (code == TCN_SELCHANGING || code == UDN_DELTAPOS) {
                // A dialog procedure's return value says only that the message was handled; the
                // answer to the control goes through DWLP_MSGRESULT. Both of these notifications
                // take a nonzero answer as a refusal. Without this line the control would not see
                // the TRUE below as its answer.
                SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
        }
        return message == WM_INITDIALOG;
    }};
    UiDriver m_driver;
    HWND Item(int id) { return m_dialog.Item(id); }
    void SetUp() override { m_driver.RunDialogLoop(m_dialog.Hwnd()); }
};

TEST_F(CommonControlTest, ListViewReportRowsSelectionAndClicks) {
    HWND list = Item(1);
    for (int c = 0; c < 3; ++c) {
        // The text is a local array because the structure takes a pointer to writable characters,
        // which a literal does not give.
        WCHAR title[] = u"Col";
        LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, LVCFMT_LEFT, 60, title, 0, 0};
        EXPECT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column)), c);
    }
    for (int r = 0; r < 3; ++r) {
        std::u16string text = u"Recipe " + std::u16string(1, static_cast<WCHAR>(u'1' + r));
        // The text field points into the local string, which lives until the insertion has
        // returned. The message answers with the row index, so a row put elsewhere fails at once.
        LVITEMW item{LVIF_TEXT | LVIF_PARAM, r, 0, 0, 0, text.data(), 0, 0, 100 + r, 0};
        EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), r);
        WCHAR sub[] = u"OBJ";
        // Column 2 is filled while column 1 stays empty, so reading column 2 back further down
        // also shows that cells are stored by their column.
        LVITEMW cell{LVIF_TEXT, r, 2, 0, 0, sub, 0, 0, 0, 0};
        EXPECT_TRUE(SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&cell)));
    }
    // A mask of 0 in wParam means that all style bits are taken from lParam.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), static_cast<LRESULT>(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
    WCHAR buffer[32];
    // When text is read, the length field gives the room in the buffer, 32 characters with the
    // terminator; when text was set above, it could stay 0.
    LVITEMW read{LVIF_TEXT, 1, 2, 0, 0, buffer, 32, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(std::u16string(buffer), u"OBJ");
    EXPECT_EQ(UiDriver::Items(list), (std::vector<std::u16string>{u"Recipe 1", u"Recipe 2", u"Recipe 3"}));

    LVITEMW state{};
    // stateMask names the bits to change and state gives their values; a bit missing from the mask
    // would be left as it was. The wParam of 0 in the message picks row 0.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    m_dialog.TakeHeard();
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_TRUE(m_dialog.TakeHeard().empty()) << "state set by a message is silent";

    // Row 0 is still selected from the message above, so the click has two changes to report, the
    // row that loses the selection and the row that gains it, before the click itself.
    m_driver.ClickRow(list, 2);
    auto heard = From(m_dialog.TakeHeard(), 1);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], (Heard{WM_NOTIFY, 1, static_cast<int>(LVN_ITEMCHANGED), 0})) << "row 0 lost its selection";
    EXPECT_EQ(heard[1], (Heard{WM_NOTIFY, 1, static_cast<int>(LVN_ITEMCHANGED), 2}));
    EXPECT_EQ(heard[2], (Heard{WM_NOTIFY, 1, static_cast<int>(NM_CLICK), 2}));
    EXPECT_EQ(UiDriver::Selections(list), std::vector<int>{2});
    // Starting from -1 includes row 0 in the search, so the answer of 2 shows that the focus has
    // left it.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);

    // Row -1 stands for the empty space below the rows. Clicking there clears the selection, which
    // is reported once with item -1 and not with the number of the row that lost it.
    m_driver.ClickRow(list, -1);
    heard = From(m_dialog.TakeHeard(), 1);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], (Heard{WM_NOTIFY, 1, static_cast<int>(LVN_ITEMCHANGED), -1}));
    EXPECT_EQ(heard[1], (Heard{WM_NOTIFY, 1, static_cast<int>(NM_CLICK), -1}));
    EXPECT_TRUE(UiDriver::Selections(list).empty());

    m_driver.DoubleClickRow(list, 1);
    heard = From(m_dialog.TakeHeard(), 1);
    ASSERT_FALSE(heard.empty());
    // The selection change and the first click of the pair come earlier in the record, so only the
    // last entry is compared.
    EXPECT_EQ(heard.back(), (Heard{WM_NOTIFY, 1, static_cast<int>(NM_DBLCLK), 1}));
    // The double click left the focus in the list on row 1, and the arrow moves on from there.
    m_driver.Key(VK_DOWN);
    EXPECT_EQ(UiDriver::Selection(list), 2);
}

TEST_F(CommonControlTest, TabControlAsksBeforeItChangesAndSetCurSelIsSilent) {
    HWND tab = Item(2);
    for (int i = 0; i < 5; ++i) {
        std::u16string text = u"OBJ. " + std::u16string(1, static_cast<WCHAR>(u'1' + i));
        TCITEMW item{TCIF_TEXT, 0, 0, text.data(), 0, 0, 0};
        SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    // The first tab inserted is selected without being asked for.
    EXPECT_EQ(UiDriver::Selection(tab), 0);
    m_dialog.TakeHeard();
    // The answer is the tab selected before, 0.
    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 3, 0), 0);
    EXPECT_TRUE(m_dialog.TakeHeard().empty());
    m_driver.SelectTab(tab, 1);
    EXPECT_EQ(UiDriver::Selection(tab), 1);
    auto heard = From(m_dialog.TakeHeard(), 2);
    // The question and then the change have to come first; further notifications of the same click
    // may follow them.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0].code, static_cast<int>(TCN_SELCHANGING));
    EXPECT_EQ(heard[1].code, static_cast<int>(TCN_SELCHANGE));
    m_refuse = true;
    m_driver.SelectTab(tab, 3);
    EXPECT_EQ(UiDriver::Selection(tab), 1) << "the parent refused the change";
    m_refuse = false;
    m_driver.Key(VK_RIGHT);
    // The key moves one on from tab 1, where the refused change to tab 3 had left the selection.
    EXPECT_EQ(UiDriver::Selection(tab), 2);
    SendMessageW(tab, TCM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(UiDriver::Selection(tab), -1);
}

TEST_F(CommonControlTest, TrackbarGesturesEndWithEndTrackAndSetPosIsSilent) {
    HWND bar = Item(3);
    SendMessageW(bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 20));
    SendMessageW(bar, TBM_SETPAGESIZE, 0, 5);
    SendMessageW(bar, TBM_SETLINESIZE, 0, 2);
    SendMessageW(bar, TBM_SETTICFREQ, 5, 0);
    EXPECT_EQ(UiDriver::Range(bar), std::make_pair(0, 20));
    // With a tick every 5 from 0 to 20 they stand at 0, 5, 10, 15 and 20, the two ends included.
    EXPECT_EQ(SendMessageW(bar, TBM_GETNUMTICS, 0, 0), 5);
    m_dialog.TakeHeard();
    SendMessageW(bar, TBM_SETPOS, TRUE, 30);
    EXPECT_EQ(UiDriver::Position(bar), 20) << "kept in the range";
    SendMessageW(bar, TBM_SETPOS, TRUE, 10);
    EXPECT_TRUE(m_dialog.TakeHeard().empty());

    // The thumb's centre travels between fixed ends.
    RECT low{}, high{};
    SendMessageW(bar, TBM_SETPOS, TRUE, 0);
    SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&low));
    SendMessageW(bar, TBM_SETPOS, TRUE, 20);
    SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&high));
    RECT client{};
    GetClientRect(bar, &client);
    // The centre stays 8 pixels inside each end of the bar; the tick test below relies on the same
    // distance.
    EXPECT_EQ((low.left + low.right) / 2, 8);
    EXPECT_EQ((high.left + high.right) / 2, client.right - 8);
    // Puts the thumb back in the middle, so the drag to 15 has a way to go.
    SendMessageW(bar, TBM_SETPOS, TRUE, 10);

    m_driver.DragTrackbar(bar, 15);
    EXPECT_EQ(UiDriver::Position(bar), 15);
    auto heard = From(m_dialog.TakeHeard(), 3);
    // A drag may send any number of TB_THUMBTRACK messages, so the first is checked from the front
    // and the closing three from the back.
    ASSERT_GE(heard.size(), 4u);
    EXPECT_EQ(heard[0], (Heard{WM_HSCROLL, 3, TB_THUMBTRACK, 15}));
    EXPECT_EQ(heard[heard.size() - 3], (Heard{WM_HSCROLL, 3, TB_THUMBPOSITION, 15}));
    EXPECT_EQ(heard[heard.size() - 2], (Heard{WM_HSCROLL, 3, TB_ENDTRACK, 0}));
    EXPECT_EQ(heard.back().code, static_cast<int>(NM_RELEASEDCAPTURE));

    struct Key {
        UINT key;
        int position;
        int code;
    };
    // Each key starts from where the last one stopped: 15 + 2 = 17, 17 - 5 = 12, then 0, 0 and 20.
    // VK_LEFT at the minimum moves nothing and still sends its code and the end of the gesture.
    for (const Key& k : {Key{VK_RIGHT, 17, TB_LINEDOWN}, Key{VK_PRIOR, 12, TB_PAGEUP}, Key{VK_HOME, 0, TB_TOP},
                         Key{VK_LEFT, 0, TB_LINEUP}, Key{VK_END, 20, TB_BOTTOM}}) {
        m_driver.Key(k.key);
        EXPECT_EQ(UiDriver::Position(bar), k.position);
        EXPECT_EQ(From(m_dialog.TakeHeard(), 3), (std::vector<Heard>{{WM_HSCROLL, 3, k.code, 0}, {WM_HSCROLL, 3, TB_ENDTRACK, 0}}))
            << "key " << k.key;
    }
    // A click on the channel left of the thumb pages down towards it.
    m_driver.ClickAt(bar, POINT{9, (client.bottom) / 2});
    // VK_END left the thumb at 20, and one page of 5 takes it to 15, not all the way to the
    // pointer.
    EXPECT_EQ(UiDriver::Position(bar), 15);
    heard = From(m_dialog.TakeHeard(), 3);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].code, TB_PAGEUP);
    EXPECT_EQ(heard[1].code, TB_ENDTRACK);
}

// Whatever range and frequency a program sets (a device may report any),
// the bar paints its ticks and counts them; no more ticks are drawn than
// there are pixels to draw them on.
TEST_F(CommonControlTest, TrackbarDrawsItsTicksForAnyRangeAndFrequency) {
    HWND bar = Item(3);
    RECT client{};
    GetClientRect(bar, &client);
    // On a bar 200 pixels wide this is 184, which gives 185 possible columns, as both ends carry a
    // tick.
    const int travel = client.right - 16;  // between the two ends' ticks, 8 pixels in
    struct Case {
        const char* name;
        LONG min, max, frequency;
        LRESULT ticks;  // TBM_GETNUMTICS, the two ends included
        int columns;    // pixel columns with a tick
    };
    // Ticks are the minimum, each full step, and the maximum if no step lands on it. From
    // 2147483600 to INT_MAX is 47: steps of 4 reach 44, giving 12 ticks, and the maximum makes 13.
    // In tenths of the whole range the tenth step ends 5 short of the maximum, so there are 12
    // ticks but the last two share a pixel column. By ones the count is 2 to the power 32, more
    // than 32 bits hold.
    const Case cases[] = {
        {"twenty in fives", 0, 20, 5, 5, 5},
        {"the whole range by ones", INT_MIN, INT_MAX, 1, 4294967296, travel + 1},
        {"the whole range in tenths", INT_MIN, INT_MAX, 429496729, 12, 11},
        {"up to the maximum in tenths", 0, INT_MAX, 214748364, 12, 11},
        {"the last steps before the maximum", 2147483600, INT_MAX, 4, 13, 13},
        {"four thousand million in tenths", -2000000000, 2000000000, 400000000, 11, 11},
        {"the maximum below the minimum", 10, 0, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ends are set one at a time because TBM_SETRANGE packs both into 16-bit halves, too
        // small for these values.
        SendMessageW(bar, TBM_SETRANGEMIN, FALSE, c.min);
        SendMessageW(bar, TBM_SETRANGEMAX, FALSE, c.max);
        SendMessageW(bar, TBM_SETTICFREQ, static_cast<WPARAM>(c.frequency), 0);
        SendMessageW(bar, TBM_SETPOS, TRUE, c.min);
        // Paints at once, so the pixels read below belong to this case and not to the one before.
        RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(SendMessageW(bar, TBM_GETNUMTICS, 0, 0), c.ticks);
        RECT thumb{};
        SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        EXPECT_EQ((thumb.left + thumb.right) / 2, 8) << "the thumb at the minimum";
        std::vector<int> columns;
        // Reads one row of pixels just below the thumb, where the ticks are, and leaves out the
        // outermost column at each side.
        for (int x = 1; x < client.right - 1; ++x)
            if (gdi::SurfacePixel(bar, x, thumb.bottom + 2) == GetSysColor(COLOR_BTNTEXT)) columns.push_back(x);
        // This has to stop the test on a mismatch: front() and back() below must not be called on
        // an empty vector.
        ASSERT_EQ(static_cast<int>(columns.size()), c.columns);
        EXPECT_EQ(columns.front(), 8);
        // With the maximum below the minimum the bar counts two ticks, but both fall on the left
        // end, so there is none at the right to look for.
        if (c.max > c.min) {
            EXPECT_EQ(columns.back(), client.right - 8);
        }
    }
}

TEST_F(CommonControlTest, UpDownWritesItsBuddyAndAsksBeforeEachStep) {
    HWND spin = Item(5), buddy = Item(4);
    EXPECT_EQ(SendMessageW(spin, UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(buddy)) << "the control before it";
    RECT b = UiDriver::ScreenRect(buddy), s = UiDriver::ScreenRect(spin);
    EXPECT_EQ(s.left, b.right - 2) << "aligned on the buddy's right edge";
    // The low word is the maximum and the high word the minimum, so this range runs from 1 to 20.
    SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(20, 1));
    SendMessageW(spin, UDM_SETPOS, 0, MAKELPARAM(5, 0));
    EXPECT_EQ(UiDriver::Text(buddy), u"5");
    m_dialog.TakeHeard();
    m_driver.Spin(spin, 2);
    EXPECT_EQ(UiDriver::Text(buddy), u"7");
    auto heard = From(m_dialog.TakeHeard(), 5);
    // Two steps make four messages, a question and a scroll for each: 5 to 6, then 6 to 7. The
    // question carries the step of 1, the scroll the position reached.
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0], (Heard{WM_NOTIFY, 5, static_cast<int>(UDN_DELTAPOS), 1}));
    EXPECT_EQ(heard[1], (Heard{WM_VSCROLL, 5, SB_THUMBPOSITION, 6}));
    // Twenty steps from 7 would lead to 27.
    m_driver.Spin(spin, 20);
    EXPECT_EQ(UiDriver::Position(spin), 20) << "stops at the end";
    m_refuse = true;
    m_driver.Spin(spin, -1);
    EXPECT_EQ(UiDriver::Position(spin), 20) << "the parent refused";
    m_refuse = false;
    m_driver.Key(VK_DOWN);  // the focus is on the buddy, whose arrow keys spin
    EXPECT_EQ(UiDriver::Text(buddy), u"19");
    SetWindowTextW(buddy, u"12");
    EXPECT_EQ(LOWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 12) << "read back from the buddy";
    SetWindowTextW(buddy, u"x");
    // The high word is the error flag; it is set because the buddy's text cannot be read as a
    // position.
    EXPECT_NE(HIWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 0) << "not a number";
    // The 32-bit messages take whole values: here wParam is the minimum and lParam the maximum,
    // the reverse of the packed form above.
    SendMessageW(spin, UDM_SETRANGE32, 0, 5000);
    SendMessageW(spin, UDM_SETPOS32, 0, 1234);
    // The buddy gets a thousands separator, as the control was made without UDS_NOTHOUSANDS.
    EXPECT_EQ(UiDriver::Text(buddy), u"1,234");
}

TEST_F(CommonControlTest, ProgressBarRangePositionAndSteps) {
    HWND bar = Item(6);
    EXPECT_EQ(UiDriver::Range(bar), std::make_pair(0, 100));
    // The answer is the range before the change, the default of 0 to 100.
    EXPECT_EQ(SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 50)), MAKELRESULT(0, 100));
    EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 40, 0), 0);
    // Returns the previous position, 40, while the new one is cut to the maximum of 50.
    EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 80, 0), 40);
    EXPECT_EQ(UiDriver::Position(bar), 50);
    SendMessageW(bar, PBM_SETSTEP, 20, 0);
    SendMessageW(bar, PBM_SETPOS, 40, 0);
    SendMessageW(bar, PBM_STEPIT, 0, 0);
    // 40 + 20 = 60 is 10 past the end of 50, and those 10 are counted again from the minimum.
    EXPECT_EQ(UiDriver::Position(bar), 10) << "a step past the end starts over";
    // Unlike a step, a move by an amount stops at the end of the range: 10 - 30 gives 0 and does
    // not wrap.
    SendMessageW(bar, PBM_DELTAPOS, static_cast<WPARAM>(-30), 0);
    EXPECT_EQ(UiDriver::Position(bar), 0);
}

}  // namespace
}  // namespace qm::test

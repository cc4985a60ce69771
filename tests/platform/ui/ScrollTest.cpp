// Lists and texts longer than their box: the bars, the wheel, the keys and
// the messages that move the view, and clicks that land on what is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/input/InputPath.h"
#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/support/UiDriver.h"

namespace qm::test {
namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

// WS_VISIBLE matters here: the tests click the boxes and read drawn pixels, so the dialog has to
// be on screen.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_VISIBLE;
// Several checks use half of this, 15, as the mark between "still near the start" and "scrolled to
// the end". If a box grew to show 15 items or more, those checks would no longer tell the two
// apart.
constexpr int kItems = 30;
// There is no LBS_SORT, so strings stay in the order they were added and index i holds "item i".
// Sorted, "item 10" would come before "item 2" and every index check would be off.
constexpr DWORD kListStyle = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_TABSTOP;
constexpr DWORD kTableStyle = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;

enum : int { kList = 1, kTable, kPlain, kEnding, kCombo, kText, kFixedTable };

RECT ClientOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

class ScrollTest : public ::testing::Test {
protected:
    // The order of these members counts: the template points at this array and the dialog is built
    // from the template, so each must be declared after the one it uses. kPlain is the list
    // without a bar, kFixedTable the table with LVS_NOSCROLL, and kEnding the list with both bars
    // and no selection.
    const DialogItem m_items[7] = {
        Control(kList, WC_LISTBOX, nullptr, kListStyle | WS_VSCROLL, 5, 5, 80, 60),
        Control(kTable, WC_LISTVIEW, nullptr, kTableStyle, 90, 5, 100, 70),
        Control(kPlain, WC_LISTBOX, nullptr, kListStyle, 195, 5, 60, 60),
        Control(kEnding, WC_LISTBOX, nullptr, kListStyle | LBS_NOSEL | WS_VSCROLL | WS_HSCROLL, 5, 80, 80, 60),
        Control(kCombo, WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 90, 80, 60, 60),
        Control(kText, WC_EDIT, nullptr, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 195, 80, 60, 50),
        Control(kFixedTable, WC_LISTVIEW, nullptr, kTableStyle | LVS_NOSCROLL, 5, 145, 100, 50),
    };
    const DialogTemplate m_template{40, 0x0409, kPopup, 0, 0, 0, 270, 200, u"Scrolling", 9, nullptr, m_items};
    TestDialog m_dialog{m_template};
    UiDriver m_driver;
    HWND Item(int id) { return m_dialog.Item(id); }

    // Puts the same thirty names into all boxes, so one set of expected indices serves the lists,
    // the tables, the combo box and the text alike.
    void SetUp() override {
        m_driver.RunDialogLoop(m_dialog.Hwnd());
        for (int id : {kTable, kFixedTable}) {
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.cx = 60;
            column.pszText = const_cast<LPWSTR>(u"Name");
            SendMessageW(Item(id), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
            column.pszText = const_cast<LPWSTR>(u"Value");
            SendMessageW(Item(id), LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
        }
        std::u16string text;
        for (int i = 0; i < kItems; ++i) {
            const std::u16string name = u"item " + Number(i);
            for (int id : {kList, kPlain, kEnding}) SendMessageW(Item(id), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            SendMessageW(Item(kCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            for (int id : {kTable, kFixedTable}) {
                LVITEMW row{};
                row.mask = LVIF_TEXT;
                // Each row goes in at index i, one past the rows already there, so a row's index
                // is also its number.
                row.iItem = i;
                row.pszText = const_cast<LPWSTR>(name.c_str());
                SendMessageW(Item(id), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
            }
            text += (i ? u"\r\n" : u"") + std::u16string(u"line ") + Number(i);
        }
        SetWindowTextW(Item(kText), text.c_str());
        m_dialog.TakeHeard();
    }

    // Takes the last digit first and puts each further one in front: 29 gives "9", then "29". The
    // loop runs before its test, so 0 gives "0" and not an empty string. Only for numbers from
    // zero up.
    static std::u16string Number(int i) {
        std::u16string n;
        do n.insert(n.begin(), static_cast<char16_t>(u'0' + i % 10));
        while ((i /= 10) > 0);
        return n;
    }

    // The first item shown and how many show whole.
    int Top(HWND hwnd) {
        // The text box answers in lines, the others in items; since each line holds one number,
        // the tests can compare both with the same values.
        if (hwnd == Item(kText)) return static_cast<int>(SendMessageW(hwnd, EM_GETFIRSTVISIBLELINE, 0, 0));
        return static_cast<int>(SendMessageW(hwnd, IsTable(hwnd) ? LVM_GETTOPINDEX : LB_GETTOPINDEX, 0, 0));
    }
    // For lists and tables only. The 4 is the two-pixel border at top and bottom, and the division
    // drops an item that shows in part: a client height of 90 with items 13 high gives 86 / 13 =
    // 6.
    int Page(HWND hwnd) {
        if (IsTable(hwnd)) return static_cast<int>(SendMessageW(hwnd, LVM_GETCOUNTPERPAGE, 0, 0));
        const RECT client = ClientOf(hwnd);
        return static_cast<int>((client.bottom - 4) / SendMessageW(hwnd, LB_GETITEMHEIGHT, 0, 0));
    }
    bool IsTable(HWND hwnd) { return hwnd == Item(kTable) || hwnd == Item(kFixedTable); }
    // Whether item `i` shows whole inside the box.
    bool Shows(HWND hwnd, int i) {
        RECT r{};
        if (IsTable(hwnd)) {
            // LVM_GETITEMRECT reads r.left to learn which part is asked for; the zero set above is
            // LVIR_BOUNDS, the whole row.
            SendMessageW(hwnd, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        } else {
            SendMessageW(hwnd, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        }
        const RECT client = ClientOf(hwnd);
        // Item rectangles move with the view, so an item scrolled off above has a negative top and
        // one further down a bottom beyond the box.
        return r.top >= 0 && r.bottom <= client.bottom;
    }
    // The vertical bar's parts, in the box's client coordinates: the bar lies
    // inside the two-pixel border, its arrows 17 pixels long.
    POINT UpArrow(HWND hwnd) { return POINT{ClientOf(hwnd).right - 10, 10}; }
    // Ten pixels from the edge lies in the middle of the arrow, which covers the distances 2 to
    // 19.
    POINT DownArrow(HWND hwnd) { return POINT{ClientOf(hwnd).right - 10, ClientOf(hwnd).bottom - 10}; }
    // 22 is 2 for the border, 17 for the arrow and 3 more, which lands in the track just above the
    // down arrow. That is a page click only while the thumb is not there.
    POINT TrackBottom(HWND hwnd) { return POINT{ClientOf(hwnd).right - 10, ClientOf(hwnd).bottom - 22}; }
    // The same 22 pixels counted from the top. The point is on the thumb when the view is at its
    // first item, so tests scroll to SB_TOP before they drag from here.
    POINT ThumbAtTop(HWND hwnd) { return POINT{ClientOf(hwnd).right - 10, 22}; }
    // Where the box stops when scrolled to its end.
    int Last(HWND hwnd) {
        // The old position is put back after the end has been read. So EXPECT_EQ(Top(box),
        // Last(box)) works in whichever order the compiler evaluates the two arguments.
        const int top = Top(hwnd);
        SendMessageW(hwnd, WM_VSCROLL, SB_BOTTOM, 0);
        const int last = Top(hwnd);
        // SB_THUMBPOSITION carries the wanted position in the high word of wParam.
        SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, top), 0);
        return last;
    }
};

TEST_F(ScrollTest, TheKeysKeepTheCaretItemInView) {
    // The values -2 and -3 stand for results that depend on the page, which is measured only once
    // the loop has a box. The switch to real indices is made below, at `want`.
    struct Case {
        const char* what;
        std::vector<UINT> keys;
        int selection;  // -1: the last item
    };
    const Case cases[] = {
        {"Down twelve times", std::vector<UINT>(12, VK_DOWN), 12},
        {"End", {VK_END}, -1},
        {"End, then Home", {VK_END, VK_HOME}, 0},
        {"Page Down twice", {VK_HOME, VK_NEXT, VK_NEXT}, -2},
        {"End, then Page Up", {VK_END, VK_PRIOR}, -3},
        {"End, then Up", {VK_END, VK_UP}, kItems - 2},
    };
    for (int id : {kList, kTable}) {
        HWND list = Item(id);
        const int page = Page(list);
        // A page key moves by page - 1 items, so a page of one would make it a step of nothing.
        ASSERT_GT(page, 2);
        ASSERT_LT(page, kItems / 2) << "the box must be shorter than its items";
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (id == kList ? "list box, " : "list view, ") << c.what);
            // Each case starts from the same view, and item 0 must be showing for the driver to
            // pick it with the mouse.
            SendMessageW(list, WM_VSCROLL, SB_TOP, 0);
            if (id == kList) m_driver.SelectListItem(list, 0);
            else m_driver.ClickRow(list, 0);
            for (UINT key : c.keys) m_driver.Key(key);
            // A page step is page - 1 items, so one item stays in sight from the view before. With
            // a page of 6, two steps down from 0 reach 10, and one step up from 29 reaches 24.
            const int want = c.selection == -1 ? kItems - 1
                             : c.selection == -2 ? 2 * (page - 1)
                             : c.selection == -3 ? kItems - 1 - (page - 1)
                                                 : c.selection;
            EXPECT_EQ(UiDriver::Selection(list), want);
            EXPECT_TRUE(Shows(list, want)) << "top " << Top(list) << ", page " << page;
        }
    }
}

TEST_F(ScrollTest, TheWheelScrollsThreeItemsANotchWithinTheList) {
    for (int id : {kList, kTable, kText}) {
        SCOPED_TRACE(testing::Message() << "control " << id);
        HWND box = Item(id);
        // The turns below are meant for the focused box, so each box takes the focus before its
        // wheel checks.
        SetFocus(box);
        // Negative turns go towards the end. One notch gives 3, two more give 9, and one back
        // gives 6.
        m_driver.Wheel(-1);
        EXPECT_EQ(Top(box), 3);
        m_driver.Wheel(-2);
        EXPECT_EQ(Top(box), 9);
        m_driver.Wheel(1);
        EXPECT_EQ(Top(box), 6);
        // A hundred notches ask for 300 items, far more than there are, so the view has to stop at
        // its limit; the turn back tests the other limit in the same way.
        m_driver.Wheel(-100);
        EXPECT_EQ(Top(box), Last(box)) << "no further than the last page";
        EXPECT_GT(Top(box), kItems / 2);
        m_driver.Wheel(100);
        EXPECT_EQ(Top(box), 0);
    }
    // Half notches of a smooth wheel add up.
    HWND list = Item(kList);
    SetFocus(list);
    // A full notch is WHEEL_DELTA, 120. Two turns of 60 make one notch and so three items, which
    // works only if the first half is kept until the second comes. The loop above left this list
    // at 0.
    for (int i = 0; i < 2; ++i) qm::ui::input::WheelTurned(POINT{0, 0}, -60);
    m_driver.Pump();
    EXPECT_EQ(Top(list), 3);
}

// The bar is drawn inside the border, its thumb where the view is; a list
// without a bar in its style shows its items to the border.
TEST_F(ScrollTest, TheBarIsDrawnWithItsThumbWhereTheViewIs) {
    // Pumps first so that pending painting reaches the surface. The surface belongs to the dialog,
    // so the point goes from the box to the screen and then has the dialog's origin taken off: a
    // box point at screen x 123 in a dialog starting at 100 is read at 23.
    auto pixel = [&](HWND box, POINT p) {
        m_driver.Pump();
        POINT origin{0, 0};
        ClientToScreen(box, &p);
        ClientToScreen(m_dialog.Hwnd(), &origin);
        return qm::gdi::SurfacePixel(m_dialog.Hwnd(), p.x - origin.x, p.y - origin.y);
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (int id : {kList, kTable, kText}) {
        SCOPED_TRACE(testing::Message() << "control " << id);
        HWND box = Item(id);
        const RECT c = ClientOf(box);
        // Eight pixels in from the border is the middle of the 17-pixel bar. The two heights lie
        // three pixels into the track, next to the up arrow and next to the down arrow, where the
        // thumb rests at either end.
        const POINT high{c.right - 2 - 8, 2 + 17 + 3}, low{c.right - 2 - 8, c.bottom - 2 - 17 - 3};
        SendMessageW(box, WM_VSCROLL, SB_TOP, 0);
        // The thumb has the button face colour and the track has not, so these two pixels together
        // tell which end the thumb is at.
        EXPECT_EQ(pixel(box, high), face) << "the thumb at the top of the track";
        EXPECT_NE(pixel(box, low), face) << "the track below it";
        SendMessageW(box, WM_VSCROLL, SB_BOTTOM, 0);
        EXPECT_NE(pixel(box, high), face);
        EXPECT_EQ(pixel(box, low), face) << "the thumb at the bottom";
    }
    HWND plain = Item(kPlain);
    const RECT c = ClientOf(plain);
    // The same column where the other boxes have their bar, at half height: here it must show
    // plain background.
    EXPECT_EQ(pixel(plain, POINT{c.right - 2 - 8, c.bottom / 2}), GetSysColor(COLOR_WINDOW));
}

TEST_F(ScrollTest, TheBarsArrowsTrackAndThumbMoveTheView) {
    for (int id : {kList, kTable, kText}) {
        SCOPED_TRACE(testing::Message() << "control " << id);
        HWND box = Item(id);
        m_driver.ClickAt(box, DownArrow(box));
        EXPECT_EQ(Top(box), 1) << "the down arrow";
        // Down goes to 2 and up comes back to 1. Starting the up arrow from 1 would end at 0,
        // which a jump to the top would give as well.
        m_driver.ClickAt(box, DownArrow(box));
        m_driver.ClickAt(box, UpArrow(box));
        EXPECT_EQ(Top(box), 1) << "the up arrow";
        const int before = Top(box);
        m_driver.ClickAt(box, TrackBottom(box));
        // More than two items further cannot be an arrow's step of one, so the click was taken as
        // a page.
        EXPECT_GT(Top(box), before + 2) << "the track below the thumb: a page";
        SendMessageW(box, WM_VSCROLL, SB_TOP, 0);
        // The drag ends at the lower edge of the box, beyond the end of the track, so the thumb
        // must stop at its last position.
        m_driver.Drag(box, ThumbAtTop(box), POINT{ThumbAtTop(box).x, ClientOf(box).bottom});
        const int last = Top(box);
        EXPECT_GT(last, kItems / 2) << "the thumb dragged to the bottom";
        SendMessageW(box, WM_VSCROLL, SB_BOTTOM, 0);
        EXPECT_EQ(Top(box), last) << "dragged to the end, the thumb shows the last page";
        EXPECT_EQ(GetCapture(), nullptr) << "the release lets the mouse go";
    }
    EXPECT_EQ(UiDriver::Selection(Item(kList)), -1) << "clicks on the bar choose nothing";
    EXPECT_EQ(UiDriver::Selection(Item(kTable)), -1);
}

TEST_F(ScrollTest, MessagesScrollToWhatTheyName) {
    HWND list = Item(kList);
    // The top item when the last page is full: with a page of 6 it is 24, and items 24 to 29 show.
    const int last = kItems - Page(list);
    struct Case {
        UINT message;
        WPARAM wParam;
        int top;  // after the message, from the top of the list
    };
    // Positions beyond the end, such as 500 or item 29 as the top, are cut back to the last page.
    // Selecting item 20 moves the view only as far as needed, which leaves 20 on the bottom row:
    // with a page of 6 the top is 15. SB_ENDSCROLL just reports that scrolling is over and moves
    // nothing.
    const Case cases[] = {
        {WM_VSCROLL, SB_LINEDOWN, 1},
        {WM_VSCROLL, SB_PAGEDOWN, Page(list)},
        {WM_VSCROLL, SB_BOTTOM, last},
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 7), 7},
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 500), last},
        {WM_VSCROLL, SB_ENDSCROLL, 0},
        {LB_SETTOPINDEX, 5, 5},
        {LB_SETTOPINDEX, kItems - 1, last},
        {LB_SETCURSEL, 20, 20 - Page(list) + 1},
        {LB_SETCARETINDEX, kItems - 1, last},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << std::hex << c.message << ", " << c.wParam);
        SendMessageW(list, WM_VSCROLL, SB_TOP, 0);
        // The expected tops are all counted from 0, so a case that starts elsewhere would prove
        // nothing.
        ASSERT_EQ(Top(list), 0);
        SendMessageW(list, c.message, c.wParam, 0);
        EXPECT_EQ(Top(list), c.top);
    }
    // Once shown, a selection set again leaves the view alone.
    SendMessageW(list, WM_VSCROLL, SB_TOP, 0);
    SendMessageW(list, LB_SETCURSEL, 20, 0);
    const int top = Top(list);
    // Item 20 was brought to the bottom row, so 19 is the row above it and in sight already.
    SendMessageW(list, LB_SETCURSEL, 19, 0);
    EXPECT_EQ(Top(list), top);

    HWND table = Item(kTable);
    // FALSE asks for the whole row, not a part of it. The view takes the shortest way: coming from
    // above, row 29 ends up at the bottom; going back, row 2 ends up at the top. Index 30 is one
    // past the last row and is refused.
    EXPECT_EQ(SendMessageW(table, LVM_ENSUREVISIBLE, kItems - 1, FALSE), TRUE);
    EXPECT_TRUE(Shows(table, kItems - 1));
    EXPECT_EQ(Top(table), kItems - Page(table));
    EXPECT_EQ(SendMessageW(table, LVM_ENSUREVISIBLE, 2, FALSE), TRUE);
    EXPECT_EQ(Top(table), 2);
    EXPECT_EQ(SendMessageW(table, LVM_ENSUREVISIBLE, kItems, FALSE), FALSE);

    HWND text = Item(kText);
    // The text is only 258 characters long, so 10000 means its end. No EM_SCROLLCARET follows:
    // setting the selection must move the view by itself.
    SendMessageW(text, EM_SETSEL, 10000, 10000);
    EXPECT_GT(Top(text), kItems / 2) << "the caret at the end brings the last line into view";
    SetWindowTextW(text, u"one\r\ntwo");
    EXPECT_EQ(Top(text), 0) << "a new text shows from its start";
}

TEST_F(ScrollTest, AClickAfterScrollingChoosesTheItemUnderThePointer) {
    HWND list = Item(kList);
    SendMessageW(list, LB_SETTOPINDEX, 10, 0);
    RECT first{};
    SendMessageW(list, LB_GETITEMRECT, 10, reinterpret_cast<LPARAM>(&first));
    EXPECT_EQ(first.top, 2) << "the top item is drawn first";
    // A few pixels inside the item's corner, so the click cannot fall on the border or on the item
    // above.
    m_driver.ClickAt(list, POINT{first.left + 5, first.top + 3});
    EXPECT_EQ(UiDriver::Selection(list), 10);
    // The low word of the answer is the index and the high word is set for a point outside the
    // list, so comparing with plain 10 checks both.
    EXPECT_EQ(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, first.top + 3)), 10);

    HWND table = Item(kTable);
    SendMessageW(table, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10), 0);
    RECT row{};
    SendMessageW(table, LVM_GETITEMRECT, 10, reinterpret_cast<LPARAM>(&row));
    // The row's place is taken from the table's own answer, since the header takes up the room
    // above the rows.
    m_driver.ClickAt(table, POINT{row.left + 5, row.top + 3});
    EXPECT_EQ(UiDriver::Selection(table), 10);
    LVHITTESTINFO hit{};
    hit.pt = POINT{row.left + 5, row.top + 3};
    EXPECT_EQ(SendMessageW(table, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 10);
    // Scrolled across, the second column is found where it is drawn.
    SendMessageW(table, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(400, 0));
    SendMessageW(table, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    // SB_BOTTOM has the same value as SB_RIGHT, so on the horizontal bar it means the right end.
    SendMessageW(table, WM_HSCROLL, SB_BOTTOM, 0);
    SendMessageW(table, LVM_GETITEMRECT, 10, reinterpret_cast<LPARAM>(&row));
    EXPECT_LT(row.left, -200) << "the rows move left";
    // Five pixels to either side of the edge between the columns, 400 pixels from the row's left.
    // If the row starts at -300 the edge is at 100 and the points are 95 and 105; a hit test that
    // ignored the scrolling would put both in the first column.
    for (LONG x : {row.left + 395, row.left + 405}) {
        hit.pt = POINT{x, row.top + 3};
        SendMessageW(table, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        EXPECT_EQ(hit.iSubItem, x < row.left + 400 ? 0 : 1) << x;
    }
}

TEST_F(ScrollTest, ABoxWithoutBarsKeepsItsView) {
    HWND plain = Item(kPlain);
    m_driver.SelectListItem(plain, 0);
    // The selection walks on to item 12 although the view must not follow, so keys and selection
    // have to work without the bar.
    for (int i = 0; i < 12; ++i) m_driver.Key(VK_DOWN);
    EXPECT_EQ(UiDriver::Selection(plain), 12);
    EXPECT_EQ(Top(plain), 0);
    m_driver.Wheel(-1);
    SendMessageW(plain, LB_SETCURSEL, 25, 0);
    EXPECT_EQ(Top(plain), 0);
    RECT item{};
    SendMessageW(plain, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    // Only the border is taken off; a list with a bar gives up 17 pixels more.
    EXPECT_EQ(item.right, ClientOf(plain).right - 2) << "no room is kept for a bar";

    HWND fixed = Item(kFixedTable);
    m_driver.ClickRow(fixed, 0);
    m_driver.Key(VK_END);
    EXPECT_EQ(UiDriver::Selection(fixed), kItems - 1);
    EXPECT_EQ(Top(fixed), 0) << "LVS_NOSCROLL";
}

TEST_F(ScrollTest, ANoSelectionListScrollsWithTheKeysBothWays) {
    HWND list = Item(kEnding);
    // An extent wider than the box is what gives the horizontal bar a range to move in.
    SendMessageW(list, LB_SETHORIZONTALEXTENT, 600, 0);
    SetFocus(list);
    m_driver.Key(VK_DOWN);
    // With LBS_NOSEL there is no selection for the keys to move, so each Down scrolls the view by
    // one line.
    m_driver.Key(VK_DOWN);
    EXPECT_EQ(Top(list), 2);
    m_driver.Key(VK_END);
    EXPECT_TRUE(Shows(list, kItems - 1)) << "the last line above the horizontal bar";
    EXPECT_EQ(UiDriver::Selection(list), -1);
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    const RECT client = ClientOf(list);
    EXPECT_EQ(item.right, client.right - 2 - 17) << "the vertical bar";
    EXPECT_EQ(item.left, 2);
    // The left edge of item 0 stands for the horizontal position: it is 2 when not scrolled and
    // falls as the view moves right. Vertical scrolling does not change it.
    auto left = [&] {
        RECT r{};
        SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r.left;
    };
    m_driver.Key(VK_RIGHT);
    // The distance moved is what the edge lost: a left of -6 is a step of 8.
    const LONG step = 2 - left();
    EXPECT_GT(step, 2) << "Right moves a character's width";
    // The width in which items show: the client width less both borders and the vertical bar.
    const LONG page = client.right - 4 - 17;
    // Counted from the right: the border, the vertical bar, the right arrow and three pixels into
    // the track. Ten pixels up from the bottom is the middle of the horizontal bar.
    m_driver.ClickAt(list, POINT{client.right - 2 - 2 * 17 - 3, client.bottom - 10});
    EXPECT_EQ(left(), 2 - step - page) << "the track right of the thumb: a page";
    SendMessageW(list, WM_HSCROLL, SB_TOP, 0);
    // Starts four pixels into the track, on the thumb since the bar was just sent to its left end,
    // and lets go 50 pixels outside the box, so the thumb must stop at its limit.
    m_driver.Drag(list, POINT{2 + 17 + 4, client.bottom - 10}, POINT{client.right + 50, client.bottom - 10});
    // The furthest position leaves one page of the 600 pixels in view. With a page of 129 that is
    // 471, and the left edge is at -469.
    EXPECT_EQ(left(), 2 - (600 - page)) << "the thumb dragged to the end";
    m_driver.Key(VK_HOME);
    EXPECT_EQ(Top(list), 0);
}

TEST_F(ScrollTest, ADropDownListLongerThanItsBoxScrolls) {
    HWND combo = Item(kCombo);
    // cbSize has to be filled in before the call, as GetComboBoxInfo checks it; the rest is for
    // the answer.
    COMBOBOXINFO info{sizeof(COMBOBOXINFO), {}, {}, 0, nullptr, nullptr, nullptr};
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    // The drop-down list is a window of its own. The helpers treat it as a list box, since it is
    // neither a table nor the text.
    HWND list = info.hwndList;
    SendMessageW(combo, CB_SETCURSEL, 20, 0);
    m_driver.Click(combo);
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(Shows(list, 20)) << "the list opens on its selection";
    m_driver.Key(VK_END);
    EXPECT_TRUE(Shows(list, kItems - 1));
    m_driver.Wheel(100);
    EXPECT_EQ(Top(list), 0) << "the wheel scrolls the open list";
    m_driver.ClickAt(list, DownArrow(list));
    EXPECT_EQ(Top(list), 1);
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << "a click on the bar keeps the list open";
    m_driver.Drag(list, ThumbAtTop(list), POINT{ThumbAtTop(list).x, ClientOf(list).bottom});
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << "so does a drag of the thumb";
    // Unlike a list in the dialog, which lets the mouse go after a drag, an open drop-down needs
    // the capture to notice clicks elsewhere.
    EXPECT_EQ(GetCapture(), list) << "the open list keeps the mouse";
    // Item 28 lies near the end, so picking it also proves that the pointer is matched against the
    // scrolled view.
    m_driver.SelectComboItem(combo, kItems - 2);
    EXPECT_EQ(UiDriver::Selection(combo), kItems - 2) << "the item under the pointer, scrolled";
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ScrollTest, AMultiLineTextFollowsItsCaretAndScrollsAlone) {
    HWND text = Item(kText);
    m_driver.Click(text);  // the caret goes to the end
    EXPECT_EQ(Top(text), Last(text));
    EXPECT_GT(Top(text), kItems / 2);
    m_driver.Key(VK_HOME);
    EXPECT_EQ(Top(text), 0);
    for (int i = 0; i < 12; ++i) m_driver.Key(VK_DOWN);
    DWORD caret = 0;
    SendMessageW(text, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    const std::u16string all = UiDriver::Text(text);
    EXPECT_EQ(all.substr(caret, 7), u"line 12") << "Down moves a line";
    const int top = Top(text);
    EXPECT_GT(top, 0);
    // A top line beyond 12 would leave the caret above the view.
    EXPECT_LE(top, 12);
    m_driver.Key(VK_UP);
    EXPECT_EQ(Top(text), top) << "a caret inside the view leaves it where it is";
    m_driver.Key(VK_NEXT);
    m_driver.Key(VK_PRIOR);
    // The wheel moves the view and not the caret. The Shift key that follows must not pull the
    // view back to the caret, which a refresh on every key would do.
    m_driver.Wheel(-1);
    const int scrolled = Top(text);
    m_driver.Key(VK_SHIFT);
    EXPECT_EQ(Top(text), scrolled) << "a key that moves no caret leaves the view";
}

}  // namespace
}  // namespace qm::test

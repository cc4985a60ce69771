// Dialogs from templates: sizes in dialog units, resources by language,
// initial focus, keyboard navigation and nested modal loops.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/base/Resources.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/input/InputPath.h"
#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/support/UiDriver.h"
#include "tests/support/UiLanguage.h"

// The array is declared without a bound, so its length has to come from the separate size symbol.
extern const unsigned char kImage_indicator_bmp[];
extern const unsigned int kImage_indicator_bmpSize;

namespace qm::test {
namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// WS_VISIBLE shows a dialog as soon as it is created; a test that only measures masks it out.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME;

// The resources of this test program: one dialog in two languages.
const DialogItem kLanguageItems[] = {
    {IDOK, WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 10, 10, 50, 14},
};
// Both entries share id 300 and the same items, so the caption alone tells which language was
// picked (0x0409 is US English, 0x0411 Japanese).
const DialogTemplate kProgramDialogs[] = {
    {300, 0x0409, kPopup, 0, 0, 0, 100, 50, u"Settings", 9, nullptr, kLanguageItems},
    {300, 0x0411, kPopup, 0, 0, 0, 100, 50, u"設定", 9, nullptr, kLanguageItems},
};
const qm::res::ImageResource kProgramImages[] = {
    {209, qm::res::ImageKind::Bitmap, {kImage_indicator_bmp, kImage_indicator_bmpSize}},
};
const qm::res::ModuleResources kProgramResources = {{}, {}, nullptr, kProgramDialogs, kProgramImages};

TEST(DialogTemplateTest, DialogUnitsGiveThePixelSizes) {
    // The set-up frame: 430 x 303 units measure 752 x 418 pixels.
    const DialogItem items[] = {Control(1, WC_BUTTON, u"b", BS_PUSHBUTTON, 7, 7, 50, 14)};
    // Dialog units scale with the dialog font, so the expected pixels hold only for this face at 9
    // points.
    const DialogTemplate frame{703, 0x0409, kPopup & ~WS_VISIBLE, 0, 0, 0, 430, 303, nullptr, 9, u"MS UI Gothic", items};
    TestDialog dialog(frame);
    ASSERT_NE(dialog.Hwnd(), nullptr);
    RECT r = UiDriver::ScreenRect(dialog.Hwnd());
    EXPECT_EQ(r.right - r.left, 752);
    EXPECT_EQ(r.bottom - r.top, 418);
    // Position and size convert each on their own, as MapDialogRect converts each corner.
    RECT at{7, 7, 50, 14};
    // The rectangle carries x, y, width and height instead of two corners. Left and right scale by
    // the horizontal unit, top and bottom by the vertical one, so at.right comes out as a width
    // and at.bottom as a height.
    ASSERT_TRUE(MapDialogRect(dialog.Hwnd(), &at));
    RECT item{};
    GetWindowRect(dialog.Item(1), &item);
    // Offsets from the dialog's screen rectangle are compared with no allowance for a border or
    // caption.
    EXPECT_EQ(item.left - r.left, at.left);
    EXPECT_EQ(item.top - r.top, at.top);
    EXPECT_EQ(item.right - item.left, at.right);
    EXPECT_EQ(item.bottom - item.top, at.bottom);
    RECT none{};
    EXPECT_FALSE(MapDialogRect(dialog.Item(1), &none)) << "only a dialog has dialog units";
}

TEST(DialogTemplateTest, ResourceDialogsFollowTheUiLanguageAndPicturesAreCompiledIn) {
    // A named local keeps the registration alive for the whole test; the lookups below pass a null
    // module and depend on it.
    const qm::res::Registration registration(&kProgramResources);
    struct Case {
        const char* lang;
        std::u16string caption;
    };
    // There is no German entry, so de_DE falls back to the English one. The language is set before
    // each creation because that is when the template is chosen.
    for (const Case& c : {Case{"ja_JP.UTF-8", u"設定"}, Case{"en_US.UTF-8", u"Settings"}, Case{"de_DE.UTF-8", u"Settings"}}) {
        UiLanguage language(c.lang);
        // The null parameter leaves ModalHandlerProc without a handler, so it answers only
        // WM_INITDIALOG.
        HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(300), nullptr, &ModalHandlerProc, 0);
        ASSERT_NE(dialog, nullptr) << c.lang;
        EXPECT_EQ(UiDriver::Text(dialog), c.caption) << c.lang;
        EXPECT_NE(GetDlgItem(dialog, IDOK), nullptr);
        DestroyWindow(dialog);
    }
    EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(301), nullptr, &ModalHandlerProc, 0), nullptr);
    // A picture compiled in from its file.
    const qm::res::ImageResource* image = qm::res::FindImage(nullptr, 209, qm::res::ImageKind::Bitmap);
    ASSERT_NE(image, nullptr);
    // A fatal check, so a wrong size stops the test before the bytes are indexed. The leading 'B'
    // 'M' shows that the bitmap's file header is kept.
    ASSERT_EQ(image->bytes.size(), 70u);
    EXPECT_EQ(image->bytes[0], 'B');
    EXPECT_EQ(image->bytes[1], 'M');
    // The kind is part of the key: 209 exists as a bitmap, so asking for an icon finds nothing.
    EXPECT_EQ(qm::res::FindImage(nullptr, 209, qm::res::ImageKind::Icon), nullptr);
    // With no dialog 301 the modal call cannot start and reports -1 instead of a result from
    // EndDialog.
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(301), nullptr, &ModalHandlerProc, 0), -1);
}

TEST(DialogTemplateTest, InitDataFillsListsAndItemsAnswerById) {
    const WCHAR* const steps[] = {u"1um", u"10um", u"100um", u"500um"};
    // The combo box is written out in full because Control takes no list of strings; it must
    // therefore name WS_VISIBLE itself.
    const DialogItem items[] = {
        {368, WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE, 0, 5, 5, 60, 80, steps},
        Control(10, WC_EDIT, u" -42 ", ES_AUTOHSCROLL | WS_TABSTOP, 5, 30, 60, 12),
        Control(11, WC_BUTTON, u"Check", BS_AUTOCHECKBOX | WS_TABSTOP, 5, 50, 60, 12),
    };
    const DialogTemplate t{1, 0x0409, kPopup, 0, 0, 0, 100, 80, u"Items", 9, nullptr, items};
    TestDialog dialog(t);
    EXPECT_EQ(UiDriver::Items(dialog.Item(368)), (std::vector<std::u16string>{u"1um", u"10um", u"100um", u"500um"}));
    EXPECT_EQ(GetDlgCtrlID(dialog.Item(10)), 10);
    BOOL ok = FALSE;
    // Blanks around the number are accepted. The function returns an unsigned value, so the cast
    // brings back the sign.
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog.Hwnd(), 10, &ok, TRUE)), -42);
    EXPECT_TRUE(ok);
    struct IntCase {
        const WCHAR* text;
        BOOL isSigned;
        BOOL ok;
        UINT value;
    };
    // Failed conversions give 0 with ok FALSE: a minus sign when unsigned, trailing letters, empty
    // text, and 2147483648, one past the signed maximum. 4294967295 is the largest unsigned value
    // that fits, and -2147483648 comes back as the bit pattern 0x80000000.
    for (const IntCase& c : {IntCase{u"17", FALSE, TRUE, 17}, IntCase{u"-1", FALSE, FALSE, 0}, IntCase{u"12a", TRUE, FALSE, 0},
                             IntCase{u"", TRUE, FALSE, 0}, IntCase{u"2147483648", TRUE, FALSE, 0},
                             IntCase{u"4294967295", FALSE, TRUE, 4294967295u}, IntCase{u"-2147483648", TRUE, TRUE, 0x80000000u}}) {
        SetDlgItemTextW(dialog.Hwnd(), 10, c.text);
        EXPECT_EQ(GetDlgItemInt(dialog.Hwnd(), 10, &ok, c.isSigned), c.value) << static_cast<int>(c.text[0]);
        EXPECT_EQ(ok, c.ok);
    }
    // As unsigned, -5 is 4294967291; the final TRUE is what makes it be written with a minus sign.
    EXPECT_TRUE(SetDlgItemInt(dialog.Hwnd(), 10, static_cast<UINT>(-5), TRUE));
    WCHAR text[16];
    GetDlgItemTextW(dialog.Hwnd(), 10, text, 16);
    EXPECT_EQ(std::u16string(text), u"-5");
    CheckDlgButton(dialog.Hwnd(), 11, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog.Hwnd(), 11), BST_CHECKED);
    EXPECT_EQ(GetDlgItem(dialog.Hwnd(), 999), nullptr);
}

// A dialog with a label, an edit, a group of three radio buttons, a check
// box, a disabled button, a hidden one and OK / Cancel.
class NavigationTest : public ::testing::Test {
protected:
    // WS_GROUP opens a group that runs to the next item with that style, so 102 to 104 form the
    // radio group and 105 ends it. Only 102 of the three is a tab stop. Item 107 is written
    // without Control, which would add WS_VISIBLE. The mnemonic letters N, A, B, D and C are all
    // different, so each one has a single target.
    const DialogItem m_items[10] = {
        Control(100, WC_STATIC, u"&Name:", SS_LEFT, 5, 5, 30, 10),
        Control(101, WC_EDIT, u"", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 40, 5, 60, 12),
        Control(102, WC_BUTTON, u"Radio &A", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 5, 20, 60, 10),
        Control(103, WC_BUTTON, u"Radio &B", BS_AUTORADIOBUTTON, 5, 32, 60, 10),
        Control(104, WC_BUTTON, u"Radio &D", BS_AUTORADIOBUTTON, 5, 44, 60, 10),
        Control(105, WC_BUTTON, u"&Check", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 5, 56, 60, 10),
        Control(106, WC_BUTTON, u"Off", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 70, 56, 30, 12),
        {107, WC_BUTTON, u"Hidden", BS_PUSHBUTTON | WS_TABSTOP, 0, 70, 40, 30, 12},
        Control(IDOK, WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 5, 80, 40, 14),
        Control(IDCANCEL, WC_BUTTON, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 50, 80, 40, 14),
    };
    // Members are initialized in the order declared: the items must exist before the template that
    // names them, and the template before the dialog made from it.
    const DialogTemplate m_template{2, 0x0409, kPopup, 0, 10, 10, 120, 100, u"Navigation", 9, nullptr, m_items};
    TestDialog m_dialog{m_template};
    UiDriver m_driver;

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running against a missing window.
        ASSERT_NE(m_dialog.Hwnd(), nullptr);
        m_driver.RunDialogLoop(m_dialog.Hwnd());
    }
    // Returns 0 when nothing has the focus, an id that no item here uses.
    int FocusId() { return GetFocus() ? GetDlgCtrlID(GetFocus()) : 0; }
};

// Item 100 is a static without WS_TABSTOP, so the first stop is the edit after it.
TEST_F(NavigationTest, FirstTabStopHasTheFocusAfterInit) { EXPECT_EQ(FocusId(), 101); }

TEST_F(NavigationTest, TabAndShiftTabVisitReachableTabStopsAndWrap) {
    std::vector<int> forward, backward;
    for (int i = 0; i < 5; ++i) {
        m_driver.Key(VK_TAB);
        forward.push_back(FocusId());
    }
    // There are five reachable stops, so five presses end where they began, at 101, and the
    // backward run starts from the same place. Radios 103 and 104 are passed over for lack of
    // WS_TABSTOP.
    EXPECT_EQ(forward, (std::vector<int>{102, 105, IDOK, IDCANCEL, 101})) << "disabled and hidden stops are skipped";
    for (int i = 0; i < 5; ++i) {
        m_driver.Key(VK_TAB, true);
        backward.push_back(FocusId());
    }
    EXPECT_EQ(backward, (std::vector<int>{IDCANCEL, IDOK, 105, 102, 101}));
    m_driver.Type(m_dialog.Item(101), u"ab");
    // Leaving the edit and coming back makes the selection a result of tabbing, not of the typing
    // before it.
    m_driver.Key(VK_TAB);
    m_driver.Key(VK_TAB, true);
    DWORD start = 0, end = 0;
    SendMessageW(m_dialog.Item(101), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 2u) << "tabbing into an edit selects its text";
}

TEST_F(NavigationTest, ArrowsMoveInsideTheGroupAndCheckAutoRadios) {
    SetFocus(m_dialog.Item(102));
    // Drops whatever setting the focus reported, so that only the arrow keys' messages are counted
    // below.
    m_dialog.TakeHeard();
    struct Step {
        UINT key;
        int focus;
    };
    // The third Down wraps from 104 to 102 and the Up after it wraps back to 104. Each move must
    // also uncheck the radio it left.
    for (const Step& s : {Step{VK_DOWN, 103}, Step{VK_DOWN, 104}, Step{VK_DOWN, 102}, Step{VK_UP, 104}, Step{VK_LEFT, 103}}) {
        m_driver.Key(s.key);
        EXPECT_EQ(FocusId(), s.focus);
        for (int id : {102, 103, 104})
            EXPECT_EQ(IsDlgButtonChecked(m_dialog.Hwnd(), id), id == s.focus ? 1u : 0u) << "radio " << id;
    }
    auto heard = m_dialog.TakeHeard();
    std::vector<int> clicked;
    for (const Heard& h : heard)
        if (h.message == WM_COMMAND && h.code == BN_CLICKED) clicked.push_back(h.id);
    // One click for each arrow key, in the order of the focus moves; other notifications are
    // filtered out above.
    EXPECT_EQ(clicked, (std::vector<int>{103, 104, 102, 104, 103}));
    m_driver.Key(VK_TAB);
    EXPECT_EQ(FocusId(), 105);
    // 103 was not a tab stop in its template, yet it is reached from 105 because the last arrow
    // left it checked.
    m_driver.Key(VK_TAB, true);
    EXPECT_EQ(FocusId(), 103) << "Tab enters a radio group at its checked button";
}

TEST_F(NavigationTest, EnterAndEscapeSendTheDefaultAndCancelCommands) {
    struct Case {
        int focus;
        UINT key;
        bool cancelDisabled;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {101, VK_RETURN, false, {IDOK}},            // the default button
        {IDCANCEL, VK_RETURN, false, {IDCANCEL}},   // a focused push button is pressed instead
        {101, VK_ESCAPE, false, {IDCANCEL}},
        {101, VK_ESCAPE, true, {}},                 // a disabled Cancel takes no Escape
    };
    for (const Case& c : cases) {
        // Set on every pass, so a row does not inherit the enabled state of the row before.
        EnableWindow(m_dialog.Item(IDCANCEL), !c.cancelDisabled);
        SetFocus(m_dialog.Item(c.focus));
        // Comes after the focus change, whose own notifications would otherwise be mixed with
        // those of the key.
        m_dialog.TakeHeard();
        m_driver.Key(c.key);
        std::vector<int> commands;
        for (const Heard& h : m_dialog.TakeHeard())
            if (h.message == WM_COMMAND && h.code == BN_CLICKED) commands.push_back(h.id);
        EXPECT_EQ(commands, c.commands) << "focus " << c.focus << " key " << c.key;
    }
    // The reply holds the id in its low word and a flag in its high word, hence LOWORD.
    EXPECT_EQ(LOWORD(SendMessageW(m_dialog.Hwnd(), DM_GETDEFID, 0, 0)), IDOK);
    SendMessageW(m_dialog.Hwnd(), DM_SETDEFID, IDCANCEL, 0);
    // The last row left Cancel disabled; it has to be enabled again before Enter can press it as
    // the new default.
    EnableWindow(m_dialog.Item(IDCANCEL), TRUE);
    SetFocus(m_dialog.Item(101));
    m_dialog.TakeHeard();
    m_driver.Key(VK_RETURN);
    // back() on an empty vector is undefined, so the check before it is fatal.
    ASSERT_FALSE(m_dialog.HeardSoFar().empty());
    EXPECT_EQ(m_dialog.HeardSoFar().back(), (Heard{WM_COMMAND, IDCANCEL, BN_CLICKED}));
    // Moving the default also takes the default style off the old button. The mask keeps only the
    // button type bits of the style.
    EXPECT_EQ(GetWindowLongW(m_dialog.Item(IDOK), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_PUSHBUTTON));
}

TEST_F(NavigationTest, MnemonicsClickButtonsAndLabelsFocusTheirControl) {
    SetFocus(m_dialog.Item(IDOK));
    m_driver.Key('B', false, false, true);
    EXPECT_EQ(FocusId(), 103);
    EXPECT_EQ(IsDlgButtonChecked(m_dialog.Hwnd(), 103), 1u);
    m_driver.Key('N', false, false, true);
    EXPECT_EQ(FocusId(), 101) << "a label's mnemonic focuses the control after it";
    // A push button takes no characters, which lets the plain letter act as a mnemonic.
    SetFocus(m_dialog.Item(IDOK));
    m_dialog.TakeHeard();
    qm::ui::input::KeyPressed('C', "c");  // a plain letter where the focus takes no characters
    qm::ui::input::KeyReleased('C');
    // The key was fed to the input path directly, so the messages are pumped before the result is
    // read.
    m_driver.Pump();
    EXPECT_EQ(IsDlgButtonChecked(m_dialog.Hwnd(), 105), 1u);
    m_driver.Type(m_dialog.Item(101), u"c");
    EXPECT_EQ(UiDriver::Text(m_dialog.Item(101)), u"c") << "an edit keeps its letters";
    // Had the typed letter also acted as a mnemonic, the auto check box would have toggled back to
    // 0.
    EXPECT_EQ(IsDlgButtonChecked(m_dialog.Hwnd(), 105), 1u);
}

// Nested modal dialogs return in order while the owner's thread keeps
// serving a worker's posts and sends.
TEST(ModalDialogTest, NestedModalLoopsReturnInOrderAndServeTheOwnersThread) {
    UiDriver driver;
    const DialogItem ownerItems[] = {Control(1, WC_BUTTON, u"Open", BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 40, 14),
                                     Control(2, WC_EDIT, u"", WS_TABSTOP, 5, 25, 40, 12)};
    const DialogTemplate ownerTemplate{10, 0x0409, kPopup, 0, 0, 0, 100, 60, u"Owner", 9, nullptr, ownerItems};
    const DialogItem innerItems[] = {Control(IDOK, WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 5, 40, 14),
                                     Control(3, WC_BUTTON, u"More", BS_PUSHBUTTON | WS_TABSTOP, 50, 5, 40, 14)};
    const DialogTemplate innerTemplate{11, 0x0409, kPopup, 0, 0, 0, 100, 40, u"Inner", 9, nullptr, innerItems};

    std::atomic<int> posts{0}, sends{0};
    // Filled only by dialog handlers on the test's own thread, so it needs no lock.
    std::vector<std::string> order;
    TestDialog::Handler innermost = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK) EndDialog(hwnd, 7);
        return message == WM_INITDIALOG;
    };
    // Button 3 opens a second dialog from the same template, owned by this one. The call returns 7
    // only after the innermost dialog has ended; this dialog then ends with 7 + 1 = 8, which the
    // owner records last.
    TestDialog::Handler inner = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == 3) {
            // The handler's address travels as the init parameter. The handlers are locals of the
            // test, which outlive these blocking calls.
            INT_PTR r = DialogBoxIndirectParamW(nullptr, &innerTemplate, hwnd, &ModalHandlerProc,
                                                reinterpret_cast<LPARAM>(&innermost));
            order.push_back("innermost returned " + std::to_string(r));
            EndDialog(hwnd, r + 1);
        }
        return message == WM_INITDIALOG;
    };
    HWND ownerHwnd = nullptr;
    TestDialog owner(ownerTemplate, nullptr, [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == 1) {
            INT_PTR r = DialogBoxIndirectParamW(nullptr, &innerTemplate, hwnd, &ModalHandlerProc,
                                                reinterpret_cast<LPARAM>(&inner));
            order.push_back("inner returned " + std::to_string(r));
        }
        if (message == WM_USER + 1) ++posts;
        if (message == WM_USER + 2) {
            ++sends;
            // A dialog procedure's return value only says that the message was handled. The answer
            // for the sender goes into DWLP_MSGRESULT, so the worker's SendMessageW returns 55.
            SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 55);
            return TRUE;
        }
        return message == WM_INITDIALOG;
    });
    ownerHwnd = owner.Hwnd();
    driver.RunDialogLoop(ownerHwnd);
    // The focus starts on the edit, so finding it on the button at the end is the work of the
    // click and not of the initial focus.
    SetFocus(owner.Item(2));

    std::atomic<bool> workerDone{false};
    std::atomic<LRESULT> sendResult{0};
    std::thread worker;
    driver.OnModalDialog([&](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(ownerHwnd)) << "the owner is disabled under a modal dialog";
        EXPECT_EQ(UiDriver::Text(dialog), u"Inner");
        EXPECT_FALSE(qm::ui::input::TakesInput(owner.Item(1)));
        // SendMessageW blocks the worker until this thread dispatches the message. Joining here
        // would therefore deadlock; the wait below pumps messages instead, and the join comes
        // after the dialogs have ended.
        worker = std::thread([&] {
            PostMessageW(ownerHwnd, WM_USER + 1, 0, 0);
            sendResult = SendMessageW(ownerHwnd, WM_USER + 2, 0, 0);
            workerDone = true;
        });
        // Both conditions are needed: workerDone shows that the send was answered, posts that the
        // posted message was dispatched too.
        EXPECT_TRUE(qm::ui::PumpUntil([&] { return workerDone.load() && posts.load() == 1; }));
        driver.Click(dialog, 3);
    });
    driver.OnModalDialog([&](HWND dialog) {
        // The click on button 3 opened the second dialog while the first was still in its loop, so
        // both are listed.
        EXPECT_EQ(qm::ui::ModalDialogs().size(), 2u);
        driver.Key(VK_RETURN);  // the innermost dialog's default button
        // EndDialog hides the window at once, before the modal call returns.
        EXPECT_FALSE(IsWindowVisible(dialog));
    });
    // The dialogs run inside the owner's WM_COMMAND handler, so both results are recorded once the
    // click has been handled.
    driver.Click(owner.Item(1));
    worker.join();
    EXPECT_EQ(order, (std::vector<std::string>{"innermost returned 7", "inner returned 8"}));
    EXPECT_EQ(sends.load(), 1);
    EXPECT_EQ(sendResult.load(), 55);
    EXPECT_TRUE(IsWindowEnabled(ownerHwnd));
    EXPECT_TRUE(qm::ui::ModalDialogs().empty());
    EXPECT_EQ(GetFocus(), owner.Item(1)) << "the owner's focus comes back to the button that was clicked";
}

TEST(ModalDialogTest, EndDialogDuringInitReturnsWithoutShowingAndQuitPassesOut) {
    const DialogTemplate t{12, 0x0409, kPopup, 0, 0, 0, 50, 30, u"Quick", 9, nullptr, {}};
    bool shown = false;
    TestDialog::Handler ends = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> INT_PTR {
        // Ending the dialog before its loop starts still delivers 3 to the caller, and WS_VISIBLE
        // in the template does not get it shown.
        if (message == WM_INITDIALOG) EndDialog(hwnd, 3);
        if (message == WM_SHOWWINDOW) shown = true;
        return FALSE;
    };
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, nullptr, &ModalHandlerProc, reinterpret_cast<LPARAM>(&ends)), 3);
    EXPECT_FALSE(shown);

    // A WM_QUIT inside a modal loop ends it and is posted again for the loop outside.
    auto previous = qm::ui::SetModalDialogHook([](HWND) { PostQuitMessage(4); });
    TestDialog::Handler plain = [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; };
    // This handler does not call EndDialog, so the quit message is what ends the loop.
    DialogBoxIndirectParamW(nullptr, &t, nullptr, &ModalHandlerProc, reinterpret_cast<LPARAM>(&plain));
    // The hook is put back before the checks, so later dialogs do not post a quit as well.
    qm::ui::SetModalDialogHook(std::move(previous));
    MSG msg{};
    // Peeking does not block if the message is absent, and removing it keeps it from ending a
    // later loop on this thread. Its wParam carries the exit code.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 4u);
}

TEST(DialogTemplateTest, CenterWindowCentresOnTheOwnerOrTheScreen) {
    const DialogTemplate big{13, 0x0409, kPopup | DS_CENTER, 0, 0, 0, 200, 100, u"Centred", 9, nullptr, {}};
    TestDialog screen(big);
    RECT r = UiDriver::ScreenRect(screen.Hwnd());
    // The centre (640, 512) is that of a 1280 x 1024 screen.
    EXPECT_EQ((r.left + r.right) / 2, 640);
    EXPECT_EQ((r.top + r.bottom) / 2, 512);
    // Made without DS_CENTER, so its position comes from the explicit call below.
    const DialogTemplate small{14, 0x0409, kPopup, 0, 0, 0, 40, 20, u"Small", 9, nullptr, {}};
    TestDialog owned(small, screen.Hwnd());
    ASSERT_TRUE(qm::ui::CenterWindow(owned.Hwnd()));
    RECT o = UiDriver::ScreenRect(owned.Hwnd());
    // Halving odd sizes drops a pixel, hence the tolerance of 1.
    EXPECT_NEAR((o.left + o.right) / 2, (r.left + r.right) / 2, 1);
    EXPECT_NEAR((o.top + o.bottom) / 2, (r.top + r.bottom) / 2, 1);
    // The owner's centre moves to (-250, -250), so centring on it would put the small dialog
    // beyond the top left corner.
    MoveWindow(screen.Hwnd(), -300, -300, 100, 100, FALSE);
    qm::ui::CenterWindow(owned.Hwnd());
    o = UiDriver::ScreenRect(owned.Hwnd());
    EXPECT_EQ(o.left, 0) << "kept on the screen";
    EXPECT_EQ(o.top, 0);
}

}  // namespace
}  // namespace qm::test

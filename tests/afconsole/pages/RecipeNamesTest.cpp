// The recipe-names page: names checked before they go to the unit, Set and
// Enter per row, and the service codes in their rows only.
#include <gtest/gtest.h>

#include "afconsole/pages/ServiceCodes.h"
#include "platform/base/PrivateProfile.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/afconsole/core/RecipeRefresh.h"
#include "tests/afconsole/pages/RecipePagesFixture.h"

namespace qm::test {
namespace {

// Drives the recipe-names page by typing and clicking, then compares the commands the unit
// received, the text left in the edit and the name the emulated unit holds. ConnectAndShow comes
// before any use of the page, because it starts the console and brings the page up. Sent() empties
// the command log as it reads it, so an expectation covers only what happened since the previous
// one. Renamed() supplies the whole traffic of an accepted name; an empty list stands for a name
// that was refused or a code that sends nothing.
class RecipeNames : public RecipePagesFixture {
protected:
    // Codes written by another test would change which names are ordinary. Removing a file that is
    // not there is no error, so this also works on a fresh folder.
    void SetUp() override {
        RecipePagesFixture::SetUp();
        // Each test starts from the codes the console always answered to.
        std::filesystem::remove(*HostPath(kServiceCodesFile));
    }
    void ConnectAndShow(const ConnectionKind& kind) {
        Connect(kind);
        m_dlg->ShowPage(6);
        ::SetActiveWindow(m_dlg->m_hWnd);
        ASSERT_TRUE(ui::PumpUntilQuiescent());
    }
    Tab06& Page() { return m_dlg->m_tab06; }
    // Rows count from 0. The edits' ids come from a table, while the Set buttons are reached by
    // adding the row to the first button's id, so those ids must stay consecutive.
    HWND Edit(int row) { return Item(Page(), static_cast<int>(IDC_TAB06_NEW[row])); }
    // False means the typing or the click failed, not that the page refused the name; if the
    // typing fails, Set is not clicked.
    bool SetName(int row, const std::u16string& text) {
        return TypeInto(Edit(row), text) && m_ui.Click(Page().m_hWnd, static_cast<int>(IDC_TAB06_SET1) + row);
    }
    std::string UnitName(int row) {
        std::string name;
        m_device->WithModel([&](emulator::ControllerModel& model) {
            name = Unit(model).Autofocus().Customise().RecipeName(row);
        });
        return name;
    }
    // A rename is followed by the read of every name and the lists' refresh.
    std::vector<std::string> Renamed(const std::string& command) {
        // The address is read from the dialog's status at the moment of the call, so a console
        // must already be running.
        return Then({command}, RecipeNamesRefresh(0, m_dlg->m_status.m_nRevoAddress));
    }
};

// A suite of its own, since googletest does not let TEST_F and TEST_P share one; the helpers are
// inherited.
class RecipeNamesOnEachKind : public RecipeNames, public testing::WithParamInterface<size_t> {};
// The values are indices into BothConnectionKinds(): 0 is the unit alone, 1 the unit behind the
// controller. A further kind needs a further value here.
INSTANTIATE_TEST_SUITE_P(Kinds, RecipeNamesOnEachKind, testing::Values(0u, 1u), KindName);

TEST_P(RecipeNamesOnEachKind, ANameIsCheckedThenSentAndTheEditKeepsIt) {
    ConnectAndShow(BothConnectionKinds()[GetParam()]);
    struct Case {
        int row;
        std::u16string name;
        const char16_t* refusal;  // null: sent
        std::string sent;
        bool pasted = false;  // put into the edit whole, as a paste does: a tab could not be typed
    };
    const char16_t* const kOneByte = u"Enter up to 15 Englich one byte characters.";
    // A to O is 15 characters and is sent; A to P is 16 and is refused. In "A\tB,C" the tab comes
    // before the comma, so the one-byte message wins over the comma's. Space and tilde, the two
    // ends of printable ASCII, are accepted. The literal with \x01 is split because the d after it
    // would otherwise be read as another hex digit.
    const Case cases[] = {
        {0, u"ABCDEFGHIJKLMNO", nullptr, "cI2S20,0,ABCDEFGHIJKLMNO"},
        {0, u"ABCDEFGHIJKLMNOP", kOneByte, ""},
        {3, u"WAFER-A", nullptr, "cI2S20,3,WAFER-A"},
        {3, u"A,B", u"[,] is not available.", ""},
        {4, u"ウエハ,A", kOneByte, ""},  // the first offending character decides
        {4, u"é", kOneByte, ""},
        {4, u"ABCDEFGHIJKLMé", kOneByte, ""},  // 14 characters, 16 bytes
        {0, u"", nullptr, "cI2S20,0,"},
        // Control characters are no part of a name.
        {1, u"ab\tc\x01" u"d", kOneByte, "", true},
        {1, u"AB\x7F", kOneByte, "", true},
        {1, u"LOT\r\n7", kOneByte, "", true},
        {1, u"A\tB,C", kOneByte, "", true},
        {1, u"A B~", nullptr, "cI2S20,1,A B~", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CString(c.name.c_str()).Utf8()));
        if (c.refusal != nullptr) m_ui.ExpectMessageBox(c.refusal, IDOK);
        // Typing would not do for the line break either: a carriage return counts as Enter in
        // these edits and would start the rename halfway through the text.
        if (c.pasted) {
            ::SetWindowTextW(Edit(c.row), c.name.c_str());
            ASSERT_TRUE(m_ui.Click(Page().m_hWnd, static_cast<int>(IDC_TAB06_SET1) + c.row));
        } else {
            ASSERT_TRUE(SetName(c.row, c.name));
        }
        // A refusal must send nothing at all, not even the read of the names that follows a
        // rename.
        EXPECT_EQ(Sent(), c.refusal != nullptr ? std::vector<std::string>{} : Renamed(c.sent));
        EXPECT_EQ(UiDriver::Text(Edit(c.row)), c.name);
        if (c.refusal == nullptr) {
            EXPECT_EQ(UnitName(c.row), CString(c.name.c_str()).Utf8());
        } else {
            // The mask keeps only the icon bits of the box's type, leaving out its buttons.
            EXPECT_EQ(m_ui.MessageBoxes().back().m_type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
        }
    }
}

TEST_F(RecipeNames, MessagesInJapaneseForTheJapaneseUser) {
    ConnectAndShow(BothConnectionKinds()[0]);
    // Switched after the page is up, so the message's language has to be chosen when the name is
    // refused.
    m_dlg->m_nLanguage = 411;
    m_ui.ExpectMessageBox(u"半角英数15文字以内で入力してください。", IDOK);
    ASSERT_TRUE(SetName(1, u"ABCDEFGHIJKLMNOP"));
    m_ui.ExpectMessageBox(u",は使用できません。", IDOK);
    ASSERT_TRUE(SetName(1, u"A,B"));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(RecipeNames, EnterInARowsEditRenamesThatRecipeOnly) {
    ConnectAndShow(BothConnectionKinds()[0]);
    // The trailing \r is the Enter key. It triggers the rename of row 6 and is not part of the
    // name sent.
    ASSERT_TRUE(TypeInto(Edit(6), u"LOT7\r"));
    EXPECT_EQ(Sent(), Renamed("cI2S20,6,LOT7"));
    EXPECT_EQ(UnitName(6), "LOT7");
    // Enter on a Set button: swallowed, nothing runs.
    ::SetFocus(Item(Page(), static_cast<int>(IDC_TAB06_SET1) + 2));
    ASSERT_TRUE(m_ui.Key(VK_RETURN));
    EXPECT_TRUE(Sent().empty());
    // Enter that nothing takes becomes IDOK in a dialog, and the default answer to that closes it.
    EXPECT_TRUE(Page().IsWindowVisible());
}

TEST_P(RecipeNamesOnEachKind, ServiceCodesActOnlyInTheirRows) {
    ConnectAndShow(BothConnectionKinds()[GetParam()]);
    m_device->WithModel([&](emulator::ControllerModel& model) { Unit(model).Autofocus().Customise().SetDigest("1A2B3C"); });
    RECT before{};
    m_dlg->GetWindowRect(&before);

    ASSERT_TRUE(SetName(0, u"velup_digest"));
    EXPECT_EQ(Sent(), std::vector<std::string>{"rBLA"});
    EXPECT_EQ(UiDriver::Text(Edit(0)), u"1A2B3C");
    // The digest replaced the text in the edit only; the recipe kept its name.
    EXPECT_EQ(UnitName(0), "Recipe1");

    // The same codes in the other row are ordinary names. "velup" in row 0 also begins both of
    // that row's codes, so the rename shows that the whole text is compared.
    ASSERT_TRUE(SetName(9, u"velup_digest"));
    EXPECT_EQ(Sent(), Renamed("cI2S20,9,velup_digest"));
    ASSERT_TRUE(SetName(0, u"velup"));
    EXPECT_EQ(Sent(), Renamed("cI2S20,0,velup"));
    ASSERT_TRUE(SetName(9, u"velup_closer"));
    EXPECT_EQ(Sent(), Renamed("cI2S20,9,velup_closer"));
    m_ui.ExpectMessageBox(u"Processing after the end of an inspection is performed.", IDNO);
    ASSERT_TRUE(SetName(0, u"velup_closer"));
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(m_dlg->IsWindowVisible());

    // Row 10's code uncovers the command console: the window reaches 15
    // pixels past the Send button, same height, and stays on the screen:
    // moved left as far as the pane's right end needs, no further.
    ASSERT_TRUE(SetName(9, u"velup"));
    EXPECT_TRUE(Sent().empty());
    RECT after{};
    RECT send{};
    m_dlg->GetWindowRect(&after);
    ::GetWindowRect(UiDriver::Item(m_dlg->m_hWnd, IDC_SEND), &send);
    const LONG screen = ::GetSystemMetrics(SM_CXSCREEN);
    EXPECT_LE(after.right, screen);
    EXPECT_TRUE(after.left == before.left || after.right == screen) << after.left;
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_EQ(after.right, send.right + 15);
    // The whole pane shows: none of its controls runs past the window's edge.
    RECT client{};
    m_dlg->GetClientRect(&client);
    // The client rectangle starts at 0,0, so it is moved to screen coordinates to be comparable
    // with the controls' window rectangles.
    m_dlg->ClientToScreen(&client);
    for (int id : {IDC_COMMAND, IDC_SEND, IDC_CLEAR1, IDC_CLEAR2, IDC_BUTTON1, IDC_DEVICE, IDC_EXCHANGE_STATUS, IDC_REPLY,
                   IDC_REPLY2, IDC_EDIT_SPARE, IDC_RETURN_SIZE}) {
        RECT control{};
        ::GetWindowRect(UiDriver::Item(m_dlg->m_hWnd, id), &control);
        EXPECT_LE(control.right, client.right) << id;
    }
    // Return Size brings the narrow window back whole onto the screen.
    ASSERT_TRUE(m_ui.Click(m_dlg->m_hWnd, IDC_RETURN_SIZE));
    RECT narrow{};
    m_dlg->GetWindowRect(&narrow);
    // Width is compared, not position, because uncovering the pane may have moved the window left.
    EXPECT_EQ(narrow.right - narrow.left, before.right - before.left);
    EXPECT_GE(narrow.left, 0);
    EXPECT_LE(narrow.right, screen);
    // Still the name set earlier in this test: the later "velup" acted as a code and renamed
    // nothing.
    EXPECT_EQ(UnitName(9), "velup_closer");
}

TEST_F(RecipeNames, TheEndOfInspectionCodeRunsOnYesAndClosesTheConsole) {
    ConnectAndShow(BothConnectionKinds()[1]);
    m_ui.ExpectMessageBox(u"Processing after the end of an inspection is performed. Is it all right?", IDYES);
    m_ui.ExpectMessageBox(u"The processing after the end of an inspection was completed. Please reboot a system.", IDOK);
    ASSERT_TRUE(SetName(0, u"velup_closer"));
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    // Kept in a variable because a second Sent() would come back empty.
    const std::vector<std::string> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "cKDC");
    // Then the console's own closing commands: it went the way Exit goes.
    EXPECT_EQ(std::vector<std::string>(sent.end() - 2, sent.end()), (std::vector<std::string>{"cWES3:00", "cWBS3:0"}));
    m_device->WithModel([&](emulator::ControllerModel& model) {
        // Counted in the unit itself, where a repeated run would show as 2.
        EXPECT_EQ(Unit(model).Autofocus().Customise().EndOfInspectionRuns(), 1);
    });
    EXPECT_EQ(m_ui.MessageBoxes().back().m_type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST_F(RecipeNames, TheCodesComeFromTheSettingsFile) {
    const std::string file = CString(kServiceCodesFile).Utf8();
    // Writing a profile string creates the file but not its folder.
    std::filesystem::create_directories(HostPath(file)->parent_path());
    WritePrivateProfileStringW(u"ServiceCodes", u"Digest", u"svc-read", kServiceCodesFile);
    WritePrivateProfileStringW(u"ServiceCodes", u"CommandConsole", u"", kServiceCodesFile);
    ConnectAndShow(BothConnectionKinds()[0]);
    RECT before{};
    m_dlg->GetWindowRect(&before);
    ASSERT_TRUE(SetName(0, u"velup_digest"));
    // With Digest replaced, the usual code is just a name and gets sent as one.
    EXPECT_EQ(Sent(), Renamed("cI2S20,0,velup_digest"));
    ASSERT_TRUE(SetName(0, u"svc-read"));
    EXPECT_EQ(Sent(), std::vector<std::string>{"rBLA"});
    ASSERT_TRUE(SetName(9, u"velup"));  // turned off: an ordinary name
    EXPECT_EQ(Sent(), Renamed("cI2S20,9,velup"));
    RECT after{};
    m_dlg->GetWindowRect(&after);
    // An unmoved right edge shows that the command console stayed covered.
    EXPECT_EQ(after.right, before.right);
    m_ui.ExpectMessageBox(u"Processing after the end", IDNO);  // not in the file: as always
    ASSERT_TRUE(SetName(0, u"velup_closer"));
}

TEST_F(RecipeNames, SetButtonsFollowTheConsolesHold) {
    ConnectAndShow(BothConnectionKinds()[0]);
    Page().DisableControls();
    for (int row = 0; row < 10; ++row) {
        EXPECT_FALSE(UiDriver::Enabled(Item(Page(), static_cast<int>(IDC_TAB06_SET1) + row)));
        // The hold covers the Set buttons only; a new name can still be typed meanwhile.
        EXPECT_TRUE(UiDriver::Enabled(Edit(row)));
    }
    Page().EnableControls();
    for (int row = 0; row < 10; ++row) EXPECT_TRUE(UiDriver::Enabled(Item(Page(), static_cast<int>(IDC_TAB06_SET1) + row)));
}

TEST_F(RecipeNames, PageInBothLanguages) {
    ConnectAndShow(BothConnectionKinds()[0]);
    // The current names as the main dialog writes them after a read.
    for (int row = 0; row < 10; ++row)
        Page().SetDlgItemText(IDC_TAB06_CURRENT[row], CString(("SAMPLE" + std::to_string(row + 1)).c_str()));
    ASSERT_TRUE(TypeInto(Edit(3), u"WAFER-A"));
    // English goes first, as the labels are switched to Japanese in place and not switched back.
    for (bool japanese : {false, true}) {
        SCOPED_TRACE(japanese);
        if (japanese) {
            m_dlg->m_nLanguage = 411;
            Page().SetJapaneseLabels();
        }
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        EXPECT_EQ(ItemText(Page(), IDC_TAB06_GROUP), japanese ? u"レシピ" : u"Recipe");
        EXPECT_EQ(ItemText(Page(), IDC_TAB06_CURRENT_HEADING), japanese ? u"現在の名前" : u"Current Name");
        EXPECT_EQ(ItemText(Page(), IDC_TAB06_NEW_HEADING), japanese ? u"変更後の名前" : u"New Name");
        const std::string picture = std::string("recipe-names-") + (japanese ? "ja" : "en") + ".png";
        // Only the capture's success is checked; the picture, such as recipe-names-en.png, is not
        // compared with anything here.
        EXPECT_TRUE(gdi::CaptureWindowToPng(m_dlg->m_hWnd, ArtifactPath(picture).c_str()));
    }
}

}  // namespace
}  // namespace qm::test

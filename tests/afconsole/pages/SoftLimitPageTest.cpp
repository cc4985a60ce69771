// The soft-limit page: each confirmed command and its read-back, limits
// typed in micrometres, what the unit reports shown in micrometres, the
// sliders, and clearing a recipe.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/Utf.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/afconsole/pages/RecipePagesFixture.h"

namespace qm::test {
namespace {

using emulator::Exchange;

// Fixture for the soft-limit page, reached as the m_tab01 member of the dialog. The tests work it
// through its window: clicks and typed text go in, and results are read back from the control
// texts and from the commands the device received. Positions on the device side count 20 units to
// the micrometre, so 2000 there shows as 100 here.
class SoftLimitPage : public RecipePagesFixture {
protected:
    Cus_Tab01& Page() { return Dialog().m_tab01; }
    bool ClickButton(int id) { return m_ui.Click(Page().m_hWnd, id); }
    std::u16string Shown(int id) { return ItemText(Page(), id); }
    // Scrolls the recipe list to the entry, as its scroll bar does, and clicks it.
    bool SelectRecipe(int index) {
        // An entry outside the visible part of the list has no place to click, so the list must be
        // scrolled before the click on it. Tests pick entries as far down as index 9.
        HWND list = Item(Page(), IDC_CUS_TAB01_RECIPES);
        ::SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
        return m_ui.SelectListItem(list, index);
    }
    void FillRecipeList() {
        // As the main dialog leaves it after every read of the names: filled, nothing selected.
        Page().m_recipeList.ResetContent();
        // Entry texts count from 1 while list indices count from 0, so index 3 holds "Recipe 4".
        for (int i = 1; i <= 10; ++i) Page().m_recipeList.AddString(CString(("Recipe " + std::to_string(i)).c_str()));
    }
};

// The parameter is an index into BothConnectionKinds(), so each TEST_P runs once per connection
// kind. It is a class of its own because googletest does not let TEST_F and TEST_P tests share one
// fixture class.
class SoftLimitPageOnEachKind : public SoftLimitPage, public testing::WithParamInterface<size_t> {};
INSTANTIATE_TEST_SUITE_P(Kinds, SoftLimitPageOnEachKind, testing::Values(0u, 1u), KindName);

// Clicks each button twice, answering No and then Yes. No must leave the wire silent; Yes must
// give the command followed by one read-back, in that order.
TEST_P(SoftLimitPageOnEachKind, EachConfirmedButtonSendsOnYesOnly) {
    Connect(BothConnectionKinds()[GetParam()]);
    Open();
    struct Case {
        int button;
        const char16_t* question;
        const char* command;
        const char* readBack;
    };
    // The auto buttons use the same cFLQ8 command as the lower limit, so cancelling either sends
    // cFLQ8:0. What tells them apart is the question and the read-back, rALR instead of rFLR8.
    const Case cases[] = {
        {1010, u"The lower soft limit will be canceled.", "cFLQ8:0", "rFLR8"},
        {1011, u"The current focus position will be set as the limit.", "cFLQ8:1", "rFLR8"},
        {1018, u"The upper soft limit will be canceled.", "cFLP8:0", "rFLR8"},
        {1019, u"The current focus position will be set as the limit.", "cFLP8:1", "rFLR8"},
        {1016, u"The auto lower soft limit will be canceled.", "cFLQ8:0", "rALR"},
        {1017, u"The auto lower soft limit will be set.", "cFLQ8:3", "rALR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        m_ui.ExpectMessageBox(c.question, IDNO);
        ASSERT_TRUE(ClickButton(c.button));
        EXPECT_TRUE(Sent().empty());
        // The expected box and its answer are registered before the click that raises it.
        m_ui.ExpectMessageBox(c.question, IDYES);
        ASSERT_TRUE(ClickButton(c.button));
        // The exact comparison in every pass relies on Sent() handing over only what came since
        // the last call.
        EXPECT_EQ(Sent(), (std::vector<std::string>{c.command, c.readBack}));
        // The button must be usable again once the command and its read-back are done.
        EXPECT_TRUE(UiDriver::Enabled(Item(Page(), c.button)));
    }
}

TEST_P(SoftLimitPageOnEachKind, ReadBackShowsWhatTheUnitDid) {
    Connect(BothConnectionKinds()[GetParam()]);
    // The position is set before the page opens, so that the "current position" button has a known
    // value to take: 2000 / 20 = 100 micrometres.
    m_device->WithModel([&](emulator::ControllerModel& model) { Unit(model).Focus().SetPosition(2000); });
    Open();
    // With no limit set, the page still shows the end values, -1000 and 19000, and marks them OFF.
    EXPECT_EQ(Shown(IDC_CUS_TAB01_LOWER), u"-1000");
    EXPECT_EQ(Shown(IDC_CUS_TAB01_LOWER_STATE), u"um OFF");
    EXPECT_EQ(Shown(IDC_CUS_TAB01_UPPER), u"19000");
    EXPECT_EQ(Shown(IDC_CUS_TAB01_UPPER_STATE), u"um OFF");
    EXPECT_EQ(Shown(IDC_CUS_TAB01_AUTO_MODE), u"OFF");

    // Only the start of the question is given here, so a partial text is enough to match the box.
    m_ui.ExpectMessageBox(u"The current focus position", IDYES);
    ASSERT_TRUE(ClickButton(IDC_CUS_TAB01_LOWER_CURRENT));
    EXPECT_EQ(Shown(IDC_CUS_TAB01_LOWER), u"100");
    EXPECT_EQ(Shown(IDC_CUS_TAB01_LOWER_STATE), u"um ON");
    // The read-back updates more than the label: the edit and the slider must move to the same
    // 100.
    EXPECT_EQ(ItemText(Page(), IDC_CUS_TAB01_LOWER_EDIT), u"100");
    EXPECT_EQ(Page().m_lowerSlider.GetPos(), 100);

    m_ui.ExpectMessageBox(u"The auto lower soft limit will be set.", IDYES);
    ASSERT_TRUE(ClickButton(IDC_CUS_TAB01_AUTO_SET));
    EXPECT_EQ(Shown(IDC_CUS_TAB01_AUTO_MODE), u"ON");
    // Sent() was not called after the first click, so this covers both clicks and checks their
    // order too.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"cFLQ8:1", "rFLR8", "cFLQ8:3", "rALR"}));
}

TEST_P(SoftLimitPageOnEachKind, ATypedLimitIsSentInDeviceUnitsOrRefused) {
    Connect(BothConnectionKinds()[GetParam()]);
    Open();
    struct Case {
        int edit;
        int button;
        std::u16string typed;
        // A row with an empty list of sent commands is a refusal; the loop uses that to choose
        // between OK and Yes.
        const char16_t* box;  // the question, or the refusal
        std::vector<std::string> sent;
    };
    // Typed micrometres are multiplied by 20: 150 becomes 3000, 18000 becomes 360000 and -1000
    // becomes -20000. The refused rows lie one step outside the range at either end, or are empty,
    // which has its own message.
    const Case cases[] = {
        {1001, 1012, u"150", u"The lower limit will be set.", {"cFLQ8:2,3000", "rFLR8"}},
        {1002, 1013, u"18000", u"The upper limit will be set.", {"cFLP8:2,360000", "rFLR8"}},
        {1001, 1012, u"-1000", u"The lower limit will be set.", {"cFLQ8:2,-20000", "rFLR8"}},
        {1002, 1013, u"20001", u"Please enter an integer between -1000 and 20000.", {}},
        {1001, 1012, u"-1001", u"Please enter an integer between -1000 and 20000.", {}},
        {1001, 1012, u"", u"Please enter an integer.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CString(c.typed.c_str()).Utf8()));
        ASSERT_TRUE(TypeInto(Item(Page(), c.edit), c.typed));
        m_ui.ExpectMessageBox(c.box, c.sent.empty() ? IDOK : IDYES);
        ASSERT_TRUE(ClickButton(c.button));
        // For a refusal this also proves that no read-back went out.
        EXPECT_EQ(Sent(), c.sent);
        // Put back what the unit holds, so the next case starts from a valid pair.
        Page().ReadSoftLimits();
        // Discards the traffic of the read just above, which would otherwise show up in the next
        // row's comparison.
        Sent();
    }
    // The refused rows changed nothing: the values are those of the last accepted rows, -1000 for
    // the lower limit and 18000 for the upper.
    EXPECT_EQ(Shown(IDC_CUS_TAB01_LOWER), u"-1000");
    EXPECT_EQ(Shown(IDC_CUS_TAB01_UPPER), u"18000");
    EXPECT_EQ(Shown(IDC_CUS_TAB01_UPPER_STATE), u"um ON");
}

TEST_F(SoftLimitPage, DeviceUnitsShowAsWholeMicrometresTowardZero) {
    Connect(BothConnectionKinds()[0]);
    Open();
    struct Case {
        const char* reply;  // upper, lower
        std::u16string upper, upperState, lower, lowerState;
    };
    // Division by 20 drops the fraction toward zero: -39 gives -1, -19 gives 0 and 379999 gives
    // 18999. OFF goes with the converted value, 19000 above or -1000 below, so -20019 still reads
    // OFF because it becomes -1000.
    const Case cases[] = {
        {"aFLR8:  400000,  -19980", u"20000", u"um ON", u"-999", u"um ON"},
        {"aFLR8:  380000,  -20000", u"19000", u"um OFF", u"-1000", u"um OFF"},
        {"aFLR8:     -19,     -39", u"0", u"um ON", u"-1", u"um ON"},
        {"aFLR8:  379999,  -20019", u"18999", u"um ON", u"-1000", u"um OFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        m_device->ScriptCommand("rFLR8", Exchange::Reply({std::string(c.reply) + "\r\n"}), 1);
        Page().ReadSoftLimits();
        EXPECT_EQ(Shown(IDC_CUS_TAB01_UPPER), c.upper);
        EXPECT_EQ(Shown(IDC_CUS_TAB01_UPPER_STATE), c.upperState);
        EXPECT_EQ(Shown(IDC_CUS_TAB01_LOWER), c.lower);
        EXPECT_EQ(Shown(IDC_CUS_TAB01_LOWER_STATE), c.lowerState);
        EXPECT_EQ(ItemText(Page(), IDC_CUS_TAB01_UPPER_EDIT), c.upper);
    }
    // The auto limit has its own read, and must round the same way: -39 shows as -1.
    m_device->WithModel([&](emulator::ControllerModel& model) {
        Unit(model).Autofocus().Customise().SetAutoLowerLimit(1, -39);
    });
    Page().ReadAutoLowerLimit();
    EXPECT_EQ(Shown(IDC_CUS_TAB01_AUTO_POS), u"-1");
    EXPECT_EQ(Shown(IDC_CUS_TAB01_AUTO_MODE), u"ON");

    // The focus position follows the device state at every repaint.
    for (auto [zPos, shown] : {std::pair{-39, u"-1"}, std::pair{2000, u"100"}, std::pair{-19, u"0"}}) {
        // Written straight into the main dialog's status, so the page's conversion is tested
        // without moving the unit.
        m_dlg->m_status.m_nZPos = zPos;
        // Invalidate only marks the window for repainting; the messages must be pumped before the
        // new text can be read.
        Page().Invalidate();
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        EXPECT_EQ(Shown(IDC_CUS_TAB01_FOCUS), std::u16string(shown));
    }
}

TEST_F(SoftLimitPage, ASliderFillsItsEditAtTheEndOfTheGestureAndSendsNothing) {
    Connect(BothConnectionKinds()[0]);
    Open();
    for (auto [slider, edit] : {std::pair{1026, 1001}, std::pair{1027, 1002}}) {
        SCOPED_TRACE(slider);
        const std::u16string before = ItemText(Page(), edit);
        HWND track = Item(Page(), slider);
        // The callback checks the edit during the drag, when it must still hold its old text.
        ASSERT_TRUE(m_ui.DragTrackbar(track, 5000, [&] { EXPECT_EQ(ItemText(Page(), edit), before); }));
        const int position = UiDriver::Position(track);
        // The drag need only land near 5000. The edit is then compared with the position really
        // reached, not with the target.
        EXPECT_NEAR(position, 5000, 200);
        EXPECT_EQ(ItemText(Page(), edit), CString(std::to_string(position).c_str()).GetString());
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_P(SoftLimitPageOnEachKind, ClearingARecipeNeedsOneSelected) {
    Connect(BothConnectionKinds()[GetParam()]);
    Open();
    FillRecipeList();
    // Gives recipe 3 stored values and a name of its own, so that the checks at the end can see
    // both change.
    m_device->WithModel([&](emulator::ControllerModel& model) {
        emulator::AutofocusCustomiseModel& unit = Unit(model).Autofocus().Customise();
        unit.SetStoredValues(3, "tuned");
        unit.Answer("cI2S20,3,WAFER-A");
    });

    m_ui.ExpectMessageBox(u"Select a recipe.", IDOK);
    ASSERT_TRUE(ClickButton(IDC_CUS_TAB01_RECIPE_CLEAR));
    EXPECT_TRUE(Sent().empty());

    // Index 3 is the fourth entry: the question and the default name say 4, while the commands
    // carry the index 3.
    ASSERT_TRUE(SelectRecipe(3));
    m_ui.ExpectMessageBox(u"Recipe4will be clear.", IDNO);
    ASSERT_TRUE(ClickButton(IDC_CUS_TAB01_RECIPE_CLEAR));
    EXPECT_TRUE(Sent().empty());
    m_ui.ExpectMessageBox(u"Recipe4will be clear.", IDYES);
    ASSERT_TRUE(ClickButton(IDC_CUS_TAB01_RECIPE_CLEAR));
    const std::vector<std::string> sent = Sent();
    // Guards the begin() + 2 below, which would run past the end of a shorter list. Commands after
    // the first two are not compared.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 2),
              (std::vector<std::string>{"cAJC3", "cI2S20,3,SAMPLE4"}));
    m_device->WithModel([&](emulator::ControllerModel& model) {
        emulator::AutofocusCustomiseModel& unit = Unit(model).Autofocus().Customise();
        EXPECT_EQ(unit.RecipeName(3), "SAMPLE4");
        EXPECT_EQ(unit.StoredValues(3), emulator::AutofocusCustomiseModel::kClearedValues);
    });
    const auto& boxes = m_ui.MessageBoxes();
    // The first box was the refusal to clear without a selection; the mask leaves just the icon
    // bits of its style.
    EXPECT_EQ(boxes[0].m_type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
}

TEST_F(SoftLimitPage, QuestionsAndCaptionsInJapanese) {
    Connect(BothConnectionKinds()[0]);
    m_dlg->m_nLanguage = 411;
    // The language number and the captions are switched separately, and both before the page
    // opens.
    Dialog().SetJapaneseLabels();
    Open();
    FillRecipeList();
    EXPECT_EQ(Shown(1122), u"セットアップ状況");
    EXPECT_EQ(Shown(IDC_CUS_TAB01_LOWER_CANCEL), u"下限リミット　解除");
    EXPECT_EQ(Shown(IDC_CUS_TAB01_RECIPE_CLEAR), u"選択されたレシピをクリア");
    m_ui.ExpectMessageBox(u"レシピを選択してください。", IDOK);
    ASSERT_TRUE(ClickButton(IDC_CUS_TAB01_RECIPE_CLEAR));
    ASSERT_TRUE(SelectRecipe(9));
    m_ui.ExpectMessageBox(u"レシピ10をクリアします。", IDNO);
    ASSERT_TRUE(ClickButton(IDC_CUS_TAB01_RECIPE_CLEAR));
    m_ui.ExpectMessageBox(u"自動下限ソフトリミットを解除します。", IDNO);
    ASSERT_TRUE(ClickButton(IDC_CUS_TAB01_AUTO_CANCEL));
    m_ui.ExpectMessageBox(u"上限ソフトリミットを設定します。", IDNO);
    ASSERT_TRUE(ClickButton(IDC_CUS_TAB01_UPPER_SET));
    // Every question was answered No and the first box was a refusal, so nothing may have been
    // sent.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(SoftLimitPage, TheDialogOnItsSoftLimitPageInBothLanguages) {
    Connect(BothConnectionKinds()[0]);
    m_device->WithModel([&](emulator::ControllerModel& model) { Unit(model).Focus().SetPosition(2000); });
    m_dlg->m_status.m_nZPos = 2000;
    // English comes first because the switch to Japanese is not undone within the loop.
    for (bool japanese : {false, true}) {
        SCOPED_TRACE(japanese);
        if (japanese) {
            m_dlg->m_nLanguage = 411;
            Dialog().SetJapaneseLabels();
        }
        Open();
        FillRecipeList();
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        const std::string picture = std::string("customise-soft-limit-") + (japanese ? "ja" : "en") + ".png";
        EXPECT_TRUE(gdi::CaptureWindowToPng(Dialog().m_hWnd, ArtifactPath(picture).c_str()));
        // Closed again, as the dialog covers the button that opens it.
        ASSERT_TRUE(m_ui.Click(Dialog().m_hWnd, IDC_CUS_EXIT));
        // Lets the closing finish before the next pass opens the dialog again.
        ASSERT_TRUE(ui::PumpUntilQuiescent());
    }
}

// The focus position shown follows the unit's drive while it jogs (from the
// main page or the focusing pages behind the dialog) and stays where it stopped.
TEST_F(SoftLimitPage, TheFocusPositionFollowsAJogUntilItStops) {
    Connect(BothConnectionKinds()[0]);
    Open();
    // The micrometres shown; -1 while nothing is.
    const auto shownMicrometres = [&] {
        const std::string text = utf::Utf16ToUtf8(Shown(IDC_CUS_TAB01_FOCUS));
        // Without the check, atoi would turn an empty text into 0, which is also a real position.
        return text.empty() ? -1 : std::atoi(text.c_str());
    };
    Send(u"cZGO0,4");  // 125 um/s
    ASSERT_TRUE(ui::PumpUntil([&] { return shownMicrometres() >= 10; }));
    Send(u"cZST");
    int stopped = 0;
    // The resting place is taken from the model, since the stop point depends on timing. It is in
    // device units, hence the division by 20 below.
    m_device->WithModel([&](emulator::ControllerModel& model) { stopped = model.Focus().Position(); });
    ASSERT_TRUE(ui::PumpUntil([&] { return shownMicrometres() == stopped / 20; }));
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    // Checked again after the queue has drained, so a late update that moves the value off the
    // stop point is caught.
    EXPECT_EQ(shownMicrometres(), stopped / 20);
    EXPECT_TRUE(gdi::CaptureWindowToPng(Dialog().m_hWnd, ArtifactPath("customise-soft-limit-after-jog-en.png").c_str()));
}

}  // namespace
}  // namespace qm::test

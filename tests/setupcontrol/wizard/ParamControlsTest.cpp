// The bound controls against scripted parameter objects: the slider's range
// set-ups, what each control shows and writes, the read-only state, and
// failures (a null object, an object that is no parameter, a notifier that
// fails) that leave the control working.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/setupcontrol/wizard/BoundControlsDialog.h"
#include "tests/setupcontrol/wizard/ScriptedParameter.h"
#include "tests/setupcontrol/wizard/WizardFixture.h"

namespace qm::test {
namespace {

// Binds a check box, a combo box and a slider on a test dialog to ScriptedParameter objects and
// watches both directions. A change of the parameter reaches the control through its notifier once
// messages are pumped, and an action on the control ends up in the parameter's list of puts, so
// the tests count the writes as well as compare their values. SetUp opens the dialog with the
// controls unbound, and each test then calls SetParameter. The slider maps values to positions
// from 0 by an offset and a scale, and several tests work through that conversion.
class ParamControlsTest : public WizardFixture {
protected:
    // COM must be initialised before the dialog opens, because the controls work with COM objects.
    // The pump lets the new windows settle before a test acts on them.
    void SetUp() override {
        RegisterParameterComponent();
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_TRUE(m_dialog.Open());
        ASSERT_TRUE(m_driver.Pump());
    }
    void TearDown() override {
        // The window goes first: its destruction releases the notifiers, which must happen while
        // COM is still initialised.
        m_dialog.DestroyWindow();
        CoUninitialize();
    }

    HWND Check() const { return m_dialog.m_check.m_hWnd; }
    HWND Combo() const { return m_dialog.m_combo.m_hWnd; }
    HWND Slider() const { return m_dialog.m_slider.m_hWnd; }
    // The last value written, as a double; NaN when nothing was.
    static double LastPut(const ScriptedParameter& p) {
        // NaN equals nothing, itself included, so a comparison fails when no write took place
        // instead of passing by chance on 0.
        if (p.puts.empty()) return std::nan("");
        double number = std::nan("");
        ParamValueToDouble(p.puts.back(), number);
        return number;
    }

    // Declared before the dialog, so the resources are registered before the dialog is constructed
    // and go away after it. Members are destroyed in reverse order.
    qm::res::Registration m_bound{&BoundControlsResources()};
    CBoundControlsDlg m_dialog;
};

struct RangeCase {
    const char* name;
    CComVariant lower, upper, step, value;
    HRESULT result;
    bool floating;
    double scale;
    int offset, highest, tick, position;
};

TEST_F(ParamControlsTest, SliderRangeSetUps) {
    // A step of 0.1 gives the scale 10, so 25.5 becomes position 255. A step of 0 or below falls
    // back to integers. In the failing rows 1e10 does not fit 32 bits as it stands, while 1e9 fits
    // but not after scaling by 100.
    const RangeCase cases[] = {
        {"tenths", 0.0, 25.5, 0.1, 12.3, S_OK, true, 10.0, 0, 255, 20, 123},
        {"negative integers", -5, 5, 1, 0, S_OK, false, 1.0, -5, 10, 1, 5},
        {"a thousand", 0, 1000, 1, 400, S_OK, false, 1.0, 0, 1000, 100, 400},
        {"fifty", 0, 50, 1, 20, S_OK, false, 1.0, 0, 50, 5, 20},
        {"a floating step of 0 is an integer step", 0.0, 10.0, 0.0, 4.0, S_OK, false, 1.0, 0, 10, 1, 4},
        {"a negative floating step too", 0.0, 10.0, -0.5, 4.0, S_OK, false, 1.0, 0, 10, 1, 4},
        {"a limit past 32 bits fails", 0.0, 1e10, 1, 0, DISP_E_OVERFLOW, false, 1.0, 0, 0, 0, 0},
        {"a scaled limit past 32 bits fails", 0.0, 1e9, 0.01, 0, DISP_E_OVERFLOW, false, 1.0, 0, 0, 0, 0},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CParamSlider& slider = m_dialog.m_slider;
        // Sets a known range first, so that a failed set-up can be shown to leave it alone.
        slider.SetRange(0, 7);
        CComPtr<ScriptedParameter> p = ScriptedParameter::Range(c.lower, c.upper, c.step, c.value);
        EXPECT_EQ(slider.SetParameter(p), c.result);
        if (FAILED(c.result)) {
            EXPECT_EQ(UiDriver::Range(Slider()), std::make_pair(0, 7)) << "no wrapped range";
            continue;
        }
        EXPECT_EQ(slider.IsFloating(), c.floating ? TRUE : FALSE);
        EXPECT_DOUBLE_EQ(slider.Scale(), c.scale);
        EXPECT_EQ(slider.Offset(), c.offset);
        EXPECT_EQ(UiDriver::Range(Slider()), std::make_pair(0, c.highest));
        EXPECT_EQ(slider.PageStep(), c.tick);
        // The trackbar's own page size stays 0; the page step is kept in the slider class and
        // shows in how far the page keys move.
        EXPECT_EQ(::SendMessageW(Slider(), TBM_GETPAGESIZE, 0, 0), 0);
        EXPECT_EQ(UiDriver::Position(Slider()), c.position);
    }
}

TEST_F(ParamControlsTest, SliderOverAnEnumerationWritesTheChoiceByText) {
    // With an enumeration the positions are indices, not values: four entries give 0 to 3, and the
    // value 20 stands at position 1.
    CComPtr<ScriptedParameter> p =
        ScriptedParameter::Enumeration({{10, u"A"}, {20, u"B"}, {30, u"C"}, {40, u"D"}}, 20);
    CParamSlider& slider = m_dialog.m_slider;
    ASSERT_EQ(slider.SetParameter(p), S_OK);
    EXPECT_EQ(UiDriver::Range(Slider()), std::make_pair(0, 3));
    EXPECT_EQ(slider.PageStep(), 1);
    EXPECT_EQ(UiDriver::Position(Slider()), 1);

    // Position 2 is the entry C. Its text is written, and the parameter turns that into its value
    // 30.
    ASSERT_TRUE(m_driver.DragTrackbar(Slider(), 2));
    ASSERT_EQ(p->puts.size(), 1u) << "one write, at the end of the drag";
    ASSERT_EQ(p->puts.back().vt, VT_BSTR);
    EXPECT_EQ(std::u16string(p->puts.back().bstrVal), u"C");
    EXPECT_EQ(p->value.lVal, 30);
    EXPECT_TRUE(std::find(m_dialog.m_heard.begin(), m_dialog.m_heard.end(), "scroll") == m_dialog.m_heard.end())
        << "a bound slider keeps its scrolls";
}

// Rebinding must reset the scale and the floating state. If the scale 10 of the first range
// stayed, the value 30 would not stand at position 30, and the page key would not write 40.
TEST_F(ParamControlsTest, SliderReboundFromTenthsToIntegersWritesWholeValues) {
    CParamSlider& slider = m_dialog.m_slider;
    CComPtr<ScriptedParameter> tenths = ScriptedParameter::Range(0.0, 25.5, 0.1, 1.0);
    ASSERT_EQ(slider.SetParameter(tenths), S_OK);
    ASSERT_TRUE(slider.IsFloating());
    CComPtr<ScriptedParameter> whole = ScriptedParameter::Range(0, 100, 1, 30);
    ASSERT_EQ(slider.SetParameter(whole), S_OK);
    EXPECT_FALSE(slider.IsFloating());
    EXPECT_DOUBLE_EQ(slider.Scale(), 1.0);
    EXPECT_EQ(UiDriver::Position(Slider()), 30);
    // A notifier left on the old parameter would go on moving a slider that now shows another one.
    EXPECT_EQ(tenths->AttachedNotifiers(), 0) << "the old parameter's notifier was let go";

    ::SetFocus(Slider());
    ASSERT_TRUE(m_driver.Key(VK_NEXT));
    ASSERT_EQ(whole->puts.size(), 1u);
    EXPECT_EQ(whole->puts.back().vt, VT_I4);
    // One page of the range 0 to 100 is 10, so 30 becomes 40. It is written as an integer, not as
    // a double.
    EXPECT_EQ(whole->puts.back().lVal, 40);
    EXPECT_TRUE(tenths->puts.empty());
}

// Starts at 5.0, position 50, with a page of 20 positions, or 2.0 in value.
TEST_F(ParamControlsTest, HeldPageKeyMovesOnePageAndWritesOnRelease) {
    CComPtr<ScriptedParameter> p = ScriptedParameter::Range(0.0, 25.5, 0.1, 5.0);
    ASSERT_EQ(m_dialog.m_slider.SetParameter(p), S_OK);
    ::SetFocus(Slider());
    // The repeats of a held key count as one page, from 50 to 70, and the value is written once,
    // at the release.
    ASSERT_TRUE(m_driver.HoldKey(VK_NEXT, 5));
    EXPECT_EQ(UiDriver::Position(Slider()), 70);
    ASSERT_EQ(p->puts.size(), 1u);
    EXPECT_DOUBLE_EQ(LastPut(*p), 7.0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(m_driver.Key(VK_NEXT));
    // Separate presses do add up: 70 + 3 * 20 = 130, with a write for each, which makes four.
    EXPECT_EQ(UiDriver::Position(Slider()), 130);
    EXPECT_EQ(p->puts.size(), 4u);
    EXPECT_DOUBLE_EQ(LastPut(*p), 13.0);
    // The end of the range holds.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(m_driver.Key(VK_NEXT));
    // Eight more pages would lead to 290; the position stops at the top of the range.
    EXPECT_EQ(UiDriver::Position(Slider()), 255);
}

// Follows one binding through its states in order: integer values shown, other types ignored,
// clicks written, auto-apply switched off and on, read-only set and lifted, and finally the
// unbinding.
TEST_F(ParamControlsTest, CheckBoxShowsNumbersOnlyWritesClicksAndFollowsReadOnly) {
    CComPtr<ScriptedParameter> p = ScriptedParameter::Make();
    p->value = CComVariant(1);
    CParamCheckBox& check = m_dialog.m_check;
    ASSERT_EQ(check.SetParameter(p), S_OK);
    EXPECT_EQ(check.SetAutoApply(TRUE), 0);
    EXPECT_EQ(UiDriver::Checked(Check()), 1);
    // Both values would read as unchecked if they were converted, so a box that stays checked
    // shows that their types were turned away.
    for (CComVariant other : {CComVariant(false), CComVariant(0.0)}) {
        p->Change(other);
        // The change reaches the control only when messages are pumped, so the state is read after
        // this.
        ASSERT_TRUE(m_driver.Pump());
        EXPECT_EQ(UiDriver::Checked(Check()), 1) << "type " << other.vt << " is no check state";
    }
    p->Change(CComVariant(0));
    ASSERT_TRUE(m_driver.Pump());
    EXPECT_EQ(UiDriver::Checked(Check()), 0);

    // The box is at 0 here, so the click turns it to 1, and that integer is what gets written.
    ASSERT_TRUE(m_driver.Click(Check()));
    ASSERT_EQ(p->puts.size(), 1u);
    EXPECT_EQ(p->puts.back().vt, VT_I4);
    EXPECT_EQ(p->puts.back().lVal, 1);
    EXPECT_EQ(m_dialog.m_heard, (std::vector<std::string>{"check clicked"})) << "the dialog still hears the click";

    check.SetAutoApply(FALSE);
    ASSERT_TRUE(m_driver.Click(Check()));
    EXPECT_EQ(p->puts.size(), 1u) << "no write without auto-apply";
    check.SetAutoApply(TRUE);

    p->SetReadOnly(true);
    ASSERT_TRUE(m_driver.Pump());
    EXPECT_FALSE(UiDriver::Enabled(Check()));
    p->SetReadOnly(false);
    ASSERT_TRUE(m_driver.Pump());
    EXPECT_TRUE(UiDriver::Enabled(Check()));

    check.Unbind();
    EXPECT_EQ(p->AttachedNotifiers(), 0);
}

// The entry with the value -1 is left out of the list, so Two moves up to row 2 although it is
// fourth in the enumeration.
TEST_F(ParamControlsTest, ComboListsChoicesWithoutNoneAndWritesTheChosen) {
    CComPtr<ScriptedParameter> p =
        ScriptedParameter::Enumeration({{0, u"Zero"}, {1, u"One"}, {-1, u"---"}, {2, u"Two"}}, 1);
    CParamCombo& combo = m_dialog.m_combo;
    ASSERT_EQ(combo.SetParameter(p), S_OK);
    EXPECT_EQ(UiDriver::Items(Combo()), (std::vector<std::u16string>{u"Zero", u"One", u"Two"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<int>(combo.GetItemData(i)), i);
    EXPECT_EQ(UiDriver::Selection(Combo()), 1);
    // The value 7 belongs to no entry. Clearing the selection instead would make the combo box
    // look unset.
    p->Change(CComVariant(7));
    ASSERT_TRUE(m_driver.Pump());
    EXPECT_EQ(UiDriver::Selection(Combo()), 1) << "a value with no entry keeps the selection";

    ASSERT_TRUE(m_driver.SelectComboItem(Combo(), 2));
    ASSERT_EQ(p->puts.size(), 1u);
    EXPECT_EQ(p->puts.back().vt, VT_I4);
    EXPECT_EQ(p->puts.back().lVal, 2);
    EXPECT_EQ(p->value.lVal, 2);

    // Tab writes the selection and shows what the parameter kept.
    combo.SetCurSel(0);
    ::SetFocus(Combo());
    // Setting the selection from code sends no change notification, so nothing has been written
    // until Tab is pressed. The second put is that key's.
    ASSERT_TRUE(m_driver.Key(VK_TAB));
    ASSERT_EQ(p->puts.size(), 2u);
    EXPECT_EQ(p->puts.back().lVal, 0);
    EXPECT_NE(::GetFocus(), Combo()) << "the key went on to the dialog";
}

// Goes through the failures one after another on the same controls. The log must be started before
// the first of them, as its lines are checked at the end.
TEST_F(ParamControlsTest, BadObjectsAndFailingNotifiersLeaveTheControlsWorking) {
    theApp.m_Log.Start(u"ParamControlsTest");
    CComPtr<ScriptedParameter> p = ScriptedParameter::Make();
    p->value = CComVariant(0);
    CParamCheckBox& check = m_dialog.m_check;
    ASSERT_EQ(check.SetParameter(p), S_OK);

    // A null object changes nothing; an object that is no parameter leaves
    // the check box bound as it was, and shows on the slider.
    EXPECT_EQ(check.SetParameter(nullptr), E_POINTER);
    // A COM object without the parameter interface. The check box reports S_OK and the slider
    // E_NOINTERFACE for it, so the return value alone does not tell a caller that the check box is
    // bound.
    CComPtr<FakeNotifier> stranger;
    stranger.Attach(new FakeNotifier(std::make_shared<FakeMicroscope>(), nullptr, 0, S_OK));
    EXPECT_EQ(check.SetParameter(stranger), S_OK);
    EXPECT_EQ(m_dialog.m_slider.SetParameter(stranger), E_NOINTERFACE);
    EXPECT_EQ(UiDriver::Text(Slider()), u"QelPraram Error");
    EXPECT_EQ(m_dialog.m_slider.SetParameter(nullptr), E_POINTER);
    // The write arriving at p shows that the earlier binding outlived both bad objects.
    ASSERT_TRUE(m_driver.Click(Check()));
    ASSERT_EQ(p->puts.size(), 1u);
    p->Change(CComVariant(0));
    ASSERT_TRUE(m_driver.Pump());
    EXPECT_EQ(UiDriver::Checked(Check()), 0);

    // A notifier whose calls fail: the failure is logged, the message handler
    // returns, and clicks still write.
    CComPtr<ScriptedParameter> failing = ScriptedParameter::Make();
    failing->notifierFailure = E_FAIL;
    // The failure code is returned, but the binding stays: the click further down still writes to
    // this parameter.
    EXPECT_EQ(check.SetParameter(failing), E_FAIL) << "the first state change fails";
    failing->Change(CComVariant(1));
    failing->SetReadOnly(false);
    // Delivers the value change and the state change, both of which fail inside the handler and
    // must not stop the pump.
    ASSERT_TRUE(m_driver.Pump());
    ASSERT_TRUE(m_driver.Click(Check()));
    EXPECT_EQ(failing->puts.size(), 1u);
    check.Unbind();  // its Detach fails too: logged

    // A parameter that cannot attach a notifier still shows its value.
    CComPtr<ScriptedParameter> lonely = ScriptedParameter::Make();
    lonely->attachFailure = E_ACCESSDENIED;
    lonely->value = CComVariant(1);
    // The error is passed on, yet the value has been shown. Without a notifier later changes of
    // the parameter would not reach the box.
    EXPECT_EQ(check.SetParameter(lonely), E_ACCESSDENIED);
    EXPECT_EQ(UiDriver::Checked(Check()), 1);

    // The slider's enumeration set cannot be had: the set-up fails, the slider stays.
    CComPtr<ScriptedParameter> setless = ScriptedParameter::Enumeration({{1, u"One"}}, 1);
    setless->enumerationFailure = E_UNEXPECTED;
    EXPECT_EQ(m_dialog.m_slider.SetParameter(setless), E_UNEXPECTED);
    // The drag makes the slider write, which needs the entry's text from the same set and so fails
    // too. That failure goes to the log, since a message handler has no caller to return it to.
    ASSERT_TRUE(m_driver.DragTrackbar(Slider(), 0));

    const std::string log = ReadWindowsFile(theApp.m_Log.FilePath());
    // 80004005 is E_FAIL from the failing notifier, and 8000ffff is E_UNEXPECTED from the missing
    // enumeration set.
    EXPECT_NE(log.find("OnValueChanged()  error hr=80004005"), std::string::npos) << log;
    EXPECT_NE(log.find("OnStateChanged()  error hr=80004005"), std::string::npos) << log;
    EXPECT_NE(log.find("Unbind()  error hr=80004005"), std::string::npos) << log;
    EXPECT_NE(log.find("CParamSlider::WriteValue()  error hr=8000ffff"), std::string::npos) << log;
    theApp.m_Log.End();
}

// Covers two ways for a window to go: the slider is destroyed by a direct call, the combo box as a
// child of the dialog. In both cases the notifier has to be detached, or the parameter would keep
// calling a control whose window is gone.
TEST_F(ParamControlsTest, DestroyingTheWindowLetsGoOfTheNotifier) {
    CComPtr<ScriptedParameter> p = ScriptedParameter::Range(0, 10, 1, 3);
    ASSERT_EQ(m_dialog.m_slider.SetParameter(p), S_OK);
    CComPtr<ScriptedParameter> q = ScriptedParameter::Enumeration({{1, u"One"}}, 1);
    ASSERT_EQ(m_dialog.m_combo.SetParameter(q), S_OK);
    // Confirms that a notifier was attached at all; otherwise the 0 expected below would prove
    // nothing.
    ASSERT_EQ(p->AttachedNotifiers(), 1);
    m_dialog.m_slider.DestroyWindow();
    EXPECT_EQ(p->AttachedNotifiers(), 0) << "DestroyWindow";
    m_dialog.DestroyWindow();
    EXPECT_EQ(q->AttachedNotifiers(), 0) << "WM_DESTROY with the dialog";
}

}  // namespace
}  // namespace qm::test

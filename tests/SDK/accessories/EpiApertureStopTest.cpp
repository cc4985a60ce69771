// The epi aperture stop against the fake device object: its probe and range,
// the aperture in tenths and millimetres with the command widths, the default
// from the objective in place and the compensation ratio (neither made up
// when the objective cannot be looked up), and the value lines.
#include "SDK/accessories/EpiApertureStop.h"

#include <gtest/gtest.h>

#include "tests/SDK/accessories/AccessoryFixture.h"

namespace qm::test {
namespace {

// The result of calls made before a device object has been put.
constexpr HRESULT kNoDevice = static_cast<HRESULT>(0xE00004B9u);
// Reported when the device does answer, but with text that can't be used, such as a range of two
// fields or a reading of "nan".
constexpr HRESULT kBadResponse = static_cast<HRESULT>(0xE00004B5u);
// Reported when the objective lookup succeeds but gives a crossing aperture of 0.
constexpr HRESULT kBadCode = static_cast<HRESULT>(0xE0000519u);

// Value and Aperture use the getters with one underscore, which give what the object has stored.
// The getters with two underscores ask the device, so the tests compare both kinds to see what was
// kept.
class EpiApertureStopTest : public AccessoryFixture<CEpiApertureStop, IEpiApertureStop> {
protected:
    // Scripts a mounted stop and objective position 2. The type and the answers come before Link
    // because the probe runs as the device is put. No range is scripted, so the object keeps its
    // built-in limits. The tests then expect Sent() to hold just the commands that follow the
    // link.
    void LinkAs(EnumController type = QM_Controller) {
        device->controllerType = type;
        device->Answer("rIFA7", "7:1");
        device->Answer("rRAR", "2");
        Link();
    }
    LONG Value() { return Long(&IEpiApertureStop::get_Value); }
    double Aperture() { return Double(&IEpiApertureStop::get_ApertureStop); }
};

// Puts the device directly instead of through Link, so that the commands of the probe itself can
// be checked, in order: presence first, then range.
TEST_F(EpiApertureStopTest, ProbeReadsTheRange) {
    device->Answer("rIFA7", "7:1");
    device->Answer("rIFB7", "7:1.5,8.0,0.2");
    ASSERT_EQ(object->put__Device(device), S_OK);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"GetStringData rIFA7", "GetStringData rIFB7"}));
    // A range is minimum, maximum and step. Value counts tenths of a millimetre, so 1.5, 8.0 and
    // 0.2 become 15, 80 and 2.
    EXPECT_EQ(Range(&IEpiApertureStop::get_Value), (std::vector<double>{15, 80, 2}));
    EXPECT_EQ(Range(&IEpiApertureStop::get_ApertureStop), (std::vector<double>{1.5, 8.0, 0.2}));
    EXPECT_EQ(Long(&IEpiApertureStop::get_LowerLimit), 15);
    EXPECT_EQ(Long(&IEpiApertureStop::get_ValuePerUnit), 10);

    // A step of 0 leaves the steps; an unreadable range is shown.
    EnumStatus mounted = StatusUnknown;
    // Asking for the mount state repeats the whole probe, range included, so a new scripted answer
    // takes effect with the next call.
    device->Answer("rIFB7", "7:1.5,8.0,0");
    EXPECT_EQ(object->get__IsMounted(&mounted), S_OK);
    EXPECT_EQ(Range(&IEpiApertureStop::get_ApertureStop)[2], 0.2);
    // The step field is absent here. The call fails, and the alert quotes both the command and the
    // raw reply.
    device->Answer("rIFB7", "7:1.5");
    EXPECT_EQ(object->get__IsMounted(&mounted), kBadResponse);
    EXPECT_EQ(alerts, std::vector<std::string>{"rIFB7 command error [7:1.5]"});

    // A probe answer other than 0 or 1 is a bad response and leaves the state.
    device->Answer("rIFA7", "7:2");
    EXPECT_EQ(object->get__IsMounted(&mounted), kBadResponse);
    EXPECT_EQ(Long(&IEpiApertureStop::get_IsMounted), StatusTrue);
    // A 0 is a valid answer, so the call succeeds and reports the stop as absent.
    device->Answer("rIFA7", "7:0");
    EXPECT_EQ(object->get__IsMounted(&mounted), S_OK);
    EXPECT_EQ(mounted, StatusFalse);
}

TEST_F(EpiApertureStopTest, ApertureInTenthsAndMillimetres) {
    // The stored value is ten times the millimetres, 4.3 giving 43. The first two controller types
    // take the number straight after the command, the other two with a blank before it, so the
    // same 4.3 goes out in two forms.
    const struct {
        EnumController type;
        double millimetres;
        const char* sent;
        LONG value;
    } cases[] = {
        {QM_Controller, 4.3, "cARC4.3", 43},
        {X_Controller, 8.5, "cARC8.5", 85},
        {AF_Controller, 4.3, "cARC 4.3", 43},
        {QM720WKR_Controller, 1.2, "cARC 1.2", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        LinkAs(c.type);
        ParamEventSink& aperture = Watch(&IEpiApertureStop::get_ApertureStop);
        // Counted as a difference, so events from linking don't matter.
        const int before = aperture.valueChanged;
        EXPECT_EQ(object->put__ApertureStop(c.millimetres), S_OK);
        EXPECT_EQ(Sent(), std::vector<std::string>{std::string("SendStringData ") + c.sent});
        EXPECT_EQ(Value(), c.value);
        EXPECT_DOUBLE_EQ(Aperture(), c.millimetres);
        EXPECT_EQ(aperture.valueChanged, before + 1);
        // All cases share one object. Taking the device away lets the next LinkAs put it afresh
        // with another controller type.
        object->put__Device(nullptr);
    }
}

TEST_F(EpiApertureStopTest, ReadingAndStepping) {
    LinkAs();
    // The caller gets the reading as it came, while the stored value is cut to whole tenths: 6.24
    // gives 62.
    device->Answer("rARR", "6.24");
    double millimetres = 0;
    EXPECT_EQ(object->get__ApertureStop(&millimetres), S_OK);
    EXPECT_DOUBLE_EQ(millimetres, 6.24);
    EXPECT_EQ(Value(), 62);
    // An answer of two characters changes nothing, and the stored aperture is given.
    device->Answer("rARR", "12");
    // Taken as a number, "12" would have stored 120. The call still succeeds and hands out the 62
    // of the reading before.
    LONG value = 0;
    EXPECT_EQ(object->get__Value(&value), S_OK);
    EXPECT_EQ(value, 62);

    // 85 is the upper end when no range was read. Increase still sends its command and succeeds
    // there, but the stored value stays; Decrease then takes off one tenth.
    ASSERT_EQ(object->put__Value(85), S_OK);
    device->ClearCommands();
    EXPECT_EQ(object->Increase(), S_OK);
    EXPECT_EQ(Value(), 85);
    EXPECT_EQ(object->Decrease(), S_OK);
    EXPECT_EQ(Value(), 84);
    EXPECT_DOUBLE_EQ(Aperture(), 8.4);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"SendStringData cARU1", "SendStringData cARD1"}));
}

// A reading or an aperture no value holds is refused and changes nothing.
TEST_F(EpiApertureStopTest, NumbersOutOfReachAreRefused) {
    LinkAs();
    const LONG before = Value();
    // The last number is the near miss: 214748365.0 mm is 2147483650 tenths, just above the LONG
    // maximum of 2147483647. A NaN fails every ordinary comparison, so a plain range check could
    // let it through.
    for (const double millimetres : {1e300, -1e300, static_cast<double>(NAN), 214748365.0}) {
        SCOPED_TRACE(millimetres);
        EXPECT_EQ(object->put__ApertureStop(millimetres), static_cast<HRESULT>(0xE00004BBu));
    }
    // The refusal comes before the send, so the device never sees such an aperture.
    EXPECT_TRUE(Sent().empty());
    // The same limits for readings, but reported as a bad response, since here the device and not
    // the caller supplied the number.
    for (const char* answer : {"1e300", "nan", "-inf", "2147483648"}) {
        SCOPED_TRACE(answer);
        device->Answer("rARR", answer);
        LONG value = 0;
        EXPECT_EQ(object->get__Value(&value), kBadResponse);
    }
    EXPECT_EQ(Value(), before);
}

// The default aperture from the objective's crossing aperture.
TEST_F(EpiApertureStopTest, DefaultsFollowTheObjective) {
    // 9.0 and 0.5 are held to the limits 8.5 and 1.2. 3.35 goes out as 3.3, so the tenths are cut,
    // not rounded up.
    const struct {
        double crossMag;
        const char* sent;
    } cases[] = {{9.0, "cARC8.5"}, {0.5, "cARC1.2"}, {4.0, "cARC4.0"}, {3.35, "cARC3.3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crossMag);
        LinkAs();
        device->crossMag = c.crossMag;
        EXPECT_EQ(object->SetApertureDefaults(), S_OK);
        // The position is read first, because the lookup needs it; the aperture found is then
        // sent.
        EXPECT_EQ(Sent(), (std::vector<std::string>{"GetStringData rRAR", std::string("SendStringData ") + c.sent}));
        // The position from the rRAR answer is the one handed to the lookup.
        EXPECT_EQ(device->crossMagPosition, 2);
        object->put__Device(nullptr);
    }
}

// No objective to look up: nothing is sent and nothing made up.
TEST_F(EpiApertureStopTest, NoDefaultWithoutAKnownObjective) {
    LinkAs();
    // A known starting value; the last check shows that none of the three cases below moved it.
    ASSERT_EQ(object->put__Value(40), S_OK);
    device->ClearCommands();

    // The fake returns this 0 with S_OK, so the zero itself has to be recognised as a failure.
    // Dividing by it would give no usable ratio.
    device->crossMag = 0.0;  // the device object could not read the objective
    EXPECT_EQ(object->SetApertureDefaults(), kBadCode);
    double ratio = -1;
    EXPECT_EQ(object->get__CompensationRatio(&ratio), kBadCode);
    // On failure the caller's variable keeps what it held.
    EXPECT_EQ(ratio, -1);

    device->Answer("rRAR", "0");  // no objective in the light path
    // A usable aperture is set on purpose: position 0 alone must stop the lookup, and both calls
    // still succeed.
    device->crossMag = 4.0;
    EXPECT_EQ(object->SetApertureDefaults(), S_OK);
    EXPECT_EQ(object->get__CompensationRatio(&ratio), S_OK);
    EXPECT_EQ(ratio, 0.75);  // the stored ratio

    // A failed position read ends both calls with an error, unlike position 0.
    device->Fail("rRAR", ORVEKQM_ERROR_DEVICE);
    EXPECT_EQ(object->SetApertureDefaults(), static_cast<HRESULT>(0xE00004B6u));
    EXPECT_EQ(object->get__CompensationRatio(&ratio), static_cast<HRESULT>(0xE00004B6u));
    // Searching backwards from index 0 can match just at the start, so this tests the prefix. The
    // log covers all three cases since the commands were cleared.
    for (const std::string& sent : Sent()) EXPECT_EQ(sent.rfind("SendStringData", 0), std::string::npos) << sent;
    EXPECT_EQ(Value(), 40);
}

TEST_F(EpiApertureStopTest, CompensationRatio) {
    LinkAs();
    // The results fit 0.75 times the aperture over the crossing aperture: 4.0 / 4.0 gives 0.75 and
    // 2.0 / 4.0 gives 0.375.
    device->crossMag = 4.0;
    device->Answer("rARR", "4.0");
    double ratio = 0;
    EXPECT_EQ(object->get__CompensationRatio(&ratio), S_OK);
    EXPECT_DOUBLE_EQ(ratio, 0.75);
    device->Answer("rARR", "2.0");
    EXPECT_EQ(object->get__CompensationRatio(&ratio), S_OK);
    EXPECT_DOUBLE_EQ(ratio, 0.375);
    EXPECT_EQ(Double(&IEpiApertureStop::get_CompensationRatio), 0.75);  // not stored
}

TEST_F(EpiApertureStopTest, ValueLines) {
    LinkAs();
    ParamEventSink& value = Watch(&IEpiApertureStop::get_Value);
    ParamEventSink& ratio = Watch(&IEpiApertureStop::get_CompensationRatio);
    // Position lines count half tenths, and the halving drops the remainder: 85 gives 42 and 17
    // gives 8. 16 gives 8 again, so the third line fires no event. The 8 is stored although it
    // lies below the lower limit of 12 used for defaults.
    Line("DEVICE VALUE: EPIAPERTURESTOP POSITION  85");
    EXPECT_EQ(Value(), 42);
    EXPECT_DOUBLE_EQ(Aperture(), 4.2);
    Line("DEVICE VALUE: EPIAPERTURESTOP POSITION  17");
    EXPECT_EQ(Value(), 8);
    EXPECT_DOUBLE_EQ(Aperture(), 0.8);
    Line("DEVICE VALUE: EPIAPERTURESTOP POSITION  16");
    EXPECT_EQ(value.valueChanged, 2);

    // The ratio's event fires for the first line; neither the repeated position nor position 0
    // fires another.
    Line("DEVICE VALUE: NOSEPIECE POSITION 3");
    Line("DEVICE VALUE: NOSEPIECE POSITION 3");
    Line("DEVICE VALUE: NOSEPIECE POSITION 0");
    EXPECT_EQ(ratio.valueChanged, 1);

    // A mount line stores its number as it comes; only 1 counts as mounted.
    Line("DEVICE VALUE: EPIAPERTURESTOP ISMOUNTED 3");
    EXPECT_EQ(Long(&IEpiApertureStop::get_IsMounted), 3);
    Line("DEVICE VALUE: EPIAPERTURESTOP POSITION  40");
    // Position 40 would have stored 20, but with a mount state of 3 the line is ignored.
    EXPECT_EQ(Value(), 8);
    device->ClearCommands();
    // An info line carries no state, so the object probes again. Just the first command is
    // checked, as a range read may follow.
    Line("DEVICE INFO: ISMOUNTED CHANGED");
    EXPECT_EQ(Sent().front(), "GetStringData rIFA7");
}

TEST_F(EpiApertureStopTest, WithoutADevice) {
    LONG value = 0;
    double number = 0;
    // The braced list makes all the calls before the first check runs.
    for (HRESULT hr : {object->get__Value(&value), object->put__Value(40), object->Increase(), object->Decrease(),
                       object->SetApertureDefaults(), object->get__ApertureStop(&number),
                       object->put__ApertureStop(4.0), object->get__CompensationRatio(&number),
                       object->ReadNosepiecePosition()})
        EXPECT_EQ(hr, kNoDevice);
    // The null pointer is checked before the missing device, hence a different error.
    EXPECT_EQ(object->get__CompensationRatio(nullptr), E_POINTER);
    CComBSTR unit;
    object->get_Unit(&unit);
    EXPECT_EQ(ToUtf8(unit), "mm");
}

}  // namespace
}  // namespace qm::test

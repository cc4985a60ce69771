// The DIC prism against the fake device object: its probe and range with the
// phase range around the reference, moves in steps and in phase (negative
// phases included), out of the light path and back, positions A and B, the
// calibration reference, the value lines, and no move at all when the
// reference cannot be read.
#include "SDK/accessories/DICPrism.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SDK/accessories/DicProtocol.h"
#include "tests/SDK/accessories/AccessoryFixture.h"

namespace qm::test {
namespace {

// Drives CDICPrism through its COM interface against a fake device that logs the strings it is
// sent and gives back set answers or failures. A test usually links a mounted prism, sets the
// answers for the next commands, calls a method or feeds in a status line, then compares the
// logged commands, the kept values and the event counts. Steps and phase are tied by the
// reference: phase = (steps - reference) / 1000. Answers and failures stay set until replaced, so
// the order of the blocks within a test matters.
constexpr HRESULT kNoDevice = static_cast<HRESULT>(0xE00004B9u);
constexpr HRESULT kBadResponse = static_cast<HRESULT>(0xE00004B5u);
constexpr const char* kReferenceRead = "rMPRA:0,0,6";

TEST(DicProtocol, WavesToWholeSteps) {
    const struct {
        double waves;
        LONG steps;
    } cases[] = {
        {0.5, 500},     {-0.25, -250},  {0.0, 0},          {-0.0004, 0},
        {0.0009, 1},    {-0.0009, -1},  {1.72, 1720},       {-0.719, -719},
        {0.29985, 299},   {-0.29985, -299},
        {1e300, 1000000000}, {-1e300, -1000000000}, {NAN, 1000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.waves);
        EXPECT_EQ(dic::WavesToSteps(c.waves), c.steps);
    }
    // The number is right-aligned in six characters, so 0 is preceded by five spaces and 9000 by
    // two.
    EXPECT_EQ(dic::MoveCommand(0), "cDIE     0");
    EXPECT_EQ(dic::SetReferenceCommand(9000), "cMPSA:0,0,8,  9000");
}

class DICPrismTest : public AccessoryFixture<CDICPrism, IDICPrism> {
protected:
    // The mounted answer must be set before Link(), because linking already probes the prism.
    void LinkMounted() {
        device->Answer("rIFA9", "9:1");
        Link();
    }
    LONG Value() { return Long(&IDICPrism::get_Value); }
    double Phase() { return Double(&IDICPrism::get_PhaseDifference); }
    // Picks out only the absolute moves. Reference reads and the single steps cDIC1 and cDID1 are
    // left out, so an empty result does not mean that nothing was sent.
    std::vector<std::string> Moves() {
        std::vector<std::string> moves;
        for (const std::string& sent : Sent())
            if (sent.find("cDIE") != std::string::npos) moves.push_back(sent);
        return moves;
    }
};

TEST_F(DICPrismTest, ProbeAndRanges) {
    device->Answer("rIFA9", "9:1");
    // Links directly instead of through LinkMounted() so that the probe commands can be checked,
    // in order: mounted, range, reference.
    ASSERT_EQ(object->put__Device(device), S_OK);
    // The fake hands the prefills back, as the simulator does.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"GetStringData rIFA9", "GetStringData rIFB9",
                                                std::string("GetStringData ") + kReferenceRead}));
    EXPECT_EQ(Long(&IDICPrism::get_IsMounted), StatusTrue);
    EXPECT_EQ(Range(&IDICPrism::get_Value), (std::vector<double>{7567, 10006, 1}));
    // Follows from the step range and the reference 8286: (7567 - 8286) / 1000 = -0.719 and (10006
    // - 8286) / 1000 = 1.72.
    EXPECT_EQ(Range(&IDICPrism::get_PhaseDifference), (std::vector<double>{-0.719, 1.72, 0.001}));
    EXPECT_EQ(Long(&IDICPrism::get_ValuePerUnit), 1000);

    ParamEventSink& value = Watch(&IDICPrism::get_Value);
    ParamEventSink& phase = Watch(&IDICPrism::get_PhaseDifference);
    // A new range arrives while the reference stays at 8286, so the phase limits must move too:
    // (7000 - 8286) / 1000 = -1.286 and (11000 - 8286) / 1000 = 2.714.
    device->Answer("rIFB9", "9:  7000, 11000,    2");
    EnumStatus mounted = StatusUnknown;
    EXPECT_EQ(object->get__IsMounted(&mounted), S_OK);
    EXPECT_EQ(Range(&IDICPrism::get_Value), (std::vector<double>{7000, 11000, 2}));
    EXPECT_EQ(value.propertiesChanged, 1);
    std::vector<double> range = Range(&IDICPrism::get_PhaseDifference);
    EXPECT_NEAR(range[0], -1.286, 1e-9);
    EXPECT_NEAR(range[1], 2.714, 1e-9);
    EXPECT_EQ(phase.propertiesChanged, 1);
    EXPECT_EQ(Long(&IDICPrism::get_LowerLimit), 7000);

    // Two numbers instead of three: the whole answer is refused with an alert, and the limits read
    // before stay in force.
    device->Answer("rIFB9", "9:7000,11000");
    EXPECT_EQ(object->get__IsMounted(&mounted), kBadResponse);
    EXPECT_EQ(alerts, std::vector<std::string>{"rIFB9 command error [9:7000,11000]"});
    EXPECT_EQ(Long(&IDICPrism::get_UpperLimit), 11000);

    // Only 0 and 1 are accepted as a mounted state; 2 is a bad response.
    device->Answer("rIFA9", "9:2");
    EXPECT_EQ(object->get__IsMounted(&mounted), kBadResponse);
    // The short rIFB9 answer is still set, so S_OK here also shows that an absent prism does not
    // fail over its range.
    device->Answer("rIFA9", "9:0");
    EXPECT_EQ(object->get__IsMounted(&mounted), S_OK);
    EXPECT_EQ(mounted, StatusFalse);
}

// The phase counts from the reference; -0.25 is 250 steps below it, not 249.
TEST_F(DICPrismTest, PhaseMovesAroundTheReference) {
    // The target is the reference plus the phase in steps: 8286 + 500 = 8786 and 9000 - 1 = 8999.
    // The -0.719 case lands exactly on the lower limit, 7567.
    const struct {
        LONG reference;
        double phase;
        const char* sent;
    } cases[] = {
        {8286, 0.5, "SendStringData cDIE  8786"},  {8286, -0.25, "SendStringData cDIE  8036"},
        {8286, 0.0, "SendStringData cDIE  8286"},  {8286, -0.719, "SendStringData cDIE  7567"},
        {9000, -0.001, "SendStringData cDIE  8999"}, {9000, 1.0, "SendStringData cDIE 10000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        LinkMounted();
        // Set after the link, so the move has to read the reference itself. In the first 9000 case
        // the link still saw 8286, and a reference kept from then would give 8285 instead of 8999.
        device->Answer(kReferenceRead, "A:0,0,6," + std::to_string(c.reference));
        EXPECT_EQ(object->put__PhaseDifference(c.phase), S_OK);
        EXPECT_EQ(Moves(), std::vector<std::string>{c.sent});
        EXPECT_EQ(Phase(), c.phase);  // as given, not recomputed from the steps
        // Unlinks so that the next case starts with a link of its own.
        object->put__Device(nullptr);
    }
    // Read back: the steps the controller reports around its reference.
    LinkMounted();
    device->Answer(kReferenceRead, "A:0,0,6,8286");
    // 8036 - 8286 = -250 steps, which is -0.25 waves.
    device->Answer("rDIF", "8036");
    double phase = 0;
    EXPECT_EQ(object->get__PhaseDifference(&phase), S_OK);
    EXPECT_DOUBLE_EQ(phase, -0.25);
    // Step 0 is the place out of the light path, so the phase reads 0 and not (0 - 8286) / 1000 =
    // -8.286.
    device->Answer("rDIF", "0");
    EXPECT_EQ(object->get__PhaseDifference(&phase), S_OK);
    EXPECT_EQ(phase, 0.0);
}

// A reference that cannot be read is never taken as 0: nothing moves, no
// phase is made up and the phase range stays.
TEST_F(DICPrismTest, UnreadReferenceMovesNothing) {
    LinkMounted();
    ASSERT_EQ(object->put__Value(8786), S_OK);
    // Drops the move made by put__Value, which Moves() would otherwise count below.
    device->ClearCommands();
    device->Fail(kReferenceRead, ORVEKQM_ERROR_PORTTIMEOUT);
    ParamEventSink& phaseEvents = Watch(&IDICPrism::get_PhaseDifference);

    EXPECT_EQ(object->put__PhaseDifference(0.5), kBadResponse);
    EXPECT_TRUE(Moves().empty());
    // The three reads treat their output differently on failure: the phase leaves the caller's
    // variable alone, while the reference is set to 0 and the calibration state to StatusFalse.
    // Callers must go by the result, not by the number.
    double phase = -1;
    EXPECT_EQ(object->get__PhaseDifference(&phase), kBadResponse);
    EXPECT_EQ(phase, -1);
    LONG reference = -1;
    EXPECT_EQ(object->ReadDicCalibration(&reference), kBadResponse);
    EXPECT_EQ(reference, 0);
    EnumStatus calibrated = StatusUnknown;
    EXPECT_EQ(object->get__IsCalibration(&calibrated), kBadResponse);
    EXPECT_EQ(calibrated, StatusFalse);

    // The set command itself succeeds, but the reference cannot be read back, so the phase range
    // keeps its old limits and no change is announced.
    EXPECT_EQ(object->SetDicCalibration(9000), S_OK);
    EXPECT_EQ(Range(&IDICPrism::get_PhaseDifference), (std::vector<double>{-0.719, 1.72, 0.001}));
    EXPECT_EQ(phaseEvents.propertiesChanged, 0);
}

TEST_F(DICPrismTest, StepsOutOfTheLightPathAndBack) {
    LinkMounted();
    ParamEventSink& value = Watch(&IDICPrism::get_Value);
    ParamEventSink& out = Watch(&IDICPrism::get_IsOutOfPosition);
    ParamEventSink& phase = Watch(&IDICPrism::get_PhaseDifference);

    // Leaving the light path is an absolute move to step 0, which lies outside the range 7567 to
    // 10006.
    EXPECT_EQ(object->GoOutOfPosition(), S_OK);
    EXPECT_EQ(Sent(), std::vector<std::string>{"SendStringData cDIE     0"});
    EXPECT_EQ(Value(), 0);
    EXPECT_EQ(Long(&IDICPrism::get_IsOutOfPosition), StatusTrue);
    EXPECT_EQ(value.valueChanged, 1);
    EXPECT_EQ(out.valueChanged, 1);

    ASSERT_EQ(object->put__Value(8286), S_OK);
    EXPECT_EQ(Long(&IDICPrism::get_IsOutOfPosition), StatusFalse);
    EXPECT_EQ(out.valueChanged, 2);
    // A direct move 500 steps up moves the phase half a wave.
    const double before = Phase();
    ASSERT_EQ(object->put__Value(8786), S_OK);
    EXPECT_NEAR(Phase() - before, 0.5, 1e-12);
    EXPECT_EQ(phase.valueChanged, 2);

    // A read far below the travel is out of the light path; 100 below is not.
    LONG steps = -1;
    // The lower limit is 7567, so 7466 is 101 steps below it and is reported as 0, while 7467 is
    // exactly 100 below and is kept as read.
    device->Answer("rDIF", "7466");
    EXPECT_EQ(object->get__Value(&steps), S_OK);
    EXPECT_EQ(steps, 0);
    EnumStatus isOut = StatusUnknown;
    EXPECT_EQ(object->get__IsOutOfPosition(&isOut), S_OK);
    EXPECT_EQ(isOut, StatusTrue);
    device->Answer("rDIF", "7467");
    EXPECT_EQ(object->get__Value(&steps), S_OK);
    EXPECT_EQ(steps, 7467);
    EXPECT_EQ(Long(&IDICPrism::get_IsOutOfPosition), StatusFalse);
    // A failed position read has its own result code, and the last value read, 7467, is kept.
    device->Fail("rDIF", ORVEKQM_ERROR_PORTTIMEOUT);
    EXPECT_EQ(object->get__Value(&steps), static_cast<HRESULT>(0xE00004B7u));
    EXPECT_EQ(Value(), 7467);
}

TEST_F(DICPrismTest, SingleStepsStayWithinTheLimits) {
    LinkMounted();
    // Starts on the upper limit, where a further step up must not change the value.
    ASSERT_EQ(object->put__Value(10006), S_OK);
    device->ClearCommands();
    ParamEventSink& value = Watch(&IDICPrism::get_Value);
    ParamEventSink& phase = Watch(&IDICPrism::get_PhaseDifference);
    // The step is still sent and both events still fire at the limit; only the kept value is held
    // at 10006.
    EXPECT_EQ(object->Increase(), S_OK);
    EXPECT_EQ(Value(), 10006);
    EXPECT_EQ(value.valueChanged, 1);
    EXPECT_EQ(phase.valueChanged, 1);
    EXPECT_EQ(object->Decrease(), S_OK);
    EXPECT_EQ(Value(), 10005);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"SendStringData cDIC1", "SendStringData cDID1"}));
    ASSERT_EQ(object->put__Value(7567), S_OK);
    EXPECT_EQ(object->Decrease(), S_OK);
    EXPECT_EQ(Value(), 7567);
}

TEST_F(DICPrismTest, PositionsAAndB) {
    LinkMounted();
    ParamEventSink& position = Watch(&IDICPrism::get_DICPosition);
    EXPECT_EQ(object->put__DICPosition(DICPositionB), S_OK);
    EXPECT_EQ(Sent(), std::vector<std::string>{"SendStringData cDIA2"});
    EXPECT_EQ(position.valueChanged, 1);
    EnumDICPosition read = DICPositionA;
    EXPECT_EQ(object->get__DICPosition(&read), S_OK);
    EXPECT_EQ(read, DICPositionB);
    // An answer other than 1 or 2 is no failure: the call succeeds and gives -1 as the position.
    device->Answer("rDIB", "3");
    EXPECT_EQ(object->get__DICPosition(&read), S_OK);
    EXPECT_EQ(read, static_cast<EnumDICPosition>(-1));
    device->Fail("rDIB", ORVEKQM_ERROR_PORTTIMEOUT);
    // Reset to A so that the next check can show that a failed read leaves the variable untouched.
    read = DICPositionA;
    EXPECT_NE(object->get__DICPosition(&read), S_OK);
    EXPECT_EQ(read, DICPositionA);
}

// The fake hands back the prefill, so the reference read answers what the
// prism last set: the simulator's behaviour.
TEST_F(DICPrismTest, CalibrationReference) {
    LinkMounted();
    EnumStatus calibrated = StatusUnknown;
    // A reference of 8286 counts as not calibrated; a different one, such as 9000 below, counts as
    // calibrated.
    EXPECT_EQ(object->get__IsCalibration(&calibrated), S_OK);
    EXPECT_EQ(calibrated, StatusFalse);

    ParamEventSink& phase = Watch(&IDICPrism::get_PhaseDifference);
    device->ClearCommands();
    EXPECT_EQ(object->SetDicCalibration(9000), S_OK);
    // Only the first command is compared, because the reference is read again after it is set.
    EXPECT_EQ(Sent().front(), "SendStringData cMPSA:0,0,8,  9000");
    EXPECT_EQ(object->get__IsCalibration(&calibrated), S_OK);
    EXPECT_EQ(calibrated, StatusTrue);
    // The step limits are unchanged but now count from 9000: (7567 - 9000) / 1000 = -1.433 and
    // (10006 - 9000) / 1000 = 1.006.
    std::vector<double> range = Range(&IDICPrism::get_PhaseDifference);
    EXPECT_NEAR(range[0], -1.433, 1e-9);
    EXPECT_NEAR(range[1], 1.006, 1e-9);
    EXPECT_EQ(phase.propertiesChanged, 1);
    EXPECT_EQ(phase.valueChanged, 1);

    // Adjusting makes the current position the reference, so the prism is moved to 8500 first and
    // 8500 is expected back.
    ASSERT_EQ(object->put__Value(8500), S_OK);
    device->ClearCommands();
    EXPECT_EQ(object->AdjustDicCalibration(), S_OK);
    EXPECT_EQ(Sent().front(), "SendStringData cMPSA:0,0,7");
    LONG reference = 0;
    EXPECT_EQ(object->ReadDicCalibration(&reference), S_OK);
    EXPECT_EQ(reference, 8500);

    device->ClearCommands();
    // Initializing brings back the reference 8286, whatever was set before.
    EXPECT_EQ(object->InitializeDicCalibration(), S_OK);
    EXPECT_EQ(Sent().front(), "SendStringData cMPSA:0,0,6");
    EXPECT_EQ(object->ReadDicCalibration(&reference), S_OK);
    EXPECT_EQ(reference, 8286);

    // A refused calibration keeps the reference.
    device->Fail("cMPSA:0,0,8,  7000", ORVEKQM_ERROR_INVALIDARG);
    EXPECT_NE(object->SetDicCalibration(7000), S_OK);
    EXPECT_EQ(object->ReadDicCalibration(&reference), S_OK);
    EXPECT_EQ(reference, 8286);
    // An answer with nothing after the last comma succeeds with 0, unlike a read that fails.
    device->Answer(kReferenceRead, "A:0,0,6,");
    EXPECT_EQ(object->ReadDicCalibration(&reference), S_OK);
    EXPECT_EQ(reference, 0);
}

TEST_F(DICPrismTest, ValueLines) {
    LinkMounted();
    ParamEventSink& value = Watch(&IDICPrism::get_Value);
    ParamEventSink& out = Watch(&IDICPrism::get_IsOutOfPosition);
    ParamEventSink& phase = Watch(&IDICPrism::get_PhaseDifference);
    Line("DEVICE VALUE: DICPRISM SHIFT   8500");
    EXPECT_EQ(Value(), 8500);
    // A repeated line announces nothing: three lines give two value events.
    Line("DEVICE VALUE: DICPRISM SHIFT   8500");
    Line("DEVICE VALUE: DICPRISM SHIFT      0");
    EXPECT_EQ(Long(&IDICPrism::get_IsOutOfPosition), StatusTrue);
    EXPECT_EQ(value.valueChanged, 2);
    EXPECT_EQ(out.valueChanged, 2);
    EXPECT_EQ(phase.valueChanged, 2);

    Line("DEVICE VALUE: DICPRISM POSITION 2");
    EXPECT_EQ(Long(&IDICPrism::get_DICPosition), 2);
    Line("DEVICE VALUE: DICPRISM LIMIT 2");
    EXPECT_EQ(Long(&IDICPrism::get_Limitation), LimitationUpper);

    // Not mounted: value lines are ignored, and a composition change probes again.
    Line("DEVICE VALUE: DICPRISM ISMOUNTED 0");
    Line("DEVICE VALUE: DICPRISM SHIFT   9000");
    EXPECT_EQ(Value(), 0);
    device->ClearCommands();
    Line("DEVICE INFO: ISMOUNTED CHANGED");
    EXPECT_EQ(Sent().front(), "GetStringData rIFA9");
}

TEST_F(DICPrismTest, WithoutADevice) {
    LONG number = 0;
    double phase = 0;
    EnumStatus status = StatusUnknown;
    EnumDICPosition position = DICPositionA;
    // The calls in the braced list run from left to right before the first check, and each must
    // report the missing device.
    for (HRESULT hr : {object->get__Value(&number), object->put__Value(8286), object->Increase(),
                       object->Decrease(), object->GoOutOfPosition(), object->get__PhaseDifference(&phase),
                       object->put__PhaseDifference(0.5), object->ReadDicCalibration(&number),
                       object->AdjustDicCalibration(), object->InitializeDicCalibration(),
                       object->SetDicCalibration(9000), object->get__IsCalibration(&status),
                       object->get__DICPosition(&position), object->put__DICPosition(DICPositionB)})
        EXPECT_EQ(hr, kNoDevice);
    // A null pointer is reported ahead of the missing device.
    EXPECT_EQ(object->get__PhaseDifference(nullptr), E_POINTER);
    EXPECT_EQ(object->ReadDicCalibration(nullptr), E_POINTER);
    CComBSTR unit;
    EXPECT_EQ(object->get_Unit(&unit), S_OK);
    EXPECT_EQ(std::u16string(unit), u"lambda");
}

}  // namespace
}  // namespace qm::test

// The ND filter and the epi shutter of a fibre illuminator against the fake
// device object: the fibre probe and mount lines they share, the filter's
// transmission set per fibre, and the shutter's switch, timer and relayed
// state query.
#include <gtest/gtest.h>

#include "SDK/accessories/EpiShutter.h"
#include "SDK/accessories/NDFilter.h"
#include "platform/base/Format.h"
#include "tests/SDK/accessories/AccessoryFixture.h"

namespace qm::test {
namespace {

constexpr HRESULT kNoDevice = static_cast<HRESULT>(0xE00004B9u);
// Here the result of a probe reply that lacks its fibre digit, such as a bare "2".
constexpr HRESULT kBadResponse = static_cast<HRESULT>(0xE00004B5u);

// --- what both share -------------------------------------------------------------

template <class C>
class FibreTest : public AccessoryFixture<C, IScopeAccessory> {
protected:
    // The reply is the "2:" prefix and the fibre digit. The base class depends on the template
    // parameter, so its members are reached through "this".
    void LinkWith(char fibre) {
        this->device->Answer("rIFA2", Format("2:%c", fibre));
        this->Link();
    }
    // Sends no command, which ProbeFindsTheFibre relies on when it compares the whole log
    // afterwards.
    LONG Fibre() {
        EnumFiberType type = FiberTypeUnknown;
        this->object->get__FiberType(&type);
        return type;
    }
};

using FibreAccessories = testing::Types<CNDFilter, CEpiShutter>;
// Runs every TYPED_TEST below once for the filter and once for the shutter, so the shared
// behaviour is held to the same cases.
TYPED_TEST_SUITE(FibreTest, FibreAccessories);

TYPED_TEST(FibreTest, ProbeFindsTheFibre) {
    // Just 3 and 4 count as mounted. The other digits are valid answers too: the call succeeds,
    // with fibre 0 and the accessory absent.
    const struct {
        char digit;
        LONG fibre;
        EnumStatus mounted;
    } cases[] = {{'3', 3, StatusTrue}, {'4', 4, StatusTrue}, {'1', 0, StatusFalse},
                 {'7', 0, StatusFalse}, {'0', 0, StatusFalse}, {'9', 0, StatusFalse}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digit);
        this->LinkWith(c.digit);
        EnumStatus mounted = StatusUnknown;
        EXPECT_EQ(this->object->get__IsMounted(&mounted), S_OK);
        EXPECT_EQ(mounted, c.mounted);
        EXPECT_EQ(this->Fibre(), c.fibre);
        // Only "rIFA2": no range is read.
        EXPECT_EQ(this->Sent(), std::vector<std::string>{"GetStringData rIFA2"});
        // The object is shared by all cases, so the device is taken away before the next one is
        // linked.
        this->object->put__Device(nullptr);
    }
    // No colon and no digit follow, so this is a bad response and not an absent accessory.
    this->device->Answer("rIFA2", "2");
    this->Link();
    EnumStatus mounted = StatusUnknown;
    EXPECT_EQ(this->object->get__IsMounted(&mounted), kBadResponse);
}

TYPED_TEST(FibreTest, MountLinesCarryTheFibre) {
    // Each accessory is addressed by its own keyword in the status lines.
    const std::string keyword = std::is_same_v<TypeParam, CNDFilter> ? "NDFILTER" : "EPISHUTTER";
    // Starting from an absent accessory makes the first line below a change that fires.
    this->LinkWith('0');
    ParamEventSink& mounted = this->Watch(&IScopeAccessory::get_IsMounted);
    // The events add up over the lines. 4 mounts the accessory (1); 3 changes just the fibre, so
    // the mount state fires nothing; 5 removes it (2); 8 is ignored; 3 mounts it again (3) and 2
    // removes it (4).
    const struct {
        int number;
        LONG fibre;
        EnumStatus state;
        int events;
    } lines[] = {{4, 4, StatusTrue, 1}, {3, 3, StatusTrue, 1}, {5, 0, StatusFalse, 2},
                 {8, 0, StatusFalse, 2},  // above 5: ignored
                 {3, 3, StatusTrue, 3},   {2, 0, StatusFalse, 4}};
    for (const auto& l : lines) {
        SCOPED_TRACE(l.number);
        this->Line(Format("DEVICE VALUE: %s ISMOUNTED %d", keyword.c_str(), l.number));
        EXPECT_EQ(this->Long(&IScopeAccessory::get_IsMounted), l.state);
        EXPECT_EQ(this->Fibre(), l.fibre);
        EXPECT_EQ(mounted.valueChanged, l.events);
    }
}

// --- the ND filter -------------------------------------------------------------------

class NDFilterTest : public AccessoryFixture<CNDFilter, INDFilter> {
protected:
    // The controller type is set before linking, as it decides the width of the transmission
    // command.
    void LinkWith(char fibre, EnumController type = QM_Controller) {
        device->controllerType = type;
        device->Answer("rIFA2", Format("2:%c", fibre));
        Link();
    }
    // Value, Position and Transmission are three views of one percentage, so tests expect the same
    // number three times.
    std::vector<LONG> Transmission() {
        return {Long(&INDFilter::get_Value), Long(&INDFilter::get_Position),
                static_cast<LONG>(Double(&INDFilter::get_Transmission))};
    }
    // The values of Position's enumeration, in order.
    std::vector<LONG> Items() {
        CComPtr<IQelEnumerationSet> set;
        EXPECT_EQ(Member(&INDFilter::get_Position).Interface()->get_EnumerationSet(&set), S_OK);
        LONG count = 0;
        set->get_Count(&count);
        std::vector<LONG> values;
        for (LONG i = 1; i <= count; ++i) {  // the set counts from 1
            // The variant and the text filled in by Item are freed here once the number has been
            // taken.
            QelEnumerationItem item{};
            set->Item(i, &item);
            values.push_back(item.Value.lVal);
            VariantClear(&item.Value);
            SysFreeString(item.Text);
        }
        return values;
    }
};

// Fibre 4 offers 3 and 6, where fibre 3 offers 0 instead. The stored transmission starts at the
// first entry after -1, hence 3 and 0. Linking again with the other fibre has to exchange the
// whole set.
TEST_F(NDFilterTest, ProbeGivesEachFibreItsTransmissions) {
    LinkWith('4');
    EXPECT_EQ(Items(), (std::vector<LONG>{-1, 3, 6, 12, 25, 50, 100}));
    EXPECT_EQ(Transmission(), (std::vector<LONG>{3, 3, 3}));
    object->put__Device(nullptr);
    LinkWith('3');
    EXPECT_EQ(Items(), (std::vector<LONG>{-1, 0, 12, 25, 50, 100}));
    EXPECT_EQ(Transmission(), (std::vector<LONG>{0, 0, 0}));
}

TEST_F(NDFilterTest, TransmissionsAcceptedPerFibre) {
    // 3 and 6 are refused with fibre 3, and 7 with fibre 4, but 0 is accepted with fibre 4
    // although its enumeration doesn't list it. The number is right-aligned in four characters for
    // the first two controller types ("   3") and in five for the others ("  100").
    const struct {
        char fibre;
        EnumController type;
        LONG percent;
        HRESULT result;
        const char* sent;
    } cases[] = {
        {'3', QM_Controller, 3, E_INVALIDARG, nullptr},  {'3', QM_Controller, 6, E_INVALIDARG, nullptr},
        {'4', QM_Controller, 3, S_OK, "cLRE   3"},        {'4', X_Controller, 6, S_OK, "cLRE   6"},
        {'3', QM_Controller, 0, S_OK, "cLRE   0"},        {'4', AF_Controller, 0, S_OK, "cLRE    0"},
        {'4', QM720WKR_Controller, 100, S_OK, "cLRE  100"}, {'4', QM_Controller, 7, E_INVALIDARG, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fibre << " " << c.percent);
        LinkWith(c.fibre, c.type);
        ParamEventSink& position = Watch(&INDFilter::get_Position);
        const int before = position.valueChanged;
        EXPECT_EQ(object->put__Position(static_cast<EnumTransmission>(c.percent)), c.result);
        // Stays empty for a refused percentage, which must be turned down before anything is sent.
        std::vector<std::string> sent;
        if (c.sent) sent.push_back(std::string("SendStringData ") + c.sent);
        EXPECT_EQ(Sent(), sent);
        if (c.sent) {
            EXPECT_EQ(Transmission(), (std::vector<LONG>{c.percent, c.percent, c.percent}));
            // One accepted setting fires one event, however many views of the number change.
            EXPECT_EQ(position.valueChanged, before + 1);
        }
        object->put__Device(nullptr);
    }
}

TEST_F(NDFilterTest, StepsWalkTheSet) {
    LinkWith('4');
    // With fibre 4 the steps run 0, 3, 6, 12, 25, 50, 100, so 0 is reachable by stepping although
    // the enumeration omits it. Both ends hold their value, and 7, which isn't a step, moves in
    // neither direction.
    const struct {
        LONG from;
        bool up;
        LONG to;
    } steps[] = {{100, true, 100}, {50, true, 100}, {6, true, 12}, {0, true, 3},  {3, false, 0},
                 {0, false, 0},    {12, false, 6},  {100, false, 50}, {7, true, 7}, {7, false, 7}};
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.from << (s.up ? " up" : " down"));
        // A status line sets the starting point because it stores any number, even the 7 that
        // put__Position refuses.
        Line(Format("DEVICE VALUE: NDFILTER TRANSMISSION %3d", s.from));
        device->ClearCommands();
        EXPECT_EQ(s.up ? object->Increase() : object->Decrease(), S_OK);
        // The command goes out even where the stored value can't move.
        EXPECT_EQ(Sent(), std::vector<std::string>{s.up ? "SendStringData cLRG1" : "SendStringData cLRH1"});
        EXPECT_EQ(Transmission(), (std::vector<LONG>{s.to, s.to, s.to}));
    }
}

TEST_F(NDFilterTest, ReadingTheTransmission) {
    LinkWith('4');
    // A reading needs four characters and a known percentage. "   7" has the width but isn't in
    // the set, and "100" is in the set but one character short; both give -1, which reads as a
    // transmission of 0.0.
    const struct {
        const char* answer;
        LONG value;
        double transmission;
    } reads[] = {{"  25", 25, 25.0}, {"   7", -1, 0.0}, {"100", -1, 0.0}, {" 100", 100, 100.0}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.answer);
        device->Answer("rLRF", r.answer);
        // No reading yields -5, so finding it later would show that nothing was written.
        double transmission = -5;
        EXPECT_EQ(object->get__Transmission(&transmission), S_OK);
        EXPECT_EQ(transmission, r.transmission);
        LONG value = -5;
        EXPECT_EQ(object->get__Value(&value), S_OK);
        EXPECT_EQ(value, r.value);
    }
    // A failed read is reported, not answered with a value never read.
    device->Fail("rLRF", ORVEKQM_ERROR_DEVICE);
    LONG value = -5;
    EXPECT_EQ(object->get__Value(&value), static_cast<HRESULT>(0xE00004B6u));
    EXPECT_EQ(value, -5);
}

// Links fibre 3, whose set has no 7, to show that lines aren't checked against it. The repeated
// line changes nothing and so fires no second event.
TEST_F(NDFilterTest, TransmissionLinesStoreAnyNumber) {
    LinkWith('3');
    ParamEventSink& value = Watch(&INDFilter::get_Value);
    ParamEventSink& transmission = Watch(&INDFilter::get_Transmission);
    Line("DEVICE VALUE: NDFILTER TRANSMISSION   7");
    EXPECT_EQ(Transmission(), (std::vector<LONG>{7, 7, 7}));
    Line("DEVICE VALUE: NDFILTER TRANSMISSION   7");
    EXPECT_EQ(value.valueChanged, 1);
    EXPECT_EQ(transmission.valueChanged, 1);
}

TEST_F(NDFilterTest, WithoutADevice) {
    LONG value = 0;
    double transmission = 0;
    EnumTransmission position = TransmissionUnknown;
    for (HRESULT hr : {object->get__Value(&value), object->put__Value(12), object->Increase(), object->Decrease(),
                       object->get__Transmission(&transmission), object->get__Position(&position),
                       object->put__Position(Transmission3)})
        EXPECT_EQ(hr, kNoDevice);
    // The null pointer is reported ahead of the missing device.
    EXPECT_EQ(object->get__Position(nullptr), E_POINTER);
    CComBSTR unit;
    // The unit needs no device.
    object->get_Unit(&unit);
    EXPECT_EQ(ToUtf8(unit), "%");
}

// --- the epi shutter ----------------------------------------------------------------------

class EpiShutterTest : public AccessoryFixture<CEpiShutter, IEpiShutter> {
protected:
    void LinkWith(char fibre) {
        device->Answer("rIFA2", Format("2:%c", fibre));
        Link();
    }
};

// Each switch updates both the opened state and the value, and each of them fires once per change.
TEST_F(EpiShutterTest, OpensAndClosesThroughTheLampSwitch) {
    LinkWith('4');
    ParamEventSink& opened = Watch(&IEpiShutter::get_IsOpened);
    ParamEventSink& value = Watch(&IEpiShutter::get_Value);
    ASSERT_EQ(object->Open(), S_OK);
    EXPECT_EQ(Long(&IEpiShutter::get_IsOpened), StatusTrue);
    EXPECT_EQ(Long(&IEpiShutter::get_Value), 1);
    ASSERT_EQ(object->Close(), S_OK);
    EXPECT_EQ(opened.valueChanged, 2);
    EXPECT_EQ(value.valueChanged, 2);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"SendStringData cLRC1", "SendStringData cLRC0"}));

    // The state read passes the controller's answer on without keeping it.
    device->Answer("rLRD", "1");
    // The stored state is closed at this point, so an answer of 1 shows the two apart.
    LONG state = -1;
    EXPECT_EQ(object->get__Value(&state), S_OK);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(Long(&IEpiShutter::get_IsOpened), StatusFalse);

    Line("DEVICE VALUE: EPISHUTTER ISOPENED 1");
    EXPECT_EQ(Long(&IEpiShutter::get_Value), 1);
    // Three events, not four: the state read above fired none, and just the line opened the
    // shutter.
    EXPECT_EQ(opened.valueChanged, 3);
}

TEST_F(EpiShutterTest, TimedOpeningPerFibre) {
    // The timer is divided by 100, dropping the remainder, and sent as four digits: 999 gives 0009
    // and 12345 gives 0123. Fibre 3 needs two commands, the time and then the opening, while fibre
    // 4 does both in one. Other fibres send nothing.
    const struct {
        char fibre;
        LONG timer;
        HRESULT result;
        std::vector<std::string> sent;
        LONG supported;
    } cases[] = {
        {'3', 999, S_OK, {"SendStringData cTRN4:c0009", "SendStringData cTRN4:oo"}, 1},
        {'4', 999, S_OK, {"SendStringData cTRN4:cSXT1:0009"}, 1},
        {'4', 12345, S_OK, {"SendStringData cTRN4:cSXT1:0123"}, 1},
        {'1', 999, E_NOTIMPL, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fibre);
        LinkWith(c.fibre);
        EXPECT_EQ(object->OpenWithTimer(c.timer), c.result);
        EXPECT_EQ(Sent(), c.sent);
        LONG supported = -1;
        // The support flag has to agree with what OpenWithTimer just did for the same fibre.
        object->get_IsSupportedOpenWithTimer(&supported);
        EXPECT_EQ(supported, c.supported);
        EXPECT_EQ(Long(&IEpiShutter::get_IsOpened), StatusFalse);  // nothing stored
        object->put__Device(nullptr);
    }
    // The outside maker's opening is not sent after a refused timer.
    LinkWith('3');
    // 500 goes out as 0005. If the opening followed a refused time, the shutter would open without
    // the time asked for.
    device->Fail("cTRN4:c0005", ORVEKQM_ERROR_DEVICE);
    EXPECT_EQ(object->OpenWithTimer(500), static_cast<HRESULT>(0xE00004B6u));
    EXPECT_EQ(Sent(), std::vector<std::string>{"SendStringData cTRN4:c0005"});
}

TEST_F(EpiShutterTest, IlluminatorStateQuery) {
    // The query goes out as a send, and the answer is then taken from the device's last response.
    // For fibre 3 a response of 4 means open, and so does 260 (256 + 4), while 3 (2 + 1) and an
    // empty number mean closed. For fibre 4 the text must be the answer to this very query: aSXT1
    // also ends in 1 but counts as closed.
    const struct {
        char fibre;
        const char* response;
        LONG open;
        const char* sent;
    } cases[] = {
        {'3', "oTRN4:4", 1, "cTRN4:uu"},     {'3', "oTRN4:3", 0, "cTRN4:uu"},
        {'3', "oTRN4:260", 1, "cTRN4:uu"},   {'3', "oTRN4:", 0, "cTRN4:uu"},
        {'4', "oTRN4:aSXR1", 1, "cTRN4:rSXR"}, {'4', "oTRN4:aSXR0", 0, "cTRN4:rSXR"},
        {'4', "oTRN4:aSXT1", 0, "cTRN4:rSXR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response);
        LinkWith(c.fibre);
        device->lastResponse = c.response;
        LONG open = -1;
        EXPECT_EQ(object->get_IsShutterOpen(&open), S_OK);
        EXPECT_EQ(open, c.open);
        EXPECT_EQ(Sent(), std::vector<std::string>{std::string("SendStringData ") + c.sent});
        object->put__Device(nullptr);
    }
    // With an unsupported fibre the result is still written, as 0, although the call fails, and no
    // command is sent.
    LinkWith('2');
    LONG open = -1;
    EXPECT_EQ(object->get_IsShutterOpen(&open), E_NOTIMPL);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
}

TEST_F(EpiShutterTest, LimitsAreConstants) {
    LinkWith('4');
    // Setting a limit succeeds but has no effect: the lower limit still reads 0 afterwards, not 5.
    ASSERT_EQ(object->put__LowerLimit(5), S_OK);
    LONG value = -1;
    EXPECT_EQ(object->get__LowerLimit(&value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(object->get__UpperLimit(&value), S_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(object->get__ValuePerUnit(&value), S_OK);
    EXPECT_EQ(value, 1);
}

TEST_F(EpiShutterTest, WithoutADevice) {
    LONG value = 0;
    EnumStatus state = StatusUnknown;
    // The list is complete before the loop starts, so one failing check doesn't keep the other
    // calls from being made.
    for (HRESULT hr : {object->Open(), object->Close(), object->get__IsOpened(&state), object->OpenWithTimer(100),
                       object->get_IsShutterOpen(&value), object->get__Value(&value)})
        EXPECT_EQ(hr, kNoDevice);
    // As with the filter, the pointer is checked before the device.
    EXPECT_EQ(object->get__IsOpened(nullptr), E_POINTER);
}

}  // namespace
}  // namespace qm::test

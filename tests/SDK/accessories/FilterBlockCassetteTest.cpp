// The filter-block cassette and its blocks against a fake device: mounting
// from the simulated composition, moves with the interlock digit, status
// lines, and the blocks' codes, compositions and custom writes.
#include "SDK/accessories/FilterBlockCassette.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/SDK/accessories/TurretTestSupport.h"

namespace qm::test {
namespace {

// The fixture owns the cassette through a raw pointer with a hand-made reference, and the fake
// device through a smart pointer. SetUp puts the simulator's global digits and the device's
// simulation flag in place before a test links anything, because linking is what runs the mount
// probe and settles whether later position lines are taken.
class CassetteTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterOrvekQmTypeLibrary();
        // The simulator's state outlives a test, so the sixteen digits are written again here;
        // otherwise the digit one test changes would leak into the next.
        std::strcpy(simulator::Simulator().accessoryString, "1111110000000000");
        CComObject<CFilterBlockCassette>::CreateInstance(&cassette);
        // CreateInstance hands out an object with a reference count of zero. This reference keeps
        // it alive through the test and is given back in TearDown.
        cassette->AddRef();
        device = MakeFakeNumberDevice();
        device->simulation = 1;
    }
    void TearDown() override {
        cassette->put__Device(nullptr);
        cassette->Release();
    }
    void Link() {
        ASSERT_EQ(cassette->put__Device(device), S_OK);
        // Drops what the mount probe sent, so that the command lists compared later start with the
        // test's own calls.
        device->ClearCommands();
    }
    CComVariant Member(HRESULT (STDMETHODCALLTYPE IFilterBlockCassette::*getter)(VARIANT*)) {
        CComVariant parameter;
        EXPECT_EQ((static_cast<IFilterBlockCassette*>(cassette)->*getter)(&parameter), S_OK);
        return parameter;
    }
    LONG Position() { return MemberEvents(Member(&IFilterBlockCassette::get_Position)).Cached(); }
    // Positions count from 1. The returned pointer holds its own reference, so the block stays
    // usable after the local collection pointer is gone.
    CComPtr<IFilterBlock> BlockAt(LONG position) {
        CComPtr<IFilterBlocks> blocks;
        EXPECT_EQ(cassette->get_FilterBlocks(&blocks), S_OK);
        CComPtr<IFilterBlock> block;
        EXPECT_EQ(blocks->get_Item(position, &block), S_OK);
        return block;
    }

    CComObject<CFilterBlockCassette>* cassette = nullptr;
    CComPtr<FakeNumberDevice> device;
};

TEST_F(CassetteTest, TheSimulatedCubeDigitDecidesTheMounting) {
    // Index 3 is the cassette's digit. The two halves of this test differ in that character alone,
    // so it must be what turns StatusFalse into StatusTrue.
    simulator::Simulator().accessoryString[3] = '0';
    ASSERT_EQ(cassette->put__Device(device), S_OK);
    EXPECT_EQ(MemberEvents(Member(&IFilterBlockCassette::get_IsMounted)).Cached(), StatusFalse);
    // The probe is sent even in simulation, and an unmounted cassette asks nothing further.
    EXPECT_EQ(device->Commands(), std::vector<std::string>{"GetStringData rIFA6"});

    // Unlinking first makes the second put__Device a new link, which probes again and sees the
    // changed digit.
    cassette->put__Device(nullptr);
    simulator::Simulator().accessoryString[3] = '1';
    ASSERT_EQ(cassette->put__Device(device), S_OK);
    EXPECT_EQ(MemberEvents(Member(&IFilterBlockCassette::get_IsMounted)).Cached(), StatusTrue);
    EXPECT_EQ(MemberEvents(Member(&IFilterBlockCassette::get_Position)).Range(), (std::pair<LONG, LONG>{1, 4}));
    CComPtr<IDevice> linked;
    EXPECT_EQ(BlockAt(4)->get__Device(&linked), S_OK);
    // Both sides are compared as IDevice pointers, so equality means the block was given the
    // cassette's own device.
    EXPECT_EQ(linked.p, static_cast<IDevice*>(device.p));
}

TEST_F(CassetteTest, MovesCarryTheInterlockDigitAndStepsWrap) {
    Link();
    // The interlock starts enabled, giving digit 0 before the position: 4 goes out as cHDM04.
    // Disabled, Forward from 4 wraps to 1 with cHCW1; enabled again, Reverse from 1 wraps to 4
    // with cHCC0. Switching the interlock sends nothing itself, hence three commands for five
    // calls.
    ASSERT_EQ(cassette->put__Value(4), S_OK);
    ASSERT_EQ(cassette->DisableInterlock(), S_OK);
    ASSERT_EQ(cassette->Forward(), S_OK);
    EXPECT_EQ(Position(), 1);
    ASSERT_EQ(cassette->EnableInterlock(), S_OK);
    ASSERT_EQ(cassette->Reverse(), S_OK);
    EXPECT_EQ(Position(), 4);
    EXPECT_EQ(device->Commands(), (std::vector<std::string>{"SendStringData cHDM04", "SendStringData cHCW1",
                                                            "SendStringData cHCC0"}));
    // The parameter object reads the setting through the cassette's own getter.
    CComVariant setting;
    ASSERT_EQ(MemberEvents(Member(&IFilterBlockCassette::get_IsInterlockEnabled)).Parameter()->get_Value(&setting),
              S_OK);
    EXPECT_EQ(setting.lVal, StatusTrue);
    // The failure is tied to the full command text, so it must carry digit 0 for the interlock
    // enabled above. A refused move leaves the position where it was.
    device->Fail("cHDM02", kDeviceUnsafe);
    EXPECT_EQ(cassette->put__Value(2), kUnsafe);
    EXPECT_EQ(Position(), 4);
}

TEST_F(CassetteTest, PositionLinesWhileMounted) {
    Link();
    MemberEvents position(Member(&IFilterBlockCassette::get_Position));
    cassette->_OnStatusChanged(CComBSTR("DEVICE VALUE: FILTERBLOCKCASSETTE POSITION 2"));
    EXPECT_EQ(position.Cached(), 2);
    // Between positions (0) is announced too.
    cassette->_OnStatusChanged(CComBSTR("DEVICE VALUE: FILTERBLOCKCASSETTE POSITION 0"));
    EXPECT_EQ(position.Cached(), 0);
    // Two events for the two lines, 2 and then 0.
    EXPECT_EQ(position.sink.valueChanged, 2);
    cassette->_OnStatusChanged(CComBSTR("DEVICE VALUE: FILTERBLOCKCASSETTE ISMOUNTED 0"));
    cassette->_OnStatusChanged(CComBSTR("DEVICE VALUE: FILTERBLOCKCASSETTE POSITION 3"));
    // Once the cassette is unmounted, position 3 is ignored and the cached 0 stays.
    EXPECT_EQ(position.Cached(), 0);
}

TEST_F(CassetteTest, BlocksReadTheirPositionAndTakeCustomCompositions) {
    Link();
    device->Answer("rJIR3", "3:1004000000000000");
    // The query carries the block code padded to three digits, so the mirror code 7 is found in
    // two reads: rJIR3 gives code 4, then rIIR004 gives that block's composition.
    device->Answer("rIIR004", "004:100020073005");
    CComPtr<IFilterBlock> block = BlockAt(3);
    LONG code = 0;
    ASSERT_EQ(block->get_Code(&code), S_OK);
    EXPECT_EQ(code, 4);
    EnumFilterType type = FilterUnknown;
    ASSERT_EQ(block->get_FilterType(&type), S_OK);
    EXPECT_EQ(type, FilterBlock);
    LONG dichroic = 0;
    ASSERT_EQ(block->get_DichroicMirrorCode(&dichroic), S_OK);
    EXPECT_EQ(dichroic, 7);

    // A factory block: refused before anything is sent.
    device->ClearCommands();
    FilterBlockData data{};
    EXPECT_EQ(block->put_FilterBlockData(&data), kNotCustom);
    EXPECT_EQ(block->put_BarrierFilterCode(3), kNotCustom);
    // Reads are allowed here, since the block must learn its code before it can refuse. Only
    // commands that begin with "Send" would mean a write got through.
    for (const std::string& command : device->Commands()) EXPECT_EQ(command.rfind("Send", 0), std::string::npos);

    // A custom block: the excitation part first, then the others.
    device->Answer("rJIR3", "3:1245000000000000");
    device->ClearCommands();
    CompositionData composition{11, 12, 13};
    // With code 245 the same block accepts writes. Each part goes out as its own command, the part
    // number 1 to 3 followed by the code in three digits: 11 becomes 1011 at the end of the first.
    ASSERT_EQ(block->put_Composition(&composition), S_OK);
    std::vector<std::string> sent;
    for (const std::string& command : device->Commands())
        if (command.rfind("Send", 0) == 0) sent.push_back(command);
    EXPECT_EQ(sent, (std::vector<std::string>{"SendStringData cICS51011", "SendStringData cICS52012",
                                              "SendStringData cICS53013"}));
    // The block is custom by now, so these refusals come from the code 250 itself and not from the
    // kind of block.
    EXPECT_EQ(block->put_ExcitationFilterCode(250), kBadCode);
    EXPECT_EQ(block->put_Code(250), kBadCode);
}

}  // namespace
}  // namespace qm::test

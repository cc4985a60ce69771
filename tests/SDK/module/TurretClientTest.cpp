// A client program turning the nosepiece and the filter-block cassette and
// reading and defining their elements through their collections: one set of
// cases run on the simulator and on an emulated controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "outside/QelParam2/QelParam2Interfaces.h"

#include "tests/SDK/module/PlayedSession.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"

namespace qm::test {
namespace {

// The answer expected whenever a turret move is refused for safety, be it for an interlock that
// was not set or for the controller's own lock.
constexpr HRESULT kUnsafe = static_cast<HRESULT>(0xE00004BEu);

// All tests here share one type-1 controller, so the fixture does the whole start in SetUp and a
// test body begins with both turrets in hand, standing at position 1.
class TurretClient : public testing::TestWithParam<Played> {
protected:
    // The model data tables are placed before the session is made, so they are there at whatever
    // point of the start they are read. The simulator run goes without them.
    void SetUp() override {
        if (GetParam() == Played::Emulator) {
            ASSERT_TRUE(emulator::PlaceModelDataTablesOfEveryType());
        }
        m_session = std::make_unique<PlayedSession>(GetParam(), 1);
        controller = m_session->controller;
        ASSERT_TRUE(m_session->Start());
        ASSERT_EQ(m_session->IsSimulation(), GetParam() == Played::Simulator);
        ASSERT_EQ(m_session->Root()->get_Nosepiece(&nosepiece), S_OK);
        ASSERT_EQ(m_session->Root()->get_FilterBlockCassette(&cassette), S_OK);
    }
    // The two interface pointers are let go before the session they came from. Both steps also
    // hold after a SetUp that failed halfway, when some of them are still empty.
    void TearDown() override {
        nosepiece.Release();
        cassette.Release();
        m_session.reset();
    }

    // Returns a value, so it has to use EXPECT: gtest's ASSERT macros work in void functions
    // alone. A failed read gives -1, which equals no position.
    LONG NosepiecePosition() {
        LONG position = -1;
        EXPECT_EQ(nosepiece->get__Position(&position), S_OK);
        return position;
    }
    LONG CassettePosition() {
        LONG position = -1;
        EXPECT_EQ(cassette->get__Position(&position), S_OK);
        return position;
    }
    // Looks through all commands taken so far for an exact match, so it says that a text was sent
    // but not when or how often. It needs a controller; call it on the emulator run alone.
    bool Sent(const char* command) {
        auto texts = controller->CommandTexts();
        return std::find(texts.begin(), texts.end(), command) != texts.end();
    }
    // Fetches the collection anew and takes the block by its place, counted from 1. The returned
    // pointer holds its own reference, so it outlives the collection released here.
    CComPtr<IFilterBlock> BlockAt(LONG position) {
        CComPtr<IFilterBlocks> blocks;
        EXPECT_EQ(cassette->get_FilterBlocks(&blocks), S_OK);
        CComPtr<IFilterBlock> block;
        EXPECT_EQ(blocks->get_Item(position, &block), S_OK);
        return block;
    }
    // The last command the emulated controller took, on the emulator.
    std::optional<std::string> LastCommand() {
        // The empty optional means there is no controller to ask, and lets a caller skip its check
        // on the simulator. A controller that took no command gives an empty string instead, which
        // still enters the check and fails it.
        if (controller == nullptr) return std::nullopt;
        auto texts = controller->CommandTexts();
        return texts.empty() ? std::string() : texts.back();
    }
    CComPtr<IObjective> ObjectiveAt(LONG position) {
        CComPtr<IObjectives> objectives;
        EXPECT_EQ(nosepiece->get_Objectives(&objectives), S_OK);
        CComPtr<IObjective> objective;
        EXPECT_EQ(objectives->get_Item(position, &objective), S_OK);
        return objective;
    }

    // Null on the simulator run, and the tests use that to decide whether command texts can be
    // checked.
    emulator::EmulatedDevice* controller = nullptr;
    CComPtr<INosepiece> nosepiece;
    CComPtr<IFilterBlockCassette> cassette;

private:
    std::unique_ptr<PlayedSession> m_session;
};

// Walks the five places: 3, forward to 4, twice back to 2, directly to 5, and forward once more to
// 1, which shows that the turret wraps past its last place.
TEST_P(TurretClient, TurnsTheNosepiece) {
    ASSERT_EQ(nosepiece->put_Position(CComVariant(3)), S_OK);
    EXPECT_EQ(NosepiecePosition(), 3);
    if (auto sent = LastCommand()) {
        // The last text is rRAR and not the move cRDM03 that is looked for below, so the
        // controller is still asked something after it was told to move.
        EXPECT_EQ(*sent, "rRAR");
    }
    ASSERT_EQ(nosepiece->Forward(), S_OK);
    EXPECT_EQ(NosepiecePosition(), 4);
    ASSERT_EQ(nosepiece->Reverse(), S_OK);
    ASSERT_EQ(nosepiece->Reverse(), S_OK);
    EXPECT_EQ(NosepiecePosition(), 2);

    // Without the interlock the move carries digit 1.
    ASSERT_EQ(nosepiece->DisableInterlock(), S_OK);
    ASSERT_EQ(nosepiece->put__Position(5), S_OK);
    EXPECT_EQ(NosepiecePosition(), 5);
    if (controller != nullptr) {
        auto texts = controller->CommandTexts();
        // The two digits are the interlock setting and the target: 15 is the move to 5 with the
        // interlock off, 03 the first move to 3 with it on. The list is searched as a whole
        // because other commands lie between them.
        EXPECT_NE(std::find(texts.begin(), texts.end(), "cRDM15"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "cRDM03"), texts.end());
    }
    ASSERT_EQ(nosepiece->Forward(), S_OK);
    EXPECT_EQ(NosepiecePosition(), 1);
}

TEST_P(TurretClient, AnUnsetInterlockRefusesTheMoveAsUnsafe) {
    ASSERT_EQ(nosepiece->put__IsInterlockEnabled(StatusUnknown), S_OK);
    EXPECT_EQ(nosepiece->put__Position(2), kUnsafe);
    CComPtr<IErrorInfo> info;
    // GetErrorInfo answers S_OK only if an error object was left for this thread, and takes that
    // object away. It is asked before the position is read, as a later call could replace or clear
    // the object.
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    EXPECT_EQ(NosepiecePosition(), 1);
}

// The simulator has no safety lock of its own.
class TurretControllerClient : public TurretClient {};

TEST_P(TurretControllerClient, TheSafetyLockRefusesMovesAndRaisesTheFlag) {
    // Sets the lock in the model behind the client's back; the client learns of it through the
    // refused move and the error flag.
    controller->WithModel([](emulator::ControllerModel& m) { m.Turrets().SetSafetyLock(true); });
    EXPECT_EQ(nosepiece->put__Position(4), kUnsafe);
    LONG flag = 0;
    EXPECT_EQ(nosepiece->get_IsNosepieceControlError(&flag), S_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(nosepiece->Forward(), kUnsafe);
    EXPECT_EQ(NosepiecePosition(), 1);
    controller->WithModel([](emulator::ControllerModel& m) { m.Turrets().SetSafetyLock(false); });
    // With the lock off the next move succeeds, and the flag is expected back at 0 without a
    // separate call to reset it.
    EXPECT_EQ(nosepiece->Forward(), S_OK);
    EXPECT_EQ(nosepiece->get_IsNosepieceControlError(&flag), S_OK);
    EXPECT_EQ(flag, 0);

    // The same lock covers the cassette: a direct move and a single turn are both refused, and it
    // stays at its starting position 1.
    controller->WithModel([](emulator::ControllerModel& m) { m.Turrets().SetSafetyLock(true); });
    EXPECT_EQ(cassette->put__Position(3), kUnsafe);
    EXPECT_EQ(cassette->Reverse(), kUnsafe);
    EXPECT_EQ(CassettePosition(), 1);
}

TEST_P(TurretClient, ReadsTheObjectivesThroughTheCollection) {
    CComPtr<IObjectives> objectives;
    ASSERT_EQ(nosepiece->get_Objectives(&objectives), S_OK);
    LONG count = 0;
    ASSERT_EQ(objectives->get_Count(&count), S_OK);
    EXPECT_EQ(count, 5);
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(objectives->get__NewEnum(&unknown), S_OK);
    CComQIPtr<IEnumVARIANT> items(unknown);
    ASSERT_TRUE(items);
    LONG expected = 1;
    // Takes one item at a time until Next gives something other than S_OK. The variant is declared
    // inside the loop, so its destructor releases the item before the next one is fetched.
    for (;;) {
        CComVariant item;
        ULONG fetched = 0;
        if (items->Next(1, &item, &fetched) != S_OK) break;
        CComQIPtr<IObjective> objective(item.pdispVal);
        ASSERT_TRUE(objective);
        LONG position = 0, code = 0;
        EXPECT_EQ(objective->get_Position(&position), S_OK);
        EXPECT_EQ(position, expected);
        EXPECT_EQ(objective->get_Code(&code), S_OK);
        // At the start place n holds the objective with code n, so one counter serves for both
        // checks.
        EXPECT_EQ(code, expected);
        CComBSTR name;
        EXPECT_EQ(objective->get_Name(&name), S_OK);
        EXPECT_GT(name.Length(), 0u);
        ++expected;
    }
    // Five objectives move the counter from 1 to 6. Without this check an enumerator that ended
    // early would pass unnoticed.
    EXPECT_EQ(expected, 6);
    CComPtr<IObjective> none;
    // Places are counted from 1, so 0 and 6 are the nearest ones outside on either side.
    EXPECT_EQ(objectives->get_Item(0, &none), E_FAIL);
    EXPECT_EQ(objectives->get_Item(6, &none), E_FAIL);
}

TEST_P(TurretClient, DefinesACustomObjectiveAndReadsItBack) {
    CComPtr<IObjective> objective = ObjectiveAt(2);
    LONG canModify = -1;
    ASSERT_EQ(objective->get_CanModify(&canModify), S_OK);
    EXPECT_EQ(canModify, 0);
    // Position 2 still holds a factory objective here, whose data cannot be changed; the call is
    // refused in line with CanModify being 0.
    EXPECT_EQ(objective->SetObjectiveData(1, 2, 40.0, 0.6, 0.75, 1, 1), static_cast<HRESULT>(0xE0000515u));

    // Custom slot 1 mounted at position 2, then defined.
    ASSERT_EQ(objective->put_Code(9), S_OK);
    // The same objective object is asked again: whether it can be modified follows the code now
    // mounted at its position, not what it was when fetched.
    ASSERT_EQ(objective->get_CanModify(&canModify), S_OK);
    EXPECT_EQ(canModify, 1);
    ASSERT_EQ(objective->SetObjectiveData(1, 2, 40.0, 0.6, 0.75, 1, 1), S_OK);
    ASSERT_EQ(objective->put_Name(CComBSTR(u"Plan 40x")), S_OK);
    if (auto sent = LastCommand()) {
        // The digit after cONU is custom slot 1, the one code 9 stands for, and the name follows
        // it unpadded.
        EXPECT_EQ(*sent, "cONU1Plan 40x");
    }

    ObjectiveData data{};
    ASSERT_EQ(objective->get_ObjectiveData(&data), S_OK);
    // The description in the record is a string the caller owns. It is freed at once because the
    // checks below use the plain numbers only.
    SysFreeString(data.Description);
    EXPECT_EQ(data.ObjectiveModel, 1);
    EXPECT_EQ(data.ObjectiveType, 2);
    EXPECT_DOUBLE_EQ(data.Magnification, 40.0);
    EXPECT_DOUBLE_EQ(data.WorkingDistance, 0.6);
    EXPECT_DOUBLE_EQ(data.NumericalAperture, 0.75);
    EXPECT_EQ(data.DICPrismPosition, 1);
    CComBSTR name;
    ASSERT_EQ(objective->get_Name(&name), S_OK);
    EXPECT_EQ(std::u16string(name.m_str), u"Plan 40x");

    // A value the code text cannot hold is refused before anything is sent.
    EXPECT_EQ(objective->SetObjectiveData(1, 2, 500.0, 0.6, 0.75, 1, 1), static_cast<HRESULT>(0xE00004BBu));
}

TEST_P(TurretClient, FactoryObjectiveDataComesFromTheController) {
    CComPtr<IObjective> objective = ObjectiveAt(1);
    double magnification = 0;
    // The result is kept instead of asserted, because a refusal is the right answer on the
    // simulator and a failure on the controller.
    const HRESULT hr = objective->get_Magnification(&magnification);
    if (GetParam() == Played::Simulator) {
        // The simulator knows no optical data of the factory entries.
        EXPECT_EQ(hr, static_cast<HRESULT>(0xE00004B5u));
        return;
    }
    ASSERT_EQ(hr, S_OK);
    EXPECT_DOUBLE_EQ(magnification, 10.0);
    CComBSTR description;
    ASSERT_EQ(objective->get_Description(&description), S_OK);
    EXPECT_GT(description.Length(), 0u);
}

// Walks the four places: 3, forward to 4 and on to 1, then back to 4, so the wrap is crossed in
// both directions before the interlock is turned off.
TEST_P(TurretClient, TurnsTheCassette) {
    ASSERT_EQ(cassette->put_Position(CComVariant(3)), S_OK);
    EXPECT_EQ(CassettePosition(), 3);
    ASSERT_EQ(cassette->Forward(), S_OK);
    ASSERT_EQ(cassette->Forward(), S_OK);
    EXPECT_EQ(CassettePosition(), 1);
    ASSERT_EQ(cassette->Reverse(), S_OK);
    EXPECT_EQ(CassettePosition(), 4);
    ASSERT_EQ(cassette->DisableInterlock(), S_OK);
    ASSERT_EQ(cassette->put__Position(2), S_OK);
    EXPECT_EQ(CassettePosition(), 2);
    CComVariant interlock;
    ASSERT_EQ(cassette->get_IsInterlockEnabled(&interlock), S_OK);
    // The property hands out a parameter object inside a VARIANT. The setting itself is that
    // object's value, so a second read is needed to get at StatusFalse.
    CComQIPtr<IQelParameter> parameter(interlock.pdispVal);
    CComVariant setting;
    ASSERT_EQ(parameter->get_Value(&setting), S_OK);
    EXPECT_EQ(setting.lVal, StatusFalse);
    if (controller != nullptr) {
        // Direct moves carry the interlock digit and then the target: 03 with the interlock on, 12
        // with it off. The single turns end in 0 because they were made before the interlock was
        // disabled.
        EXPECT_TRUE(Sent("cHDM03"));
        EXPECT_TRUE(Sent("cHCW0"));
        EXPECT_TRUE(Sent("cHCC0"));
        EXPECT_TRUE(Sent("cHDM12"));
    }
    ASSERT_EQ(cassette->put__IsInterlockEnabled(StatusUnknown), S_OK);
    EXPECT_EQ(cassette->Forward(), kUnsafe);
    EXPECT_EQ(CassettePosition(), 2);
}

TEST_P(TurretClient, ReadsAndDefinesFilterBlocksThroughTheCollection) {
    CComPtr<IFilterBlocks> blocks;
    ASSERT_EQ(cassette->get_FilterBlocks(&blocks), S_OK);
    LONG count = 0;
    ASSERT_EQ(blocks->get_Count(&count), S_OK);
    EXPECT_EQ(count, 4);
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(blocks->get__NewEnum(&unknown), S_OK);
    CComQIPtr<IEnumVARIANT> items(unknown);
    // Next fills these raw variants, and the caller then owns what they hold; unlike CComVariant
    // they do not clean up after themselves, hence the VariantClear in the loop.
    VARIANT all[4];
    ULONG fetched = 0;
    ASSERT_EQ(items->Next(4, all, &fetched), S_OK);
    ASSERT_EQ(fetched, 4u);
    for (ULONG i = 0; i < fetched; ++i) {
        // The query takes a reference of its own, so clearing the variant at the end of the round
        // does not pull the block away while it is in use.
        CComQIPtr<IFilterBlock> block(all[i].pdispVal);
        LONG code = 0;
        EXPECT_EQ(block->get_Code(&code), S_OK);
        EXPECT_EQ(code, LONG(i + 1));
        VariantClear(&all[i]);
    }

    // A custom block (database entry 241) mounted at position 2, named and composed.
    CComPtr<IFilterBlock> block = BlockAt(2);
    ASSERT_EQ(block->put_Code(241), S_OK);
    LONG canModify = 0;
    ASSERT_EQ(block->get_CanModify(&canModify), S_OK);
    EXPECT_EQ(canModify, 1);
    ASSERT_EQ(block->put_Name(CComBSTR(u"GFP cube")), S_OK);
    CompositionData composition{5, 7, 9};
    ASSERT_EQ(block->put_Composition(&composition), S_OK);
    if (controller != nullptr) {
        EXPECT_TRUE(Sent("cJSA2"));
        EXPECT_TRUE(Sent("cJIS241"));
        EXPECT_TRUE(Sent("cINS1GFP cube"));
        // The last three digits are the filter's code padded with zeros, 5 becoming 005, and the
        // digit before them runs from 1 to 3 in the order of the composition's members.
        EXPECT_TRUE(Sent("cICS11005"));
        EXPECT_TRUE(Sent("cICS12007"));
        EXPECT_TRUE(Sent("cICS13009"));
    }
    FilterBlockData data{};
    ASSERT_EQ(block->get_FilterBlockData(&data), S_OK);
    EXPECT_EQ(data.Element.ElementPosition, 2);
    EXPECT_EQ(std::u16string(data.Element.ElementName), u"GFP cube");
    // The name in the record belongs to the caller, so it is freed after the comparison that reads
    // it and not before.
    SysFreeString(data.Element.ElementName);
    EXPECT_EQ(data.Composition.ExcitationFilterCode, 5);
    EXPECT_EQ(data.Composition.DichroicMirrorCode, 7);
    EXPECT_EQ(data.Composition.BarrierFilterCode, 9);
    EnumFilterType type = FilterUnknown;
    ASSERT_EQ(block->get_FilterType(&type), S_OK);
    EXPECT_EQ(type, FilterBlock);
    LONG barrier = 0;
    ASSERT_EQ(block->get_BarrierFilterCode(&barrier), S_OK);
    EXPECT_EQ(barrier, 9);

    // A factory block takes no composition.
    EXPECT_EQ(BlockAt(1)->put_ExcitationFilterCode(3), static_cast<HRESULT>(0xE0000515u));
}

// The lock test exists for the emulator alone; the derived suite does not repeat the tests of
// TurretClient.
INSTANTIATE_TEST_SUITE_P(OnController, TurretControllerClient, testing::Values(Played::Emulator),
                         [](const testing::TestParamInfo<Played>&) { return "Emulator"; });

// Runs each TurretClient test once per kind. The name function has to give distinct names of
// letters, digits and underscores, as gtest builds the test names from them.
INSTANTIATE_TEST_SUITE_P(OnBoth, TurretClient, testing::Values(Played::Simulator, Played::Emulator),
                         [](const testing::TestParamInfo<Played>& info) { return PlayedName(info.param); });

}  // namespace
}  // namespace qm::test

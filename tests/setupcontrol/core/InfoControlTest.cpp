// The device information block: what a load reads through the SDK for each
// controller type, what it leaves out, how a failing call ends it, and the
// look-ups by code and name.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/CodePage.h"
#include "setupcontrol/core/InfoControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "tests/setupcontrol/core/FakeSdk.h"
#include "tests/setupcontrol/core/SetupAppFixture.h"

namespace qm::test {
namespace {

// A microscope with a little of everything, including entries a load leaves out.
FakeScope TypicalScope() {
    auto scope = std::make_shared<FakeMicroscope>();
    // The position in this list, counted from one, becomes the model's code. The load drops
    // entries 2 and 3, so the codes it keeps are 1, 4 and 5. Reordering the list changes the codes
    // that the tests expect.
    scope->models = {u"PLAN", u"", u"--------------------", u"APO FLUOR 20 LONG NAME", u"SEMI  "};
    scope->types = {u"DRY", u"OIL IMMERSION"};
    scope->dics = {u"Nomarski", u"Second"};
    // The first number in a row is the model, the third the magnification and the seventh the DIC
    // position. Row 2 drops out because its model is 0, and row 3 because its magnification is
    // 0.0, which leaves the objectives at positions 1 and 4.
    scope->objectives = {
        {1, 1, 10.0, 10.6, 0.25, 0, 1, u"PLAN 10X  "},
        {0, 1, 20.0, 1.0, 0.4, 0, 1, u"no model"},
        {4, 2, 0.0, 1.0, 0.4, 0, 1, u"no magnification"},
        {5, 2, 100.0, 0.15, 1.3, 1, 2, u"A NAME LONGER THAN TWENTY CHARACTERS"},
    };
    // Codes 3 and 241 both have an empty name, yet 241 is kept as a user entry and 3 is dropped.
    // The dashed entry 2 goes as well, so five exciters become three: 1, 241 and 242.
    scope->exciters = {{1, u"EX330-385"}, {2, u"----------"}, {3, u""}, {241, u""}, {242, u"MY EX FILTER NAME"}};
    scope->dichroics = {{1, u"DM400"}, {241, u"MYDM"}};
    scope->barriers = {{1, u"BA420"}, {2, u"   "}};
    // The last three numbers are the exciter, dichroic and barrier codes. Block 241 has dichroic 0
    // and is left out. Block 243 has no name either but does have a dichroic, so it stays. Blocks
    // 1, 242 and 243 remain.
    scope->blocks = {{1, u"U-MWU", 1, 1, 1},
                     {2, u"----------", 0, 0, 0},
                     {241, u"", 241, 0, 1},
                     {242, u"MY CUBE", 241, 241, 1},
                     {243, u"", 1, 1, 1}};
    return scope;
}

// Each test plugs a fake microscope in with Connect, runs a load, then checks the loaded fields,
// the lines added to the log and the calls the fake recorded. The log file is not emptied between
// tests, so the fixture works from the offset it had at construction.
class InfoControlTest : public SetupAppFixture {
protected:
    InfoControlTest() {
        // The log is started before its size is taken, so anything the file holds by then is cut
        // off by NewLog and cannot satisfy a check in this test.
        theApp.m_Log.Start(u"QMSetup");
        m_logStart = ReadWindowsFile(theApp.m_Log.FilePath()).size();
    }
    // A failed ASSERT returns from the test body before its own Disconnect, so the destructor
    // makes sure that no fake stays connected for the next test.
    ~InfoControlTest() override { Disconnect(); }

    static void Disconnect() { ConnectFake(nullptr); }
    void Connect(const FakeScope& scope) {
        // Kept by the fixture so that Called can read the recorded calls after the load. Called
        // dereferences it, so a test must connect a scope before asking.
        m_scope = scope;
        ConnectFake(scope);
    }
    // The log lines written since the test began.
    std::string NewLog() const { return ReadWindowsFile(theApp.m_Log.FilePath()).substr(m_logStart); }
    // The tag before the text and the line end after it tie the match to one whole line. The
    // trailing spaces in the expected texts therefore count, and a text that is just the beginning
    // of a line is not found.
    bool Logged(const std::string& text) const { return NewLog().find("\t[QMSetup]\t" + text + "\r\n") != std::string::npos; }
    bool Called(const std::string& name) const {
        // Searching backwards from position 0 makes this a prefix test, so a plain object name
        // such as ZDrive also matches a recorded call that goes on with a member name.
        for (const std::string& call : m_scope->calls)
            if (call.rfind(name, 0) == 0) return true;
        return false;
    }

    FakeScope m_scope;

private:
    // Byte offset into the log file at which this test's own output begins.
    std::size_t m_logStart = 0;
};

// The counts, codes and cut names expected here follow from the entries in TypicalScope, while the
// ranges and focus limits come from the fake's own defaults. A change to that scope has to be
// carried through to these numbers.
TEST_F(InfoControlTest, LoadReadsTheCataloguesRangesAndFocus) {
    Connect(TypicalScope());
    CInfoControl info;
    ASSERT_TRUE(info.Load()) << NewLog();

    EXPECT_EQ(info.m_nControllerType, 2);
    EXPECT_EQ(info.m_nNosepieceNum, 5);
    EXPECT_EQ(info.m_nFilterNum, 4);

    // Models: empty and dashed names left out, codes keep the database positions, names cut to 15.
    ASSERT_EQ(info.m_nObjectiveModelNum, 3);
    EXPECT_EQ(info.m_ObjectiveModel[0].nCode, 1);
    EXPECT_EQ(Text(info.m_ObjectiveModel[0].szName), u"PLAN");
    EXPECT_EQ(info.m_ObjectiveModel[1].nCode, 4);
    EXPECT_EQ(Text(info.m_ObjectiveModel[1].szName), u"APO FLUOR 20 LO");
    // The database entry ends in two blanks, and trailing blanks are removed from the name.
    EXPECT_EQ(Text(info.m_ObjectiveModel[2].szName), u"SEMI");
    ASSERT_EQ(info.m_nObjectiveTypeNum, 2);
    // Type names are cut to 8 characters and DIC names to a single one, so "Nomarski" becomes "N".
    EXPECT_EQ(Text(info.m_ObjectiveType[1].szName), u"OIL IMME");
    ASSERT_EQ(info.m_nObjectiveDicNum, 2);
    EXPECT_EQ(Text(info.m_ObjectiveDic[0].szName), u"N");
    EXPECT_EQ(Text(info.m_ObjectiveDic[1].szName), u"S");

    // Objectives without a model or a magnification are not listed.
    ASSERT_EQ(info.m_nObjectiveNum, 2);
    const ObjectiveEntry& first = info.m_Objective[0];
    EXPECT_EQ(first.nCode, 1);
    EXPECT_EQ(first.nModel, 1);
    EXPECT_EQ(first.nType, 1);
    EXPECT_EQ(first.dMagnification, 10.0);
    EXPECT_EQ(first.dWorkingDistance, 10.6);
    EXPECT_EQ(first.dNumericalAperture, 0.25);
    EXPECT_EQ(Text(first.szName), u"PLAN 10X");
    EXPECT_EQ(first.nDicPosition, 1);
    EXPECT_EQ(info.m_Objective[1].nCode, 4);
    EXPECT_EQ(Text(info.m_Objective[1].szName), u"A NAME LONGER THAN T");
    EXPECT_EQ(info.m_Objective[1].nDicPosition, 2);

    // Filters: user entries even without a name, names cut to 10.
    ASSERT_EQ(info.m_nExciterNum, 3);
    EXPECT_EQ(info.m_Exciter[0].nCode, 1);
    EXPECT_EQ(info.m_Exciter[1].nCode, 241);
    EXPECT_EQ(Text(info.m_Exciter[1].szName), u"");
    EXPECT_EQ(Text(info.m_Exciter[2].szName), u"MY EX FILT");
    EXPECT_EQ(info.m_nDichroicNum, 2);
    // The second barrier's name is three blanks. It counts as empty, so one barrier of two is
    // listed.
    EXPECT_EQ(info.m_nBarrierNum, 1);
    // Blocks: a user block only with its dichroic mirror set.
    ASSERT_EQ(info.m_nFilterBlockNum, 3);
    EXPECT_EQ(info.m_FilterBlock[0].nCode, 1);
    EXPECT_EQ(Text(info.m_FilterBlock[0].szName), u"U-MWU");
    EXPECT_EQ(info.m_FilterBlock[1].nCode, 242);
    EXPECT_EQ(info.m_FilterBlock[1].nExcitation, 241);
    EXPECT_EQ(info.m_FilterBlock[1].nDichroic, 241);
    EXPECT_EQ(info.m_FilterBlock[1].nBarrier, 1);
    EXPECT_EQ(info.m_FilterBlock[2].nCode, 243);

    EXPECT_EQ(info.m_rangeEpi.nUpper, 120);
    EXPECT_EQ(info.m_rangeEpi.nValuePerUnit, 10);
    EXPECT_EQ(info.m_rangeAperture.nUpper, 40);
    EXPECT_EQ(info.m_rangeDia.nUpper, 1000);
    EXPECT_EQ(info.m_rangeDia.nValuePerUnit, 100);
    // The fake's prism has a phase parameter, and the range is taken from it. Without one, the
    // load falls back to the fixed range checked in a later test.
    EXPECT_EQ(info.m_rangeDic.nLower, -2500);
    EXPECT_EQ(info.m_rangeDic.nUpper, 2500);
    EXPECT_EQ(info.m_rangeDic.nValuePerUnit, 1000);
    EXPECT_EQ(info.m_nFocusLower, -20000);
    EXPECT_EQ(info.m_nFocusUpper, 1050000);
    EXPECT_EQ(info.m_nFocusValuePerUnit, 100);

    // The log gives the database count first and the kept count afterwards: five exciters read,
    // three listed. In a pair such as (4, 1), the first number is the database position from one
    // and the second the list index from zero: exciter 241 is fourth in the database and second in
    // the list.
    for (const char* line : {"++++ CInfoControl::Load()  start ", "++++ CInfoControl::LoadSystem()  end ",
                             "++++ CInfoControl::LoadFilter()  Exciter num=5 ",
                             "++++ CInfoControl::LoadFilter()      (  4,  1)   code=241  name= ",
                             "++++ CInfoControl::LoadFilter()      num=3",
                             "++++ CInfoControl::LoadFilter()  Dichroic num=2",
                             "++++ CInfoControl::LoadFilter()  FilterBlocks num=5",
                             "++++ CInfoControl::LoadFilter()      (  4,  1)   code=242  Ex=241 Di=241 Ba=1 ",
                             "++++ CInfoControl::Load()  end "}) {
        EXPECT_TRUE(Logged(line)) << line << "\n" << NewLog();
    }
    EXPECT_EQ(info.m_nErrorId, 0);
}

// The same scope is loaded as each controller type in turn, so any difference in the result comes
// from the type alone. The recorded calls show that a part the type lacks is not even asked for,
// rather than read and thrown away.
TEST_F(InfoControlTest, EachControllerTypeReadsWhatItHas) {
    struct Case {
        EnumController type;
        bool catalogues;  // objective catalogues
        bool filters;
        bool ranges;      // interlock ranges and focus
    };
    const Case cases[] = {
        {QM_Controller, true, true, true},          {X_Controller, true, true, true},
        {AF_Controller, false, false, false},       {QM720WKR_Controller, true, true, true},
        {QM860PH_Controller, true, false, true},    {QMHRBSN_Controller, true, false, true},
        {QMOTYK_Controller, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        FakeScope scope = TypicalScope();
        scope->type = c.type;
        Connect(scope);
        CInfoControl info;
        // The upper limit of 2 is a marker: types with ranges overwrite it with 120, and the
        // autofocus type must still show 2 after the load.
        info.m_rangeEpi = {1, 2, 3};  // an autofocus controller leaves the ranges as they were
        ASSERT_TRUE(info.Load()) << NewLog();
        EXPECT_EQ(info.m_nControllerType, c.type);
        EXPECT_EQ(info.m_nNosepieceNum, 5);
        EXPECT_EQ(info.m_nObjectiveNum, c.catalogues ? 2 : 0);
        EXPECT_EQ(info.m_nObjectiveModelNum, c.catalogues ? 3 : 0);
        EXPECT_EQ(info.m_nObjectiveTypeNum + info.m_nObjectiveDicNum, c.catalogues ? 4 : 0);
        EXPECT_EQ(info.m_nFilterNum, c.filters ? 4 : 0);
        // Nine is the sum of the kept entries: 3 exciters, 2 dichroics, 1 barrier and 3 blocks.
        EXPECT_EQ(info.m_nExciterNum + info.m_nDichroicNum + info.m_nBarrierNum + info.m_nFilterBlockNum,
                  c.filters ? 9 : 0);
        EXPECT_EQ(info.m_rangeEpi.nUpper, c.ranges ? 120 : 2);
        EXPECT_EQ(info.m_nFocusUpper, c.ranges ? 1050000 : 0);
        // The database serves both the objective and the filter catalogues, so it is opened when
        // the type has either of them.
        EXPECT_EQ(Called("Database"), c.catalogues || c.filters);
        EXPECT_EQ(Called("FilterBlockCassette"), c.filters);
        EXPECT_EQ(Called("ZDrive"), c.ranges);
        EXPECT_EQ(Called("EpiLamp"), c.ranges);
        Disconnect();
    }
    EXPECT_TRUE(Logged("++++ CInfoControl::LoadNoespiece()  AF_Controller "));
    EXPECT_TRUE(Logged("++++ CInfoControl::LoadFilter()  AF or QM860PH or QMOTYK "));
    EXPECT_TRUE(Logged("++++ CInfoControl::LoadInterlock()  AF return "));
    EXPECT_TRUE(Logged("++++ CInfoControl::LoadControl()  AF return "));
}

// Same scope, but the prism offers no phase parameter, so the range becomes 0 to 1000 at 100 per
// unit instead of -2500 to 2500 at 1000.
TEST_F(InfoControlTest, ADicPrismWithoutPhaseParameterGetsTheFixedRange) {
    FakeScope scope = TypicalScope();
    scope->hasPhaseParameter = false;
    Connect(scope);
    CInfoControl info;
    ASSERT_TRUE(info.LoadInterlockData());
    EXPECT_EQ(info.m_rangeDic.nLower, 0);
    EXPECT_EQ(info.m_rangeDic.nUpper, 1000);
    EXPECT_EQ(info.m_rangeDic.nValuePerUnit, 100);
}

// Each row makes one SDK call fail and names the log line that must result. The step number
// locates the call within its function, and i is the item's position from one. Steps can be
// shared: the prism's phase object and the maximum read from it both report step 30.
TEST_F(InfoControlTest, AFailingCallEndsTheLoadWithItsStep) {
    struct Case {
        std::string call;
        HRESULT hr;
        const char* line;
    };
    // The constant has its top bit set, so it is cast to the signed HRESULT, where it becomes
    // negative and counts as a failure.
    const HRESULT kFail = static_cast<HRESULT>(0xE00004B9);
    const HRESULT kBad = static_cast<HRESULT>(0xE00004B5);
    const Case cases[] = {
        {"Device._QmDeviceType", kFail, "++++ CInfoControl::LoadSystem()  error 1 hr=e00004b9 "},
        {"Nosepiece", kFail, "++++ CInfoControl::LoadNoespiece()  error 1 hr=e00004b9 "},
        {"Nosepiece._UpperLimit", kBad, "++++ CInfoControl::LoadNoespiece()  error 1 hr=e00004b5 "},
        {"Database", kFail, "++++ CInfoControl::LoadNoespiece()  error 3 hr=e00004b9 "},
        {"ObjectiveDics.Count", kBad, "++++ CInfoControl::LoadNoespiece()  error 11 hr=e00004b5 "},
        {"ObjectiveModels.Item#4", E_FAIL, "++++ CInfoControl::LoadNoespiece()  error 20 i=4, hr=80004005 "},
        {"ObjectiveTypes.Item#2.Name", kBad, "++++ CInfoControl::LoadNoespiece()  error 31 i=2, hr=e00004b5 "},
        {"Objectives.Item#3.ObjectiveData", kBad, "++++ CInfoControl::LoadNoespiece()  error 51 i=3, hr=e00004b5 "},
        {"Objectives.Item#4.Name", kBad, "++++ CInfoControl::LoadNoespiece()  error 52 i=4, hr=e00004b5 "},
        {"FilterBlockCassette._UpperLimit", kFail, "++++ CInfoControl::LoadFilter()  error 1 hr=e00004b9 "},
        {"BarrierFilters.Count", kBad, "++++ CInfoControl::LoadFilter()  error 11 hr=e00004b5 "},
        {"DichroicMirrors.Item#2.Code", kBad, "++++ CInfoControl::LoadFilter()  error 31 i=2, hr=e00004b5 "},
        {"FilterBlocks.Item#5.BarrierFilterCode", kBad, "++++ CInfoControl::LoadFilter()  error 54 i=5, hr=e00004b5 "},
        {"EpiLamp._ValuePerUnit", kFail, "++++ CInfoControl::LoadInterlock()  error 4 hr=e00004b9 "},
        {"EpiApertureStop", kFail, "++++ CInfoControl::LoadInterlock()  error 10 hr=e00004b9 "},
        {"DiaLamp._UpperLimit", kFail, "++++ CInfoControl::LoadInterlock()  error 22 hr=e00004b9 "},
        {"DICPrism.PhaseDifference", kFail, "++++ CInfoControl::LoadInterlock()  error 30 hr=e00004b9 "},
        {"Phase.Maximum", E_FAIL, "++++ CInfoControl::LoadInterlock()  error 30 hr=80004005 "},
        {"ZDrive._LowerLimit", kBad, "++++ CInfoControl::LoadControl()  error 3 hr=e00004b5 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A fresh scope for each round keeps the previous row's fault from firing again. The log
        // does carry on from round to round, so a new row needs a line that no earlier row
        // produces.
        FakeScope scope = TypicalScope();
        scope->faults[c.call] = c.hr;
        Connect(scope);
        CInfoControl info;
        EXPECT_FALSE(info.Load());
        // The error id is the same for every failing step. What tells them apart is the SDK's
        // result in m_hResult and the step in the log.
        EXPECT_EQ(info.m_nErrorId, kInfoLoadErrorId);
        EXPECT_EQ(info.m_hResult, c.hr);
        EXPECT_TRUE(Logged(c.line)) << NewLog();
        Disconnect();
    }
    // A load that failed has no end line.
    EXPECT_FALSE(Logged("++++ CInfoControl::Load()  end "));
    // A failure of the block code's own read does not count.
    FakeScope scope = TypicalScope();
    // This load succeeds and writes the end line, so it has to come after the check that no such
    // line exists.
    scope->faults["FilterBlocks.Item#1.Code"] = kBad;
    Connect(scope);
    CInfoControl info;
    ASSERT_TRUE(info.Load());
    // The block keeps its place in the list with code 0 instead of being skipped.
    EXPECT_EQ(info.m_FilterBlock[0].nCode, 0);
}

// Here a call hands back no object. The load must report E_POINTER at that step instead of using
// the null pointer. Objective 2 fails at step 50 although its model of 0 would drop it anyway,
// because the object is needed before its data can be judged.
TEST_F(InfoControlTest, AnObjectGivenBackEmptyCountsAsAFailingStep) {
    const std::pair<std::string, const char*> cases[] = {
        {"Nosepiece", "++++ CInfoControl::LoadNoespiece()  error 1 hr=80004003 "},
        {"ObjectiveModels", "++++ CInfoControl::LoadNoespiece()  error 6 hr=80004003 "},
        {"Objectives.Item#2", "++++ CInfoControl::LoadNoespiece()  error 50 i=2, hr=80004003 "},
        {"ExcitationFilters.Item#1", "++++ CInfoControl::LoadFilter()  error 20 i=1, hr=80004003 "},
        {"DICPrism", "++++ CInfoControl::LoadInterlock()  error 30 hr=80004003 "},
        {"ZDrive", "++++ CInfoControl::LoadControl()  error 1 hr=80004003 "},
    };
    for (const auto& [call, line] : cases) {
        SCOPED_TRACE(call);
        FakeScope scope = TypicalScope();
        scope->nulls.push_back(call);
        Connect(scope);
        CInfoControl info;
        EXPECT_FALSE(info.Load());
        EXPECT_EQ(info.m_hResult, E_POINTER);
        EXPECT_TRUE(Logged(line)) << NewLog();
        Disconnect();
    }
}

// The nosepiece count may be at most 7 and the filter count at most 8. The third row passes the
// nosepiece check with 7 and fails on 9 filters. The SDK calls themselves succeeded, so m_hResult
// stays 0 and a caller must go by the return value or the error id.
TEST_F(InfoControlTest, PositionCountsOutsideTheBlockFailWithoutAResult) {
    struct Case {
        LONG nosepiece, filters;
        const char* line;
    };
    const Case cases[] = {{8, 4, "++++ CInfoControl::LoadNoespiece()  error 2 hr=00000000 "},
                          {-1, 4, "++++ CInfoControl::LoadNoespiece()  error 2 hr=00000000 "},
                          {7, 9, "++++ CInfoControl::LoadFilter()  error 2 hr=00000000 "}};
    for (const Case& c : cases) {
        FakeScope scope = TypicalScope();
        scope->nosepiecePositions = c.nosepiece;
        scope->filterPositions = c.filters;
        Connect(scope);
        CInfoControl info;
        EXPECT_FALSE(info.Load());
        EXPECT_EQ(info.m_nErrorId, kInfoLoadErrorId);
        EXPECT_EQ(info.m_hResult, 0);
        EXPECT_TRUE(Logged(c.line)) << NewLog();
        Disconnect();
    }
}

// No scope is connected, so the load ends in LoadSystem, which logs a _com_error line here instead
// of a numbered step.
TEST_F(InfoControlTest, WithoutADeviceTheLoadFails) {
    CInfoControl info;
    EXPECT_FALSE(info.Load());
    EXPECT_EQ(info.m_nErrorId, kInfoLoadErrorId);
    EXPECT_EQ(info.m_hResult, E_POINTER);
    EXPECT_TRUE(Logged("++++ CInfoControl::LoadSystem()  _com_error hr=80004003 "));
    // A root without a device object is refused the same way, not dereferenced.
    CInfoControl noRoot;
    // LoadSystem is not run on this block, so the type is set by hand to one that has interlock
    // ranges. An autofocus type would have no reason to go to the device.
    noRoot.m_nControllerType = 2;
    EXPECT_FALSE(noRoot.LoadInterlockData());
    EXPECT_EQ(noRoot.m_hResult, E_POINTER);
}

// A database larger than the block is not an error: the surplus entries are dropped and the load
// still succeeds. Of three DIC names, two are kept.
TEST_F(InfoControlTest, CataloguesStopAtTheirCapacity) {
    FakeScope scope = TypicalScope();
    scope->models.clear();
    for (int i = 0; i < 70; ++i) scope->models.push_back(u"M" + qm::ToUtf16(std::to_string(i)));
    scope->dics = {u"A", u"B", u"C"};
    // Each added objective has a model and a magnification, so none is filtered out. With the two
    // listable ones from TypicalScope there are 262 candidates, and it is the capacity that limits
    // the list.
    for (int i = 0; i < 260; ++i) scope->objectives.push_back({1, 1, 4.0, 1.0, 0.1, 0, 1, u"X"});
    Connect(scope);
    CInfoControl info;
    ASSERT_TRUE(info.LoadNoespieceData());
    EXPECT_EQ(info.m_nObjectiveModelNum, kInfoObjectiveNameCapacity);
    EXPECT_EQ(Text(info.m_ObjectiveModel[63].szName), u"M63");
    EXPECT_EQ(info.m_nObjectiveDicNum, 2);
    EXPECT_EQ(info.m_nObjectiveNum, kInfoObjectiveCapacity);
    EXPECT_TRUE(Logged("++++ CInfoControl::LoadNoespieceData()  end "));
}

// Codes are set apart from list indexes, such as code 4 at index 1, so a look-up that used the
// code as an index would be caught.
TEST(InfoDataTest, LookUpsAnswerByCodeAndName) {
    CInfoData info;
    info.m_nObjectiveNum = 2;
    info.m_Objective[0] = {1, 1, 1, 10.0, 10.6, 0.25, u"PLAN 10X", 1};
    info.m_Objective[1] = {4, 2, 2, 100.0, 0.15, 1.3, u"OIL 100X", 2};
    info.m_nObjectiveModelNum = 2;
    info.m_ObjectiveModel[0] = {1, u"PLAN"};
    info.m_ObjectiveModel[1] = {64, u"LAST"};
    info.m_nObjectiveTypeNum = 1;
    info.m_ObjectiveType[0] = {3, u"OIL"};
    info.m_nObjectiveDicNum = 1;
    info.m_ObjectiveDic[0] = {1, u"N"};
    info.m_nExciterNum = 2;
    info.m_Exciter[0] = {1, u"EX1"};
    info.m_Exciter[1] = {241, u""};
    info.m_nDichroicNum = 1;
    info.m_Dichroic[0] = {249, u"MYDM"};
    info.m_nBarrierNum = 1;
    info.m_Barrier[0] = {7, u"BA7"};
    info.m_nFilterBlockNum = 2;
    info.m_FilterBlock[0] = {1, u"U-MWU", 1, 1, 7};
    info.m_FilterBlock[1] = {243, u"MY CUBE", 241, 249, 7};

    struct ObjectiveCase {
        int code;
        int found;
        const char16_t* name;
    };
    // A code that is not listed sets nCode to 0 and leaves the name as it was. Callers must test
    // nCode before using the rest of the entry.
    for (const ObjectiveCase& c : {ObjectiveCase{1, 1, u"PLAN 10X"}, {4, 4, u"OIL 100X"}, {2, 0, u"untouched"},
                                   {0, 0, u"untouched"}, {241, 0, u"untouched"}, {-1, 0, u"untouched"}}) {
        ObjectiveEntry entry{};
        entry.nCode = 99;
        SetupCopyText(entry.szName, u"untouched");
        info.FindObjective(c.code, entry);
        EXPECT_EQ(entry.nCode, c.found) << c.code;
        EXPECT_EQ(Text(entry.szName), c.name) << c.code;
    }
    struct BlockCase {
        int code;
        int found;
        int dichroic;
    };
    for (const BlockCase& c : {BlockCase{1, 1, 1}, {243, 243, 249}, {244, 0, 0}, {250, 0, 0}, {0, 0, 0}}) {
        FilterBlockEntry entry{};
        entry.nCode = 99;
        info.FindFilterBlock(c.code, entry);
        EXPECT_EQ(entry.nCode, c.found) << c.code;
        EXPECT_EQ(entry.nDichroic, c.dichroic) << c.code;
    }
    EXPECT_EQ(info.FindObjectiveModelCode(u"PLAN"), 1);
    // Names must match in full and in case. A near match, a null pointer or an empty name gives 0,
    // which stands for no entry.
    EXPECT_EQ(info.FindObjectiveModelCode(u"plan"), 0);
    EXPECT_EQ(info.FindObjectiveModelCode(u"PLA"), 0);
    EXPECT_EQ(info.FindObjectiveModelCode(nullptr), 0);
    EXPECT_EQ(info.FindObjectiveTypeCode(u"OIL"), 3);
    EXPECT_EQ(info.FindObjectiveDicCode(u"N"), 1);
    EXPECT_EQ(info.FindObjectiveDicCode(u""), 0);

    using Getter = void (CInfoData::*)(int, WCHAR*, std::size_t) const;
    struct NameCase {
        Getter get;
        int code;
        const char16_t* name;
    };
    // Exciter 241 is listed without a name and exciter 5 is not listed, yet both give an empty
    // text, so the name alone does not tell whether a code exists.
    const NameCase names[] = {
        {&CInfoData::GetObjectiveModelName, 1, u"PLAN"},   {&CInfoData::GetObjectiveModelName, 64, u"LAST"},
        {&CInfoData::GetObjectiveModelName, 65, u""},      {&CInfoData::GetObjectiveModelName, 2, u""},
        {&CInfoData::GetObjectiveTypeName, 3, u"OIL"},     {&CInfoData::GetObjectiveDicName, 1, u"N"},
        {&CInfoData::GetObjectiveDicName, 2, u""},         {&CInfoData::GetExcitationFilterName, 1, u"EX1"},
        {&CInfoData::GetExcitationFilterName, 241, u""},   {&CInfoData::GetExcitationFilterName, 5, u""},
        {&CInfoData::GetDichroicMirrorName, 249, u"MYDM"}, {&CInfoData::GetDichroicMirrorName, 250, u""},
        {&CInfoData::GetBarrierFilterName, 7, u"BA7"},     {&CInfoData::GetBarrierFilterName, 0, u""},
    };
    for (const NameCase& c : names) {
        // The buffer starts with old text to prove that a failed look-up clears it, unlike
        // FindObjective, which leaves the name alone.
        WCHAR text[21] = u"stale";
        (info.*c.get)(c.code, text, 21);
        EXPECT_EQ(Text(text), c.name) << c.code;
    }
    // A short buffer gets the name cut.
    WCHAR shortText[3];
    // The size counts the terminator, so three characters hold "PL" and the closing zero.
    info.GetObjectiveModelName(1, shortText, 3);
    EXPECT_EQ(Text(shortText), u"PL");
}

// The source values differ from what a new block starts with, for example type 5 against 2 and 7
// nosepiece positions against 5. Each check can thus tell a copied field from one left at its
// start value.
TEST(InfoDataTest, CopiesTakeTheirParts) {
    CInfoData source;
    source.m_nControllerType = 5;
    source.m_nNosepieceNum = 7;
    source.m_nFilterNum = 0;
    source.m_nObjectiveNum = 1;
    source.m_Objective[0] = {3, 1, 1, 4.0, 1.0, 0.1, u"X", 1};
    source.m_nObjectiveDicNum = 1;
    source.m_ObjectiveDic[0] = {1, u"N"};
    source.m_nExciterNum = 1;
    source.m_Exciter[0] = {1, u"EX"};
    source.m_rangeEpi = {1, 2, 3};
    source.m_rangeDic = {-1000, 1000, 1000};
    source.m_nFocusUpper = 77;

    CInfoData working(source);
    EXPECT_EQ(working.m_nControllerType, 2);  // never taken over by a working copy
    EXPECT_EQ(working.m_nNosepieceNum, 7);
    EXPECT_EQ(working.m_nFocusUpper, 77);
    EXPECT_EQ(working.m_rangeDic.nLower, -1000);

    // Unlike the copy constructor, CopyTo does carry the controller type over.
    CInfoData published;
    source.CopyTo(published);
    EXPECT_EQ(published.m_nControllerType, 5);
    EXPECT_EQ(published.m_nExciterNum, 1);

    CInfoData nosepiece;
    source.CopyNosepieceTo(nosepiece);
    EXPECT_EQ(nosepiece.m_nNosepieceNum, 7);
    EXPECT_EQ(nosepiece.m_nObjectiveNum, 1);
    EXPECT_EQ(nosepiece.m_Objective[0].nCode, 3);
    EXPECT_EQ(Text(nosepiece.m_ObjectiveDic[0].szName), u"N");
    // The source has 0 filter positions, so 4 is the start value and shows that the filter part
    // was not touched. The exciters, ranges and type below are checked in the same way.
    EXPECT_EQ(nosepiece.m_nFilterNum, 4);
    EXPECT_EQ(nosepiece.m_nExciterNum, 0);
    EXPECT_EQ(nosepiece.m_rangeEpi.nUpper, 0);
    EXPECT_EQ(nosepiece.m_nControllerType, 2);

    CInfoData ranges;
    source.CopyRangesTo(ranges);
    EXPECT_EQ(ranges.m_rangeEpi.nValuePerUnit, 3);
    EXPECT_EQ(ranges.m_rangeDic.nUpper, 1000);
    EXPECT_EQ(ranges.m_nNosepieceNum, 5);
    // The focus limits do not belong to the ranges: the source's 77 stays behind and the target
    // keeps 0.
    EXPECT_EQ(ranges.m_nFocusUpper, 0);
}

}  // namespace
}  // namespace qm::test

// The objective and filter cube pages after a real load, on the SDK's
// simulator and on emulated controllers: what a person chooses reaches the
// set-up record, and the record's send reaches the controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/wizard/ObjectiveCubeIds.h"
#include "tests/setupcontrol/wizard/WizardSession.h"

namespace qm::test {
namespace {

// Runs a whole wizard session in a child process: load, pick on the pages, leave them, then read
// the result back. The choices travel from the list or edit controls to the set-up record when
// ShowPage is called with TRUE, and from the record to the controller when CDataControl sends it.
// The objective test runs for both backends and both controller types and branches on what each
// offers, while the filter test uses the emulator with type 2 only. Record arrays count from 0 and
// the emulator's model counts positions from 1, so the comparisons shift by one.
struct SessionCase {
    Backend backend;
    int type;
};

class ObjectiveSessionTest : public SetupAppFixture, public testing::WithParamInterface<SessionCase> {};

// Looks the control up on the page shown at that moment, so a handle kept from before a page
// change must be fetched again.
HWND PageItem(LoadSession& s, int id) { return ::GetDlgItem(s.Frame().CurrentPage()->m_hWnd, id); }

// The row's item data is its code, with 0 for the dash row, which lets the tests compare codes
// without parsing the row's text.
int ItemData(HWND list, int row) { return static_cast<int>(::SendMessageW(list, LB_GETITEMDATA, row, 0)); }

TEST_P(ObjectiveSessionTest, TheObjectivesChosenOnEveryTabAreStoredOnLeaving) {
    const SessionCase c = GetParam();
    // The case is captured by value and the session is built inside the lambda, so the load and
    // the changes to theApp happen in the child process.
    InChildProcess([c] {
        LoadSession s(c.backend, c.type);
        if (c.backend == Backend::Emulator) {
            // A motorised nosepiece mounted.
            s.m_device->WithModel([](qm::emulator::ControllerModel& m) {
                // The accessory string is read, changed in its first character and written back,
                // so the other accessories stay as they were. It has to happen before the load.
                std::string accessories = m.AccessoryString();
                accessories[0] = '1';
                m.SetAccessoryString(accessories);
            });
        }
        s.Load(c.backend == Backend::Emulator && c.type != 3 ? std::optional<std::u16string>(u"abc") : std::nullopt);
        // Leaving the first page stores the composition it shows; the test's own changes come after that.
        s.Frame().ShowPage(IDD_SETUP_SYSTEMNAME, TRUE);
        // The list takes no choice with the autofocus module; the same microscope with a plain focus drive does.
        theApp.m_nZDriveType = 0;
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_PAGE_OBJECTIVE)));
        const SetupNosepiece& nosepiece = theApp.m_SetupData.m_Setup.nosepiece;
        const int positions = theApp.m_InfoData.m_nNosepieceNum;
        ASSERT_GT(positions, 1);
        // With type 3 the same button opens the user objective page, and a tab becomes a user
        // objective when it is left.
        if (c.type == 3) {
            ASSERT_EQ(s.Page(), IDD_SETUP_OPTIONALOBJ);
            // Tab 0 is already shown on opening, so the loop starts at 1. Each selection leaves
            // the tab before it, and the page change below leaves the last one, so every position
            // gets stored.
            for (int t = 1; t < positions; ++t) ASSERT_TRUE(s.driver.SelectTab(PageItem(s, IDC_OPTOBJ_TAB), t));
            s.Frame().ShowPage(IDD_SETUP_SYSTEMNAME, TRUE);
            for (int i = 0; i < positions; ++i) {
                // User codes are 241 plus the position counted from 0: the third position holds
                // 243. The distance and aperture are the same for every position.
                EXPECT_EQ(nosepiece.nObjectiveCode[i], 241 + i);
                EXPECT_DOUBLE_EQ(nosepiece.optional[i].dWorkingDistance, 0.1);
                EXPECT_DOUBLE_EQ(nosepiece.optional[i].dNumericalAperture, 0.01);
            }
            return;
        }
        ASSERT_EQ(s.Page(), IDD_SETUP_OBJECTIVE);
        std::vector<int> chosen;
        for (int t = 0; t < positions; ++t) {
            ASSERT_TRUE(s.driver.SelectTab(PageItem(s, IDC_OBJECTIVE_TAB), t));
            HWND list = PageItem(s, IDC_OBJECTIVE_LIST);
            const int rows = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
            // Counts the rows above the dash row, which is the lower limit of the choice. With 10
            // rows and the dashes at row 0, tabs 0, 1 and 2 take rows 9, 8 and 7; with the dash
            // row alone each tab takes row 0.
            int dashes = 0;
            while (dashes < rows && ItemData(list, dashes) != 0) ++dashes;
            // Catalogue rows from the end, so that the choice differs from what the load gave; the
            // simulator's catalogue has no objectives, so there it is the dash row.
            const int row = std::max(rows - 1 - t, dashes);
            ::SendMessageW(list, LB_SETTOPINDEX, row, 0);  // scrolled into view, as a person would
            ASSERT_TRUE(s.driver.SelectListItem(list, row));
            // Keeps the code rather than the row number, because the record stores codes.
            chosen.push_back(ItemData(list, row));
        }
        s.Frame().ShowPage(IDD_SETUP_SYSTEMNAME, TRUE);
        // The record is read after the page has been left, since choosing a row stores nothing
        // yet.
        EXPECT_EQ(std::vector<int>(nosepiece.nObjectiveCode, nosepiece.nObjectiveCode + positions), chosen);

        if (theApp.m_InfoData.m_nObjectiveNum == 0) return;
        // A user objective for position 2, by its name alone.
        s.Frame().ShowPage(IDD_SETUP_OPTIONALOBJ, TRUE);
        ASSERT_TRUE(s.driver.SelectTab(PageItem(s, IDC_OPTOBJ_TAB), 1));
        ::SetWindowTextW(PageItem(s, IDC_OPTOBJ_NAME), u"BENCH 40x");
        s.Frame().ShowPage(IDD_SETUP_SYSTEMNAME, TRUE);
        // Tab index 1 gives 241 + 1 = 242. Only the name was typed; the other fields are those the
        // page showed for the position.
        ASSERT_EQ(nosepiece.nObjectiveCode[1], 242);
        // The checks that follow read the emulated controller's model, so the simulator cases end
        // here.
        if (c.backend != Backend::Emulator) return;

        CDataControl data(theApp.m_SetupData);
        ASSERT_TRUE(data.SendDevice()) << std::hex << data.m_hResult;
        // p counts from 1 as the model does: p = 2 is compared with nObjectiveCode[1], the user
        // code 242 stored above.
        for (int p = 1; p <= positions; ++p) {
            EXPECT_EQ(s.Model([p](qm::emulator::ControllerModel& m) { return m.Turrets().ObjectiveCodeAt(p); }),
                      nosepiece.nObjectiveCode[p - 1])
                << p;
        }
        EXPECT_EQ(s.Model([](qm::emulator::ControllerModel& m) { return m.Turrets().CustomName('O', 2); }),
                  "BENCH 40x");
    });
}

INSTANTIATE_TEST_SUITE_P(BackendsAndTypes, ObjectiveSessionTest,
                         testing::Values(SessionCase{Backend::Simulator, 2}, SessionCase{Backend::Simulator, 3},
                                         SessionCase{Backend::Emulator, 2}, SessionCase{Backend::Emulator, 3}),
                         [](const testing::TestParamInfo<SessionCase>& info) {
                             return BackendName(info.param.backend) + "Type" + std::to_string(info.param.type);
                         });

// Needs no parameters, as the test below fixes its own backend and type.
class FilterCubeSessionTest : public SetupAppFixture {};

// Works in dependency order: the user filters are named first, then the user block is composed
// from them, then the cube page shows the block, and last the record is sent. Each step leaves its
// page with TRUE, so that the next page is built from stored data.
TEST_F(FilterCubeSessionTest, UserFiltersAndAUserBlockReachTheListsAndTheController) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2);
        s.Load(u"abc");
        // Leaving the first page stores the composition it shows; the test's own changes come after that.
        s.Frame().ShowPage(IDD_SETUP_SYSTEMNAME, TRUE);
        SetupRecord& setup = theApp.m_SetupData.m_Setup;
        // Without a filter cube unit in the loaded composition the cube pages would have nothing
        // to show, so the test stops here.
        ASSERT_TRUE(setup.composeCurrent.bFilterCube);
        // The page is left and shown again for each value, because its list is filled when it is
        // made. TRUE comes last and stays set for the rest of the test.
        for (const BOOL dic : {FALSE, TRUE}) {
            setup.composeCurrent.bDic = dic;
            s.Frame().ShowPage(IDD_SETUP_FILTERCUBES, TRUE);
            ASSERT_EQ(s.Page(), IDD_SETUP_FILTERCUBES);
            HWND list = PageItem(s, IDC_CUBE_LIST);
            bool dicListed = false;
            // Looks for the code 3 in the item data, since the row on which the block stands
            // depends on what else is listed.
            for (int r = 0; r < static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0)); ++r)
                dicListed = dicListed || ItemData(list, r) == 3;
            EXPECT_EQ(dicListed, dic != FALSE) << "the DIC block at position 3 with the DIC unit only";
            s.Frame().ShowPage(IDD_SETUP_SYSTEMNAME, TRUE);
        }

        // The offsets from IDC_OPTITEM_FIRST fit three fields to a number: 0 is exciter 1, 2 is
        // barrier 1 and 4 is dichroic 2.
        s.Frame().ShowPage(IDD_SETUP_OPTIONALITEM, TRUE);
        ASSERT_EQ(s.Page(), IDD_SETUP_OPTIONALITEM);
        ::SetWindowTextW(PageItem(s, IDC_OPTITEM_FIRST), u"UV-OWN");
        ::SetWindowTextW(PageItem(s, IDC_OPTITEM_FIRST + 4), u"DM-OWN");  // dichroic 2
        ::SetWindowTextW(PageItem(s, IDC_OPTITEM_FIRST + 2), u"");        // barrier 1 stays undefined
        // Leaving the items page stores the names typed there; only then can the lists of the cube
        // page offer them.
        s.Frame().ShowPage(IDD_SETUP_OPTIONALCUBE, TRUE);
        ASSERT_EQ(s.Page(), IDD_SETUP_OPTIONALCUBE);
        HWND exciters = PageItem(s, IDC_OPTCUBE_EXCITER_LIST);
        const std::vector<std::u16string> names = UiDriver::Items(exciters);
        // User filters come after the catalogue's, so the one just named is the last row. The row
        // is scrolled into view before it is selected.
        ASSERT_EQ(names.back(), u"UV-OWN");
        ::SetWindowTextW(PageItem(s, IDC_OPTCUBE_NAME), u"MY CUBE");
        ::SendMessageW(exciters, LB_SETTOPINDEX, names.size() - 1, 0);
        ASSERT_TRUE(s.driver.SelectListItem(exciters, static_cast<int>(names.size()) - 1));
        HWND dichroics = PageItem(s, IDC_OPTCUBE_DICHROIC_LIST);
        const int lastDichroic = static_cast<int>(UiDriver::Items(dichroics).size()) - 1;
        ::SendMessageW(dichroics, LB_SETTOPINDEX, lastDichroic, 0);
        ASSERT_TRUE(s.driver.SelectListItem(dichroics, lastDichroic));
        // Row 1 is just some barrier. Its code is not known here, so the last check takes it from
        // the stored block.
        ASSERT_TRUE(s.driver.SelectListItem(PageItem(s, IDC_OPTCUBE_BARRIER_LIST), 1));
        s.Frame().ShowPage(IDD_SETUP_FILTERCUBES, TRUE);
        ASSERT_EQ(s.Page(), IDD_SETUP_FILTERCUBES);
        // The user block belongs to position 3, index 2, and its code is 241 + 2 = 243.
        EXPECT_EQ(setup.filter.nCubeCode[2], 243);
        const FilterBlockEntry block = setup.filter.optional[2];
        // User filter codes count from 241 within each kind: exciter 1 is 241 and dichroic 2 is
        // 242.
        EXPECT_EQ(block.nExcitation, 241);
        EXPECT_EQ(block.nDichroic, 242);
        EXPECT_EQ(UiDriver::Text(PageItem(s, IDC_CUBE_NAME)), u"MY CUBE");
        EXPECT_EQ(UiDriver::Text(PageItem(s, IDC_CUBE_EXCITER)), u"UV-OWN");
        EXPECT_EQ(UiDriver::Text(PageItem(s, IDC_CUBE_DICHROIC)), u"DM-OWN");
        s.Frame().ShowPage(IDD_SETUP_SYSTEMNAME, TRUE);

        CDataControl data(theApp.m_SetupData);
        ASSERT_TRUE(data.SendDevice()) << std::hex << data.m_hResult;
        // From here the model is read with numbers from 1, so position 3 is index 2 of the record.
        // The letters I, U and M pick the block, exciter and dichroic names.
        EXPECT_EQ(s.Model([](qm::emulator::ControllerModel& m) { return m.Turrets().FilterBlockCodeAt(3); }), 243);
        EXPECT_EQ(s.Model([](qm::emulator::ControllerModel& m) { return m.Turrets().CustomName('I', 3); }), "MY CUBE");
        EXPECT_EQ(s.Model([](qm::emulator::ControllerModel& m) { return m.Turrets().CustomName('U', 1); }), "UV-OWN");
        EXPECT_EQ(s.Model([](qm::emulator::ControllerModel& m) { return m.Turrets().CustomName('M', 2); }), "DM-OWN");
        EXPECT_EQ(s.Model([](qm::emulator::ControllerModel& m) { return m.Turrets().CustomComposition(3); }),
                  (std::array<int, 3>{241, 242, block.nBarrier}));
    });
}

}  // namespace
}  // namespace qm::test

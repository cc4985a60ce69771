// How the objective and filter cube pages look in English and Japanese,
// kept as test artifacts: every page with a filled catalogue, its texts in
// the language asked for.
#include <gtest/gtest.h>

#include <string>

#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/wizard/ObjectiveCubeIds.h"
#include "tests/setupcontrol/wizard/PageFixture.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

// Fills the global set-up data once per test and then photographs five pages in two languages,
// twenty images in all. The constructor writes the device information, which supplies the lists,
// and the set-up record, which supplies what is chosen on them, so both must be complete before a
// page is made. The test then takes each page by two routes: through its parent page and a button
// click, and directly in a new frame. The checks cover only that the right page came up and that
// the image was written; the pictures themselves are compared with nothing.
class ObjectiveCubeLookTest : public PageFixture {
protected:
    ObjectiveCubeLookTest() {
        Microscope(2, true, true, true);
        CInfoData& info = theApp.m_InfoData;
        info.m_nNosepieceNum = 6;
        info.m_nFilterNum = 6;
        ObjectiveNames();
        const double magnifications[] = {2.5, 4, 10, 20, 40, 60, 100};
        info.m_nObjectiveNum = 7;
        for (int k = 0; k < 7; ++k) {
            ObjectiveEntry& e = info.m_Objective[k];
            // Varies the columns from row to row: k = 6 gives code 7, series 1, type 2, 100x,
            // working distance 2.8, aperture 1.275 and no DIC, while k = 1 has series 2 and DIC 1.
            e = {k + 1, k % 2 + 1, k > 4 ? 2 : 1, magnifications[k], 8.8 - k, 0.075 + 0.2 * k, u"", k % 2};
            SetupCopyText(e.szName, (std::u16string(k % 2 ? u"PF " : u"PA ") + (k == 0 ? u"2.5x" : u"OBJ")).c_str());
        }
        info.m_nExciterNum = 2;
        info.m_Exciter[0] = {1, u"EX330-380"};
        info.m_Exciter[1] = {2, u"EX450-490"};
        info.m_nDichroicNum = 2;
        info.m_Dichroic[0] = {1, u"DM400"};
        info.m_Dichroic[1] = {2, u"DM505"};
        info.m_nBarrierNum = 2;
        info.m_Barrier[0] = {1, u"BA420"};
        info.m_Barrier[1] = {2, u"BA520"};
        info.m_nFilterBlockNum = 4;
        info.m_FilterBlock[0] = {3, u"DIC", 0, 0, 0};
        info.m_FilterBlock[1] = {5, u"UV-2A", 1, 1, 1};
        info.m_FilterBlock[2] = {6, u"B-2A", 2, 2, 2};
        info.m_FilterBlock[3] = {7, u"G-2A", 2, 1, 2};
        SetupRecord& setup = theApp.m_SetupData.m_Setup;
        // The DIC block, code 3, is listed only while the composition has the DIC unit, so this
        // must be set before the cube page is shown.
        setup.composeCurrent.bDic = TRUE;
        for (int i = 0; i < 6; ++i) setup.nosepiece.nObjectiveCode[i] = i + 1;
        OptionalObjective& user = setup.nosepiece.optional[0];
        user = {241, u"MINE 60x", u"Plan Apo", u"Oil", 60, 0.2, 1.4, u"", 0};
        // A user block at position 3 that mixes sources: 241 refers to the first user exciter,
        // named UV-OWN below, while 2 and 1 are catalogue codes.
        setup.filter.optional[2] = {243, u"MY CUBE", 241, 2, 1};
        setup.filter.nCubeCode[2] = 243;
        setup.filter.nCubeCode[3] = 6;
        SetupCopyText(setup.filter.szExciter[0], u"UV-OWN");
    }
};

TEST_F(ObjectiveCubeLookTest, ThePagesInEnglishAndJapanese) {
    const int pages[] = {IDD_SETUP_OBJECTIVE, IDD_SETUP_OPTIONALOBJ, IDD_SETUP_FILTERCUBES, IDD_SETUP_OPTIONALCUBE,
                         IDD_SETUP_OPTIONALITEM};
    for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        UiLanguage language(lang);
        const std::string suffix = std::string(lang).substr(0, 2);
        for (int page : pages) {
            const std::string name = "wizard-page-" + std::to_string(page) + "-" + suffix;
            // Reached as a person reaches it: a sub-page from its page by the frame's sub-page button.
            Close();
            const bool objective = page == IDD_SETUP_OBJECTIVE || page == IDD_SETUP_OPTIONALOBJ;
            Show(objective ? IDD_SETUP_OBJECTIVE : IDD_SETUP_FILTERCUBES);
            const bool second = page == IDD_SETUP_OPTIONALOBJ || page == IDD_SETUP_OPTIONALCUBE;
            // The two parent pages need no click. The second button leads to the user objective or
            // the user cube, the third to the user filter items.
            if (second || page == IDD_SETUP_OPTIONALITEM) {
                ASSERT_TRUE(Click(second ? IDC_SUBPAGE2 : IDC_SUBPAGE3));
            }
            ASSERT_EQ(CurrentPage(), page);
            EXPECT_TRUE(Capture(name + "-reached.png"));
            // Alone in a fresh frame, nothing of an earlier page behind it.
            Close();
            Show(page);
            ASSERT_EQ(CurrentPage(), page);
            EXPECT_TRUE(Capture(name + ".png"));
        }
    }
}

}  // namespace
}  // namespace qm::test

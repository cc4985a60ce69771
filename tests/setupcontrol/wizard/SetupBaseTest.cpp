// The page base's utilities: list and combo items with their data, and the
// observation choices of the Control and Interlock pages for each
// composition and controller.
#include "tests/setupcontrol/wizard/WizardFixture.h"

namespace qm::test {
namespace {

using SetupBaseTest = WizardFixture;

// Items of a box as "text=data".
std::vector<std::string> ItemsWithData(HWND box, UINT getData) {
    // The data message must suit the kind of box: CB_GETITEMDATA for a combo, LB_GETITEMDATA for a
    // list. Characters are narrowed one by one, so only ASCII texts come through unchanged.
    std::vector<std::string> items;
    const std::vector<std::u16string> texts = UiDriver::Items(box);
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string text(texts[i].begin(), texts[i].end());
        items.push_back(text + "=" + std::to_string(::SendMessageW(box, getData, i, 0)));
    }
    return items;
}

// Real child controls on the given window for the page's methods to fill, so the tests need not
// open the page itself.
class Boxes {
public:
    explicit Boxes(HWND parent) {
        m_observation.Attach(CreateWindowExW(0, WC_COMBOBOX, nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0,
                                             100, 200, parent, nullptr, nullptr, nullptr));
        m_lamp.Attach(CreateWindowExW(0, WC_COMBOBOX, nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 30, 100,
                                      200, parent, nullptr, nullptr, nullptr));
        m_list.Attach(CreateWindowExW(0, WC_LISTBOX, nullptr, WS_CHILD | WS_VISIBLE, 0, 60, 100, 100, parent, nullptr,
                                      nullptr, nullptr));
    }
    ~Boxes() {
        // Detach gives back the handle and leaves the wrapper empty, so the wrapper's own
        // destructor finds no window to deal with afterwards.
        for (CWnd* box : {static_cast<CWnd*>(&m_observation), static_cast<CWnd*>(&m_lamp), static_cast<CWnd*>(&m_list)})
            ::DestroyWindow(box->Detach());
    }
    // Empties the two combos between the cases of a table, so items of one case cannot show up in
    // the next; the list is left alone.
    void Clear() {
        m_observation.SendMessage(CB_RESETCONTENT);
        m_lamp.SendMessage(CB_RESETCONTENT);
    }
    std::vector<std::string> Observations() { return ItemsWithData(m_observation, CB_GETITEMDATA); }
    std::vector<std::string> Lamps() { return ItemsWithData(m_lamp, CB_GETITEMDATA); }

    CComboBox m_observation;
    CComboBox m_lamp;
    CListBox m_list;
};

// The first three lines are added by plain messages and carry no data. Finding 77 on "d" and 0 on
// the others shows that the data went to the line just added and not to the first.
TEST_F(SetupBaseTest, ListAndComboItemsCarryTheirDataOnTheLastItem) {
    Boxes boxes(m_control.m_hWnd);
    CDlgSetupBase page(IDD_SETUP_CONTROL);
    for (const WCHAR* text : {u"a", u"b", u"c"}) boxes.m_list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    page.AddListItem(&boxes.m_list, u"d", 77);
    EXPECT_EQ(ItemsWithData(boxes.m_list, LB_GETITEMDATA), (std::vector<std::string>{"a=0", "b=0", "c=0", "d=77"}));
    EXPECT_NE(page.AddComboItem(&boxes.m_lamp, u"OFF", 0), CB_ERR);
    EXPECT_NE(page.AddComboItem(&boxes.m_lamp, u"BF(EPI)", 103), CB_ERR);
    EXPECT_EQ(boxes.Lamps(), (std::vector<std::string>{"OFF=0", "BF(EPI)=103"}));
}

TEST_F(SetupBaseTest, TheObservationsFollowTheCassetteAndItsCubes) {
    struct Case {
        BOOL cassette;
        int cube3, cube4, withDic;
        BOOL lampMode;
        std::vector<std::string> observations;
    };
    const std::vector<std::string> users = {"User Option 1=7", "User Option 2=8",  "User Option 3=9",
                                            "User Option 4=10", "User Option 5=11", "User Option 6=12"};
    std::vector<std::string> bfAndUsers = {"BF=1"};
    bfAndUsers.insert(bfAndUsers.end(), users.begin(), users.end());
    // Cube codes count only with a cassette: cube 5 at position 3 gives FL1, and cube 3 at
    // position 4 gives FL2. The user options are expected in the one case that has bLampMode set
    // and no cassette.
    const Case cases[] = {
        {FALSE, 3, 3, 1, 1, bfAndUsers},                                 // no cassette: BF and the user options
        {FALSE, 5, 5, 1, 0, {"BF=1"}},
        {TRUE, 3, 3, 1, 0, {"BF=1", "DF=2", "DIC=3", "FL2=5"}},          // cube 3 at position 3 is the DIC cube
        {TRUE, 5, 2, 1, 0, {"BF=1", "DF=2", "FL1=4"}},                   // cube 2 at position 4 gives no FL2
        {TRUE, 3, 0, 0, 0, {"BF=1", "DF=2"}},                            // without DIC neither DIC nor FL1
    };
    Boxes boxes(m_control.m_hWnd);
    CDlgSetupBase page(IDD_SETUP_INTERLOCK);
    SetupRecord& setup = theApp.m_SetupData.m_Setup;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cassette " << c.cassette << " cubes " << c.cube3 << "," << c.cube4);
        setup.composeCurrent.bFilterCube = c.cassette;
        // The array counts from 0, so index 2 is position 3 of the cassette and index 3 is
        // position 4.
        setup.filter.nCubeCode[2] = c.cube3;
        setup.filter.nCubeCode[3] = c.cube4;
        setup.interlock.bLampMode = c.lampMode;
        boxes.Clear();
        // An observation of -1 asks for all of them. The null lamp box leaves the lamps unfilled,
        // which the check on Lamps confirms.
        page.FillObservationCombos(3, -1, &boxes.m_observation, nullptr, c.withDic);
        EXPECT_EQ(boxes.Observations(), c.observations);
        EXPECT_TRUE(boxes.Lamps().empty());
    }
}

// Lamp mode 1 offers EPI, 2 offers DIA, 3 both and 0 nothing. A named observation is listed
// whatever the cubes are: FL2 appears although position 4 holds cube 0.
TEST_F(SetupBaseTest, TheLampChoicesFollowTheLampModeAndTheController) {
    struct Case {
        const char* name;
        int type, lampMode, observation;
        BOOL cassette;
        const WCHAR* lamps;  // both lamp words
        std::vector<std::string> lamp;
    };
    // With -1, a dashed line with data 8 comes first and the data is the observation times 100
    // plus the lamp choice: DF is 2 and DIA is 4, so DF(DIA) is 204. For one observation and one
    // lamp the choice stands alone, as in DF(DIA)=4. Memory pairs number MEM, OFF and --- as 0, 1
    // and 2 and add three times the first to the second: BF(OFF,---) is 100 + 3 + 2 = 105.
    const Case cases[] = {
        {"memory pairs without MEM,MEM for two inner lamps", 4, 3, 1, FALSE, u"INNER",
         {"BF(MEM,OFF)=101", "BF(MEM,---)=102", "BF(OFF,MEM)=103", "BF(OFF,OFF)=104", "BF(OFF,---)=105",
          "BF(---,MEM)=106", "BF(---,OFF)=107", "BF(---,---)=108"}},
        {"DIA only", 2, 2, 2, TRUE, u"OUTER", {"DF(---)=0", "DF(DIA)=4"}},
        {"EPI only", 1, 1, 5, TRUE, u"OUTER", {"FL2(---)=0", "FL2(EPI)=3"}},
        {"every observation, both lamps, no cassette", 2, 3, -1, FALSE, u"OUTER",
         {"--------------------=8", "BF(---,---)=100", "BF(EPI)=101", "BF(DIA)=102", "BF(EPI,---)=103",
          "BF(---,DIA)=104", "BF(EPI,DIA)=105"}},
        {"every observation, DIA only", 2, 2, -1, TRUE, u"OUTER",
         {"--------------------=8", "BF(---)=100", "BF(DIA)=104", "DF(---)=200", "DF(DIA)=204", "FL1(---)=400",
          "FL1(DIA)=404"}},
        {"no lamp mode", 2, 0, 1, TRUE, u"OUTER", {}},
    };
    Boxes boxes(m_control.m_hWnd);
    CDlgSetupBase page(IDD_SETUP_CONTROL);
    SetupRecord& setup = theApp.m_SetupData.m_Setup;
    // Set once for the whole table: cube 4 at position 3 gives FL1, and 0 at position 4 keeps FL2
    // out of the lists of every observation.
    setup.filter.nCubeCode[2] = 4;
    setup.filter.nCubeCode[3] = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetControllerType(c.type);
        setup.composeCurrent.bFilterCube = c.cassette;
        // The limit of 16 includes the terminating null, so at most 15 characters are copied.
        lstrcpynW(setup.composeCurrent.szEpiLamp, c.lamps, 16);
        lstrcpynW(setup.composeCurrent.szDiaLamp, c.lamps, 16);
        boxes.Clear();
        page.FillObservationCombos(c.lampMode, c.observation, nullptr, &boxes.m_lamp, 1);
        EXPECT_EQ(boxes.Lamps(), c.lamp);
    }
}

TEST_F(SetupBaseTest, TheMemoryPairsOfEveryObservationOnTheFourthController) {
    SetControllerType(4);
    SetupRecord& setup = theApp.m_SetupData.m_Setup;
    setup.composeCurrent.bFilterCube = TRUE;
    setup.filter.nCubeCode[2] = 4;
    setup.filter.nCubeCode[3] = 3;
    lstrcpynW(setup.composeCurrent.szEpiLamp, u"INNER", 16);
    lstrcpynW(setup.composeCurrent.szDiaLamp, u"INNER", 16);
    Boxes boxes(m_control.m_hWnd);
    CDlgSetupBase page(IDD_SETUP_CONTROL);
    page.FillObservationCombos(3, -1, nullptr, &boxes.m_lamp, 1);
    const std::vector<std::string> lamps = boxes.Lamps();
    // One leading line and nine pairs for each of four observations make 37, so the blocks start
    // at 1, 10, 19 and 28 and the last pair is at 36. ASSERT, because the checks below index the
    // list.
    ASSERT_EQ(lamps.size(), 1u + 4 * 9) << "BF, DF, FL1 and FL2, no pair left out, no DIC";
    EXPECT_EQ(lamps[1], "BF(MEM,MEM)=100");
    EXPECT_EQ(lamps[10], "DF(MEM,MEM)=200");
    // The hundreds run on without a gap here: FL1 is the third observation listed and gets 300,
    // while the second controller type gives it 400.
    EXPECT_EQ(lamps[19], "FL1(MEM,MEM)=300");
    EXPECT_EQ(lamps[36], "FL2(---,---)=408");
}

}  // namespace
}  // namespace qm::test

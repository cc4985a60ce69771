// The simulator set-up tool driven as a person would: the device list, the
// rows of each controller type, Default, OK and cancel, and what the
// settings file holds afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/Atl.h"
#include "platform/base/Module.h"
#include "platform/base/Paths.h"
#include "platform/base/PrivateProfile.h"
#include "platform/ui/gdi/Gdi.h"
#include "simsetup/MainDlg.h"
#include "simsetup/SimSettings.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/FontCell.h"
#include "tests/support/UiDriver.h"

// Drives the set-up dialog in-process through a scripted UI driver and checks the settings file it
// leaves behind. The fixture starts from no settings file; a test writes the entries it needs,
// opens the dialog, picks choices, ends it with OK or Escape and reads the file back. The
// composition is a 16-digit string under a WHO key numbered by type, one digit per row position.
// One case goes further: it registers the SDK and starts this same test binary again, so that a
// fresh process reads the stored string through COM.
CAppModule _Module;

namespace {

using qm::test::UiDriver;

// Carries the parent's system root to the child process. Its presence also marks a run as the
// child, so SimSetupChild skips itself in an ordinary run.
constexpr const char* kChildVariable = "QM_SIMSETUP_TEST_CHILD_ROOT";

// Reads in binary so that two readings can be compared byte for byte; a file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::u16string& path) {
    std::ifstream in(*qm::HostPath(path.c_str()), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Members are destroyed in reverse order of declaration, so the dialog goes first and the resource
// registration, which its creation relies on, goes last.
class SimSetupTest : public testing::Test {
protected:
    SimSetupTest() : m_registration(&kSimSetupResources) {
        _Module.Init(nullptr, nullptr);
        _Module.AddMessageLoop(&m_loop);
        // Each test must begin without stored settings, or the digits left by an earlier one would
        // show up in its rows. Removing a file that is not there is no error.
        std::filesystem::remove(*qm::HostPath(GetSettingsFile().c_str()));
    }
    // A test may end with the dialog still open, as the label test does, so the window is
    // destroyed here while the module and its message loop still exist. The rest undoes the
    // constructor's steps in reverse.
    ~SimSetupTest() override {
        if (m_dlg.IsWindow()) m_dlg.DestroyWindow();
        _Module.RemoveMessageLoop();
        _Module.Term();
    }

    static void WriteSetting(const WCHAR* section, const WCHAR* key, const WCHAR* value) {
        WritePrivateProfileStringW(section, key, value, GetSettingsFile().c_str());
    }
    // Reads from the SIMULATION section only. The "(none)" fallback tells a key that was never
    // written from one holding a value, and 64 characters leave ample room for the 16 digits.
    static std::u16string Setting(const WCHAR* key) {
        WCHAR buffer[64] = {};
        GetPrivateProfileStringW(u"SIMULATION", key, u"(none)", buffer, 64, GetSettingsFile().c_str());
        return buffer;
    }

    // Can be called again in one test once the previous dialog has ended. Settings have to be
    // written before it, because the tests expect the dialog to show them as soon as it is open.
    void Open() {
        ASSERT_NE(m_dlg.Create(nullptr), nullptr);
        m_dlg.ShowWindow(SW_SHOW);
        ASSERT_TRUE(m_driver.Pump());
    }
    HWND Item(int id) { return m_dlg.GetDlgItem(id); }
    // The shown rows as "label=choice".
    std::vector<std::u16string> Rows() {
        std::vector<std::u16string> rows;
        // The labels and the lists each have seven consecutive ids, so one offset finds both
        // halves of a row. Rows the chosen type does not use are hidden and left out here, so an
        // index into the result counts shown rows only.
        for (int n = 0; n < 7; ++n) {
            HWND label = Item(IDC_ROW_LABEL_FIRST + n);
            HWND list = Item(IDC_ROW_LIST_FIRST + n);
            if (!UiDriver::Shown(label) || !UiDriver::Shown(list)) continue;
            int sel = UiDriver::Selection(list);
            // A list without a selection gives -1, which must not be used as an index; the row
            // then reads "label=?".
            rows.push_back(UiDriver::Text(label) + u"=" + (sel >= 0 ? UiDriver::Items(list)[size_t(sel)] : u"?"));
        }
        return rows;
    }
    // The index counts from 0 while the stored DEVICE counts from 1: entry 3 is stored as 4 and
    // has its digits under WHO04.
    void ChooseType(int listIndex) { ASSERT_TRUE(m_driver.SelectComboItem(Item(IDC_DEVICE), listIndex)); }
    void Choose(int row, int index) { ASSERT_TRUE(m_driver.SelectComboItem(Item(IDC_ROW_LIST_FIRST + row), index)); }
    // The click ends the dialog, and Run then returns the code of the quit message, which is the
    // button's id. Running the loop also takes that message off the queue, so a later Open in the
    // same test starts clear of it. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    int ClickOkAndRun() {
        EXPECT_TRUE(m_driver.Click(m_dlg, IDOK));
        return m_loop.Run();
    }

    qm::res::Registration m_registration;
    CMessageLoop m_loop;
    UiDriver m_driver;
    CMainDlg m_dlg;
};

TEST_F(SimSetupTest, WithoutSettingsTheFirstTypeShowsItsDefaults) {
    Open();
    EXPECT_EQ(UiDriver::Text(m_dlg), u"OrvekQmSimSetup");
    EXPECT_EQ(UiDriver::Items(Item(IDC_DEVICE)),
              (std::vector<std::u16string>{u"QM720KR", u"QM-XEPO", u"DA-DA", u"QM720WKR", u"QM860PH", u"QM-HRBS-N",
                                           u"QM-OTYK"}));
    EXPECT_EQ(UiDriver::Selection(Item(IDC_DEVICE)), 0);
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Nosepiece=Mounted", u"EPI=FX-LUME", u"DIA=Internal",
                                                   u"Cube=Mounted", u"EpiApertureStop=Mounted", u"Focus=ZKA/ZKB",
                                                   u"DIC=Mounted"}));
    EXPECT_EQ(ClickOkAndRun(), IDOK);
    EXPECT_EQ(Setting(u"DEVICE"), u"1");
    // Digit by digit: nosepiece 1, EPI 4 (FX-LUME), DIA 1 (Internal), then 1 for cube, aperture
    // stop, focus and DIC. The nine positions without a row are 0.
    EXPECT_EQ(Setting(u"WHO01"), u"1411111000000000");
}

// The dialog sets its big and small icon from icon 128 of the program.
TEST_F(SimSetupTest, Icon128IsFoundAtBothIconSizes) {
    for (int size : {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CXSMICON)}) {
        HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, size, size,
                                 LR_DEFAULTCOLOR);
        EXPECT_NE(icon, nullptr) << size;
        // An icon loaded without LR_SHARED belongs to the caller, who has to destroy it.
        if (icon != nullptr) DestroyIcon(static_cast<HICON>(icon));
    }
}

// A label shorter than its font's cell cuts off the letters' tails.
TEST_F(SimSetupTest, EveryLabelIsTallEnoughForItsLetters) {
    Open();
    // 0xFFFF is the id of static controls that have none of their own (-1 in 16 bits); the other
    // two are the first and the last row label.
    for (int id : {0xFFFF, int(IDC_ROW_LABEL_FIRST), int(IDC_ROW_LABEL_FIRST) + 6}) {
        HWND label = Item(id);
        ASSERT_NE(label, nullptr) << id;
        const qm::test::FontCell cell = qm::test::FontCellOf(label);
        EXPECT_GE(cell.client, cell.cell) << id;
    }
}

TEST_F(SimSetupTest, RowsShowTheStoredDigitsAndOkStoresTheChoices) {
    // Digits 2, 4 and 2 select the first three choices shown below. The 9 in the cube position
    // matches no choice and reads as Unmounted, just as the 0 after it does for the aperture stop.
    WriteSetting(u"SIMULATION", u"WHO04", u"2429000000000000");
    WriteSetting(u"SIMULATION", u"DEVICE", u"4");
    WriteSetting(u"XEPO_LAMP", u"EPI", u"1");  // the SDK's own section
    Open();
    EXPECT_EQ(UiDriver::Selection(Item(IDC_DEVICE)), 3);
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Nosepiece=Intelligent 5 pos.", u"EPI=FX-LUME", u"DIA=KV",
                                                   u"Cube=Unmounted", u"EpiApertureStop=Unmounted"}));
    Choose(3, 1);  // Cube mounted
    Choose(1, 1);  // EPI Internal
    Choose(2, 1);  // DIA Internal: both internal become the lamp house
    EXPECT_EQ(ClickOkAndRun(), IDOK);
    EXPECT_EQ(Setting(u"DEVICE"), u"4");
    // Nosepiece keeps its 2. EPI Internal alone would be 1, but with DIA Internal as well it is
    // stored as 2; DIA and cube are 1, and the aperture stop stays 0.
    EXPECT_EQ(Setting(u"WHO04"), u"2211000000000000");
    WCHAR epi[8] = {};
    // OK must leave sections other than its own untouched, so the value written before the dialog
    // opened has to be there still.
    GetPrivateProfileStringW(u"XEPO_LAMP", u"EPI", u"", epi, 8, GetSettingsFile().c_str());
    EXPECT_EQ(std::u16string(epi), u"1");
}

TEST_F(SimSetupTest, EachTypeStoresOnlyTheDigitsOfItsRows) {
    struct Case {
        int listIndex;
        const WCHAR* key;
        const WCHAR* stored;  // written before
        std::vector<std::u16string> rows;
        const WCHAR* expected;
    };
    // The stored strings carry digits in positions the type has no row for, and OK must turn these
    // into 0. For WHO03 only the nosepiece (position 0) and focus (position 5) have rows, so
    // 0999999999999999 becomes 0000020000000000. The last case has no spare digits: its EPI and
    // DIA are both Internal, so EPI goes from 1 to 2.
    const Case cases[] = {
        {2, u"WHO03", u"0999999999999999", {u"Nosepiece=Unmounted", u"Focus=DA-DA"}, u"0000020000000000"},
        {4, u"WHO05", u"1455555555555555", {u"Nosepiece=Motorized 5 pos.", u"EPI=FX-LUME"}, u"1400000000000000"},
        {6, u"WHO07", u"2123456789012345", {u"Nosepiece=Intelligent 5 pos."}, u"2000000000000000"},
        {0, u"WHO01", u"1111111000000000",
         {u"Nosepiece=Mounted", u"EPI=Internal", u"DIA=Internal", u"Cube=Mounted", u"EpiApertureStop=Mounted",
          u"Focus=ZKA/ZKB", u"DIC=Mounted"},
         u"1211111000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type entry " << c.listIndex);
        WriteSetting(u"SIMULATION", c.key, c.stored);
        // The same dialog object is created anew for each case, which works because ClickOkAndRun
        // has ended the one before. DEVICE then still names the previous case's type, hence the
        // explicit choice that follows.
        Open();
        ChooseType(c.listIndex);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(ClickOkAndRun(), IDOK);
        EXPECT_EQ(Setting(c.key), c.expected);
    }
}

TEST_F(SimSetupTest, DefaultThenCancelChangesNothingDefaultThenOkStoresIt) {
    WriteSetting(u"SIMULATION", u"DEVICE", u"2");
    WriteSetting(u"SIMULATION", u"WHO02", u"0000000000000000");
    // Taken after the last write and before the dialog opens, so any byte the dialog changes shows
    // up in the comparison after Escape.
    const std::string before = ReadFile(GetSettingsFile());
    Open();
    EXPECT_EQ(Rows()[0], u"Nosepiece=Unmounted");
    ASSERT_TRUE(m_driver.Click(m_dlg, IDC_DEFAULT));
    EXPECT_EQ(Rows()[1], u"EPI=FX-LUME");
    ASSERT_TRUE(m_driver.Key(VK_ESCAPE));
    EXPECT_EQ(m_loop.Run(), IDCANCEL);
    EXPECT_EQ(ReadFile(GetSettingsFile()), before);

    Open();
    ASSERT_TRUE(m_driver.Click(m_dlg, IDC_DEFAULT));
    Choose(6, 0);  // DIC unmounted
    EXPECT_EQ(ClickOkAndRun(), IDOK);
    // The defaults fill the zeros stored before: 1, 4 (FX-LUME), 2, 1, 1, 2, and the seventh digit
    // is 0 because DIC was unmounted after Default was clicked.
    EXPECT_EQ(Setting(u"WHO02"), u"1421120000000000");
}

TEST_F(SimSetupTest, AStoredTypeOutsideTheListShowsNothingAndStoresOnlyTheType) {
    WriteSetting(u"SIMULATION", u"DEVICE", u"9");
    Open();
    EXPECT_EQ(UiDriver::Selection(Item(IDC_DEVICE)), -1);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(ClickOkAndRun(), IDOK);
    // With nothing selected the type is stored as -1, not as index plus one, which would give 0.
    // No WHO string is written, neither for the old type 9 nor under a new key.
    EXPECT_EQ(Setting(u"DEVICE"), u"-1");
    EXPECT_EQ(Setting(u"WHO09"), u"(none)");
}

// What OK stored is what a root object made afterwards in another process
// plays.
TEST_F(SimSetupTest, TheSdkLoadedAfterwardsPlaysTheStoredComposition) {
    WriteSetting(u"SIMULATION", u"DEVICE", u"1");
    Open();
    ChooseType(3);  // QM720WKR
    Choose(0, 1);   // Motorized 5 pos.
    Choose(3, 1);   // Cube mounted
    EXPECT_EQ(ClickOkAndRun(), IDOK);
    // Only nosepiece and cube were chosen by hand; EPI 4, DIA 2 and aperture stop 1 are what the
    // type shows with no WHO04 stored. The child looks for this same string, so the two must be
    // changed together.
    ASSERT_EQ(Setting(u"WHO04"), u"1421100000000000");

    HMODULE sdk = LoadLibraryA("OrvekQm");
    ASSERT_NE(sdk, nullptr);
    auto registerServer = GetProcAddressAs<HRESULT (*)()>(sdk, "DllRegisterServer");
    ASSERT_NE(registerServer, nullptr);
    // Registration has to come before the child starts, since the child finds the class by its
    // ProgID alone.
    ASSERT_EQ(registerServer(), S_OK);
    FreeLibrary(sdk);

    // A program started afterwards, on the same system root, plays it.
    qm::test::Program child({(qm::test::BinDir() / "simsetup_tests").string(), "--gtest_filter=SimSetupChild.PlaysTheStoredComposition"},
                            {std::string(kChildVariable) + "=" + std::getenv("QM_SYSTEM_ROOT")});
    ASSERT_TRUE(child.Started());
    const int status = child.Wait();
    // Wait returns the raw wait status, so a child killed by a signal is told apart from one that
    // exited before its exit code is read.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The other process's side: a root object made now connects the simulator,
// which answers the composition query with the stored string and mounts
// what its digits say.
TEST(SimSetupProgram, WithoutADisplayItSaysWhyAndEndsWithAFailure) {
    // Bounded: a program that waits for a screen that is not there would hang the test.
    const qm::test::ProgramRun run =
        qm::test::RunProgram("QM_HEADLESS=1 timeout 20 " + (qm::test::BinDir() / "OrvekQmSimSet-up").string());
    // The timeout command ends with 124 when its limit is reached, so a program that hangs fails
    // this check too.
    EXPECT_EQ(run.exitCode, 3) << run.output;  // 1 and 2 are OK and Cancel
    EXPECT_NE(run.output.find("no display"), std::string::npos) << run.output;
}

TEST(SimSetupChild, PlaysTheStoredComposition) {
    const char* root = std::getenv(kChildVariable);
    if (!root) GTEST_SKIP() << "runs only as the child of a SimSetupTest";
    // Has to precede the first COM call, so that the class lookup and the simulator use the
    // parent's registration and settings.
    setenv("QM_SYSTEM_ROOT", root, 1);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"Orvek.QmMic.OrvekQm", &clsid), S_OK);
        CComPtr<IOrvekQm> qm;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvekQm, reinterpret_cast<void**>(&qm)),
                  S_OK);
        CComPtr<IOrvekQmDevice> device;
        ASSERT_EQ(qm->get_Device(&device), S_OK);
        ASSERT_EQ(device->Connect(), S_OK);
        CComBSTR answer;
        ASSERT_EQ(qm->GetData(CComBSTR(u"rWHO"), &answer), S_OK);
        // The answer may hold more than the digits, so the string is searched for, not compared
        // whole.
        EXPECT_NE(std::u16string(answer.m_str).find(u"1421100000000000"), std::u16string::npos)
            << std::string(answer.m_str, answer.m_str + answer.Length());
        // Digits 0-4 of "14211": nosepiece, EPI FX-LUME (a fibre source, so the
        // epi shutter is there and no epi lamp), DIA KV, cube, epi aperture stop.
        auto mounted = [](auto* accessory) {
            EnumStatus status{};
            EXPECT_EQ(accessory->get__IsMounted(&status), S_OK);
            return static_cast<int>(status);
        };
        CComPtr<INosepiece> nosepiece;
        CComPtr<IEpiLamp> epi;
        CComPtr<IEpiShutter> shutter;
        CComPtr<IDiaLamp> dia;
        CComPtr<IFilterBlockCassette> cassette;
        CComPtr<IEpiApertureStop> stop;
        ASSERT_EQ(qm->get_Nosepiece(&nosepiece), S_OK);
        ASSERT_EQ(qm->get_EpiLamp(&epi), S_OK);
        ASSERT_EQ(qm->get_EpiShutter(&shutter), S_OK);
        ASSERT_EQ(qm->get_DiaLamp(&dia), S_OK);
        ASSERT_EQ(qm->get_FilterBlockCassette(&cassette), S_OK);
        ASSERT_EQ(qm->get_EpiApertureStop(&stop), S_OK);
        EXPECT_EQ((std::vector<int>{mounted(nosepiece.p), mounted(epi.p), mounted(shutter.p), mounted(dia.p),
                                    mounted(cassette.p), mounted(stop.p)}),
                  (std::vector<int>{1, 0, 1, 1, 1, 1}));
        device->Disconnect();
    }
    // The inner block has closed by now, so the smart pointers have released their interfaces
    // before COM is shut down.
    CoUninitialize();
}

}  // namespace

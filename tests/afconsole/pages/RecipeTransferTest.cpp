// The recipe page against the emulated unit, directly and through the
// controller: copy, upload into a recipe parameter file and download from
// it, with the file dialogs answered as a person would.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "afconsole/rules/ExchangeRules.h"
#include "afconsole/rules/ObjectiveTables.h"
#include "afconsole/rules/RecipeParameterFile.h"
#include "platform/base/IniDocument.h"
#include "platform/base/Paths.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/afconsole/core/ConsoleFixture.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

using emulator::ControllerModel;
using emulator::EmulatedDeviceConfig;
using emulator::Exchange;

const char16_t* const kFolder = u"C:\\recipes";

// The command as it reached the device: relayed through the controller.
std::string Sent(bool relayed, const std::string& command) {
    return relayed && !console::IsKeptByController(command) ? "cTRN3:" + command : command;
}

std::filesystem::path Host(const std::u16string& windowsPath) { return *HostPath(CString(windowsPath).Utf8()); }

std::string FileText(const std::u16string& windowsPath) {
    std::ifstream in(Host(windowsPath), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::u16string& windowsPath, const std::string& text) {
    std::ofstream(Host(windowsPath), std::ios::binary) << text;
}

// A sound recipe parameter file: every block with its values.
IniDocument SoundFile() {
    IniDocument file;
    for (int block = 0; block < console::kParameterBlocks; ++block)
        for (int key = 1; key <= console::ParameterBlockKeyCount(block); ++key)
            file.SetValue(console::ParameterBlockSection(block), std::to_string(key), std::to_string(block + key));
    return file;
}

class RecipeTransfer : public ConsoleFixture {
protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        std::filesystem::create_directories(Host(kFolder));
    }

    void TearDown() override {
        // The status poller calls into the dialog: it ends before the dialog
        // starts going (a copy leaves status blocks on their way).
        if (m_dlg) m_dlg->CloseDevice();
        ConsoleFixture::TearDown();
        m_caseEmulator.reset();
    }

    // Connects to a device of its own and shows the recipe page as the
    // customise dialog does.
    void Connect(EmulatedDeviceConfig config) {
        TearDown();
        m_caseEmulator = std::make_unique<emulator::Emulator>();
        m_device = &m_caseEmulator->AddDevice(std::move(config));
        Start();
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
        m_relayed = m_dlg->m_nConnectKind == console::kConnectController;
        Cus_Dlg01& customise = m_dlg->m_cusDlg01;
        for (UINT list : {IDC_CUS_TAB08_SOURCE, IDC_CUS_TAB08_DESTINATION}) {
            CWnd* box = Page().GetDlgItem(list);
            box->SendMessage(LB_RESETCONTENT);
            for (int recipe = 0; recipe < 10; ++recipe) {
                const CString name(std::u16string(u"Recipe ") + static_cast<char16_t>(u'0' + recipe));
                box->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(name)));
            }
        }
        AddMissingProgressControls();
        customise.ShowWindow(SW_SHOW);
        ::SetActiveWindow(customise.m_hWnd);
        Page().ShowWindow(SW_SHOW);
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        m_device->ClearCommands();
    }

    // The progress window's title, percentage and bar, where its template
    // does not have them yet.
    void AddMissingProgressControls() {
        CPRG02& progress = Progress();
        const std::pair<UINT, const WCHAR*> controls[] = {
            {IDC_CPRG02_TITLE, u"Static"}, {IDC_CPRG02_PERCENT, u"Static"}, {IDC_CPRG02_BAR, PROGRESS_CLASS}};
        int y = 0;
        for (const auto& [id, kind] : controls)
            if (progress.GetDlgItem(id) == nullptr)
                ::CreateWindowExW(0, kind, u"", WS_CHILD | WS_VISIBLE, 10, y += 20, 200, 16, progress.m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    }

    Cus_Tab08& Page() { return m_dlg->m_cusDlg01.m_tab08; }
    CPRG02& Progress() { return m_dlg->m_dlg01.m_progress2; }
    std::u16string ProgressText(UINT id) { return UiDriver::Text(UiDriver::Item(Progress().m_hWnd, id)); }
    bool Click(UINT id) { return m_ui.Click(Page().m_hWnd, id); }
    std::vector<std::string> Commands() const { return m_device->CommandTexts(); }
    void Model(const std::function<void(ControllerModel&)>& fn) {
        m_device->WithModel([&](ControllerModel& model) { fn(UnitOf(model)); });
    }
    std::string Block(int block) {
        std::string text;
        Model([&](ControllerModel& unit) { text = unit.Autofocus().Parameters().Block(block); });
        return text;
    }

    // Uploads into the file chosen as `chosen`; the page ends it with its message.
    void Upload(const std::u16string& chosen, const std::u16string& message) {
        m_ui.ExpectFileDialog(chosen);
        m_ui.ExpectMessageBox(message, IDOK);
        ASSERT_TRUE(Click(IDC_CUS_TAB08_UPLOAD));
        ASSERT_TRUE(ui::PumpUntil([&] { return !Page().Transferring(); }, 60000));
    }
    void Download(const std::u16string& path, const std::u16string& message) {
        m_ui.ExpectFileDialog(path);
        m_ui.ExpectMessageBox(message, IDOK);
        ASSERT_TRUE(Click(IDC_CUS_TAB08_DOWNLOAD));
        ASSERT_TRUE(ui::PumpUntil([&] { return !Page().Transferring(); }, 60000));
    }

    std::unique_ptr<emulator::Emulator> m_caseEmulator;
    emulator::EmulatedDevice* m_device = nullptr;
    bool m_relayed = false;
};

struct TransferConnection {
    const char* name;
    EmulatedDeviceConfig config;
};
std::vector<TransferConnection> TransferConnections() {
    return {{"unit", EmulatedDeviceConfig::ForProductId(0x7803)},
            {"controller", EmulatedDeviceConfig::ForAutofocusController()}};
}

TEST_F(RecipeTransfer, UploadThenDownloadLeavesTheUnitAsItWasAndRegistersTheSameObjectives) {
    for (const TransferConnection& c : TransferConnections()) {
        SCOPED_TRACE(c.name);
        Connect(c.config);
        Model([](ControllerModel& unit) {
            unit.Autofocus().Parameters().SetValues(5, "120");
            unit.Autofocus().SetObjectiveCodes("1,0,23,27,60");
        });
        // Keys and sections the upload does not write stay in the file.
        const std::u16string path = std::u16string(kFolder) + u"\\x.ini";
        WriteFile(path, "[Notes]\r\nby=me\r\n[BLOCK5]\r\n7=kept\r\n");
        std::vector<std::string> before;
        for (int block = 0; block < console::kParameterBlocks; ++block) before.push_back(Block(block));

        Upload(std::u16string(kFolder) + u"\\x", u"Complete upload");
        const IniDocument file = IniDocument::Parse(FileText(path));
        EXPECT_EQ(file.SectionNames().size(), 866u);
        EXPECT_EQ(file.KeyNames("BLOCK5"), (std::vector<std::string>{"7", "1"}));
        EXPECT_EQ(file.Value("BLOCK5", "1"), "120");
        EXPECT_EQ(file.Value("Notes", "by"), "me");
        EXPECT_EQ(file.KeyNames("BLOCK864")->size(), 10u);
        EXPECT_EQ(file.Value("BLOCK18", "3"), "23");
        std::vector<std::string> expected = {Sent(m_relayed, "cAFG1")};
        for (int block = 0; block < console::kParameterBlocks; ++block)
            expected.push_back(Sent(m_relayed, "rPRR" + std::to_string(block)));
        expected.push_back(Sent(m_relayed, "cI2S19," + std::to_string(m_dlg->m_nCurrentRecipe)));
        EXPECT_EQ(Commands(), expected);
        EXPECT_EQ(ProgressText(IDC_CPRG02_PERCENT), u"100%");
        EXPECT_FALSE(UiDriver::Shown(Progress().m_hWnd));

        // The unit changes; the download puts it back.
        Model([&](ControllerModel& unit) {
            // Behind the controller only registering them again brings the objectives back.
            if (m_relayed) unit.Autofocus().SetObjectiveCodes("0,0,0,0,0");
            for (int block : {0, 5, 18, 300, 864}) unit.Autofocus().Parameters().SetValues(block, "9,9,9,9,9,9,9,9,9,9");
        });
        m_device->ClearCommands();
        Download(path, u"Complete download");
        for (int block = 0; block < console::kParameterBlocks; ++block) ASSERT_EQ(Block(block), before[block]) << block;
        EXPECT_EQ(m_dlg->m_bTransferring, 0);
        EXPECT_EQ(ProgressText(IDC_CPRG02_PERCENT), u"100%");

        const std::vector<std::string> sent = Commands();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0], Sent(m_relayed, "cAFG1"));
        // "cDEA7" only right before the ten group starts.
        std::vector<std::string> storedBefore;
        for (std::size_t i = 1; i < sent.size(); ++i)
            if (sent[i - 1] == Sent(m_relayed, "cDEA7")) storedBefore.push_back(sent[i].substr(0, sent[i].find(',')));
        std::vector<std::string> groupStarts;
        for (int block = 135; block <= 810; block += 75) groupStarts.push_back(Sent(m_relayed, "cPRW" + std::to_string(block)));
        EXPECT_EQ(storedBefore, groupStarts);
        // One, five or ten values by block.
        for (const auto& [block, values] : {std::pair{0, "0"}, {9, "90"}, {10, "100,-101,102.5,103,-104"}}) {
            const std::string write = Sent(m_relayed, "cPRW" + std::to_string(block) + "," + values);
            EXPECT_NE(std::find(sent.begin(), sent.end(), write), sent.end()) << write;
        }
        const auto count = [&](const std::string& head) {
            return std::count_if(sent.begin(), sent.end(), [&](const std::string& s) { return s.starts_with(Sent(m_relayed, head)); });
        };
        EXPECT_EQ(count("cPRW"), console::kParameterBlocks);
        const std::string last = Sent(m_relayed, "cPRW864,");
        const auto lastWrite = std::find_if(sent.begin(), sent.end(), [&](const std::string& s) { return s.starts_with(last); });
        ASSERT_NE(lastWrite, sent.end());
        EXPECT_EQ(std::count(lastWrite->begin(), lastWrite->end(), ','), 10);

        // The closing sequence, with the objectives registered again through the controller.
        std::vector<std::string> closing;
        if (m_relayed) {
            const int codes[] = {1, 0, 23, 27, 60};
            for (int address = 1; address <= 5; ++address) {
                closing.push_back("cOSA" + std::to_string(address));
                closing.push_back("cOIS" + std::to_string(console::ControllerObjectiveNumber(codes[address - 1])));
            }
            closing.push_back("cDEC2:1");
        }
        for (const char* command : {"cDEA2", "cI2S19,", "rPNM0"}) closing.push_back(Sent(m_relayed, command));
        closing.back() = "rPNM0";
        closing[closing.size() - 2] += std::to_string(m_dlg->m_nCurrentRecipe);
        const auto end = std::find(sent.begin(), sent.end(), Sent(m_relayed, "cPRW864," + before[864]));
        ASSERT_NE(end, sent.end());
        EXPECT_EQ(std::vector<std::string>(end + 1, end + 1 + static_cast<long>(closing.size())), closing);
        // The controller's registration reaches the unit as the objectives it had.
        if (m_relayed)
            Model([](ControllerModel& unit) {
                EXPECT_EQ(unit.Autofocus().Answer("rMGS"), std::vector<std::string>{"aMGS1,0,23,27,60\r\n"});
            });
        TearDown();
    }
}

TEST_F(RecipeTransfer, DownloadChecksTheWholeFileBeforeSendingAnything) {
    struct Case {
        const char* name;
        std::function<void(IniDocument&)> spoil;
        std::u16string message;
    };
    const Case cases[] = {
        {"no BLOCK20", [](IniDocument& f) { f.DeleteSection("BLOCK20"); }, u"The file has no valid BLOCK20."},
        {"a key missing", [](IniDocument& f) { f.DeleteKey("BLOCK864", "10"); }, u"The file has no valid BLOCK864."},
        {"not a number", [](IniDocument& f) { f.SetValue("BLOCK300", "4", "12a"); }, u"The file has no valid BLOCK300."},
        {"ERROR as a value", [](IniDocument& f) { f.SetValue("BLOCK3", "1", "ERROR"); }, u"The file has no valid BLOCK3."},
        {"too long", [](IniDocument& f) { f.SetValue("BLOCK12", "2", std::string(255, '1')); },
         u"The file has no valid BLOCK12."},
        {"objective not a code", [](IniDocument& f) { f.SetValue("BLOCK18", "2", "abc"); },
         u"The file has no valid BLOCK18."},
        {"objective code outside the table", [](IniDocument& f) { f.SetValue("BLOCK18", "5", "61"); },
         u"The file has no valid BLOCK18."},
    };
    Connect(EmulatedDeviceConfig::ForAutofocusController());
    const std::u16string path = std::u16string(kFolder) + u"\\spoilt.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument file = SoundFile();
        c.spoil(file);
        WriteFile(path, file.Serialize());
        m_ui.ExpectFileDialog(path);
        m_ui.ExpectMessageBox(c.message, IDOK);
        ASSERT_TRUE(Click(IDC_CUS_TAB08_DOWNLOAD));
        EXPECT_FALSE(Page().Transferring());
        EXPECT_EQ(Commands(), std::vector<std::string>{});
    }
    // A file that is not there, and a file dialog cancelled.
    m_ui.ExpectFileDialog(std::u16string(kFolder) + u"\\none.ini");
    m_ui.ExpectMessageBox(u"The file has no valid BLOCK0.", IDOK);
    ASSERT_TRUE(Click(IDC_CUS_TAB08_DOWNLOAD));
    m_ui.ExpectFileDialog(std::nullopt);
    ASSERT_TRUE(Click(IDC_CUS_TAB08_DOWNLOAD));
    EXPECT_EQ(Commands(), std::vector<std::string>{});
}

TEST_F(RecipeTransfer, ATransferThatFailsEndsWithItsMessageAndTheConsoleBack) {
    struct Case {
        const char* name;
        bool upload;
        const char* pattern;  // the block command that fails, as the unit receives it
        Exchange exchange;
        std::u16string message;
        bool relayed = false;
    };
    const Case cases[] = {
        {"read refused", true, "rPRR7", Exchange::Refuse('2'), u"Upload failed at block 7."},
        {"read unanswered", true, "rPRR7", Exchange::NoReply(), u"Upload failed at block 7."},
        {"another block's answer", true, "rPRR7", Exchange::Reply({{"aPRR6:60"}}), u"Upload failed at block 7."},
        {"unit removed", true, "rPRR50", Exchange::Unplug(), u"Upload failed at block 50."},
        // Blocks the download would refuse: the backup would be worthless.
        {"ten values answered with two", true, "rPRR150", Exchange::Reply({{"aPRR150:1,2"}}), u"Upload failed at block 150."},
        {"a value that is no number", true, "rPRR20", Exchange::Reply({{"aPRR20:1,abc,3,4,5"}}), u"Upload failed at block 20."},
        {"an empty block through the controller", true, "cTRN3:rPRR682", Exchange::Reply({{"oTRN3:aPRR682:"}}),
         u"Upload failed at block 682.", true},
        {"an objective code outside the table", true, "rPRR18", Exchange::Reply({{"aPRR18:1,0,61,0,0"}}),
         u"Upload failed at block 18."},
        {"write refused", false, "cPRW7,*", Exchange::Refuse('2'), u"Download failed at block 7."},
        {"unit removed", false, "cPRW300,*", Exchange::Unplug(), u"Download failed at block 300."},
    };
    const std::u16string path = std::u16string(kFolder) + u"\\f.ini";
    // An earlier backup in the file an upload is to replace.
    const std::string earlier = SoundFile().Serialize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(c.relayed ? EmulatedDeviceConfig::ForAutofocusController() : EmulatedDeviceConfig::ForProductId(0x7803));
        WriteFile(path, earlier);
        m_device->ScriptCommand(c.pattern, c.exchange);
        if (c.upload) Upload(path, c.message);
        else Download(path, c.message);
        // What the file held before stays, byte for byte.
        EXPECT_EQ(FileText(path), earlier);
        const std::vector<std::string> sent = Commands();
        ASSERT_FALSE(sent.empty());
        // Nothing after the failed block: no further block, no closing commands.
        EXPECT_EQ(sent.back().substr(0, std::string(c.pattern).find_first_of(",*")),
                  std::string(c.pattern).substr(0, std::string(c.pattern).find_first_of(",*")));
        EXPECT_FALSE(UiDriver::Shown(Progress().m_hWnd));
        EXPECT_EQ(m_dlg->m_bTransferring, 0);
        EXPECT_EQ(m_dlg->m_nDisableHolds, 0);
        TearDown();
    }
}

TEST_F(RecipeTransfer, AnUploadIntoAFolderThatIsNotThereFailsAtItsFirstBlock) {
    Connect(EmulatedDeviceConfig::ForProductId(0x7803));
    Upload(std::u16string(kFolder) + u"\\missing\\x", u"Upload failed at block 0.");
    EXPECT_EQ(Commands(), (std::vector<std::string>{"cAFG1", "rPRR0"}));
}

// A pick that is no regular file is refused at once, as a folder is: a FIFO
// nobody writes would hold the window thread in its open for ever. Nothing
// reaches the unit that the file would have served, and the pick stays.
TEST_F(RecipeTransfer, APickThatIsNoRegularFileIsRefusedAtOnce) {
    Connect(EmulatedDeviceConfig::ForProductId(0x7803));
    const std::u16string folder = std::u16string(kFolder) + u"\\folder.ini";
    const std::u16string fifo = std::u16string(kFolder) + u"\\fifo.ini";
    const std::u16string socket = std::u16string(kFolder) + u"\\socket.ini";
    std::filesystem::create_directories(Host(folder));
    ASSERT_NO_FATAL_FAILURE(MakeFifo(Host(fifo)));
    ASSERT_NO_FATAL_FAILURE(MakeSocketFile(Host(socket)));
    for (const std::u16string& picked : {folder, fifo, socket}) {
        SCOPED_TRACE(CString(picked).Utf8());
        FifoGuard guard(Host(fifo));
        Download(picked, u"The file has no valid BLOCK0.");
        EXPECT_EQ(Commands(), std::vector<std::string>{});
        Upload(picked, u"Upload failed at block 0.");
        EXPECT_EQ(Commands(), (std::vector<std::string>{"cAFG1", "rPRR0"}));
        EXPECT_FALSE(guard.Released());
        m_device->ClearCommands();
    }
    EXPECT_TRUE(std::filesystem::is_directory(Host(folder)));
    EXPECT_TRUE(std::filesystem::is_fifo(Host(fifo)));
    EXPECT_TRUE(std::filesystem::is_socket(Host(socket)));
}

TEST_F(RecipeTransfer, AFailedUploadLeavesNoFileWhereThereWasNone) {
    Connect(EmulatedDeviceConfig::ForProductId(0x7803));
    m_device->ScriptCommand("rPRR300", Exchange::Reply({{"aPRR300:1,2,3"}}));
    Upload(std::u16string(kFolder) + u"\\new", u"Upload failed at block 300.");
    EXPECT_FALSE(std::filesystem::exists(Host(std::u16string(kFolder) + u"\\new.ini")));
    EXPECT_TRUE(std::filesystem::is_empty(Host(kFolder)));
}

// Sees each block the recipe page has handled (its block messages are
// WM_USER + 2 for an upload, WM_USER + 3 for a download): a whole transfer
// can be handled inside one pass of the test's pump, so "between two
// blocks" is picked from in there, while the pacing thread waits.
std::function<void(int block)> g_afterBlock;
WNDPROC g_pageProc = nullptr;
LRESULT CALLBACK WatchTransferBlocks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcW(g_pageProc, hwnd, message, wParam, lParam);
    if ((message == WM_USER + 2 || message == WM_USER + 3) && g_afterBlock) g_afterBlock(static_cast<int>(wParam));
    return result;
}

TEST_F(RecipeTransfer, ExitWaitsWhileATransferRuns) {
    Connect(EmulatedDeviceConfig::ForProductId(0x7803));
    m_ui.ExpectFileDialog(std::u16string(kFolder) + u"\\exit.ini");
    // Exit between two blocks.
    bool pressed = false, transferring = false;
    g_afterBlock = [&](int block) {
        if (block != 100 || pressed) return;
        pressed = true;
        transferring = Page().Transferring();
        m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EXIT, BN_CLICKED),
                           reinterpret_cast<LPARAM>(UiDriver::Item(m_dlg->m_hWnd, IDC_EXIT)));
    };
    g_pageProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Page().m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchTransferBlocks)));
    m_ui.ExpectMessageBox(u"Complete upload", IDOK);
    // The click is taken by the page's own loop; the blocks follow.
    Page().PostMessage(WM_COMMAND, MAKEWPARAM(IDC_CUS_TAB08_UPLOAD, BN_CLICKED),
                       reinterpret_cast<LPARAM>(UiDriver::Item(Page().m_hWnd, IDC_CUS_TAB08_UPLOAD)));
    const bool ended = ui::PumpUntil([&] { return pressed && !Page().Transferring(); }, 60000);
    SetWindowLongPtrW(Page().m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_pageProc));
    g_afterBlock = nullptr;
    ASSERT_TRUE(ended);
    EXPECT_TRUE(transferring);
    EXPECT_TRUE(::IsWindow(m_dlg->m_hWnd));
    const std::vector<std::string> sent = Commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "cWES3:00"), 0);
}

// A console killed during an upload to a new name must leave nothing there:
// until the last block is in, the folder stays as it was.
TEST_F(RecipeTransfer, AnUploadToANewNameMakesNoFileBeforeItsEnd) {
    Connect(EmulatedDeviceConfig::ForProductId(0x7803));
    const std::u16string path = std::u16string(kFolder) + u"\\new.ini";
    m_ui.ExpectFileDialog(path);
    m_ui.ExpectMessageBox(u"Complete upload", IDOK);
    std::vector<int> blocksWithAFile;
    int last = -1;
    g_afterBlock = [&](int block) {
        last = block;
        if (block < console::kParameterBlocks - 1 && !std::filesystem::is_empty(Host(kFolder)))
            blocksWithAFile.push_back(block);
    };
    g_pageProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Page().m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchTransferBlocks)));
    Page().PostMessage(WM_COMMAND, MAKEWPARAM(IDC_CUS_TAB08_UPLOAD, BN_CLICKED),
                       reinterpret_cast<LPARAM>(UiDriver::Item(Page().m_hWnd, IDC_CUS_TAB08_UPLOAD)));
    const bool ended =
        ui::PumpUntil([&] { return last == console::kParameterBlocks - 1 && !Page().Transferring(); }, 60000);
    SetWindowLongPtrW(Page().m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_pageProc));
    g_afterBlock = nullptr;
    ASSERT_TRUE(ended);
    EXPECT_EQ(blocksWithAFile, std::vector<int>{});
    // The whole upload is there at its end, and nothing beside it.
    EXPECT_NE(FileText(path).find("[BLOCK864]"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Host(kFolder)), std::filesystem::directory_iterator()),
              1);
}

// The unit pulled while a block's answer is on its way: the removal reaches
// the console after that block and before the next one's command. The
// transfer ends there with one message, its progress window gone first; the
// next block's command would otherwise ask for a device in a box of its own,
// under the progress window, before the failure's box.
TEST_F(RecipeTransfer, AUnitPulledBetweenTwoBlocksEndsTheTransferWithOneMessage) {
    struct Case {
        bool upload;
        int pulledAfter;  // the last block handled
        std::u16string message;
    };
    const Case cases[] = {
        {true, 0, u"Upload failed at block 1."},
        {true, 319, u"Upload failed at block 320."},  // 37 %
        {true, 863, u"Upload failed at block 864."},
        // Every block is in the file: only the recipe's selection is left.
        {true, 864, u"Complete upload"},
        {false, 134, u"Download failed at block 135."},
        // The closing sequence that stores the blocks is not sent.
        {false, 864, u"Download failed at block 864."},
    };
    const std::u16string path = std::u16string(kFolder) + u"\\pulled.ini";
    const std::string earlier = SoundFile().Serialize();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.upload ? "upload" : "download") << " after block " << c.pulledAfter);
        Connect(EmulatedDeviceConfig::ForProductId(0x7803));
        WriteFile(path, earlier);
        bool pulled = false, removalSeen = false;
        g_afterBlock = [&](int block) {
            if (block != c.pulledAfter || pulled) return;
            pulled = true;
            m_device->Unplug();
            // The status poller finds the unit gone; its word is handled here.
            removalSeen = ui::PumpUntil([&] { return Text(IDC_DEVICE).empty(); });
        };
        g_pageProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(Page().m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchTransferBlocks)));
        const std::size_t boxes = m_ui.MessageBoxes().size();
        bool progressShown = true;
        m_ui.ExpectFileDialog(path);
        m_ui.ExpectMessageBox(c.message, IDOK, [&] { progressShown = UiDriver::Shown(Progress().m_hWnd); });
        const bool clicked = Click(c.upload ? IDC_CUS_TAB08_UPLOAD : IDC_CUS_TAB08_DOWNLOAD);
        const bool ended = ui::PumpUntil([&] { return !Page().Transferring(); }, 60000);
        SetWindowLongPtrW(Page().m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_pageProc));
        g_afterBlock = nullptr;
        ASSERT_TRUE(clicked);
        ASSERT_TRUE(ended);
        EXPECT_TRUE(removalSeen);
        EXPECT_EQ(m_ui.MessageBoxes().size(), boxes + 1);
        EXPECT_FALSE(progressShown);
        EXPECT_FALSE(UiDriver::Shown(Progress().m_hWnd));
        EXPECT_EQ(m_dlg->m_bTransferring, 0);
        EXPECT_EQ(m_dlg->m_nDisableHolds, 0);
        // The pulled block was the last command.
        const std::vector<std::string> sent = Commands();
        ASSERT_FALSE(sent.empty());
        const std::string last = (c.upload ? "rPRR" : "cPRW") + std::to_string(c.pulledAfter);
        EXPECT_EQ(sent.back().substr(0, last.size()), last);
        if (c.upload && c.pulledAfter == console::kLastParameterBlock) {
            const IniDocument file = IniDocument::Parse(FileText(path));
            EXPECT_EQ(file.SectionNames().size(), static_cast<std::size_t>(console::kParameterBlocks));
            EXPECT_EQ(file.Value("BLOCK0", "1"), Block(0));
        } else {
            EXPECT_EQ(FileText(path), earlier);
        }
        TearDown();
    }
}

TEST_F(RecipeTransfer, CopyAsksAndSendsOnlyForTwoDifferentRecipes) {
    Connect(WithStuckProcedures(EmulatedDeviceConfig::ForProductId(0x7803)));
    m_dlg->m_nCurrentRecipe = 9;
    Page().InitRecipeSelection();
    HWND source = UiDriver::Item(Page().m_hWnd, IDC_CUS_TAB08_SOURCE);
    HWND destination = UiDriver::Item(Page().m_hWnd, IDC_CUS_TAB08_DESTINATION);
    EXPECT_EQ(UiDriver::Selection(source), 9);
    EXPECT_EQ(UiDriver::Selection(destination), 0);

    // A refill clears the selections.
    ::SendMessageW(source, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    m_ui.ExpectMessageBox(u"Select the source and destination.", IDOK);
    ASSERT_TRUE(Click(IDC_CUS_TAB08_COPY));
    ASSERT_TRUE(m_ui.SelectListItem(source, 0));
    m_ui.ExpectMessageBox(u"The source and destination is same.", IDOK);
    ASSERT_TRUE(Click(IDC_CUS_TAB08_COPY));
    ASSERT_TRUE(m_ui.SelectListItem(source, 2));
    ASSERT_TRUE(m_ui.SelectListItem(destination, 5));
    m_ui.ExpectMessageBox(u"The source recipe will be copied to the destination recipe.", IDNO);
    ASSERT_TRUE(Click(IDC_CUS_TAB08_COPY));
    EXPECT_EQ(Commands(), std::vector<std::string>{});

    m_dlg->m_status.m_nProgress = 40;
    m_ui.ExpectMessageBox(u"The source recipe will be copied to the destination recipe.", IDYES);
    ASSERT_TRUE(Click(IDC_CUS_TAB08_COPY));
    EXPECT_EQ(Commands(), std::vector<std::string>{"cCPY2,5"});
    EXPECT_TRUE(UiDriver::Shown(Progress().m_hWnd));
    EXPECT_EQ(m_dlg->m_strProgressTitle, CString(u"Copy..."));
    EXPECT_EQ(ProgressText(IDC_CPRG02_TITLE), u"Copy...");
    EXPECT_EQ(ProgressText(IDC_CPRG02_PERCENT), u"0%");
    EXPECT_EQ(m_dlg->m_status.m_nProgress, 0);
    // The unit runs the copy as procedure 11 in its status block.
    EXPECT_EQ(m_device->GetStatusBlock()[0x1B], 11);
    m_device->AtTheMicroscope([](ControllerModel& unit) { unit.Autofocus().AdvanceCopy(60); });
    EXPECT_EQ(m_device->GetStatusBlock()[0x1A], 60);
    m_device->AtTheMicroscope([](ControllerModel& unit) { unit.Autofocus().AdvanceCopy(100); });
    EXPECT_EQ(m_device->GetStatusBlock()[0x1B], 0);
}

// The progress window a copy shows is the window in use until it closes: the
// keys go to it, so Escape does not close the customise dialog behind it (nor
// end the console) and Space presses nothing there.
TEST_F(RecipeTransfer, TheCopyProgressWindowTakesTheKeys) {
    Connect(WithStuckProcedures(EmulatedDeviceConfig::ForProductId(0x7803)));
    const qm::ui::LoopFilterScope keys(
        [this](MSG* msg) { return m_dlg && CWnd::WalkPreTranslateTree(m_dlg->m_hWnd, msg) != FALSE; });
    ASSERT_TRUE(m_ui.SelectListItem(UiDriver::Item(Page().m_hWnd, IDC_CUS_TAB08_SOURCE), 2));
    ASSERT_TRUE(m_ui.SelectListItem(UiDriver::Item(Page().m_hWnd, IDC_CUS_TAB08_DESTINATION), 5));
    m_ui.ExpectMessageBox(u"The source recipe will be copied to the destination recipe.", IDYES);
    ASSERT_TRUE(Click(IDC_CUS_TAB08_COPY));
    ASSERT_TRUE(UiDriver::Shown(Progress().m_hWnd));
    const HWND focus = ::GetFocus();
    EXPECT_TRUE(focus == Progress().m_hWnd || ::IsChild(Progress().m_hWnd, focus)) << "the keyboard is on the progress window";
    m_device->ClearCommands();
    // A box either key brought up would fail the test.
    ASSERT_TRUE(m_ui.Key(VK_ESCAPE));
    ASSERT_TRUE(m_ui.Key(VK_SPACE));
    EXPECT_EQ(Commands(), std::vector<std::string>{});
    EXPECT_TRUE(UiDriver::Shown(m_dlg->m_cusDlg01.m_hWnd)) << "the customise dialog stays";
    EXPECT_TRUE(UiDriver::Shown(Progress().m_hWnd));
}

TEST_F(RecipeTransfer, TheNewMessagesInJapanese) {
    UiLanguage language("ja_JP.UTF-8");
    Connect(EmulatedDeviceConfig::ForProductId(0x7803));
    ASSERT_EQ(m_dlg->m_nLanguage, 411);
    m_ui.ExpectMessageBox(u"コピー元とコピー先を選択してください。", IDOK);
    ASSERT_TRUE(Click(IDC_CUS_TAB08_COPY));

    const std::u16string path = std::u16string(kFolder) + u"\\ja.ini";
    IniDocument file = SoundFile();
    file.DeleteSection("BLOCK20");
    WriteFile(path, file.Serialize());
    m_ui.ExpectFileDialog(path);
    m_ui.ExpectMessageBox(u"ファイルのBLOCK20が正しくありません。", IDOK);
    ASSERT_TRUE(Click(IDC_CUS_TAB08_DOWNLOAD));

    m_device->ScriptCommand("rPRR7", Exchange::Refuse('2'));
    Upload(path, u"ブロック7でアップロードに失敗しました。");
    m_device->ClearScripts();
    WriteFile(path, SoundFile().Serialize());
    m_device->ScriptCommand("cPRW7,*", Exchange::Refuse('2'));
    Download(path, u"ブロック7でダウンロードに失敗しました。");
}

TEST_F(RecipeTransfer, ThePageAndItsProgressInBothLanguages) {
    struct Case {
        const char* locale;
        std::u16string copy;
        std::u16string complete;
        std::u16string title;
    };
    const Case cases[] = {
        {"en_US.UTF-8", u"Copy", u"Complete upload", u"Upload"},
        {"ja_JP.UTF-8", u"コピー", u"アップロードが完了しました。", u"アップロード"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        UiLanguage language(c.locale);
        const std::string suffix = std::string("-") + (c.locale[0] == 'e' ? "en" : "ja") + ".png";
        Connect(EmulatedDeviceConfig::ForProductId(0x7803));
        if (m_dlg->m_nLanguage == 411) Page().SetJapaneseLabels();
        Page().InitRecipeSelection();
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        EXPECT_EQ(UiDriver::Text(UiDriver::Item(Page().m_hWnd, IDC_CUS_TAB08_COPY)), c.copy);
        EXPECT_TRUE(gdi::CaptureWindowToPng(m_dlg->m_cusDlg01.m_hWnd, ArtifactPath("recipe-page" + suffix).c_str()));

        // The progress window as an upload shows it, caught half-way.
        std::u16string seen;
        m_ui.ExpectFileDialog(std::u16string(kFolder) + u"\\shot");
        m_ui.ExpectMessageBox(c.complete, IDOK);
        Page().PostMessage(WM_COMMAND, MAKEWPARAM(IDC_CUS_TAB08_UPLOAD, BN_CLICKED),
                           reinterpret_cast<LPARAM>(UiDriver::Item(Page().m_hWnd, IDC_CUS_TAB08_UPLOAD)));
        // One message at a time, so the upload is seen half-way: a pump that
        // drains the queue can serve the whole transfer before it looks.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Commands().size() <= 430 && std::chrono::steady_clock::now() < limit) {
            MSG msg;
            if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            } else {
                ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            }
        }
        ASSERT_GT(Commands().size(), 430u);
        ASSERT_TRUE(Page().Transferring());
        seen = ProgressText(IDC_CPRG02_TITLE);
        EXPECT_TRUE(gdi::CaptureWindowToPng(Progress().m_hWnd, ArtifactPath("recipe-progress" + suffix).c_str()));
        ASSERT_TRUE(ui::PumpUntil([&] { return !Page().Transferring(); }, 60000));
        EXPECT_EQ(seen, c.title);
        TearDown();
    }
}

}  // namespace
}  // namespace qm::test

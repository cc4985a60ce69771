// The open and save dialogs on a real X server with no responder: real modal
// dialogs, used by typing and clicking as a person would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/KnownFolders.h"
#include "platform/base/Paths.h"
#include "platform/base/Utf.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/User.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "platform/ui/dialogs/Dialogs.h"
#include "platform/ui/display/Display.h"
#include "tests/support/FontCell.h"
#include "tests/support/UiDriver.h"
#include "tests/support/XvfbScreen.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;
using Listed = std::vector<std::u16string>;

class FileDialogScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_screen.Ok());
        ASSERT_TRUE(ui::display::IsReal());
        fs::create_directories(m_folder / "sub");
        for (const char* name : {"a.xml", "b.xml", "notes.txt"}) std::ofstream(m_folder / name) << "x";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Shows the dialog, opening with m_fileName in the name field and in
    // m_initialFolder (the test's folder unless a test says otherwise);
    // `person` acts once it is on the screen and holds the keyboard. The
    // path chosen, empty for none.
    std::u16string Run(bool save, const std::function<void(HWND)>& person, BOOL* result = nullptr) {
        WCHAR path[260] = u"";
        m_fileName.copy(path, 259);
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof(ofn);
        ofn.lpstrFilter = u"XML Files (*.xml)\0*.xml\0All Files (*.*)\0*.*\0\0";
        ofn.lpstrFile = path;
        ofn.nMaxFile = 260;
        ofn.lpstrInitialDir = m_initialFolder.empty() ? nullptr : m_initialFolder.c_str();
        ofn.lpstrDefExt = u"xml";
        ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST;
        ui::ModalHook previous = ui::SetModalDialogHook([&](HWND dialog) {
            ui::SetModalDialogHook(nullptr);
            const xcb_window_t window = m_screen.WaitForWindow(save ? "Save As" : "Open");
            if (!window || !ui::PumpUntil([&] { return m_screen.InputFocus() == window; })) {
                ADD_FAILURE() << "the dialog is not on the screen with the keyboard";
                EndDialog(dialog, IDCANCEL);
                return;
            }
            person(dialog);
        });
        const BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
        ui::SetModalDialogHook(previous);
        if (result) *result = chosen;
        return chosen ? std::u16string(path) : std::u16string();
    }

    // The dialog's child of a class (the first one).
    static HWND Child(HWND dialog, const std::u16string& className) {
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            WCHAR name[64] = {};
            GetClassNameW(child, name, 64);
            if (className == name) return child;
        }
        return nullptr;
    }
    // What the folder and file list shows.
    static Listed Entries(HWND dialog) {
        Listed entries;
        HWND list = Child(dialog, u"ListBox");
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            WCHAR text[260] = {};
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.emplace_back(text);
        }
        return entries;
    }
    void Type(const std::string& text) { ASSERT_EQ(m_screen.Xdotool({"type", "--delay", "0", text}), 0); }
    void Key(const std::string& key) { ASSERT_EQ(m_screen.Xdotool({"key", key}), 0); }
    std::u16string In(const std::string& name) const { return utf::Utf8ToUtf16((m_folder / name).string()); }

    XvfbScreen& m_screen = XvfbScreen::Get();
    const fs::path m_folder = fs::temp_directory_path() / ("qm-file-dialog-" + std::to_string(getpid()));
    std::u16string m_fileName;
    std::u16string m_initialFolder = utf::Utf8ToUtf16(m_folder.string());
};

TEST_F(FileDialogScreenTest, TheOpenDialogListsTheFolderAndTypingANameChoosesIt) {
    const std::u16string path = Run(false, [&](HWND dialog) {
        EXPECT_TRUE(ui::PumpUntil([&] { return Entries(dialog) == Listed{u"[..]", u"[sub]", u"a.xml", u"b.xml"}; }));
        cairo_surface_t* shot = m_screen.Capture();
        fs::create_directories(QM_ARTIFACT_DIR);
        cairo_surface_write_to_png(shot, QM_ARTIFACT_DIR "/display-open-dialog.png");
        cairo_surface_destroy(shot);
        // A pattern typed in the name field lists what it matches.
        Type("*.txt");
        Key("Return");
        EXPECT_TRUE(ui::PumpUntil([&] { return Entries(dialog) == Listed{u"[..]", u"[sub]", u"notes.txt"}; }));
        Type("b.xml");
        Key("Return");
    });
    EXPECT_EQ(path, In("b.xml"));
}

// A label shorter than its font's cell cuts off the letters' tails.
TEST_F(FileDialogScreenTest, EveryLabelIsTallEnoughForItsLetters) {
    int labels = 0;
    Run(false, [&](HWND dialog) {
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            WCHAR name[64] = {};
            GetClassNameW(child, name, 64);
            if (std::u16string(name) != u"Static") continue;
            ++labels;
            const FontCell cell = FontCellOf(child);
            EXPECT_GE(cell.client, cell.cell);
        }
        EndDialog(dialog, IDCANCEL);
    });
    EXPECT_EQ(labels, 3);
}

TEST_F(FileDialogScreenTest, CancelGivesNoPath) {
    BOOL result = TRUE;
    const std::u16string path = Run(false, [&](HWND dialog) {
        RECT cancel;
        ASSERT_TRUE(GetWindowRect(GetDlgItem(dialog, IDCANCEL), &cancel));
        ASSERT_EQ(m_screen.Xdotool({"mousemove", std::to_string((cancel.left + cancel.right) / 2),
                                    std::to_string((cancel.top + cancel.bottom) / 2), "click", "1"}),
                  0);
    }, &result);
    EXPECT_FALSE(result);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_TRUE(path.empty());
}

// The programs name their folders from the system root (C:\); the dialog
// opens in the folder the initial name or the initial folder names, listing
// its files, with the name alone in the name field.
TEST_F(FileDialogScreenTest, TheDialogOpensInTheFolderTheNameOrTheInitialFolderNames) {
    const std::string documents = KnownFolderPath(CSIDL_PERSONAL);
    const std::u16string shown = utf::Utf8ToUtf16(documents);
    const std::optional<fs::path> host = HostPath(documents);
    ASSERT_TRUE(host);
    fs::create_directories(*host / "sub");
    for (const char* name : {"a.xml", "b.xml", "notes.txt"}) std::ofstream(*host / name) << "x";
    const struct {
        const char* m_case;
        std::u16string m_fileName, m_initialFolder, m_nameField;
    } cases[] = {
        {"a pattern in the folder", shown + u"\\*.xml", u"", u"*.xml"},
        {"a file in the folder", shown + u"\\b.xml", u"", u"b.xml"},
        {"the initial folder", u"", shown, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_case);
        m_fileName = c.m_fileName;
        m_initialFolder = c.m_initialFolder;
        const std::u16string path = Run(true, [&](HWND dialog) {
            EXPECT_TRUE(ui::PumpUntil([&] { return Entries(dialog) == Listed{u"[..]", u"[sub]", u"a.xml", u"b.xml"}; }));
            EXPECT_EQ(UiDriver::Text(Child(dialog, u"Edit")), c.m_nameField);
            Type("c");
            Key("Return");
        });
        EXPECT_EQ(path, shown + u"\\c.xml") << "the name chosen, as the programs write it";
    }
}

// A fresh system root has the user's Documents, where the programs start
// their dialogs with a name: both dialogs open there, not at C:\.
TEST_F(FileDialogScreenTest, OnAFreshRootBothDialogsOpenInDocuments) {
    const std::u16string documents = utf::Utf8ToUtf16(KnownFolderPath(CSIDL_PERSONAL));
    m_fileName = documents + u"\\setup.xml";
    m_initialFolder.clear();
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "Save As" : "Open");
        const std::u16string path = Run(save, [&](HWND dialog) {
            EXPECT_TRUE(ui::PumpUntil([&] { return Entries(dialog) == Listed{u"[..]"}; }));
            Key("Escape");
        });
        EXPECT_TRUE(path.empty());
    }
}

TEST_F(FileDialogScreenTest, TheSaveDialogEntersAFolderAndAddsTheDefaultExtension) {
    const std::u16string path = Run(true, [&](HWND dialog) {
        Type("sub");
        Key("Return");
        EXPECT_TRUE(ui::PumpUntil([&] { return Entries(dialog) == Listed{u"[..]"}; }));
        Type("result");
        Key("Return");
    });
    EXPECT_EQ(path, In("sub/result.xml"));
}

}  // namespace
}  // namespace qm::test

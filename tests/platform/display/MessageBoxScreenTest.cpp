// Message boxes on a real X server, looked at as a person sees them: the
// text and the icon drawn, the buttons at their full height, in English and
// Japanese.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/base/Utf.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "platform/ui/dialogs/Dialogs.h"
#include "platform/ui/display/Display.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/support/UiLanguage.h"
#include "tests/support/XvfbScreen.h"

namespace qm::test {
namespace {

// Painted compares against this value exactly, so a pixel of 0xF0F0F1 already counts as painted.
// It has to equal the colour the dialog's face is drawn in; otherwise the bare background would
// count as part of the icon.
constexpr unsigned kFace = 0xF0F0F0;

// All three channels must be below 0x80: 0x7F7F7F is dark, while 0xFF0000 is not because its red
// is too high. The pale edges of smoothed letters are therefore left out of the count.
bool IsDark(unsigned pixel) { return ((pixel >> 16) & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80; }

// Pixels of a screen rectangle that are not the dialog's face.
int Painted(cairo_surface_t* shot, const RECT& r, bool darkOnly) {
    // Right and bottom are exclusive, as in any RECT, so an empty rectangle counts 0.
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const unsigned p = PixelAt(shot, x, y);
            // Text is counted by its dark pixels alone; an icon may have light colours, so there
            // any difference from the face counts.
            if (darkOnly ? IsDark(p) : p != kFace) ++count;
        }
    return count;
}

struct BoxCase {
    const char* m_name;
    const char* m_lang;
    const char16_t* m_text;
    UINT m_type;
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of BoxCase;
// failures then print the case's name instead of its raw bytes.
void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.m_name; }

// Each name ends up in both a PNG file name and a test name, so the names must stay distinct even
// after '-' has become '_'.
const BoxCase kBoxes[] = {
    {"finish", "en_US.UTF-8", u"Finish QM Setup.", MB_OK | MB_ICONEXCLAMATION},
    {"really", "en_US.UTF-8", u"Really ?", MB_OKCANCEL | MB_ICONQUESTION},
    {"password", "en_US.UTF-8", u"Password is not correct.", MB_OK | MB_ICONEXCLAMATION},
    {"two-lines", "en_US.UTF-8",
     u"Please input it again.\nA-Z, a-z, 0-9, space, and  ( ) + , - . / : ; @ ^ _\nPassword", MB_OK | MB_ICONEXCLAMATION},
    {"sdk", "en_US.UTF-8", u"SDK cannot be multiple started.", MB_OK | MB_ICONSTOP},
    {"finish-ja", "ja_JP.UTF-8", u"QMセットアップを終了します。", MB_OK | MB_ICONEXCLAMATION},
    {"really-ja", "ja_JP.UTF-8", u"本当によろしいですか？", MB_OKCANCEL | MB_ICONQUESTION},
    {"two-lines-ja", "ja_JP.UTF-8", u"パスワードが正しくありません。\nもう一度入力してください。", MB_OK | MB_ICONEXCLAMATION},
};

class MessageBoxScreenTest : public testing::TestWithParam<BoxCase> {
protected:
    void SetUp() override {
        // A fatal failure here keeps googletest from running the test body, so the tests use
        // m_screen without checking it again.
        ASSERT_TRUE(m_screen.Ok()) << "Xvfb did not start (scripts/install-deps installs it)";
        ASSERT_TRUE(ui::display::IsReal());
    }
    XvfbScreen& m_screen = XvfbScreen::Get();
};

TEST_P(MessageBoxScreenTest, TheBoxShowsItsTextItsIconAndWholeButtons) {
    const BoxCase& c = GetParam();
    UiLanguage language(c.m_lang);
    RECT box{}, text{}, icon{};
    std::vector<RECT> buttons;
    int textPixels = 0, iconPixels = 0;
    bool textVisible = false, iconVisible = false;
    // MessageBoxW returns only once the box has ended, so all measuring happens in this hook,
    // which leaves its results in the locals captured by reference.
    ui::ModalHook previous = ui::SetModalDialogHook([&](HWND dialog) {
        ui::SetModalDialogHook(nullptr);
        SettleScreen();
        GetWindowRect(dialog, &box);
        cairo_surface_t* shot = m_screen.Capture();
        std::filesystem::create_directories(QM_ARTIFACT_DIR);
        // This surface is a view into the capture, cut to the box so the PNG shows nothing else.
        // The whole capture is kept until the loop over the children has counted its pixels in
        // screen coordinates.
        cairo_surface_t* part = cairo_surface_create_for_rectangle(shot, box.left, box.top, box.right - box.left,
                                                                   box.bottom - box.top);
        cairo_surface_write_to_png(part, (std::string(QM_ARTIFACT_DIR "/messagebox-") + c.m_name + ".png").c_str());
        cairo_surface_destroy(part);
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            WCHAR className[32] = {};
            GetClassNameW(child, className, 32);
            RECT r;
            GetWindowRect(child, &r);
            // The class is tested before the style because the low style bits mean something else
            // on a button: BS_AUTOCHECKBOX has the same value as SS_ICON.
            if (std::u16string(className) == u"Button") {
                buttons.push_back(r);
            } else if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
                icon = r;
                iconVisible = IsWindowVisible(child);
                iconPixels = Painted(shot, r, false);
            } else {
                text = r;
                textVisible = IsWindowVisible(child);
                textPixels = Painted(shot, r, true);
            }
        }
        cairo_surface_destroy(shot);
        // Ends the modal loop whichever buttons the box has; the answer is not used.
        EndDialog(dialog, IDOK);
    });
    MessageBoxW(nullptr, c.m_text, u"QM Setup", c.m_type);
    ui::SetModalDialogHook(previous);

    EXPECT_TRUE(textVisible);
    EXPECT_GT(textPixels, 40) << "letters drawn in the text item";
    EXPECT_TRUE(iconVisible);
    EXPECT_GT(iconPixels, 200) << "the icon drawn";
    EXPECT_EQ(icon.right - icon.left, GetSystemMetrics(SM_CXICON));
    // Everything inside the box, the text beside the icon, the buttons below both.
    for (const RECT& r : {text, icon}) {
        EXPECT_GE(r.left, box.left);
        EXPECT_LE(r.right, box.right);
        EXPECT_GE(r.top, box.top);
    }
    EXPECT_GE(text.left, icon.right);
    // Without this, a box with no buttons would pass the loop below unchecked.
    ASSERT_FALSE(buttons.empty());
    for (const RECT& b : buttons) {
        EXPECT_GE(b.bottom - b.top, 23) << "a button at its full height";
        EXPECT_GE(b.right - b.left, 75);
        // The lower of the two bottoms decides: with the text ending at 60 and the icon at 72, a
        // button may start at 72 but not at 71.
        EXPECT_GE(b.top, std::max(text.bottom, icon.bottom));
        EXPECT_LE(b.bottom, box.bottom);
        EXPECT_LE(b.right, box.right);
    }
}

// A window manager draws the caption in the title bar beside an icon and up
// to three buttons; a box sized only to its text and buttons had its title
// cut to "Q..." there.
TEST_F(MessageBoxScreenTest, TheBoxIsWideEnoughForItsWholeCaption) {
    // A TEST_F has no parameter to read, even on this fixture, so the test loops over cases of its
    // own.
    struct Case {
        const char* m_lang;
        const char16_t* m_caption;
    };
    const Case cases[] = {
        {"en_US.UTF-8", u"QM-RMX"},
        {"en_US.UTF-8", u"QM Setup"},
        {"en_US.UTF-8", u"OrvekQm Simulator Set-up"},
        {"ja_JP.UTF-8", u"QMセットアップ"},
    };
    for (const Case& c : cases) {
        UiLanguage language(c.m_lang);
        int clientWidth = 0, captionWidth = 0;
        ui::ModalHook previous = ui::SetModalDialogHook([&](HWND dialog) {
            ui::SetModalDialogHook(nullptr);
            RECT client{};
            GetClientRect(dialog, &client);
            clientWidth = client.right - client.left;
            HDC dc = GetDC(dialog);
            // The width depends on the font, so the dialog's own is selected for measuring, and
            // the old one is put back before the DC is released.
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
            RECT r{0, 0, 0x7FFF, 0};
            // DT_CALCRECT draws nothing and only fits r to the text; DT_NOPREFIX would have an
            // ampersand measured as a character.
            DrawTextW(dc, c.m_caption, -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
            SelectObject(dc, old);
            ReleaseDC(dialog, dc);
            captionWidth = r.right - r.left;
            EndDialog(dialog, IDOK);
        });
        MessageBoxW(nullptr, u"Complete", c.m_caption, MB_OK);
        ui::SetModalDialogHook(previous);
        ASSERT_GT(captionWidth, 0) << c.m_lang;
        // The icon and three buttons are each taken as SM_CXSIZE wide. With a caption of 60 and a
        // size of 18, the client area must be at least 60 + 4 * 18 = 132 wide.
        EXPECT_GE(clientWidth, captionWidth + 4 * GetSystemMetrics(SM_CXSIZE))
            << "room for the caption beside the title bar's icon and buttons, " << c.m_lang;
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, MessageBoxScreenTest, testing::ValuesIn(kBoxes),
                         [](const testing::TestParamInfo<BoxCase>& info) {
                             std::string name = info.param.m_name;
                             // Hyphens are not allowed in googletest names, so "two-lines-ja" runs
                             // as two_lines_ja, while its PNG keeps the hyphens.
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace qm::test

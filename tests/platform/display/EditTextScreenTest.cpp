// The text of a 12-unit edit on the screen, in the faces the set-up pages
// give their fields in English and Japanese: every pixel of the Latin
// letters shows, the tails of g, j, p, q and y included. And typing into
// edits through the server, chords included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/ui/QuiescencePump.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/support/UiDriver.h"
#include "tests/support/XvfbScreen.h"

namespace qm::test {
namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

constexpr int kFixedEdit = 101;
constexpr int kDialogEdit = 102;

// A button takes the first focus, so no caret stands in the fields. The
// fields are 12 units high at the pages' 9 points, with a border, as the
// pages' fields are.
constexpr DWORD kField = ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE;
const DialogItem kItems[] = {
    {IDOK, WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 110, 8, 40, 14},
    {kFixedEdit, WC_EDIT, u"", kField, 0, 8, 8, 96, 12},
    {kDialogEdit, WC_EDIT, u"", kField, 0, 8, 26, 96, 12},
};
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE;
const DialogTemplate kTails{600, 0x0409, kPopup, 0, 0, 0, 160, 46, u"Edit tails", 9, u"MS UI Gothic", kItems};

struct Field {
    int id;
    const char16_t* face;
    int height;
};
const struct Language {
    const char* name;
    Field fields[2];
    const char16_t* suffix;  // after the Latin letters, for a person to see them side by side
} kLanguages[] = {
    {"en", {{kFixedEdit, u"Consolas", 14}, {kDialogEdit, u"MS Shell Dlg", -11}}, u" Objective"},
    {"ja", {{kFixedEdit, u"Terminal", 14}, {kDialogEdit, u"MS UI Gothic", -12}}, u" \u5bfe\u7269\u30ec\u30f3\u30ba"},
};
constexpr const char16_t* kLatin = u"gjpqy";

// White is the same in a COLORREF and in a screen pixel.
bool IsInk(COLORREF color) { return color != RGB(255, 255, 255); }

// The rows and pixels of ink in a box of the screen.
struct Ink {
    int pixels = 0;
    int top = 1 << 20, bottom = -1;  // bottom is the last inked row
};
Ink ScreenInk(cairo_surface_t* shot, const RECT& box) {
    Ink ink;
    for (LONG y = box.top; y < box.bottom; ++y)
        for (LONG x = box.left; x < box.right; ++x) {
            if (!IsInk(PixelAt(shot, x, y))) continue;
            ++ink.pixels;
            ink.top = std::min<int>(ink.top, y - box.top);
            ink.bottom = std::max<int>(ink.bottom, y - box.top);
        }
    return ink;
}

// The same letters drawn with nothing to clip them.
Ink FreeInk(HWND window, HFONT font, const char16_t* text) {
    HDC screen = GetDC(window);
    HDC dc = CreateCompatibleDC(screen);
    constexpr int kWidth = 200, kHeight = 60;
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutW(dc, 10, 20, text, static_cast<int>(std::char_traits<char16_t>::length(text)));
    Ink ink;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (!IsInk(GetPixel(dc, x, y))) continue;
            ++ink.pixels;
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(window, screen);
    return ink;
}

TEST(EditTextScreenTest, LatinLettersShowWholeInTwelveUnitEdits) {
    ASSERT_TRUE(XvfbScreen::Get().Ok()) << "Xvfb did not start (scripts/install-deps installs it)";
    for (const Language& language : kLanguages) {
        TestDialog dialog(kTails);
        ASSERT_NE(dialog.Hwnd(), nullptr);
        HFONT fonts[2] = {};
        for (int i = 0; i < 2; ++i) {
            const Field& f = language.fields[i];
            fonts[i] = CreateFontW(f.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, f.face);
            SendMessageW(dialog.Item(f.id), WM_SETFONT, reinterpret_cast<WPARAM>(fonts[i]), FALSE);
            SetDlgItemTextW(dialog.Hwnd(), f.id, (std::u16string(kLatin) + language.suffix).c_str());
        }
        SettleScreen();
        ASSERT_NE(XvfbScreen::Get().FindWindow("Edit tails"), 0u);
        cairo_surface_t* shot = XvfbScreen::Get().Capture();
        RECT frame;
        GetWindowRect(dialog.Hwnd(), &frame);
        std::filesystem::create_directories(QM_ARTIFACT_DIR);
        cairo_surface_t* window = cairo_surface_create_for_rectangle(shot, frame.left, frame.top,
                                                                     frame.right - frame.left, frame.bottom - frame.top);
        cairo_surface_write_to_png(window, (std::string(QM_ARTIFACT_DIR "/edit-tails-") + language.name + ".png").c_str());
        cairo_surface_destroy(window);

        for (int i = 0; i < 2; ++i) {
            const Field& f = language.fields[i];
            SCOPED_TRACE(testing::Message() << language.name << " field " << i);
            HWND edit = dialog.Item(f.id);
            RECT field;
            GetWindowRect(edit, &field);
            EXPECT_EQ(field.bottom - field.top, 17) << "12 units at 9 points";
            // Inside the sunken border, across the Latin letters only.
            HDC dc = GetDC(edit);
            HGDIOBJ old = SelectObject(dc, fonts[i]);
            SIZE latin{};
            GetTextExtentPoint32W(dc, kLatin, 5, &latin);
            SelectObject(dc, old);
            ReleaseDC(edit, dc);
            const RECT letters{field.left + 2, field.top + 2, field.left + 2 + 2 + latin.cx, field.bottom - 2};
            const Ink shown = ScreenInk(shot, letters);
            const Ink whole = FreeInk(edit, fonts[i], kLatin);
            EXPECT_EQ(shown.bottom - shown.top, whole.bottom - whole.top) << "the tails are cut";
            EXPECT_EQ(shown.pixels, whole.pixels) << "every inked pixel of the letters shows";
        }
        cairo_surface_destroy(shot);
        DestroyWindow(dialog.Hwnd());
        for (HFONT font : fonts) DeleteObject(font);
    }
}

// Typing through the server: Ctrl+A selects the whole text, so what is typed
// next replaces it, in a single-line and a multi-line field alike.
TEST(EditTextScreenTest, ControlAThenTypingReplacesTheText) {
    XvfbScreen& screen = XvfbScreen::Get();
    ASSERT_TRUE(screen.Ok()) << "Xvfb did not start (scripts/install-deps installs it)";
    const DialogItem items[] = {
        {kFixedEdit, WC_EDIT, u"", kField | WS_TABSTOP, 0, 8, 8, 96, 12},
        {kDialogEdit, WC_EDIT, u"", ES_MULTILINE | ES_WANTRETURN | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0, 8, 26, 96, 30},
    };
    const DialogTemplate chords{601, 0x0409, kPopup, 0, 0, 0, 120, 64, u"Edit chords", 9, u"MS Shell Dlg", items};
    TestDialog dialog(chords);
    ASSERT_NE(dialog.Hwnd(), nullptr);
    SettleScreen();
    ASSERT_NE(screen.FindWindow("Edit chords"), 0u);
    for (int id : {kFixedEdit, kDialogEdit}) {
        SCOPED_TRACE(testing::Message() << "edit " << id);
        HWND edit = dialog.Item(id);
        RECT r;
        ASSERT_TRUE(GetWindowRect(edit, &r));
        ASSERT_EQ(screen.Xdotool({"mousemove", std::to_string((r.left + r.right) / 2), std::to_string((r.top + r.bottom) / 2),
                                  "click", "1"}),
                  0);
        ASSERT_TRUE(ui::PumpUntil([&] { return GetFocus() == edit; }));
        ASSERT_EQ(screen.Xdotool({"type", "--delay", "0", "BENCH-7"}), 0);
        ASSERT_TRUE(ui::PumpUntil([&] { return UiDriver::Text(edit) == u"BENCH-7"; }));
        ASSERT_EQ(screen.Xdotool({"key", "ctrl+a"}), 0);
        ASSERT_EQ(screen.Xdotool({"type", "--delay", "0", "Lab 2"}), 0);
        EXPECT_TRUE(ui::PumpUntil([&] { return UiDriver::Text(edit).ends_with(u"Lab 2"); }));
        EXPECT_EQ(UiDriver::Text(edit), u"Lab 2");
    }
}

}  // namespace
}  // namespace qm::test

// The classic look of the controls: the sample dialog captured in English and
// Japanese for a person to look at, and pixel probes of the states that
// carry meaning (disabled, checked, default, selected).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Module.h"
#include "platform/base/Resources.h"
#include "tests/platform/ui/SampleDialog.h"
#include "tests/platform/ui/gdi/DrawingTestSupport.h"

namespace qm::test {
namespace {

// A client rectangle starts at (0, 0), so right and bottom serve directly as width and height. It
// stays all zero if the call fails.
RECT ClientOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

constexpr int kInk = 40;  // how far an anti-aliased stroke may stray from its colour

// The sample dialog, modeless, with its controls in states worth seeing.
class Sample {
public:
    // The flag picks both the template and the value handed to SampleProc. A constructor cannot
    // report a failed creation, so Hwnd() is null in that case and a test can assert on it.
    explicit Sample(bool japanese) {
        m_hwnd = CreateDialogIndirectParamW(nullptr, &SampleTemplate(japanese), nullptr, &SampleProc, japanese ? 1 : 0);
        CheckDlgButton(m_hwnd, kCheck, BST_CHECKED);
        // Selections count from 0, so 1 picks the second entry here and in the combo box, tabs and
        // table.
        SendMessageW(Item(kList), LB_SETCURSEL, 1, 0);
        SendMessageW(Item(kCombo), CB_SETCURSEL, 1, 0);
        SendMessageW(Item(kTabs), TCM_SETCURSEL, 1, 0);
        LVITEMW state{};
        // Only bits named in stateMask are changed, so the same flags go into both fields; with an
        // empty mask the message would change nothing.
        state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(Item(kTable), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
        // The position travels in lParam here, while wParam asks for a redraw. The progress bar
        // takes its position in wParam instead.
        SendMessageW(Item(kSlider), TBM_SETPOS, TRUE, 4);
        SendMessageW(Item(kProgress), PBM_SETPOS, 60, 0);
        SendMessageW(Item(kSpin), UDM_SETPOS32, 0, 4);
        SetDlgItemTextW(m_hwnd, kNumber, u"1250");
        // Focus comes before the selection because an edit normally hides its selection while it
        // has no focus, and a test looks for the highlight in this control.
        SetFocus(Item(kNumber));
        // The end is exclusive: 1 to 3 selects the "25" of "1250".
        SendMessageW(Item(kNumber), EM_SETSEL, 1, 3);
    }
    // The object owns the dialog, and its controls go with it. Handles taken from Item() must not
    // be used after the Sample is gone.
    ~Sample() { DestroyWindow(m_hwnd); }
    HWND Hwnd() const { return m_hwnd; }
    HWND Item(int id) const { return GetDlgItem(m_hwnd, id); }

private:
    HWND m_hwnd = nullptr;
};

TEST(ControlLookTest, SampleDialogIsCapturedInEnglishAndJapanese) {
    for (bool japanese : {false, true}) {
        // Declared inside the loop, so the English dialog is destroyed before the Japanese one is
        // created.
        Sample sample(japanese);
        ASSERT_NE(sample.Hwnd(), nullptr);
        const std::string path = ArtifactPath(japanese ? "sample-dialog-ja.png" : "sample-dialog-en.png");
        // The pixel probes in these tests come after a capture, and a state change is followed by
        // a new capture before pixels are read again. Keep that order when adding checks.
        ASSERT_TRUE(gdi::CaptureWindowToPng(sample.Hwnd(), path.c_str())) << path;
        RECT client = ClientOf(sample.Hwnd());
        // A horizontal dialog unit is a quarter of the base character width, so 300 units at a
        // width of 7 make 300 * 7 / 4 = 525 pixels. Another dialog font would change this number.
        EXPECT_EQ(client.right, 525) << "300 dialog units across";
        EXPECT_EQ(gdi::SurfacePixel(sample.Hwnd(), 1, 1), GetSysColor(COLOR_BTNFACE));

        // Every control left ink of its own.
        for (int id : std::initializer_list<int>{kFrame, kLabel, kNumber, kApply, kCheck, kRadio1, kList, kCombo, kTable, kTabs, kSlider, kCount,
                       kSpin, kProgress, kSave, IDOK, IDCANCEL, kReset, kIcon}) {
            HWND control = sample.Item(id);
            RECT area = ClientOf(control);
            // The product is the number of pixels in the control, so one pixel that differs from
            // the button face is enough to pass.
            EXPECT_LT(CountColour(control, GetSysColor(COLOR_BTNFACE)), area.right * area.bottom)
                << "control " << id << (japanese ? " (ja)" : " (en)");
        }
        // Selected items show the highlight: the list box and the focused edit's selection.
        for (int id : std::initializer_list<int>{kList, kNumber})
            EXPECT_GT(CountColour(sample.Item(id), GetSysColor(COLOR_HIGHLIGHT)), 20) << "selection in control " << id;
        // The progress bar is filled about 60% with the highlight colour.
        HWND progress = sample.Item(kProgress);
        RECT bar = ClientOf(progress);
        const COLORREF blue = GetSysColor(COLOR_HIGHLIGHT);
        // The position was set to 60. On a bar 200 pixels wide this looks for blue in 90 to 109,
        // and the next line wants none from 130 on. The stretch between is left unchecked, so the
        // exact end of the fill does not matter.
        EXPECT_GT(CountColour(progress, RECT{bar.right * 45 / 100, 0, bar.right * 55 / 100, bar.bottom}, blue), 0);
        EXPECT_EQ(CountColour(progress, RECT{bar.right * 65 / 100, 0, bar.right, bar.bottom}, blue), 0);
    }
}

TEST(ControlLookTest, DisabledButtonTextIsGreyAndEnabledTextBlack) {
    Sample sample(false);
    ASSERT_TRUE(gdi::CaptureWindowToPng(sample.Hwnd(), ArtifactPath("sample-dialog-states.png").c_str()));
    HWND reset = sample.Item(kReset), cancel = sample.Item(IDCANCEL);
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT), black = RGB(0, 0, 0);
    // Inside the face, away from the edges.
    RECT face = ClientOf(reset);
    // Negative amounts shrink the rectangle by 3 pixels on each side. The button's edges are drawn
    // in highlight and shadow colours that would otherwise be counted as text.
    InflateRect(&face, -3, -3);
    EXPECT_GT(CountColour(reset, face, grey, kInk), 10) << "disabled text in grey";
    // This works only while the system grey is further than kInk from black; otherwise grey
    // strokes would count as black too.
    EXPECT_EQ(CountColour(reset, face, black, kInk), 0) << "no black text on a disabled button";
    // Disabled text is drawn twice, with a light copy behind the grey one, so highlight pixels
    // inside the face are the sign of embossing. The enabled button must have none there.
    EXPECT_GT(CountColour(reset, face, GetSysColor(COLOR_BTNHIGHLIGHT), kInk), 5) << "the embossed highlight";
    face = ClientOf(cancel);
    InflateRect(&face, -3, -3);
    EXPECT_GT(CountColour(cancel, face, black, kInk), 10) << "enabled text in black";
    EXPECT_EQ(CountColour(cancel, face, GetSysColor(COLOR_BTNHIGHLIGHT), kInk), 0) << "no embossing";

    EnableWindow(cancel, FALSE);
    // The picture is taken again so that the probes see the button after the change. It goes to
    // the same path as before, and face still holds the rectangle of cancel.
    ASSERT_TRUE(gdi::CaptureWindowToPng(sample.Hwnd(), ArtifactPath("sample-dialog-states.png").c_str()));
    EXPECT_EQ(CountColour(cancel, face, black, kInk), 0) << "disabling repaints the text grey";
    EXPECT_GT(CountColour(cancel, face, grey, kInk), 10);
}

TEST(ControlLookTest, MarksFramesAndFocusFollowTheState) {
    Sample sample(false);
    gdi::CaptureWindowToPng(sample.Hwnd(), ArtifactPath("sample-dialog-states.png").c_str());
    // The default button's black frame; a plain button's white top edge.
    HWND ok = sample.Item(IDOK), save = sample.Item(kSave);
    // Both buttons are probed in their leftmost column at half height, well away from the corners.
    // The default button shows its frame colour there, the plain one its light edge.
    const LONG middle = ClientOf(ok).bottom / 2;
    EXPECT_EQ(gdi::SurfacePixel(ok, 0, middle), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(gdi::SurfacePixel(save, 0, middle), GetSysColor(COLOR_BTNHIGHLIGHT));

    // A check mark inside the checked box only; the radio's dot likewise.
    HWND lamp = sample.Item(kCheck), manual = sample.Item(kRadio1), automatic = sample.Item(kRadio2);
    // Limits the count to the leftmost 13 pixels, where the box or circle stands, so that the
    // label's text to the right cannot be taken for a mark.
    RECT mark{0, 0, 13, ClientOf(lamp).bottom};
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_GT(CountColour(lamp, mark, ink), 5);
    EXPECT_GT(CountColour(manual, mark, ink), 2);
    // No text-coloured pixel in the unselected radio shows that its outline alone does not count,
    // so the pixels found in the other radio come from its dot.
    EXPECT_EQ(CountColour(automatic, mark, ink), 0);
    CheckDlgButton(sample.Hwnd(), kCheck, BST_UNCHECKED);
    gdi::CaptureWindowToPng(sample.Hwnd(), ArtifactPath("sample-dialog-states.png").c_str());
    EXPECT_EQ(CountColour(lamp, mark, ink), 0) << "unchecking repaints the box empty";

    // The pressed look: the button's top-left edge turns dark.
    SendMessageW(save, BM_SETSTATE, TRUE, 0);
    gdi::CaptureWindowToPng(sample.Hwnd(), ArtifactPath("sample-dialog-states.png").c_str());
    // BM_SETSTATE only changes how the button looks, without a click. The check asks that the
    // light edge is gone and does not fix the colour that replaces it.
    EXPECT_NE(gdi::SurfacePixel(save, 0, middle), GetSysColor(COLOR_BTNHIGHLIGHT));
}

// A 2 x 2 24-bit picture: blue, green over red, white (rows bottom-up).
const BYTE kPicture[] = {
    'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
    40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 255, 255, 255, 255, 0, 0,
    255, 0, 0, 0, 255, 0, 0, 0,
};
// Both entries point at the same bytes and differ only in kind, so the test can tell whether a
// lookup respects the kind as well as the id. The bytes are not copied into the array, so kPicture
// has to outlive it.
const qm::res::ImageResource kPictures[] = {
    {300, qm::res::ImageKind::Bitmap, {kPicture, sizeof(kPicture)}},
    {301, qm::res::ImageKind::Icon, {kPicture, sizeof(kPicture)}},
};
// The style of items 10 and 11 matches the kind of their picture. Item 12 asks for 399, an id
// kPictures does not have, to show what a static does without its picture.
const qm::res::DialogItem kPictureItems[] = {
    {10, WC_STATIC, MAKEINTRESOURCEW(300), SS_BITMAP | WS_VISIBLE, 0, 0, 0, 20, 20},
    {11, WC_STATIC, MAKEINTRESOURCEW(301), SS_ICON | WS_VISIBLE, 0, 30, 0, 20, 20},
    {12, WC_STATIC, MAKEINTRESOURCEW(399), SS_BITMAP | WS_VISIBLE, 0, 60, 0, 20, 20},
};
const qm::res::DialogTemplate kPictureDialog{310, 0x0409, WS_POPUP | WS_VISIBLE, 0, 0, 0, 90, 30, nullptr, 9, nullptr,
                                             kPictureItems};
const qm::res::ModuleResources kPictureResources = {{}, {}, nullptr, {}, kPictures};

// A multi-line edit or a list in a Japanese face (which fills its cell with
// ink) keeps its lines apart.
TEST(ControlLookTest, TheLinesOfJapaneseTextInAnEditOrAListDoNotTouch) {
    const char16_t* const lines[] = {u"\u63a5\u7d9a\u30a2\u30af\u30bb\u30b5\u30ea",
                                     u"\u96fb\u52d5\u30ec\u30dc\u30eb\u30d0(KORT7B)"};
    const struct {
        const char16_t* m_class;
        DWORD m_style;
        const char* m_picture;
    } controls[] = {{WC_EDIT, ES_MULTILINE | ES_READONLY, "edit-multiline-ja.png"},
                    {WC_LISTBOX, 0, "list-ja.png"}};
    PaintedWindow window(300, 120);
    // One font serves both controls, so it is deleted only after the loop has destroyed them.
    HFONT font = CreateFontW(14, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Terminal");
    for (const auto& c : controls) {
        SCOPED_TRACE(c.m_picture);
        HWND control = CreateWindowExW(0, c.m_class, u"", WS_CHILD | WS_VISIBLE | WS_BORDER | c.m_style, 10, 10, 280,
                                       100, window.Hwnd(), nullptr, nullptr, nullptr);
        ASSERT_NE(control, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        // The view makes this a comparison of characters; comparing the two pointers would depend
        // on whether equal literals share storage.
        if (c.m_class == std::u16string_view(WC_EDIT)) {
            // The edit takes both lines as one text, parted by a carriage return and line feed,
            // while the list box gets one message per line.
            SetWindowTextW(control, (std::u16string(lines[0]) + u"\r\n" + lines[1]).c_str());
        } else {
            for (const char16_t* line : lines) SendMessageW(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        }
        // Paints at once, so the pixels read below already show the text.
        UpdateWindow(control);
        const RECT client = ClientOf(control);
        // The background is sampled near the bottom right corner, which two lines of a 14-pixel
        // font do not reach in a control 100 pixels high.
        const COLORREF paper = gdi::SurfacePixel(control, client.right - 4, client.bottom - 4);
        std::vector<int> bandTops;
        bool inked = false;
        // Counts bands of text from top to bottom: a band starts at an inked row that follows a
        // blank one. Two lines with a gap give two tops; if they touch, the second never starts
        // and only one is found. The outer 3 pixels are left out so that an edge is not taken for
        // text.
        for (int y = 3; y < client.bottom - 3; ++y) {
            // The strip is one row high and client.right - 6 pixels wide. In a client 278 wide
            // that is 272 pixels, so 271 of the paper colour already mean the row has ink.
            const bool row = CountColour(control, RECT{3, y, client.right - 3, y + 1}, paper) < client.right - 6;
            if (row && !inked) bandTops.push_back(y);
            inked = row;
        }
        EXPECT_EQ(bandTops.size(), 2u) << "the two lines touch";
        EXPECT_TRUE(gdi::CaptureWindowToPng(control, ArtifactPath(c.m_picture).c_str()));
        DestroyWindow(control);
    }
    DeleteObject(font);
}

TEST(ControlLookTest, PicturesLoadByResourceId) {
    // The registration is a named object so that it lasts to the end of the test; a temporary
    // would be gone before the first load.
    const qm::res::Registration registration(&kPictureResources);
    EXPECT_NE(LoadBitmapW(nullptr, MAKEINTRESOURCEW(300)), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(301)), nullptr) << "an icon is no bitmap";
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(399)), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, u"NAMED"), nullptr) << "resources are named by number only";
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(301)), nullptr) << "no instance: the standard icons only";
    // The same id that failed without an instance is found once the module is given.
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(301));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP size{};
    GetObjectW(info.hbmColor, sizeof(size), &size);
    // The icon keeps the picture's own width of 2 instead of being scaled to a standard icon size.
    EXPECT_EQ(size.bmWidth, 2);
    DeleteObject(info.hbmColor);

    // Statics named by resource id in a template show their pictures at their origin.
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &kPictureDialog, nullptr, nullptr, 0);
    // The dialog is created even though item 12 names a picture that cannot be found.
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(gdi::CaptureWindowToPng(dialog, ArtifactPath("resource-pictures.png").c_str()));
    HWND bitmap = GetDlgItem(dialog, 10), iconStatic = GetDlgItem(dialog, 11), missing = GetDlgItem(dialog, 12);
    // Blue at the top left and white at the bottom right fix the orientation: flipped top to
    // bottom, the picture would show red here.
    EXPECT_EQ(gdi::SurfacePixel(bitmap, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(gdi::SurfacePixel(bitmap, 1, 1), RGB(255, 255, 255));
    EXPECT_NE(SendMessageW(bitmap, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_EQ(gdi::SurfacePixel(iconStatic, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(SendMessageW(missing, STM_GETIMAGE, IMAGE_BITMAP, 0), 0) << "a missing picture leaves the static empty";
    DestroyWindow(dialog);
}

}  // namespace
}  // namespace qm::test

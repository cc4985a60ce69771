// Fonts, text output and measurement.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/platform/ui/gdi/DrawingTestSupport.h"

namespace qm::test {
namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);

// A font selected for the duration of a drawing.
struct SelectedFont {
    // A positive height asks for the height of the whole cell, a negative one for that of the
    // characters without the internal leading.
    SelectedFont(HDC hdc, int height, const char16_t* face, BYTE charSet = DEFAULT_CHARSET, int weight = FW_NORMAL)
        : m_hdc(hdc),
          m_font(CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, charSet, 0, 0, 0, 0, face)),
          m_old(SelectObject(hdc, m_font)) {}
    ~SelectedFont() {
        // The DC must let go of the font before it is deleted.
        SelectObject(m_hdc, m_old);
        DeleteObject(m_font);
    }
    HDC m_hdc;
    // Must stay declared before m_old, whose initialiser selects this font; members are
    // initialised in the order of their declaration.
    HFONT m_font;
    HGDIOBJ m_old;
};

TEST(TextTest, TextColourAndBackgroundInOpaqueAndTransparentModes) {
    PaintedWindow window;
    SIZE extent{};
    window.Paint([&](HDC hdc) {
        SelectedFont font(hdc, -20, u"MS Shell Dlg");
        SetTextColor(hdc, kBlue);
        SetBkColor(hdc, kYellow);
        TextOutW(hdc, 10, 10, u"Hello", 5);  // opaque by default
        SetBkMode(hdc, TRANSPARENT);
        TextOutW(hdc, 10, 60, u"Hello", 5);
        // Measured while the font is still selected, so the rectangles below match the cells just
        // drawn.
        GetTextExtentPoint32W(hdc, u"Hello", 5, &extent);
    });
    const RECT opaque{10, 10, 10 + extent.cx, 10 + extent.cy};
    const RECT clear{10, 60, 10 + extent.cx, 60 + extent.cy};
    EXPECT_EQ(window.Pixel(10, 10), kYellow) << "the cell's corner takes the background colour";
    EXPECT_GT(window.Count(opaque, kBlue), 20) << "ink in the text colour";
    EXPECT_EQ(window.Count(clear, kYellow), 0);
    EXPECT_EQ(window.Pixel(10, 60), kWhite);
    EXPECT_GT(window.Count(clear, kBlue), 20);
    // Takes the ink of both cells from the ink of the whole window. This works because the cells
    // do not overlap: they start 50 rows apart and the font is only 20 high.
    EXPECT_EQ(window.Ink(RECT{0, 0, 200, 150}, kWhite) - window.Ink(opaque, kWhite) - window.Ink(clear, kWhite), 0)
        << "nothing drawn outside the text cells";
}

TEST(TextTest, JapaneseTextProducesInkInEveryFace) {
    // Consolas is a Latin face and the last name matches no font, so in both cases the Japanese
    // glyphs have to come from another font.
    for (const char* face : {"MS UI Gothic", "MS Shell Dlg", "Consolas", "No Such Face"}) {
        // The names are plain ASCII, so widening them byte by byte gives valid UTF-16.
        std::u16string name(face, face + std::char_traits<char>::length(face));
        PaintedWindow window;
        window.Paint([&](HDC hdc) {
            SelectedFont font(hdc, -16, name.c_str());
            TextOutW(hdc, 10, 10, u"日本語の表示", 6);
        });
        RECT box = window.InkBox(RECT{0, 0, 200, 150}, kWhite);
        EXPECT_GT(window.Ink(RECT{0, 0, 200, 150}, kWhite), 150) << face;
        // At 16 pixels per em the six full-width characters take about 96 columns. The limit of 72
        // leaves room for the blank margins of the glyphs.
        EXPECT_GT(box.right - box.left, 6 * 12) << face << ": six wide characters";
    }
}

// Text drawn from the top of a clipping rectangle keeps the marks that sit
// highest in the em box (the voicing mark of "de") in the Japanese faces and
// in the fixed-pitch face a Japanese system asks for.
TEST(TextTest, JapaneseMarksAtTheTopOfTheCellAreNotClipped) {
    const struct {
        const char16_t* face;
        int height;
    } fonts[] = {{u"Terminal", 14}, {u"MS Gothic", 14}, {u"MS UI Gothic", -12}};
    // Draws the text in a window of its own and returns its ink, so two calls can be compared
    // directly.
    auto ink = [](const char16_t* face, int height, const char16_t* text) {
        PaintedWindow window;
        window.Paint([&](HDC hdc) {
            SelectedFont font(hdc, height, face);
            RECT box{10, 10, 100, 60};
            // Without DT_NOCLIP, whatever a glyph has above row 10 is lost, and that is where the
            // marks would go missing.
            DrawTextW(hdc, text, -1, &box, DT_LEFT | DT_TOP | DT_NOPREFIX);
        });
        return window.Ink(RECT{0, 0, 100, 60}, kWhite);
    };
    for (const auto& f : fonts) {
        SCOPED_TRACE(testing::Message() << "font " << (&f - fonts));
        // The two characters have the same shape except for the voicing mark. If the mark were cut
        // off, the counts would be almost equal.
        EXPECT_GT(ink(f.face, f.height, u"\u30c7"), ink(f.face, f.height, u"\u30c6") + 2) << "the voiced kana shows its mark";
    }
}

// The Japanese faces fill their cell with ink: the lines of a text of
// several lines still have a gap between them, and the measured height
// holds every line drawn. One line keeps its one-cell height.
TEST(TextTest, LinesOfJapaneseTextDoNotTouch) {
    const struct {
        const char16_t* face;
        int height;
    } fonts[] = {{u"Terminal", 14}, {u"MS Gothic", 14}, {u"MS UI Gothic", -12}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(testing::Message() << "font " << (&f - fonts));
        PaintedWindow window(300, 100);
        // Both rectangles start with no height; DT_CALCRECT sets their bottom and draws nothing.
        RECT calc{10, 10, 290, 10}, one{10, 10, 290, 10};
        int cell = 0;
        window.Paint([&](HDC hdc) {
            SelectedFont font(hdc, f.height, f.face);
            TEXTMETRICW tm;
            GetTextMetricsW(hdc, &tm);
            cell = tm.tmHeight;
            const char16_t* text = u"\u9855\u5fae\u93e1\u3068\u901a\u4fe1\n\u3057\u3070\u3089\u304f\u304a\u5f85\u3061";
            DrawTextW(hdc, text, -1, &calc, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_CALCRECT);
            // A single line is measured as well, to show that the gap between lines is not added
            // to it.
            DrawTextW(hdc, u"\u9855\u5fae\u93e1", -1, &one, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_CALCRECT);
            RECT box{10, 10, 290, 90};
            DrawTextW(hdc, text, -1, &box, DT_LEFT | DT_TOP | DT_NOPREFIX);
        });
        EXPECT_EQ(one.bottom - one.top, cell);
        // The rows with ink: two bands with at least one empty row between.
        std::vector<int> bandTops;
        // Remembers whether the row above had ink, so that a band is recorded only where ink
        // begins after an empty row.
        bool inked = false;
        for (int y = 0; y < 100; ++y) {
            const bool row = window.Ink(RECT{0, y, 300, y + 1}, kWhite) > 0;
            if (row && !inked) bandTops.push_back(y);
            inked = row;
        }
        ASSERT_EQ(bandTops.size(), 2u) << "the two lines touch";
        // The measured height is the distance between the lines plus one cell for the last line.
        // With a cell of 14 and a measured height of 30, the bands would have to start 16 rows
        // apart.
        EXPECT_EQ(bandTops[1] - bandTops[0], calc.bottom - calc.top - cell) << "measured as drawn";
    }
}

// The Japanese faces keep their one-em cell, and the Latin letters of a
// mixed text fit in it: drawn into a rectangle just one cell high, the tails
// of g, j, p, q and y keep every pixel they have when nothing clips them.
TEST(TextTest, LatinLettersOfTheJapaneseFacesFitTheirCell) {
    const struct {
        const char16_t* face;
        int height;
        int cell;
    } fonts[] = {{u"Terminal", 14, 14}, {u"MS Gothic", 14, 14}, {u"MS UI Gothic", -12, 12}};
    // Five letters with tails come first and the kanji after the space, so the Latin part can be
    // probed alone.
    const char16_t* text = u"gjpqy \u5bfe\u7269";
    for (const auto& f : fonts) {
        SCOPED_TRACE(testing::Message() << "font " << (&f - fonts));
        PaintedWindow window(200, 80);
        int cell = 0;
        SIZE latin{};
        window.Paint([&](HDC hdc) {
            SelectedFont font(hdc, f.height, f.face);
            TEXTMETRICW tm;
            GetTextMetricsW(hdc, &tm);
            cell = tm.tmHeight;
            // The length of 5 stops before the space; the probes below use this width and so leave
            // the kanji out.
            GetTextExtentPoint32W(hdc, text, 5, &latin);
            // The first rectangle is exactly one cell high and clips. The second has room to spare
            // and DT_NOCLIP, so it shows the letters whole.
            RECT clipped{10, 10, 190, 10 + cell}, free{10, 40, 190, 80};
            DrawTextW(hdc, text, -1, &clipped, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
            DrawTextW(hdc, text, -1, &free, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE | DT_NOCLIP);
        });
        EXPECT_EQ(cell, f.cell);
        // The first probe reaches from row 0 to row 37, beyond the clipping rectangle on both
        // sides, yet stops before the second drawing at row 40.
        const RECT inCell{10, 0, 10 + latin.cx, 38}, unclipped{10, 40, 10 + latin.cx, 80};
        EXPECT_GT(window.Ink(unclipped, kWhite), 20);
        // The same letters in the same font must leave equally many pixels; a clipped tail would
        // make the first count smaller.
        EXPECT_EQ(window.Ink(inCell, kWhite), window.Ink(unclipped, kWhite));
        const RECT a = window.InkBox(inCell, kWhite), b = window.InkBox(unclipped, kWhite);
        // Compares heights and not positions, as the two texts are drawn 30 rows apart.
        EXPECT_EQ(a.bottom - a.top, b.bottom - b.top) << "the tails are cut";
    }
}

TEST(TextTest, SymbolFaceShowsLatinLettersAsGreek) {
    PaintedWindow symbol, greek, latin;
    symbol.Paint([](HDC hdc) {
        SelectedFont font(hdc, 17, u"Symbol", SYMBOL_CHARSET);
        TextOutW(hdc, 10, 10, u"l", 1);
    });
    // Draws the Greek letter itself in the same font, as the picture the Latin letter has to
    // match.
    greek.Paint([](HDC hdc) {
        SelectedFont font(hdc, 17, u"Symbol", SYMBOL_CHARSET);
        TextOutW(hdc, 10, 10, u"λ", 1);
    });
    latin.Paint([](HDC hdc) {
        SelectedFont font(hdc, 17, u"Arial");
        TextOutW(hdc, 10, 10, u"l", 1);
    });
    const RECT area{0, 0, 60, 60};
    int same = 0, differs = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            same += symbol.Pixel(x, y) == greek.Pixel(x, y);
            differs += symbol.Pixel(x, y) != latin.Pixel(x, y);
        }
    // Both windows draw at the same place in the same font, so the pictures must agree in each of
    // the 3600 pixels.
    EXPECT_EQ(same, 60 * 60) << "\"l\" in Symbol is the lambda";
    // Rules out that the plain Latin letter was drawn.
    EXPECT_GT(differs, 10);
    // Rules out a match between two empty windows.
    EXPECT_GT(symbol.Ink(area, kWhite), 10);
}

TEST(TextTest, HeightsFollowWindowsAndMeasuringAgreesWithDrawing) {
    PaintedWindow window;
    TEXTMETRICW character{}, cell{}, gothic{};
    SIZE a{}, b{}, ab{}, empty{};
    window.Paint([&](HDC hdc) {
        {
            // The inner blocks end the life of each font before the next is selected, so each
            // measurement uses its own font and the DC's old one is put back in between.
            SelectedFont font(hdc, -16, u"MS Shell Dlg");
            GetTextMetricsW(hdc, &character);
            GetTextExtentPoint32W(hdc, u"A", 1, &a);
            GetTextExtentPoint32W(hdc, u"B", 1, &b);
            GetTextExtentPoint32W(hdc, u"AB", 2, &ab);
            GetTextExtentPoint32W(hdc, u"", 0, &empty);
            SetBkColor(hdc, kYellow);
            TextOutW(hdc, 0, 0, u"AB", 2);
        }
        {
            SelectedFont font(hdc, 16, u"MS Shell Dlg");
            GetTextMetricsW(hdc, &cell);
        }
        SelectedFont font(hdc, -12, u"MS UI Gothic");
        GetTextMetricsW(hdc, &gothic);
    });
    // Height without internal leading is the em size. For the requested -16 that is 16, with one
    // pixel allowed for rounding.
    EXPECT_GE(character.tmHeight - character.tmInternalLeading, 15) << "negative: the character height";
    EXPECT_LE(character.tmHeight - character.tmInternalLeading, 17);
    EXPECT_NEAR(cell.tmHeight, 16, 1) << "positive: the cell height";
    EXPECT_EQ(character.tmHeight, character.tmAscent + character.tmDescent);
    // Here the request for 12 pixels of character height gives a cell of 12 as well, so there is
    // no internal leading.
    EXPECT_EQ(gothic.tmHeight, 12) << "the Japanese UI face keeps its one-em cell";
    EXPECT_GT(character.tmAveCharWidth, 0);
    EXPECT_GE(character.tmMaxCharWidth, character.tmAveCharWidth);
    EXPECT_EQ(ab.cy, character.tmHeight);
    // The width of a pair may differ by one pixel from the sum of the single widths through
    // rounding.
    EXPECT_NEAR(ab.cx, a.cx + b.cx, 1);
    EXPECT_EQ(empty.cx, 0);
    // The text starts at (0, 0), so (cx - 1, cy - 1) is the last pixel of its background and the
    // next column and row must still be white.
    EXPECT_EQ(window.Pixel(ab.cx - 1, ab.cy - 1), kYellow) << "the opaque cell is as large as the extent";
    EXPECT_EQ(window.Pixel(ab.cx, 0), kWhite);
    EXPECT_EQ(window.Pixel(0, ab.cy), kWhite);
}

TEST(TextTest, DrawTextAlignsBreaksAndMeasures) {
    PaintedWindow window(300, 200);
    const RECT centred{0, 0, 200, 40}, right{0, 50, 200, 70};
    // The width of 60 is the limit at which DT_WORDBREAK wraps. The empty rectangle serves the
    // single line, which takes the width it needs.
    RECT calc{0, 0, 60, 0}, single{0, 0, 0, 0};
    int lineHeight = 0, calcHeight = 0;
    window.Paint([&](HDC hdc) {
        SelectedFont font(hdc, -12, u"MS Shell Dlg");
        TEXTMETRICW tm;
        GetTextMetricsW(hdc, &tm);
        lineHeight = tm.tmHeight;
        SetBkMode(hdc, TRANSPARENT);
        // DrawTextW takes a rectangle it may change, so it gets copies and the constants stay
        // valid for the probes.
        RECT c = centred, r = right;
        // DT_VCENTER has an effect only together with DT_SINGLELINE.
        DrawTextW(hdc, u"Mid", -1, &c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        DrawTextW(hdc, u"End", -1, &r, DT_RIGHT | DT_SINGLELINE);
        calcHeight = DrawTextW(hdc, u"one two three four five six", -1, &calc, DT_WORDBREAK | DT_CALCRECT);
        DrawTextW(hdc, u"&File", -1, &single, DT_SINGLELINE | DT_CALCRECT);
        RECT clipped{0, 100, 30, 120};
        DrawTextW(hdc, u"A long clipped text", -1, &clipped, DT_SINGLELINE);
    });
    RECT mid = window.InkBox(centred, kWhite);
    // The middle of the ink is compared with the middle of the 200 wide rectangle; the tolerance
    // covers the unequal margins of the first and last glyph.
    EXPECT_NEAR((mid.left + mid.right) / 2, 100, 3);
    // Centring applies to the cell and not to the ink, which need not sit in the middle of it,
    // hence the wider tolerance around row 20.
    EXPECT_NEAR((mid.top + mid.bottom) / 2, 20, 4);
    RECT end = window.InkBox(right, kWhite);
    EXPECT_GE(end.right, 196);
    EXPECT_LE(end.right, 200);
    EXPECT_GT(calcHeight, lineHeight) << "the words wrap onto several lines";
    // The wrapped lines follow each other at exactly one cell, so three lines would measure three
    // times lineHeight.
    EXPECT_EQ(calcHeight % lineHeight, 0);
    EXPECT_EQ(calc.bottom, calcHeight);
    EXPECT_LE(calc.right, 60 + 10);
    EXPECT_EQ(window.Ink(RECT{0, 0, 300, 30}, kWhite) - window.Ink(centred, kWhite), 0) << "DT_CALCRECT draws nothing";
    EXPECT_EQ(single.bottom, lineHeight);
    EXPECT_GT(single.right, 0);
    EXPECT_EQ(window.Ink(RECT{30, 100, 300, 120}, kWhite), 0) << "clipped to its rectangle";
    // Shows that the text was drawn at all; a missing text would pass the clipping check too.
    EXPECT_GT(window.Ink(RECT{0, 100, 30, 120}, kWhite), 0);
}

}  // namespace
}  // namespace qm::test

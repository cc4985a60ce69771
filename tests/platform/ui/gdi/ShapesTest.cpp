// Pens, brushes, lines and shapes, probed pixel by pixel.
#include <gtest/gtest.h>

#include "tests/platform/ui/gdi/DrawingTestSupport.h"

namespace qm::test {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
// Nearly black but not equal to kBlack, so a match shows that the selected pen drew and not the
// DC's default black one.
constexpr COLORREF kPen = RGB(4, 0, 0);

// Selects a pen and a brush for the duration of a drawing, then puts the
// DC's own back and frees them.
struct PenAndBrush {
    // Takes over both handles, so a caller can pass the results of CreatePen and CreateSolidBrush
    // straight in. SelectObject returns the object it replaces, which is kept for the destructor.
    PenAndBrush(HDC hdc, HPEN pen, HBRUSH brush)
        : m_hdc(hdc), m_pen(pen), m_brush(brush), m_oldPen(SelectObject(hdc, pen)), m_oldBrush(SelectObject(hdc, brush)) {}
    ~PenAndBrush() {
        // The old objects go back first, so that the pen and brush are no longer selected when
        // they are deleted.
        SelectObject(m_hdc, m_oldPen);
        SelectObject(m_hdc, m_oldBrush);
        // The pen may be a stock object such as NULL_PEN; deleting one does no harm.
        DeleteObject(m_pen);
        DeleteObject(m_brush);
    }
    HDC m_hdc;
    HPEN m_pen;
    HBRUSH m_brush;
    HGDIOBJ m_oldPen, m_oldBrush;
};

TEST(ShapesTest, RectangleIsFilledAndOutlinedWithoutItsRightAndBottomEdge) {
    PaintedWindow window;
    window.Paint([](HDC hdc) {
        PenAndBrush objects(hdc, CreatePen(PS_SOLID, 1, kPen), CreateSolidBrush(kGreen));
        // Right and bottom are exclusive, so the shape covers columns 10 to 49 and rows 10 to 39.
        Rectangle(hdc, 10, 10, 50, 40);
    });
    EXPECT_EQ(window.Pixel(10, 10), kPen) << "the outline's corner";
    EXPECT_EQ(window.Pixel(49, 39), kPen) << "the last column and row inside";
    EXPECT_EQ(window.Pixel(30, 25), kGreen);
    EXPECT_EQ(window.Pixel(50, 25), kWhite) << "the right edge is left out";
    EXPECT_EQ(window.Pixel(30, 40), kWhite) << "the bottom edge is left out";
    // The shape is 40 by 30 pixels and the pen takes one on each side, which leaves 38 by 28 for
    // the brush.
    EXPECT_EQ(window.Count(RECT{0, 0, 200, 150}, kGreen), 38 * 28);
}

TEST(ShapesTest, RectangleWithoutPenIsOnePixelSmallerAndFillRectIsExact) {
    PaintedWindow window;
    window.Paint([](HDC hdc) {
        PenAndBrush objects(hdc, static_cast<HPEN>(GetStockObject(NULL_PEN)), CreateSolidBrush(kRed));
        // The box is 10 pixels wide and high, but without a pen the last column and row stay
        // unpainted too, hence 9 by 9 red pixels.
        Rectangle(hdc, 10, 10, 20, 20);
        RECT r{30, 30, 40, 35};
        HBRUSH green = CreateSolidBrush(kGreen);
        FillRect(hdc, &r, green);
        DeleteObject(green);
        RECT sys{60, 60, 62, 62};
        // FillRect also takes a system colour index plus one in place of a brush handle; the added
        // one keeps index 0 apart from a null handle.
        FillRect(hdc, &sys, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_BTNSHADOW + 1)));
    });
    EXPECT_EQ(window.Count(RECT{0, 0, 30, 30}, kRed), 9 * 9);
    // FillRect has no outline to allow for: 10 columns by 5 rows are all green.
    EXPECT_EQ(window.Count(RECT{0, 0, 200, 150}, kGreen), 50);
    EXPECT_EQ(window.Pixel(61, 61), GetSysColor(COLOR_BTNSHADOW)) << "a class-background style brush value";
}

TEST(ShapesTest, EllipseFillsItsCentreButNotTheCornersOfItsBox) {
    PaintedWindow window;
    window.Paint([](HDC hdc) {
        PenAndBrush objects(hdc, CreatePen(PS_SOLID, 1, kPen), CreateSolidBrush(kRed));
        // The box is 41 by 21 pixels. Both sizes are odd, so the axes run through the middle of a
        // pixel, (40, 30), and the ends tested below are exact: column 20 and row 20.
        Ellipse(hdc, 20, 20, 61, 41);
    });
    EXPECT_EQ(window.Pixel(40, 30), kRed);
    EXPECT_EQ(window.Pixel(20, 30), kPen) << "the left end of the horizontal axis";
    EXPECT_EQ(window.Pixel(40, 20), kPen) << "the top of the vertical axis";
    // With exclusive right and bottom edges, the last column of the box is 60 and the last row 40.
    for (POINT corner : {POINT{20, 20}, POINT{60, 20}, POINT{20, 40}, POINT{60, 40}})
        EXPECT_EQ(window.Pixel(corner.x, corner.y), kWhite) << corner.x << "," << corner.y;
    EXPECT_EQ(window.Ink(RECT{61, 0, 200, 150}, kWhite), 0) << "nothing beyond the box";
}

TEST(ShapesTest, PolygonPaintsItsApexAndFillsItsInside) {
    PaintedWindow window;
    const RECT anchor{30, 60, 70, 90};
    // Works out to the middle of the anchor: (2 * 30 + 40) / 2 = 50.
    const LONG apexX = (2 * anchor.left + (anchor.right - anchor.left)) / 2;
    window.Paint([&](HDC hdc) {
        PenAndBrush objects(hdc, CreatePen(PS_SOLID, 1, kPen), CreateSolidBrush(RGB(255, 255, 0)));
        POINT points[3] = {{apexX, anchor.top}, {anchor.right, anchor.bottom}, {anchor.left, anchor.bottom}};
        Polygon(hdc, points, 3);
    });
    EXPECT_EQ(window.Pixel(apexX, anchor.top), kPen);
    EXPECT_EQ(window.Pixel(apexX, anchor.top - 1), kWhite);
    // At row 85 the left side of the triangle has reached about column 33, so column 50 is well
    // inside.
    EXPECT_EQ(window.Pixel(apexX, anchor.bottom - 5), RGB(255, 255, 0));
    // At row 62 the left side is still near column 49, so column 32 lies inside the bounding box
    // but outside the triangle.
    EXPECT_EQ(window.Pixel(anchor.left + 2, anchor.top + 2), kWhite) << "outside the sloping side";
}

TEST(ShapesTest, LinesLeaveOutTheirEndPoint) {
    struct Case {
        POINT from, to;
        int pixels;
    };
    // The expected count is the larger of the horizontal and vertical distances, since the start
    // is drawn and the end is not. The diagonal moves 10 both ways and so has 10 pixels.
    const Case cases[] = {
        {{10, 10}, {20, 10}, 10},  // right
        {{20, 20}, {10, 20}, 10},  // left
        {{30, 10}, {30, 25}, 15},  // down
        {{40, 10}, {50, 20}, 10},  // diagonal
        {{60, 10}, {60, 10}, 0},   // a point: nothing
    };
    for (const Case& c : cases) {
        // Each case gets a fresh window, so the count over the whole area holds one line alone.
        PaintedWindow window;
        window.Paint([&](HDC hdc) {
            // No pen is selected, so the line comes out in the DC's default black.
            MoveToEx(hdc, c.from.x, c.from.y, nullptr);
            LineTo(hdc, c.to.x, c.to.y);
        });
        EXPECT_EQ(window.Count(RECT{0, 0, 200, 150}, kBlack), c.pixels) << c.from.x << "," << c.from.y;
        EXPECT_EQ(window.Pixel(c.to.x, c.to.y), kWhite) << "end point " << c.to.x << "," << c.to.y;
    }
}

TEST(ShapesTest, PolylineAndCurrentPositionAndStyledPens) {
    PaintedWindow window;
    POINT position{};
    window.Paint([&](HDC hdc) {
        POINT points[3] = {{10, 10}, {30, 10}, {30, 30}};
        // Each segment leaves out its end, and the corner (30, 10) is drawn as the start of the
        // second one: 20 + 20 = 40 pixels.
        Polyline(hdc, points, 3);
        // A dashed pen paints its gaps in the background colour when opaque.
        SetBkColor(hdc, kGreen);
        HPEN dashed = CreatePen(PS_DASH, 1, kRed);
        HGDIOBJ old = SelectObject(hdc, dashed);
        MoveToEx(hdc, 10, 50, nullptr);
        LineTo(hdc, 110, 50);
        // From here on the gaps of the dashed pen are left unpainted, so the line at row 60 can be
        // compared with the opaque one at row 50.
        SetBkMode(hdc, TRANSPARENT);
        MoveToEx(hdc, 10, 60, nullptr);
        LineTo(hdc, 110, 60);
        // MoveToEx hands back the position it replaces. That is the end of the last LineTo, (110,
        // 60), even though this pixel was not drawn.
        MoveToEx(hdc, 0, 0, &position);
        SelectObject(hdc, old);
        DeleteObject(dashed);
    });
    EXPECT_EQ(window.Count(RECT{0, 0, 200, 40}, kBlack), 40);
    EXPECT_EQ(window.Pixel(30, 30), kWhite) << "the polyline's last point";
    EXPECT_EQ(position.x, 110);
    EXPECT_EQ(position.y, 60);
    EXPECT_GT(window.Count(RECT{0, 50, 200, 51}, kRed), 50);
    // The opaque line spans columns 10 to 109, and each of its 100 pixels is either dash or gap.
    EXPECT_EQ(window.Count(RECT{0, 50, 200, 51}, kRed) + window.Count(RECT{0, 50, 200, 51}, kGreen), 100);
    EXPECT_EQ(window.Count(RECT{0, 60, 200, 61}, kGreen), 0) << "transparent gaps";
    // Both lines start at column 10 and have the same length, so the dashes must match and the
    // background mode may change the gaps alone.
    EXPECT_EQ(window.Count(RECT{0, 60, 200, 61}, kRed), window.Count(RECT{0, 50, 200, 51}, kRed));
}

TEST(ShapesTest, WidePenCoversItsWidth) {
    PaintedWindow window;
    window.Paint([](HDC hdc) {
        HPEN wide = CreatePen(PS_SOLID, 5, kRed);
        HGDIOBJ old = SelectObject(hdc, wide);
        MoveToEx(hdc, 20, 50, nullptr);
        LineTo(hdc, 120, 50);
        SelectObject(hdc, old);
        DeleteObject(wide);
    });
    // A pen 5 wide is centred on the line: row 50 with two rows on either side, 48 to 52.
    EXPECT_EQ(window.Pixel(70, 48), kRed);
    EXPECT_EQ(window.Pixel(70, 52), kRed);
    EXPECT_EQ(window.Pixel(70, 54), kWhite);
}

TEST(ShapesTest, EdgesUseTheClassicSystemColours) {
    PaintedWindow window;
    RECT adjusted{10, 10, 60, 40};
    window.Paint([&](HDC hdc) {
        // BF_MIDDLE fills the inside with the button face colour. BF_ADJUST shrinks the rectangle
        // by the two-pixel edge on each side, so {10, 10, 60, 40} becomes {12, 12, 58, 38}.
        DrawEdge(hdc, &adjusted, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
        RECT sunken{70, 10, 120, 40};
        DrawEdge(hdc, &sunken, EDGE_SUNKEN, BF_RECT);
        RECT frame{130, 10, 150, 30};
        FrameRect(hdc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    });
    EXPECT_EQ(window.Pixel(10, 10), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(window.Pixel(11, 11), GetSysColor(COLOR_BTNHIGHLIGHT));
    // The bottom right pixel inside the rectangle is (59, 39); the inner ring of the edge is one
    // pixel further in.
    EXPECT_EQ(window.Pixel(59, 39), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(window.Pixel(58, 38), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(window.Pixel(30, 25), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(adjusted.left, 12);
    EXPECT_EQ(adjusted.bottom, 38);
    // A sunken edge turns the light round: the shadows are at the top left and the highlight at
    // the bottom right.
    EXPECT_EQ(window.Pixel(70, 10), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(window.Pixel(71, 11), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(window.Pixel(119, 39), GetSysColor(COLOR_BTNHIGHLIGHT));
    // FrameRect draws a border one pixel wide. Four sides of 20 share their four corners, so 80 -
    // 4 = 76.
    EXPECT_EQ(window.Count(RECT{130, 10, 150, 30}, kBlack), 76);
}

TEST(ShapesTest, SelectedObjectsComeBackAndStockObjectsSurviveDeletion) {
    PaintedWindow window;
    window.Paint([](HDC hdc) {
        HPEN red = CreatePen(PS_SOLID, 1, kRed);
        HGDIOBJ old = SelectObject(hdc, red);
        EXPECT_EQ(old, GetStockObject(BLACK_PEN)) << "a DC starts with the black pen";
        EXPECT_EQ(GetCurrentObject(hdc, OBJ_PEN), red);
        // Deleting a selected pen leaves the DC drawing with it safely.
        DeleteObject(red);
        MoveToEx(hdc, 10, 10, nullptr);
        LineTo(hdc, 20, 10);
        // The saved state holds the selected objects as well as the colours. Restoring it must
        // bring back the red pen, although its handle has been deleted by now.
        const int saved = SaveDC(hdc);
        SelectObject(hdc, GetStockObject(WHITE_PEN));
        SetTextColor(hdc, kGreen);
        RestoreDC(hdc, saved);
        EXPECT_EQ(GetTextColor(hdc), kBlack);
        MoveToEx(hdc, 10, 20, nullptr);
        LineTo(hdc, 20, 20);
        SelectObject(hdc, old);
        // Deleting a stock object reports success but leaves the object usable, as the next check
        // shows.
        EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
        EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);
        // The one state saved above has already been restored, so level 5 does not exist.
        EXPECT_FALSE(RestoreDC(hdc, 5)) << "no such saved state";
        LOGPEN logPen{};
        // GetObjectW returns the number of bytes it wrote.
        EXPECT_EQ(GetObjectW(GetStockObject(WHITE_PEN), sizeof(logPen), &logPen), static_cast<int>(sizeof(logPen)));
        EXPECT_EQ(logPen.lopnColor, kWhite);
    });
    EXPECT_EQ(window.Count(RECT{0, 10, 200, 11}, kRed), 10);
    EXPECT_EQ(window.Count(RECT{0, 20, 200, 21}, kRed), 10) << "the restored DC draws with the red pen again";
}

}  // namespace
}  // namespace qm::test

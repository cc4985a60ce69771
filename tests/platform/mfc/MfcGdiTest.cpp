// The MFC drawing classes: a dialog painting through CPaintDC with pens,
// brushes and a bitmap, colouring a static through ON_WM_CTLCOLOR, and the
// geometry classes.
#include <gtest/gtest.h>


#include "platform/base/Resources.h"
#include "platform/mfc/Mfc.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/platform/ui/gdi/DrawingTestSupport.h"

namespace qm::test {
namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

enum : int { kIndicatorId = 620, kStatus = 30, kPlain = 31, kPicture = 32 };

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kOutline = RGB(4, 0, 0);

const DialogItem kItems[] = {
    {kStatus, WC_STATIC, u"Connected", SS_LEFT | WS_VISIBLE, 0, 80, 5, 60, 10},
    {kPlain, WC_STATIC, u"Plain", SS_LEFT | WS_VISIBLE, 0, 80, 20, 60, 10},
};
const DialogTemplate kDialogs[] = {
    {kIndicatorId, 0x0409, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 150, 60, u"Indicators", 9, nullptr, kItems},
};
// A 2 x 2 24-bit picture: blue, green over red, white (bottom-up rows).
const BYTE kPictureBytes[] = {
    'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
    40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 255, 255, 255, 255, 0, 0,  // bottom row: red, white
    255, 0, 0, 0, 255, 0, 0, 0,      // top row: blue, green
};
const qm::res::ImageResource kImages[] = {{kPicture, qm::res::ImageKind::Bitmap, {kPictureBytes, sizeof(kPictureBytes)}}};
const qm::res::ModuleResources kResources = {{}, {}, nullptr, kDialogs, kImages};

// Indicators as the console draws them: an outlined green rectangle, a red
// ellipse, a bitmap blitted at an anchor, and a coloured status text.
class CIndicatorDlg : public CDialog {
public:
    CIndicatorDlg() : CDialog(kIndicatorId), m_back(kYellow) {}
    int m_paints = 0;

protected:
    void OnPaint() {
        CPaintDC dc(this);
        CBrush green(kGreen);
        CPen outline(PS_SOLID, 1, kOutline);
        CBrush* oldBrush = dc.SelectObject(&green);
        CPen* oldPen = dc.SelectObject(&outline);
        dc.Rectangle(10, 10, 40, 30);
        CBrush red(RGB(255, 0, 0));
        dc.SelectObject(&red);
        dc.Ellipse(CRect(CPoint(50, 10), CSize(20, 20)));
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
        dc.Draw3dRect(CRect(10, 40, 40, 60), GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));

        CBitmap picture;
        if (picture.LoadBitmap(kPicture)) {
            CDC memory;
            memory.CreateCompatibleDC(&dc);
            CBitmap* old = memory.SelectObject(&picture);
            dc.BitBlt(100, 50, 2, 2, &memory, 0, 0, SRCCOPY);
            memory.SelectObject(old);
        }
        ++m_paints;
    }
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
        if (kind == CTLCOLOR_STATIC && wnd->GetDlgCtrlID() == kStatus) {
            dc->SetBkMode(TRANSPARENT);
            dc->SetTextColor(kBlue);
            return m_back;
        }
        return CDialog::OnCtlColor(dc, wnd, kind);
    }
    CBrush m_back;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CIndicatorDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST(MfcGdiTest, PaintThroughCPaintDcAndColoursThroughOnCtlColor) {
    const qm::res::Registration registration(&kResources);
    CIndicatorDlg dialog;
    ASSERT_TRUE(dialog.Create(kIndicatorId));
    ASSERT_TRUE(gdi::CaptureWindowToPng(dialog.m_hWnd, (std::string(QM_ARTIFACT_DIR) + "/mfc-indicators.png").c_str()));
    EXPECT_GE(dialog.m_paints, 1);
    HWND hwnd = dialog.m_hWnd;
    // The rectangle: outline in the pen, inside in the brush, right and bottom edges left out.
    EXPECT_EQ(gdi::SurfacePixel(hwnd, 10, 10), kOutline);
    EXPECT_EQ(gdi::SurfacePixel(hwnd, 25, 20), kGreen);
    EXPECT_EQ(gdi::SurfacePixel(hwnd, 39, 20), kOutline);
    EXPECT_EQ(gdi::SurfacePixel(hwnd, 40, 20), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(gdi::SurfacePixel(hwnd, 60, 20), RGB(255, 0, 0)) << "the ellipse's centre";
    EXPECT_EQ(gdi::SurfacePixel(hwnd, 50, 10), GetSysColor(COLOR_BTNFACE)) << "the ellipse's corner";
    // Draw3dRect: top-left in one colour, bottom-right in the other.
    EXPECT_EQ(gdi::SurfacePixel(hwnd, 20, 40), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(gdi::SurfacePixel(hwnd, 39, 50), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(gdi::SurfacePixel(hwnd, 20, 59), GetSysColor(COLOR_3DDKSHADOW));
    // The bitmap from the resources, at its anchor.
    EXPECT_EQ(gdi::SurfacePixel(hwnd, 100, 50), kBlue);
    EXPECT_EQ(gdi::SurfacePixel(hwnd, 101, 50), kGreen);
    EXPECT_EQ(gdi::SurfacePixel(hwnd, 100, 51), RGB(255, 0, 0));

    // The coloured static: the dialog's brush behind blue text; the other static keeps the defaults.
    HWND status = ::GetDlgItem(hwnd, kStatus), plain = ::GetDlgItem(hwnd, kPlain);
    EXPECT_GT(CountColour(status, kYellow), 100);
    EXPECT_GT(CountColour(status, kBlue, 60), 5);
    EXPECT_EQ(CountColour(plain, kYellow), 0);
    EXPECT_GT(CountColour(plain, RGB(0, 0, 0), 60), 5);
    dialog.DestroyWindow();
}

TEST(MfcGdiTest, GeometryAndObjectOwnership) {
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
    r.DeflateRect(5, 5);
    EXPECT_EQ(r, CRect(15, 25, 105, 65));
    r.OffsetRect(CPoint(-15, -25));
    EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
    EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
    EXPECT_FALSE(r.PtInRect(CPoint(90, 40))) << "right and bottom edges are outside";
    CRect flipped(10, 10, 0, 0);
    flipped.NormalizeRect();
    EXPECT_EQ(flipped, CRect(0, 0, 10, 10));
    EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));

    // An object deletes its handle when it goes; a temporary one never does.
    HGDIOBJ handle = nullptr;
    {
        CPen pen(PS_SOLID, 2, kBlue);
        handle = pen.m_hObject;
        LOGPEN info{};
        ASSERT_EQ(GetObjectW(handle, sizeof(info), &info), static_cast<int>(sizeof(info)));
        EXPECT_EQ(info.lopnWidth.x, 2);
    }
    EXPECT_EQ(GetObjectType(handle), 0u) << "the pen was deleted with its object";
    HBRUSH kept = CreateSolidBrush(kYellow);
    EXPECT_EQ(static_cast<HBRUSH>(*CBrush::FromHandle(kept)), kept);
    EXPECT_EQ(CBrush::FromHandle(kept), CBrush::FromHandle(kept)) << "one temporary per handle";
    EXPECT_EQ(GetObjectType(kept), OBJ_BRUSH) << "a temporary leaves its handle alone";
    DeleteObject(kept);
    CBrush face;
    ASSERT_TRUE(face.CreateSysColorBrush(COLOR_BTNFACE));
    face.DeleteObject();
    EXPECT_EQ(GetObjectType(GetSysColorBrush(COLOR_BTNFACE)), OBJ_BRUSH) << "the shared system brush survives";
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(90, u"MS UI Gothic"));
    LOGFONTW info{};
    font.GetLogFont(&info);
    EXPECT_EQ(info.lfHeight, -12) << "9 points at 96 DPI";
}

}  // namespace
}  // namespace qm::test

// Bitmaps, memory DCs, blits with raster operations, image files and icons.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "platform/base/Paths.h"
#include "tests/platform/ui/gdi/DrawingTestSupport.h"

namespace qm::test {
namespace {

// The low byte goes first, as BMP fields are little-endian whatever the host: 0x1234 is appended
// as 34 12. Put32 does the same over four bytes.
void Put16(std::vector<BYTE>& out, uint16_t v) { out.insert(out.end(), {BYTE(v), BYTE(v >> 8)}); }
void Put32(std::vector<BYTE>& out, uint32_t v) { out.insert(out.end(), {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}); }

// A BMP file of 4 (16 colours) or 24 bits per pixel, bottom-up as they are
// stored; `pixel(x, y)` gives a palette index (4 bits) or a COLORREF.
std::vector<BYTE> MakeBmp(int width, int height, int bpp, const std::function<uint32_t(int, int)>& pixel,
                          const std::vector<COLORREF>& palette = {}) {
    // Rows are padded to whole 32-bit units. 32 pixels at 4 bits are 128 bits, so (128 + 31) / 32
    // = 4 units or 16 bytes; 4 pixels at 24 bits are 96 bits, which gives 12 bytes.
    const uint32_t stride = ((width * bpp + 31) / 32) * 4;
    const uint32_t paletteBytes = static_cast<uint32_t>(palette.size()) * 4;
    std::vector<BYTE> out{'B', 'M'};
    Put32(out, 14 + 40 + paletteBytes + stride * height);
    Put32(out, 0);
    // Offset of the pixels from the start of the file: 54 without a palette, 54 + 64 = 118 with
    // sixteen colours.
    Put32(out, 14 + 40 + paletteBytes);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    // A positive height declares the rows to be bottom-up, which the loop below must match.
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(bpp));
    Put32(out, 0);
    Put32(out, stride * height);
    Put32(out, 3780), Put32(out, 3780);
    Put32(out, static_cast<uint32_t>(palette.size())), Put32(out, 0);
    // Palette entries are stored blue, green, red and a zero byte, the reverse of the red-first
    // order in a COLORREF.
    for (COLORREF c : palette) out.insert(out.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
    // Walks from the last picture row to the first, so callers can think of y = 0 as the top
    // although that row ends the file.
    for (int y = height - 1; y >= 0; --y) {
        std::vector<BYTE> row(stride, 0);
        for (int x = 0; x < width; ++x) {
            uint32_t v = pixel(x, y);
            // Two pixels share a byte, the even x in the high half: x = 4 sets the upper bits of
            // row[2] and x = 5 the lower ones. The OR keeps the neighbour already written, which
            // is why the row starts zeroed.
            if (bpp == 4)
                row[x / 2] |= static_cast<BYTE>((v & 0xF) << (x % 2 ? 0 : 4));
            else
                row[3 * x] = GetBValue(v), row[3 * x + 1] = GetGValue(v), row[3 * x + 2] = GetRValue(v);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::u16string WriteFile(const char* name, const std::vector<BYTE>& bytes) {
    std::string windows = std::string("C:\\") + name;
    auto path = qm::HostPath(windows);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a caller loads it.
    std::ofstream(*path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return std::u16string(windows.begin(), windows.end());
}

// Blits a bitmap through a memory DC, as the programs' paint handlers do.
void Blit(HDC hdc, HBITMAP bitmap, int x, int y, int size, DWORD rop = SRCCOPY) {
    HDC memory = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(hdc, x, y, size, size, memory, 0, 0, rop);
    // Puts the DC's own bitmap back before the DC goes, so the caller's bitmap is free to be
    // selected elsewhere or deleted. The caller keeps ownership of it.
    SelectObject(memory, old);
    DeleteDC(memory);
}

// The order matters, since MakeBmp callers pass indices: 9 is red, 10 green and 12 blue.
const std::vector<COLORREF> kPalette16 = {
    RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),   RGB(128, 0, 128),
    RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0),
    RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

TEST(BitmapTest, SixteenColourAndTrueColourBitmapsBlitAtTheirAnchor) {
    // An arrow-like picture: its top-left pixel red, its bottom-right blue.
    auto sixteen = MakeBmp(32, 32, 4, [](int x, int y) { return x == 0 && y == 0 ? 9u : x == 31 && y == 31 ? 12u : 10u; },
                           kPalette16);
    // The right half carries its row number in the blue channel, so a single pixel tells which row
    // it came from.
    auto trueColour = MakeBmp(32, 32, 24, [](int x, int y) { return x < 16 ? RGB(10, 20, 30) : RGB(200, 100, y); });
    HBITMAP arrow = static_cast<HBITMAP>(LoadImageW(nullptr, WriteFile("arrow.bmp", sixteen).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    HBITMAP photo = static_cast<HBITMAP>(LoadImageW(nullptr, WriteFile("photo.bmp", trueColour).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(photo, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectW(arrow, sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, 32);
    EXPECT_EQ(info.bmHeight, 32);
    // The bitmap keeps the depth of its file instead of being converted to that of the screen.
    EXPECT_EQ(info.bmBitsPixel, 4);

    PaintedWindow window;
    window.Paint([&](HDC hdc) {
        Blit(hdc, arrow, 50, 40, 32);
        Blit(hdc, photo, 120, 40, 32);
    });
    EXPECT_EQ(window.Pixel(50, 40), RGB(255, 0, 0)) << "the top row comes out on top";
    // The picture covers x 50 to 81 and y 40 to 71, so this is source pixel (31, 31). The probes
    // at (82, 72) and (49, 39) lie one pixel outside on either side.
    EXPECT_EQ(window.Pixel(81, 71), RGB(0, 0, 255));
    EXPECT_EQ(window.Pixel(60, 50), RGB(0, 255, 0));
    EXPECT_EQ(window.Pixel(82, 72), kWhite);
    EXPECT_EQ(window.Pixel(49, 39), kWhite);
    EXPECT_EQ(window.Pixel(120, 40), RGB(10, 20, 30));
    // Source pixel (31, 5), whose blue value is its row, 5; a picture drawn upside down would show
    // 26 here.
    EXPECT_EQ(window.Pixel(151, 45), RGB(200, 100, 5));
    DeleteObject(arrow);
    DeleteObject(photo);
}

TEST(BitmapTest, DamagedImagesGiveNoBitmap) {
    // 8 pixels of 3 bytes fill a 24-byte row with no padding, so the file has 54 + 8 * 24 = 246
    // bytes and even its last byte belongs to a pixel. Dropping one byte must therefore be enough
    // to refuse it.
    auto good = MakeBmp(8, 8, 24, [](int, int) { return RGB(1, 2, 3); });
    std::vector<std::vector<BYTE>> bad = {
        {},
        {'B', 'M'},
        std::vector<BYTE>(good.begin(), good.begin() + 60),  // pixels cut off
        std::vector<BYTE>(good.begin(), good.end() - 1),
        {0x89, 'P', 'N', 'G', 0, 0},
    };
    auto huge = good;
    // The width field starts at byte 18, after the 14-byte file header and a 4-byte size. These
    // bytes make it 0x7FFFFFFF, positive but so large that a row size computed in 32 bits would
    // overflow.
    huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F;  // a width beyond any sense
    bad.push_back(huge);
    auto badDepth = good;
    // Byte 28 is the low byte of the bits-per-pixel field; 7 is no depth a BMP can have.
    badDepth[28] = 7;
    bad.push_back(badDepth);
    for (size_t i = 0; i < bad.size(); ++i) {
        auto name = WriteFile("bad.bmp", bad[i]);
        EXPECT_EQ(LoadImageW(nullptr, name.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr) << i;
    }
    // The undamaged file does load, so the refusals above come from the damage and not from the
    // path or the way the file is written.
    EXPECT_NE(LoadImageW(nullptr, WriteFile("good.bmp", good).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageW(nullptr, u"C:\\missing.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST(BitmapTest, RasterOperationsCombineSourceDestinationAndBrush) {
    // The expected values follow bit by bit from S = 0x0F and D = 0x3C: S | D = 0x3F, S & D =
    // 0x0C, S ^ D = 0x33, ~D = 0xC3, and SRCERASE is S & ~D = 0x03.
    struct Case {
        DWORD rop;
        COLORREF expected;  // source 0x0F0F0F onto destination 0x3C3C3C, brush 0xF0F0F0
    };
    const Case cases[] = {
        {SRCCOPY, RGB(0x0F, 0x0F, 0x0F)},   {SRCPAINT, RGB(0x3F, 0x3F, 0x3F)}, {SRCAND, RGB(0x0C, 0x0C, 0x0C)},
        {SRCINVERT, RGB(0x33, 0x33, 0x33)}, {NOTSRCCOPY, RGB(0xF0, 0xF0, 0xF0)}, {DSTINVERT, RGB(0xC3, 0xC3, 0xC3)},
        {PATCOPY, RGB(0xF0, 0xF0, 0xF0)},   {BLACKNESS, RGB(0, 0, 0)},         {WHITENESS, RGB(255, 255, 255)},
        {SRCERASE, RGB(0x03, 0x03, 0x03)},
    };
    for (const Case& c : cases) {
        // Each operation gets a fresh window, because most of them change the destination they
        // read.
        PaintedWindow window;
        window.Paint([&](HDC hdc) {
            RECT area{0, 0, 20, 20};
            HBRUSH dest = CreateSolidBrush(RGB(0x3C, 0x3C, 0x3C));
            FillRect(hdc, &area, dest);
            DeleteObject(dest);
            HDC memory = CreateCompatibleDC(hdc);
            // Made compatible with the window's DC, not the memory DC: a new memory DC holds a
            // monochrome bitmap, and one compatible with it could not hold the grey source.
            HBITMAP bitmap = CreateCompatibleBitmap(hdc, 10, 10);
            HGDIOBJ old = SelectObject(memory, bitmap);
            HBRUSH source = CreateSolidBrush(RGB(0x0F, 0x0F, 0x0F));
            RECT all{0, 0, 10, 10};
            FillRect(memory, &all, source);
            DeleteObject(source);
            HBRUSH pattern = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
            // Pattern operations take the brush selected into the destination DC, so it goes into
            // hdc and not into memory.
            HGDIOBJ oldBrush = SelectObject(hdc, pattern);
            BitBlt(hdc, 5, 5, 10, 10, memory, 0, 0, c.rop);
            // The brush and the bitmap are each deselected before they are deleted, as GDI objects
            // must not be deleted while a DC still holds them.
            SelectObject(hdc, oldBrush);
            DeleteObject(pattern);
            SelectObject(memory, old);
            DeleteObject(bitmap);
            DeleteDC(memory);
        });
        // The blit covers 5 to 14 on both axes, so (10, 10) lies inside it and (4, 4) just
        // outside.
        EXPECT_EQ(window.Pixel(10, 10), c.expected) << std::hex << c.rop;
        EXPECT_EQ(window.Pixel(4, 4), RGB(0x3C, 0x3C, 0x3C)) << "outside the blit";
    }
}

TEST(BitmapTest, StretchBltScalesAndABitmapLivesInOneMemoryDcOnly) {
    auto quarters = MakeBmp(4, 4, 24, [](int x, int y) { return x < 2 ? (y < 2 ? RGB(255, 0, 0) : RGB(0, 255, 0)) : RGB(0, 0, 255); });
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, WriteFile("q.bmp", quarters).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(bitmap, nullptr);
    PaintedWindow window;
    window.Paint([&](HDC hdc) {
        HDC a = CreateCompatibleDC(hdc), b = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(a, bitmap);
        // The refusal needs the bitmap to be still selected into a, so this check has to come
        // before a is given its old bitmap back.
        EXPECT_EQ(SelectObject(b, bitmap), nullptr) << "already in another DC";
        StretchBlt(hdc, 10, 10, 40, 40, a, 0, 0, 4, 4, SRCCOPY);
        SelectObject(a, old);
        DeleteDC(a);
        DeleteDC(b);
        EXPECT_FALSE(DeleteDC(hdc)) << "a paint DC is released by EndPaint";
    });
    EXPECT_EQ(window.Pixel(10, 10), RGB(255, 0, 0));
    // Each source pixel becomes a 10 x 10 block. Source column 1 and row 1 end at 10 + 2 * 10 - 1
    // = 29, so this is the last red pixel and (29, 30) the first green row.
    EXPECT_EQ(window.Pixel(29, 29), RGB(255, 0, 0));
    EXPECT_EQ(window.Pixel(29, 30), RGB(0, 255, 0));
    EXPECT_EQ(window.Pixel(49, 49), RGB(0, 0, 255));
    EXPECT_EQ(window.Pixel(50, 50), kWhite);
    DeleteObject(bitmap);
}

TEST(BitmapTest, StandardIconsDrawWithTransparency) {
    PaintedWindow window;
    window.Paint([](HDC hdc) {
        DrawIcon(hdc, 10, 10, LoadIconW(nullptr, IDI_EXCLAMATION));
        DrawIcon(hdc, 60, 10, LoadIconW(nullptr, IDI_ERROR));
    });
    // Two loads give the same handle, so the icons are not destroyed by the test.
    EXPECT_EQ(LoadIconW(nullptr, IDI_ERROR), LoadIconW(nullptr, IDI_HAND)) << "shared";
    EXPECT_EQ(window.Pixel(10, 10), kWhite) << "the triangle's corner is transparent";
    // Offset (10, 24) within the icon, low enough in the triangle to hit its fill.
    const COLORREF inside = window.Pixel(20, 34);
    EXPECT_EQ(GetRValue(inside), 255) << "yellow";
    EXPECT_GT(GetGValue(inside), 200);
    EXPECT_EQ(GetBValue(inside), 0);
    // The icon's square has 32 * 32 = 1024 pixels. The next check begins at x = 92, the first
    // column to the right of it, and finds nothing drawn there.
    EXPECT_GT(window.Ink(RECT{60, 10, 92, 42}, kWhite), 400);
    EXPECT_EQ(window.Ink(RECT{92, 0, 200, 150}, kWhite), 0);
    // With no instance only the standard icon ids are known, and 1 is not among them.
    EXPECT_EQ(LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(1))), nullptr);
}

}  // namespace
}  // namespace qm::test

// Bitmaps, blits between DCs and icons.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/ImageDecoding.h"
#include "platform/ui/gdi/ImageHandles.h"

namespace qm::gdi {
namespace {

// The handle stands for a table entry that shares ownership of the picture, so code that still
// holds the shared_ptr can go on using it after the handle is removed.
HBITMAP AddBitmap(std::shared_ptr<Bitmap> bitmap) {
    auto object = std::make_shared<GdiObject>();
    object->m_type = OBJ_BITMAP;
    object->m_data = std::move(bitmap);
    return static_cast<HBITMAP>(AddObject(std::move(object)));
}

// An icon is told from other objects by the Icon alternative in m_data, which IconImage tests;
// unlike AddBitmap, this sets no m_type.
HICON AddIcon(std::shared_ptr<Bitmap> image) {
    auto object = std::make_shared<GdiObject>();
    object->m_data = Icon{std::move(image)};
    return static_cast<HICON>(AddObject(std::move(object)));
}

// Gives null both for an unknown handle and for one that names another kind of object, so callers
// use it as their check that a handle is an icon.
std::shared_ptr<Bitmap> IconImage(HICON icon) {
    auto object = FindObject(icon);
    const Icon* found = object ? std::get_if<Icon>(&object->m_data) : nullptr;
    return found ? found->m_image : nullptr;
}

// A copy of a part of a surface (device coordinates), as RGB24.
cairo_surface_t* CopyPart(cairo_surface_t* source, int x, int y, int width, int height) {
    // At least one pixel each way, so an empty part still gives a usable surface. The caller owns
    // the copy and must destroy it.
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 1), std::max(height, 1));
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Shifting the source by -x, -y brings its point (x, y) to the copy's origin. With the SOURCE
    // operator, whatever lies beyond the source's edge comes out black.
    cairo_set_source_surface(cr, source, -x, -y);
    cairo_paint(cr);
    cairo_destroy(cr);
    return copy;
}

// The raster operation's truth table applied bit by bit: bit (P<<2 | S<<1 | D)
// of the operation's index byte gives the result for those inputs.
uint32_t Rop3(BYTE index, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t result = 0;
    for (int i = 0; i < 8; ++i) {
        // Each set bit adds the pixels' bits that match its combination of inputs. Index 0x66 has
        // bits 1, 2, 5 and 6 set: S clear with D set, or S set with D clear, whatever P is, which
        // makes S xor D.
        if (!(index & (1 << i))) continue;
        result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    // The inverted inputs also set the top byte, so it is cut off here; Combine puts 0xFF there
    // instead.
    return result & 0xFFFFFF;
}

bool UsesSource(DWORD rop) {
    const BYTE index = static_cast<BYTE>(rop >> 16);
    // Compares the half of the truth table where S is 1 (bits 2, 3, 6, 7) with the half where it
    // is 0 (bits 0, 1, 4, 5). SRCCOPY's 0xCC gives 0x33 against 0, so the source matters;
    // PATCOPY's 0xF0 gives 0x30 on both sides, so it does not.
    return ((index >> 2) & 0x33) != (index & 0x33);
}

// Combines `source` (already the size of the destination rectangle, or null)
// with the destination under the DC's clip, by the raster operation.
void Combine(DeviceContext& dest, int x, int y, int width, int height, cairo_surface_t* source, DWORD rop) {
    cairo_t* cr = dest.Begin();
    cairo_rectangle(cr, x, y, width, height);
    // A plain copy needs neither the brush nor the destination's pixels, so cairo does it
    // directly; every other operation is worked out pixel by pixel below.
    if (rop == SRCCOPY && source) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, source, x, y);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_fill(cr);
        cairo_destroy(cr);
        return;
    }
    bool brushOk = false;
    COLORREF brush = BrushColorOf(static_cast<HBRUSH>(dest.m_state.m_brushHandle), dest.m_handle, brushOk);
    // A COLORREF keeps red in its lowest byte while the surface's pixels keep blue there, so the
    // channels are swapped: RGB(255, 128, 0) is 0x0080FF and becomes 0xFF8000.
    const uint32_t pattern = (static_cast<uint32_t>(GetRValue(brush)) << 16) | (GetGValue(brush) << 8) | GetBValue(brush);
    const POINT offset = dest.DeviceOffset();
    // The destination is read from the target surface in device coordinates, hence the offset,
    // while the drawing through cr takes x and y as they are.
    cairo_surface_t* result = CopyPart(dest.Target(), x + offset.x, y + offset.y, width, height);
    // Cairo requires a flush before its pixels are touched directly and a mark_dirty after they
    // are changed, or it may work from stale contents.
    cairo_surface_flush(result);
    if (source) cairo_surface_flush(source);
    unsigned char* out = cairo_image_surface_get_data(result);
    const int stride = cairo_image_surface_get_stride(result);
    const unsigned char* in = source ? cairo_image_surface_get_data(source) : nullptr;
    const int inStride = source ? cairo_image_surface_get_stride(source) : 0;
    const BYTE index = static_cast<BYTE>(rop >> 16);
    for (int row = 0; row < height; ++row) {
        auto* d = reinterpret_cast<uint32_t*>(out + row * stride);
        const auto* s = in ? reinterpret_cast<const uint32_t*>(in + row * inStride) : nullptr;
        // Without a source S counts as 0; StretchBlt passes none only when the operation gives the
        // same result for either value.
        for (int col = 0; col < width; ++col) d[col] = 0xFF000000u | Rop3(index, pattern, s ? s[col] : 0, d[col]);
    }
    cairo_surface_mark_dirty(result);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, result, x, y);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(result);
}

std::vector<BYTE> ReadFile(LPCWSTR name) {
    auto path = qm::HostPath(name);
    // A name with no host path and a file that cannot be opened both give an empty vector, so the
    // caller cannot tell them from an empty file.
    if (!path) return {};
    std::ifstream in(*path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

HICON IconFromImage(std::shared_ptr<Bitmap> image) { return image ? AddIcon(std::move(image)) : nullptr; }
HBITMAP BitmapFromImage(std::shared_ptr<Bitmap> image) { return image ? AddBitmap(std::move(image)) : nullptr; }

}  // namespace qm::gdi

using qm::gdi::DeviceContext;

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    // The DC only has to exist: the bitmap is 32 bits deep whatever the DC draws on. A width or
    // height of 0 is accepted.
    if (!qm::gdi::FindDc(hdc) || width < 0 || height < 0 || width > 16384 || height > 16384) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return qm::gdi::AddBitmap(std::make_shared<qm::gdi::Bitmap>(width, height, 32));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width < 0 || height < 0 || width > 16384 || height > 16384 || planes != 1 ||
        (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = std::make_shared<qm::gdi::Bitmap>(width, height, static_cast<int>(bitsPerPixel));
    if (bits) {
        // Rows are padded to 16 bits, top row first.
        const size_t stride = ((static_cast<size_t>(width) * bitsPerPixel + 15) / 16) * 2;
        const auto* src = static_cast<const BYTE*>(bits);
        cairo_surface_flush(bitmap->m_surface);
        unsigned char* out = cairo_image_surface_get_data(bitmap->m_surface);
        const int outStride = cairo_image_surface_get_stride(bitmap->m_surface);
        for (int y = 0; y < height; ++y) {
            auto* dest = reinterpret_cast<uint32_t*>(out + y * outStride);
            const BYTE* row = src + stride * static_cast<size_t>(y);
            for (int x = 0; x < width; ++x) {
                // One-bit rows hold the leftmost pixel in the highest bit: x = 10 is byte 1
                // shifted right by 5. A set bit becomes white, a clear one black. The deeper
                // formats store blue, green, red, and the fourth byte of a 32-bit pixel is
                // ignored.
                if (bitsPerPixel == 1)
                    dest[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
                else if (bitsPerPixel == 24)
                    dest[x] = 0xFF000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
                else
                    dest[x] = 0xFF000000u | (row[4 * x + 2] << 16) | (row[4 * x + 1] << 8) | row[4 * x];
            }
        }
        cairo_surface_mark_dirty(bitmap->m_surface);
    }
    return qm::gdi::AddBitmap(std::move(bitmap));
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                DWORD rop) {
    DeviceContext* d = qm::gdi::FindDc(dest);
    if (!d) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;
    cairo_surface_t* part = nullptr;
    // Operations that ignore the source skip this block, so they work with a null source DC.
    if (qm::gdi::UsesSource(rop)) {
        DeviceContext* s = qm::gdi::FindDc(source);
        if (!s || sw == 0 || sh == 0) return FALSE;
        const POINT offset = s->DeviceOffset();
        // Through a copy of the source part, which also makes copying within one surface safe.
        cairo_surface_t* raw = qm::gdi::CopyPart(s->Target(), sx + offset.x, sy + offset.y, std::abs(sw), std::abs(sh));
        // At equal size the copy itself becomes the part; otherwise it is released once scaled.
        // Either way one surface is left to destroy after Combine.
        if (sw == width && sh == height) {
            part = raw;
        } else {
            part = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
            cairo_t* cr = cairo_create(part);
            // The scale must be set before the source, because cairo fixes the pattern to the
            // matrix in force at that moment. From 10 to 20 pixels wide the factor is 2.
            cairo_scale(cr, double(width) / sw, double(height) / sh);
            cairo_set_source_surface(cr, raw, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_destroy(raw);
        }
    }
    qm::gdi::Combine(*d, x, y, width, height, part, rop);
    if (part) cairo_surface_destroy(part);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    // Passing the same size twice takes StretchBlt's unscaled path.
    return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT) {
    DeviceContext* dc = qm::gdi::FindDc(hdc);
    auto image = qm::gdi::IconImage(icon);
    if (!dc || !image) return FALSE;
    // A size of 0 or less means the image's own, which is how DrawIcon asks for it.
    if (width <= 0) width = image->m_width;
    if (height <= 0) height = image->m_height;
    cairo_t* cr = dc->Begin();
    cairo_translate(cr, x, y);
    // The clip is set before scaling, so it is in destination units; a 32-pixel image drawn 16
    // wide is then scaled by 0.5 to fill it.
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    cairo_scale(cr, double(width) / image->m_width, double(height) / image->m_height);
    cairo_set_source_surface(cr, image->m_surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, 0); }

BOOL DestroyIcon(HICON icon) {
    // Keeps a handle of another kind, such as a bitmap, from being removed through this call.
    if (!qm::gdi::IconImage(icon)) return FALSE;
    return qm::gdi::RemoveObject(icon) ? TRUE : FALSE;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
    auto image = qm::gdi::IconImage(icon);
    if (!image || !info) return FALSE;
    // The caller gets a bitmap of its own under a new handle, so drawing on it or deleting it
    // leaves the icon as it was. The hotspot is reported at the middle, (16, 16) for a 32 by 32
    // image, and no mask is given.
    auto copy = std::make_shared<qm::gdi::Bitmap>(image->m_width, image->m_height, 32);
    cairo_t* cr = cairo_create(copy->m_surface);
    cairo_set_source_surface(cr, image->m_surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    *info = ICONINFO{TRUE, static_cast<DWORD>(image->m_width / 2), static_cast<DWORD>(image->m_height / 2), nullptr,
                     qm::gdi::AddBitmap(std::move(copy))};
    return TRUE;
}

// The requested width and height are ignored: the image keeps the size it decodes to.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int, int, UINT flags) {
    if (!name || (type != IMAGE_BITMAP && type != IMAGE_ICON)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool icon = type == IMAGE_ICON;
    if (!instance && IS_INTRESOURCE(name) && icon) return qm::gdi::StandardIcon(name);
    std::shared_ptr<qm::gdi::Bitmap> image;
    if (flags & LR_LOADFROMFILE) {
        // Such a name is a number packed into the pointer, not text, so it must not be read as a
        // path.
        if (IS_INTRESOURCE(name)) return nullptr;
        std::vector<BYTE> bytes = qm::gdi::ReadFile(name);
        image = qm::gdi::DecodeImage(bytes, icon);
    } else {
        image = qm::gdi::DecodeImage(qm::gdi::ImageResource(instance, name, type), icon);
    }
    if (!image) {
        // Reported for files as well as resources whenever decoding yields no image.
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return icon ? static_cast<HANDLE>(qm::gdi::IconFromImage(std::move(image)))
                : static_cast<HANDLE>(qm::gdi::BitmapFromImage(std::move(image)));
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    // A null instance here still goes to ImageResource, since the standard images are looked up
    // for icons only.
    return static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, 0));
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    return static_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON, 0, 0, LR_SHARED));
}

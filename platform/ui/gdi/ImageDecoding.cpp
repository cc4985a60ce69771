/*
 * Turns the bytes of a PNG or an uncompressed BMP into a Bitmap backed by a cairo surface.
 * DecodeImage looks at the first bytes and hands PNG data to cairo's own reader, anything else to
 * the BMP decoder. Both paths give null for data they cannot use. The BMP path settles all sizes
 * and offsets from the header first, so the pixel loop can read without further checks.
 */
#include "platform/ui/gdi/ImageDecoding.h"

#include <cstring>

namespace qm::gdi {
namespace {

// Little-endian reads that work at any alignment; the caller makes sure the bytes exist. The last
// byte is widened before the shift because a BYTE promotes to int, where bit 7 moved up by 24
// would land on the sign bit.
uint32_t U32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Feeds cairo from memory. It lives on the stack of DecodePng, which is enough because cairo reads
// the whole stream before the create call returns.
struct PngReader {
    std::span<const BYTE> m_bytes;
    size_t m_at = 0;
    static cairo_status_t Read(void* closure, unsigned char* data, unsigned int length) {
        auto* self = static_cast<PngReader*>(closure);
        // m_at never passes the end, so the subtraction cannot wrap. A request that cannot be met
        // in full is an error, not a short read.
        if (self->m_bytes.size() - self->m_at < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, self->m_bytes.data() + self->m_at, length);
        self->m_at += length;
        return CAIRO_STATUS_SUCCESS;
    }
};

std::shared_ptr<Bitmap> DecodePng(std::span<const BYTE> bytes, bool alpha) {
    PngReader reader{bytes};
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(&PngReader::Read, &reader);
    // On failure cairo returns a surface in an error state rather than null, so the status has to
    // be asked.
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        return nullptr;
    }
    auto bitmap = std::make_shared<Bitmap>(cairo_image_surface_get_width(png), cairo_image_surface_get_height(png),
                                           alpha ? 32 : 24, alpha);
    cairo_t* cr = cairo_create(bitmap->m_surface);
    // SOURCE copies colour and alpha as they are; the default operator would blend the image over
    // the new surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(png);
    return bitmap;
}

std::shared_ptr<Bitmap> DecodeBmp(std::span<const BYTE> bytes, bool alpha) {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        // Resources hold a BMP without this file header, so it is skipped when present and both
        // forms continue alike.
        if (bytes.size() < 14) return nullptr;
        bytes = bytes.subspan(14);  // the pixel offset is recomputed from the header below
    }
    if (bytes.size() < 40) return nullptr;
    const BYTE* h = bytes.data();
    const uint32_t headerSize = U32(h);
    const int32_t width = static_cast<int32_t>(U32(h + 4));
    const int32_t rawHeight = static_cast<int32_t>(U32(h + 8));
    const int bpp = U16(h + 14);
    const uint32_t compression = U32(h + 16);
    uint32_t colors = U32(h + 32);
    // The limits on height also rule out the smallest int32, which could not be negated below.
    if (headerSize < 40 || headerSize > bytes.size() || width <= 0 || width > 16384 || rawHeight == 0 ||
        rawHeight < -16384 || rawHeight > 16384 || compression != 0)
        return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return nullptr;
    // A positive height means that the last row is stored first: with height 3, output row 0 reads
    // stored row 2.
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;
    // Zero stands for the full palette, 16 entries at 4 bits per pixel.
    if (bpp <= 8 && colors == 0) colors = 1u << bpp;
    if (bpp > 8) colors = 0;
    if (colors > 256) return nullptr;
    const size_t paletteAt = headerSize;
    const size_t pixelsAt = paletteAt + colors * 4;
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
    // so 16 bytes for 15 of data.
    const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    // The palette end is tested first, so that the subtraction after it cannot wrap.
    if (pixelsAt > bytes.size() || stride * static_cast<size_t>(height) > bytes.size() - pixelsAt) return nullptr;

    auto bitmap = std::make_shared<Bitmap>(width, height, bpp, alpha && bpp == 32);
    // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards.
    cairo_surface_flush(bitmap->m_surface);
    unsigned char* out = cairo_image_surface_get_data(bitmap->m_surface);
    const int outStride = cairo_image_surface_get_stride(bitmap->m_surface);
    for (int y = 0; y < height; ++y) {
        const BYTE* row = bytes.data() + pixelsAt + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
        auto* dest = reinterpret_cast<uint32_t*>(out + y * outStride);
        for (int x = 0; x < width; ++x) {
            uint32_t pixel;
            if (bpp <= 8) {
                const int perByte = 8 / bpp;
                const BYTE b = row[x / perByte];
                // The leftmost pixel is in the highest bits: at 4 bits per pixel, x = 0 shifts by
                // 4 and x = 1 by 0.
                const int shift = (perByte - 1 - x % perByte) * bpp;
                const uint32_t index = (b >> shift) & ((1u << bpp) - 1);
                // An index past a short palette takes its last entry, which keeps the read inside
                // the checked range.
                const BYTE* entry = bytes.data() + paletteAt + 4 * std::min<uint32_t>(index, colors - 1);
                pixel = 0xFF000000u | (entry[2] << 16) | (entry[1] << 8) | entry[0];
            } else if (bpp == 24) {
                const BYTE* p = row + 3 * x;
                pixel = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
            } else {
                const BYTE* p = row + 4 * x;
                // Without alpha the fourth byte is ignored and the pixel is opaque. With it, a
                // channel of 200 at alpha 128 is stored as 200 * 128 / 255 = 100.
                const uint32_t a = alpha ? p[3] : 255;
                // Cairo keeps premultiplied colour.
                pixel = (a << 24) | ((p[2] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[0] * a / 255);
            }
            dest[x] = pixel;
        }
    }
    cairo_surface_mark_dirty(bitmap->m_surface);
    return bitmap;
}

}  // namespace

std::shared_ptr<Bitmap> DecodeImage(std::span<const BYTE> bytes, bool alpha) {
    static const BYTE kPng[] = {0x89, 'P', 'N', 'G'};
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), kPng, 4) == 0) return DecodePng(bytes, alpha);
    return DecodeBmp(bytes, alpha);
}

}  // namespace qm::gdi

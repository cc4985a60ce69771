// The standard icons of message boxes and windows, drawn in the classic look.
#include "platform/ui/gdi/DrawingLibraries.h"

#include <cmath>
#include <mutex>

#include "platform/base/Resources.h"
#include "platform/ui/gdi/FontMap.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/ImageHandles.h"

namespace qm::gdi {
namespace {

// Draws the five classic system icons with cairo and pango, and separately looks up image bytes
// among the program's resources. StandardIcon maps a numeric id to a cache slot; on first use it
// has Draw paint a 32 by 32 bitmap, wraps that in an icon handle and keeps it. Disc and Glyph
// paint on the cairo context Draw passes them and leave their colour set in it, so later steps set
// their own.
constexpr int kSize = 32;

// Centres the text by its measured size: a layout 12 wide and 26 high starts at (10, 3). The
// position is in the context's current coordinates, so a translation made by the caller moves the
// glyph too.
void Glyph(cairo_t* cr, const char* text, double r, double g, double b, int pixels) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* d = pango_font_description_from_string("DejaVu Serif Bold");
    pango_font_description_set_absolute_size(d, pixels * PANGO_SCALE);
    pango_layout_set_font_description(layout, d);
    pango_layout_set_text(layout, text, -1);
    int w, h;
    pango_layout_get_pixel_size(layout, &w, &h);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_move_to(cr, (kSize - w) / 2.0, (kSize - h) / 2.0);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(d);
    g_object_unref(layout);
}

void Disc(cairo_t* cr, double r, double g, double b) {
    // Half of the one-pixel outline lies outside the radius of 14.5, so the disc reaches from 1 to
    // 31 and stays inside the icon.
    cairo_arc(cr, 16, 16, 14.5, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

std::shared_ptr<Bitmap> Draw(int id) {
    auto image = std::make_shared<Bitmap>(kSize, kSize, 32, true);
    cairo_t* cr = cairo_create(image->m_surface);
    switch (id) {
        case 32513:  // error: a red disc with a white cross
            Disc(cr, 0.85, 0, 0);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_set_line_width(cr, 3.5);
            // Each move starts a new subpath, so one stroke draws both arms with no line joining
            // them.
            cairo_move_to(cr, 10, 10), cairo_line_to(cr, 22, 22);
            cairo_move_to(cr, 22, 10), cairo_line_to(cr, 10, 22);
            cairo_stroke(cr);
            break;
        case 32514:  // question
            Disc(cr, 1, 1, 1);
            Glyph(cr, "?", 0, 0, 0.8, 22);
            break;
        case 32515:  // exclamation: a yellow triangle
            cairo_move_to(cr, 16, 2), cairo_line_to(cr, 30.5, 29.5), cairo_line_to(cr, 1.5, 29.5);
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, 1, 0.9, 0);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            // Moves the glyph's centre from y 16 down to 19, into the wider part of the triangle.
            cairo_translate(cr, 0, 3);
            Glyph(cr, "!", 0, 0, 0, 20);
            break;
        case 32516:  // information
            Disc(cr, 1, 1, 1);
            Glyph(cr, "i", 0, 0, 0.8, 22);
            break;
        default:  // application: a small window
            // Half-pixel corners let the one-pixel outline cover whole pixels: the left edge at
            // 3.5 fills column 3 to 4.
            cairo_rectangle(cr, 3.5, 5.5, 25, 21);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            cairo_rectangle(cr, 4, 6, 24, 5);
            cairo_set_source_rgb(cr, 0.04, 0.14, 0.42);
            cairo_fill(cr);
            break;
    }
    cairo_destroy(cr);
    cairo_surface_flush(image->m_surface);
    return image;
}

}  // namespace

HICON StandardIcon(LPCWSTR id) {
    const auto value = static_cast<int>(reinterpret_cast<ULONG_PTR>(id));
    if (value < 32512 || value > 32516) return nullptr;
    static std::mutex mutex;
    static HICON icons[5] = {};
    // Held while drawing as well, so two threads cannot both fill the same slot.
    std::lock_guard lock(mutex);
    HICON& icon = icons[value - 32512];
    if (!icon) {
        icon = IconFromImage(Draw(value));
        FindObject(icon)->m_stock = true;  // shared: DestroyIcon leaves it
    }
    return icon;
}

// Finds integer names only; a string name or an unknown id gives an empty span.
std::span<const BYTE> ImageResource(HINSTANCE instance, LPCWSTR name, UINT type) {
    if (!IS_INTRESOURCE(name)) return {};
    const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    const auto kind = type == IMAGE_ICON ? qm::res::ImageKind::Icon : qm::res::ImageKind::Bitmap;
    const qm::res::ImageResource* image = qm::res::FindImage(instance, id, kind);
    return image ? image->bytes : std::span<const BYTE>{};
}

}  // namespace qm::gdi

/*
 * Redirects calls to cairo, pango and glib through one lazily loaded library by giving each
 * function a macro of its own name. The macros come after the library headers, so the declarations
 * there are read unchanged and still supply the types. A macro takes effect only where its name is
 * followed by parentheses, so taking a function's address bypasses it. The last entry,
 * g_utf8_skip, is data rather than a function: it takes no arguments and looks its table up once,
 * on first use.
 */
#pragma once
// Pango, cairo and glib, included after the platform's types: glib defines
// TRUE and FALSE as macros, which would break the platform's constants of
// the same names. The macros are dropped again; the constants have the same
// values.
//
// The libraries are loaded at the first drawing call, not at program start
// (see LazyLibrary.h): every function the platform and its tests call is
// named below and goes through the loaded library. Include this header,
// never the libraries' own, so that each call is one of these; a function
// missing here fails to link.
#include "platform/base/Types.h"

#include <cairo-xcb.h>
#include <pango/pangocairo.h>

#undef TRUE
#undef FALSE

#include "platform/base/LazyLibrary.h"

namespace qm::gdi {
// Pango's cairo binding, and through it pango, cairo and glib.
LazyLibrary& DrawingLibraries();
}  // namespace qm::gdi

// Yields the function itself, and the entries below add the argument list. The name is not
// expanded again inside its own macro, and the leading :: lets the macros work from any namespace.
#define QM_DRAWING(name) QM_LAZY_FUNCTION(::qm::gdi::DrawingLibraries(), name)

// Replays a path taken with cairo_copy_path; that copy is freed with cairo_path_destroy.
#define cairo_append_path(...) QM_DRAWING(cairo_append_path)(__VA_ARGS__)
#define cairo_arc(...) QM_DRAWING(cairo_arc)(__VA_ARGS__)
// Only ever shrinks the clip and uses up the current path; cairo_save and cairo_restore bring a
// wider clip back.
#define cairo_clip(...) QM_DRAWING(cairo_clip)(__VA_ARGS__)
#define cairo_close_path(...) QM_DRAWING(cairo_close_path)(__VA_ARGS__)
#define cairo_copy_path(...) QM_DRAWING(cairo_copy_path)(__VA_ARGS__)
// Each context made here needs a cairo_destroy, including those returned by DeviceContext::Begin.
#define cairo_create(...) QM_DRAWING(cairo_create)(__VA_ARGS__)
#define cairo_destroy(...) QM_DRAWING(cairo_destroy)(__VA_ARGS__)
#define cairo_fill(...) QM_DRAWING(cairo_fill)(__VA_ARGS__)
// Keeps the path for a following stroke, whereas cairo_fill clears it.
#define cairo_fill_preserve(...) QM_DRAWING(cairo_fill_preserve)(__VA_ARGS__)
#define cairo_font_options_create(...) QM_DRAWING(cairo_font_options_create)(__VA_ARGS__)
#define cairo_font_options_destroy(...) QM_DRAWING(cairo_font_options_destroy)(__VA_ARGS__)
#define cairo_font_options_set_antialias(...) QM_DRAWING(cairo_font_options_set_antialias)(__VA_ARGS__)
#define cairo_font_options_set_hint_metrics(...) QM_DRAWING(cairo_font_options_set_hint_metrics)(__VA_ARGS__)
#define cairo_font_options_set_hint_style(...) QM_DRAWING(cairo_font_options_set_hint_style)(__VA_ARGS__)
// The pattern is borrowed from the context, so it isn't destroyed by the caller.
#define cairo_get_source(...) QM_DRAWING(cairo_get_source)(__VA_ARGS__)
#define cairo_image_surface_create(...) QM_DRAWING(cairo_image_surface_create)(__VA_ARGS__)
#define cairo_image_surface_create_from_png(...) QM_DRAWING(cairo_image_surface_create_from_png)(__VA_ARGS__)
#define cairo_image_surface_create_from_png_stream(...) QM_DRAWING(cairo_image_surface_create_from_png_stream)(__VA_ARGS__)
// Direct pixel access needs cairo_surface_flush before it and cairo_surface_mark_dirty after a
// change, or cairo may work with stale contents.
#define cairo_image_surface_get_data(...) QM_DRAWING(cairo_image_surface_get_data)(__VA_ARGS__)
#define cairo_image_surface_get_height(...) QM_DRAWING(cairo_image_surface_get_height)(__VA_ARGS__)
// Rows are this many bytes apart, which can be more than the width needs, so step by it and not by
// the width.
#define cairo_image_surface_get_stride(...) QM_DRAWING(cairo_image_surface_get_stride)(__VA_ARGS__)
#define cairo_image_surface_get_width(...) QM_DRAWING(cairo_image_surface_get_width)(__VA_ARGS__)
#define cairo_line_to(...) QM_DRAWING(cairo_line_to)(__VA_ARGS__)
#define cairo_move_to(...) QM_DRAWING(cairo_move_to)(__VA_ARGS__)
#define cairo_new_path(...) QM_DRAWING(cairo_new_path)(__VA_ARGS__)
#define cairo_paint(...) QM_DRAWING(cairo_paint)(__VA_ARGS__)
#define cairo_path_destroy(...) QM_DRAWING(cairo_path_destroy)(__VA_ARGS__)
#define cairo_pattern_set_filter(...) QM_DRAWING(cairo_pattern_set_filter)(__VA_ARGS__)
#define cairo_rectangle(...) QM_DRAWING(cairo_rectangle)(__VA_ARGS__)
#define cairo_region_contains_point(...) QM_DRAWING(cairo_region_contains_point)(__VA_ARGS__)
// Returns a separate region with its own cairo_region_destroy; SaveDC depends on that.
#define cairo_region_copy(...) QM_DRAWING(cairo_region_copy)(__VA_ARGS__)
#define cairo_region_create(...) QM_DRAWING(cairo_region_create)(__VA_ARGS__)
#define cairo_region_create_rectangle(...) QM_DRAWING(cairo_region_create_rectangle)(__VA_ARGS__)
#define cairo_region_destroy(...) QM_DRAWING(cairo_region_destroy)(__VA_ARGS__)
#define cairo_region_get_extents(...) QM_DRAWING(cairo_region_get_extents)(__VA_ARGS__)
#define cairo_region_get_rectangle(...) QM_DRAWING(cairo_region_get_rectangle)(__VA_ARGS__)
// This and the other combining calls below change their first region in place, so copy a region
// that must stay as it is.
#define cairo_region_intersect(...) QM_DRAWING(cairo_region_intersect)(__VA_ARGS__)
#define cairo_region_intersect_rectangle(...) QM_DRAWING(cairo_region_intersect_rectangle)(__VA_ARGS__)
#define cairo_region_is_empty(...) QM_DRAWING(cairo_region_is_empty)(__VA_ARGS__)
// Zero means an empty region. It also bounds the index for cairo_region_get_rectangle, as in
// DeviceContext::Begin.
#define cairo_region_num_rectangles(...) QM_DRAWING(cairo_region_num_rectangles)(__VA_ARGS__)
#define cairo_region_subtract(...) QM_DRAWING(cairo_region_subtract)(__VA_ARGS__)
#define cairo_region_subtract_rectangle(...) QM_DRAWING(cairo_region_subtract_rectangle)(__VA_ARGS__)
#define cairo_region_union_rectangle(...) QM_DRAWING(cairo_region_union_rectangle)(__VA_ARGS__)
#define cairo_restore(...) QM_DRAWING(cairo_restore)(__VA_ARGS__)
// Must be balanced by a cairo_restore on the same context.
#define cairo_save(...) QM_DRAWING(cairo_save)(__VA_ARGS__)
#define cairo_scale(...) QM_DRAWING(cairo_scale)(__VA_ARGS__)
#define cairo_set_antialias(...) QM_DRAWING(cairo_set_antialias)(__VA_ARGS__)
#define cairo_set_fill_rule(...) QM_DRAWING(cairo_set_fill_rule)(__VA_ARGS__)
#define cairo_set_line_cap(...) QM_DRAWING(cairo_set_line_cap)(__VA_ARGS__)
#define cairo_set_line_join(...) QM_DRAWING(cairo_set_line_join)(__VA_ARGS__)
#define cairo_set_line_width(...) QM_DRAWING(cairo_set_line_width)(__VA_ARGS__)
#define cairo_set_operator(...) QM_DRAWING(cairo_set_operator)(__VA_ARGS__)
#define cairo_set_source_rgb(...) QM_DRAWING(cairo_set_source_rgb)(__VA_ARGS__)
// The offset is in user space, so the translation set by DeviceContext::Begin applies to it too.
#define cairo_set_source_surface(...) QM_DRAWING(cairo_set_source_surface)(__VA_ARGS__)
#define cairo_stroke(...) QM_DRAWING(cairo_stroke)(__VA_ARGS__)
// The result shares its pixels with the parent surface: drawing into one shows in the other.
#define cairo_surface_create_for_rectangle(...) QM_DRAWING(cairo_surface_create_for_rectangle)(__VA_ARGS__)
#define cairo_surface_destroy(...) QM_DRAWING(cairo_surface_destroy)(__VA_ARGS__)
#define cairo_surface_finish(...) QM_DRAWING(cairo_surface_finish)(__VA_ARGS__)
#define cairo_surface_flush(...) QM_DRAWING(cairo_surface_flush)(__VA_ARGS__)
#define cairo_surface_mark_dirty(...) QM_DRAWING(cairo_surface_mark_dirty)(__VA_ARGS__)
// Creation calls report failure through this status, not through a null surface.
#define cairo_surface_status(...) QM_DRAWING(cairo_surface_status)(__VA_ARGS__)
#define cairo_surface_write_to_png(...) QM_DRAWING(cairo_surface_write_to_png)(__VA_ARGS__)
#define cairo_translate(...) QM_DRAWING(cairo_translate)(__VA_ARGS__)
#define cairo_xcb_surface_create(...) QM_DRAWING(cairo_xcb_surface_create)(__VA_ARGS__)
// Cairo isn't told when an X window is resized, so its surface needs the new size from here.
#define cairo_xcb_surface_set_size(...) QM_DRAWING(cairo_xcb_surface_set_size)(__VA_ARGS__)
// For strings glib or pango allocated, such as the one MeasureMetrics gets from
// pango_font_description_to_string.
#define g_free(...) QM_DRAWING(g_free)(__VA_ARGS__)
// Releases layouts, contexts and font maps; descriptions, metrics and attribute lists have release
// functions of their own.
#define g_object_unref(...) QM_DRAWING(g_object_unref)(__VA_ARGS__)
// Invalid or cut-off input gives a very large unsigned value, so the `< 0x250` test in
// SetLatinRuns counts it as not Latin.
#define g_utf8_get_char_validated(...) QM_DRAWING(g_utf8_get_char_validated)(__VA_ARGS__)
#define pango_attr_font_desc_new(...) QM_DRAWING(pango_attr_font_desc_new)(__VA_ARGS__)
// The list takes ownership of the attribute. Its start and end indexes are byte offsets into the
// UTF-8 text, not character counts.
#define pango_attr_list_insert(...) QM_DRAWING(pango_attr_list_insert)(__VA_ARGS__)
#define pango_attr_list_new(...) QM_DRAWING(pango_attr_list_new)(__VA_ARGS__)
#define pango_attr_list_unref(...) QM_DRAWING(pango_attr_list_unref)(__VA_ARGS__)
// The rise is in pango units, hence the factor PANGO_SCALE in SetLatinRuns.
#define pango_attr_rise_new(...) QM_DRAWING(pango_attr_rise_new)(__VA_ARGS__)
#define pango_attr_strikethrough_new(...) QM_DRAWING(pango_attr_strikethrough_new)(__VA_ARGS__)
#define pango_attr_underline_new(...) QM_DRAWING(pango_attr_underline_new)(__VA_ARGS__)
#define pango_cairo_context_set_font_options(...) QM_DRAWING(pango_cairo_context_set_font_options)(__VA_ARGS__)
#define pango_cairo_context_set_resolution(...) QM_DRAWING(pango_cairo_context_set_resolution)(__VA_ARGS__)
#define pango_cairo_create_layout(...) QM_DRAWING(pango_cairo_create_layout)(__VA_ARGS__)
// Makes a new map instead of the shared default; ThreadContext uses it to keep pango objects on
// one thread.
#define pango_cairo_font_map_new(...) QM_DRAWING(pango_cairo_font_map_new)(__VA_ARGS__)
#define pango_cairo_show_layout(...) QM_DRAWING(pango_cairo_show_layout)(__VA_ARGS__)
#define pango_cairo_show_layout_line(...) QM_DRAWING(pango_cairo_show_layout_line)(__VA_ARGS__)
#define pango_context_get_metrics(...) QM_DRAWING(pango_context_get_metrics)(__VA_ARGS__)
#define pango_context_set_language(...) QM_DRAWING(pango_context_set_language)(__VA_ARGS__)
#define pango_font_description_copy(...) QM_DRAWING(pango_font_description_copy)(__VA_ARGS__)
#define pango_font_description_free(...) QM_DRAWING(pango_font_description_free)(__VA_ARGS__)
#define pango_font_description_from_string(...) QM_DRAWING(pango_font_description_from_string)(__VA_ARGS__)
#define pango_font_description_new(...) QM_DRAWING(pango_font_description_new)(__VA_ARGS__)
// Takes device units times PANGO_SCALE (1024): an em of 16 pixels is passed as 16384.
#define pango_font_description_set_absolute_size(...) QM_DRAWING(pango_font_description_set_absolute_size)(__VA_ARGS__)
#define pango_font_description_set_family(...) QM_DRAWING(pango_font_description_set_family)(__VA_ARGS__)
#define pango_font_description_set_style(...) QM_DRAWING(pango_font_description_set_style)(__VA_ARGS__)
#define pango_font_description_set_weight(...) QM_DRAWING(pango_font_description_set_weight)(__VA_ARGS__)
#define pango_font_description_to_string(...) QM_DRAWING(pango_font_description_to_string)(__VA_ARGS__)
#define pango_font_map_create_context(...) QM_DRAWING(pango_font_map_create_context)(__VA_ARGS__)
#define pango_font_metrics_get_approximate_char_width(...) QM_DRAWING(pango_font_metrics_get_approximate_char_width)(__VA_ARGS__)
// Metrics come in pango units: 13312 divided by 1024 is 13 pixels.
#define pango_font_metrics_get_ascent(...) QM_DRAWING(pango_font_metrics_get_ascent)(__VA_ARGS__)
#define pango_font_metrics_get_descent(...) QM_DRAWING(pango_font_metrics_get_descent)(__VA_ARGS__)
#define pango_font_metrics_unref(...) QM_DRAWING(pango_font_metrics_unref)(__VA_ARGS__)
// Pango owns the result, so it is not freed.
#define pango_language_from_string(...) QM_DRAWING(pango_language_from_string)(__VA_ARGS__)
#define pango_layout_get_line_count(...) QM_DRAWING(pango_layout_get_line_count)(__VA_ARGS__)
// The line belongs to the layout and must not be used after the layout is changed or released.
#define pango_layout_get_line_readonly(...) QM_DRAWING(pango_layout_get_line_readonly)(__VA_ARGS__)
// Already in whole pixels, so no division by PANGO_SCALE is needed.
#define pango_layout_get_pixel_size(...) QM_DRAWING(pango_layout_get_pixel_size)(__VA_ARGS__)
#define pango_layout_line_get_pixel_extents(...) QM_DRAWING(pango_layout_line_get_pixel_extents)(__VA_ARGS__)
#define pango_layout_new(...) QM_DRAWING(pango_layout_new)(__VA_ARGS__)
#define pango_layout_set_attributes(...) QM_DRAWING(pango_layout_set_attributes)(__VA_ARGS__)
#define pango_layout_set_ellipsize(...) QM_DRAWING(pango_layout_set_ellipsize)(__VA_ARGS__)
#define pango_layout_set_font_description(...) QM_DRAWING(pango_layout_set_font_description)(__VA_ARGS__)
#define pango_layout_set_single_paragraph_mode(...) QM_DRAWING(pango_layout_set_single_paragraph_mode)(__VA_ARGS__)
// The length is in bytes; -1, as in TextWidth, means up to the terminator.
#define pango_layout_set_text(...) QM_DRAWING(pango_layout_set_text)(__VA_ARGS__)
// Also in pango units, with -1 for no limit; wrapping and ellipsizing need a width set here to
// have an effect.
#define pango_layout_set_width(...) QM_DRAWING(pango_layout_set_width)(__VA_ARGS__)
#define pango_layout_set_wrap(...) QM_DRAWING(pango_layout_set_wrap)(__VA_ARGS__)
// A table glib's character macros read.
#define g_utf8_skip \
    ([]() { \
        static const gchar* const table = \
            *static_cast<const gchar* const*>(::qm::gdi::DrawingLibraries().Symbol("g_utf8_skip")); \
        return table; \
    }())

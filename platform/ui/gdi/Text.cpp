// Text output and measurement with pango.
#include "platform/ui/gdi/DrawingLibraries.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/UiText.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/FontMap.h"
#include "platform/ui/gdi/Gdi.h"

namespace qm::gdi {
namespace {

// Draws and measures text for device contexts and reports on their fonts. A call finds its DC and
// the facts of its font, then MakeLayout turns the text into a pango layout that the caller must
// release. Drawing goes through ShowLines, which spaces lines by the font's own ascent, descent
// and gap rather than by pango's line heights, so the height DrawTextW computes matches what it
// draws. Callers' text is UTF-16, while pango works in UTF-8 bytes. In TextView a negative count
// means the text ends at its terminating zero.
std::u16string_view TextView(LPCWSTR text, int count) {
    if (!text) return {};
    return count < 0 ? std::u16string_view(text) : std::u16string_view(text, static_cast<size_t>(count));
}

int CellHeight(const FontInfo& font) { return font.m_ascent + font.m_descent; }

// The height of `lines` lines of text: the cells and the gaps between them.
int LinesHeight(const FontInfo& font, int lines) {
    // Three lines with a cell of 13 and a gap of 2 take 39 + 4 = 43. The max keeps zero lines from
    // giving a negative gap.
    return lines * CellHeight(font) + std::max(lines - 1, 0) * font.m_lineGap;
}

// A pango layout of one text in the DC's font; `underlineAt` (UTF-16 index)
// underlines one character, for a mnemonic.
PangoLayout* MakeLayout(const FontInfo& font, std::u16string_view text, int underlineAt = -1) {
    PangoLayout* layout = pango_layout_new(ThreadContext());
    pango_layout_set_font_description(layout, font.m_description);
    const std::string shown = ShownText(font, text);
    pango_layout_set_text(layout, shown.data(), static_cast<int>(shown.size()));
    PangoAttrList* attrs = pango_attr_list_new();
    SetLatinRuns(font, shown, attrs);
    // A new attribute spans the whole text unless its range is set, and the list takes ownership
    // of it.
    if (font.m_underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.m_strikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    if (underlineAt >= 0 && static_cast<size_t>(underlineAt) < text.size()) {
        PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_LOW);
        // Pango ranges count bytes, so the text before the mnemonic goes through the same
        // conversion as the whole text and its length is taken. If two characters before it become
        // three bytes, index 2 turns into start 3.
        a->start_index = static_cast<guint>(ShownText(font, text.substr(0, static_cast<size_t>(underlineAt))).size());
        a->end_index = static_cast<guint>(ShownText(font, text.substr(0, static_cast<size_t>(underlineAt) + 1)).size());
        pango_attr_list_insert(attrs, a);
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    return layout;
}

int LineWidth(PangoLayoutLine* line) {
    PangoRectangle logical;
    // The logical width counts the advance of spaces too, which the inked area would miss.
    pango_layout_line_get_pixel_extents(line, nullptr, &logical);
    return logical.width;
}

// Draws the lines of a layout: line i has its top at `top + i * pitch`, its
// left at what `leftOf(width)` says. Fills each line's cell first in opaque mode.
template <class LeftOf>
void ShowLines(const DeviceContext& dc, cairo_t* cr, PangoLayout* layout, const FontInfo& font, int top,
               LeftOf&& leftOf) {
    const int cell = CellHeight(font);
    const int lines = pango_layout_get_line_count(layout);
    for (int i = 0; i < lines; ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
        const int width = LineWidth(line);
        const int x = leftOf(width);
        const int y = top + i * (cell + font.m_lineGap);
        // Only the cell is filled; the gap between two lines keeps what was there before.
        if (dc.m_state.m_bkMode == OPAQUE && width > 0) {
            cairo_rectangle(cr, x, y, width, cell);
            SetColor(cr, dc.m_state.m_bkColor);
            cairo_fill(cr);
        }
        SetColor(cr, dc.m_state.m_textColor);
        // Pango places a single line by its baseline, so the ascent is added to the top of the
        // cell.
        cairo_move_to(cr, x, y + font.m_ascent);
        pango_cairo_show_layout_line(cr, line);
    }
}

const FontInfo& DcFont(const DeviceContext& dc) { return FontFor(dc.CurrentFont().m_logFont); }

// A DrawText label without its mnemonic marks: "&&" is "&", "&x" underlines x.
std::u16string StripPrefixes(std::u16string_view text, int& underlineAt) {
    std::u16string out;
    underlineAt = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        // The index kept for the underline counts in the output, and the first mark wins: "&Save
        // && &Quit" becomes "Save & Quit" with index 0. A lone "&" at the very end has nothing to
        // mark and is copied as it is.
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&' && underlineAt < 0) underlineAt = static_cast<int>(out.size());
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace
}  // namespace qm::gdi

using qm::gdi::DeviceContext;

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT*) {
    DeviceContext* dc = qm::gdi::FindDc(hdc);
    if (!dc) return FALSE;
    const qm::gdi::FontInfo& font = qm::gdi::DcFont(*dc);
    auto view = qm::gdi::TextView(text, static_cast<int>(count));
    PangoLayout* layout = qm::gdi::MakeLayout(font, view);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    int width, height;
    pango_layout_get_pixel_size(layout, &width, &height);
    const UINT align = dc->m_state.m_textAlign;
    const bool current = align & TA_UPDATECP;
    // With TA_UPDATECP the DC's current position replaces the coordinates passed in.
    if (current) x = dc->m_state.m_position.x, y = dc->m_state.m_position.y;
    // TA_CENTER contains the TA_RIGHT bit, so all its bits are compared before right alignment is
    // tried. TA_BASELINE and TA_BOTTOM overlap in the same way below.
    if ((align & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (align & TA_RIGHT)
        x -= width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        y -= font.m_ascent;
    else if (align & TA_BOTTOM)
        y -= qm::gdi::CellHeight(font);
    cairo_t* cr = dc->Begin();
    if (rect && (options & ETO_CLIPPED)) {
        cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        cairo_clip(cr);
    }
    // This fills the caller's rectangle whatever the background mode; ShowLines fills behind the
    // text itself when the mode is opaque.
    if (rect && (options & ETO_OPAQUE)) {
        cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        qm::gdi::SetColor(cr, dc->m_state.m_bkColor);
        cairo_fill(cr);
    }
    qm::gdi::ShowLines(*dc, cr, layout, font, y, [&](int) { return x; });
    cairo_destroy(cr);
    g_object_unref(layout);
    // Text 25 wide drawn at 40 leaves the position at 65 when left-aligned, and at its left edge,
    // 15, when right-aligned.
    if (current) dc->m_state.m_position.x = (align & TA_RIGHT) ? x : x + width;
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
    // The count becomes unsigned for the next call, and TextView would take a negative one as a
    // request to read up to the terminating zero.
    if (count < 0) return FALSE;
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

// Prepares the label, lays it out, measures it, and then either reports the size or draws it. The
// result is the distance from the top of the rectangle to the bottom of the text.
int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    DeviceContext* dc = qm::gdi::FindDc(hdc);
    if (!dc || !rect) return 0;
    const qm::gdi::FontInfo& font = qm::gdi::DcFont(*dc);
    auto view = qm::gdi::TextView(text, count);
    int underlineAt = -1;
    std::u16string label = (format & DT_NOPREFIX) ? std::u16string(view) : qm::gdi::StripPrefixes(view, underlineAt);
    if (format & DT_HIDEPREFIX) underlineAt = -1;
    const bool single = (format & DT_SINGLELINE) != 0;
    // Each break is replaced by one space, not removed, so the length stays the same and
    // underlineAt still points at its character.
    if (single)  // line breaks show as nothing on one line
        std::replace_if(label.begin(), label.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
    PangoLayout* layout = qm::gdi::MakeLayout(font, label, underlineAt);
    // A negative width must not reach pango, where -1 means no limit.
    const int rectWidth = std::max<LONG>(rect->right - rect->left, 0);
    pango_layout_set_single_paragraph_mode(layout, single);
    // Wrapping wins over an ellipsis when both are asked for, and DT_SINGLELINE turns wrapping
    // off. A word too long for a line is broken inside.
    if ((format & DT_WORDBREAK) && !single) {
        pango_layout_set_width(layout, rectWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
        pango_layout_set_width(layout, rectWidth * PANGO_SCALE);
        pango_layout_set_ellipsize(layout, (format & DT_PATH_ELLIPSIS) ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
    }
    const int lines = label.empty() ? 1 : pango_layout_get_line_count(layout);
    const int textHeight = qm::gdi::LinesHeight(font, lines);
    int widest = 0;
    for (int i = 0; i < pango_layout_get_line_count(layout); ++i)
        widest = std::max(widest, qm::gdi::LineWidth(pango_layout_get_line_readonly(layout, i)));

    // Measuring only: the right and bottom edges are moved to fit the text, and nothing is drawn.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        g_object_unref(layout);
        return textHeight;
    }
    int top = rect->top;
    if (single && (format & DT_VCENTER))
        top = rect->top + (rect->bottom - rect->top - textHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        top = rect->bottom - textHeight;
    cairo_t* cr = dc->Begin();
    if (!(format & DT_NOCLIP)) {
        cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        cairo_clip(cr);
    }
    qm::gdi::ShowLines(*dc, cr, layout, font, top, [&](int width) -> int {
        // Each line is centred by its own width: one 40 wide in a rectangle 100 wide starts 30 in.
        if (format & DT_CENTER) return rect->left + (rectWidth - width) / 2;
        if (format & DT_RIGHT) return rect->right - width;
        return rect->left;
    });
    cairo_destroy(cr);
    g_object_unref(layout);
    return top - rect->top + textHeight;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size) {
    DeviceContext* dc = qm::gdi::FindDc(hdc);
    if (!dc || !size || count < 0) return FALSE;
    const qm::gdi::FontInfo& font = qm::gdi::DcFont(*dc);
    PangoLayout* layout = qm::gdi::MakeLayout(font, qm::gdi::TextView(text, count));
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    int width, height;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    *size = SIZE{count == 0 ? 0 : width, qm::gdi::CellHeight(font)};
    return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW metrics) {
    DeviceContext* dc = qm::gdi::FindDc(hdc);
    if (!dc || !metrics) return FALSE;
    const LOGFONTW& lf = dc->CurrentFont().m_logFont;
    const qm::gdi::FontInfo& font = qm::gdi::FontFor(lf);
    TEXTMETRICW tm{};
    tm.tmHeight = qm::gdi::CellHeight(font);
    tm.tmAscent = font.m_ascent;
    tm.tmDescent = font.m_descent;
    tm.tmInternalLeading = font.m_internalLeading;
    tm.tmExternalLeading = font.m_lineGap;
    tm.tmAveCharWidth = font.m_aveCharWidth;
    tm.tmMaxCharWidth = font.m_maxCharWidth;
    // A font made without a stated weight is reported as normal weight.
    tm.tmWeight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    // As on Windows, the low bit set means a variable pitch.
    tm.tmPitchAndFamily = static_cast<BYTE>(((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH ? 0 : 1) | 0x06);
    tm.tmCharSet = lf.lfCharSet;
    *metrics = tm;
    return TRUE;
}

int GetTextFaceW(HDC hdc, int count, LPWSTR face) {
    DeviceContext* dc = qm::gdi::FindDc(hdc);
    if (!dc) return 0;
    const std::u16string name(dc->CurrentFont().m_logFont.lfFaceName);
    // Without a buffer the result is the size one would need, terminating zero included.
    if (!face) return static_cast<int>(name.size()) + 1;
    return qm::ui::CopyText(name, face, count);
}

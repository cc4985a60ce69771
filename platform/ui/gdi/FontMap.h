#pragma once
// Inside the drawing layer: a LOGFONT as a pango font, through one table of
// the face names the programs use. Fonts are kept per thread (pango objects
// are not shared between threads).
#include "platform/ui/gdi/DrawingLibraries.h"

#include <string>
#include <string_view>

#include "platform/ui/gdi/GdiTypes.h"

namespace qm::gdi {

struct FontInfo {
    PangoFontDescription* m_description = nullptr;  // owned by the cache
    bool m_symbol = false;     // Latin letters show as Greek ones
    bool m_underline = false;
    bool m_strikeOut = false;
    // Cell metrics in whole pixels, as GetTextMetrics gives them; lines of
    // text are laid out with them, so measuring and drawing agree.
    int m_ascent = 0;
    int m_descent = 0;
    int m_internalLeading = 0;
    // Added between the lines of a text of several lines: the Japanese
    // stand-ins fill their whole cell with ink, so their lines would touch.
    int m_lineGap = 0;
    int m_aveCharWidth = 0;
    int m_maxCharWidth = 0;
    // A Japanese face's Latin letters: their font (owned by the cache) and
    // how many pixels above the cell's baseline they sit.
    PangoFontDescription* m_latin = nullptr;
    int m_latinRise = 0;
};

// The font for a LOGFONT, made once per thread.
const FontInfo& FontFor(const LOGFONTW& logFont);
// The calling thread's pango context (96 DPI, grey-scale anti-aliasing).
PangoContext* ThreadContext();
// Gives the Latin letters of `shown` (UTF-8) the font's Latin face, when it
// has one.
void SetLatinRuns(const FontInfo& font, std::string_view shown, PangoAttrList* attrs);
// The text as the font shows it: UTF-8, Greek letters for "Symbol".
std::string ShownText(const FontInfo& font, std::u16string_view text);

}  // namespace qm::gdi

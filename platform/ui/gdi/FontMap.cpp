// Face names to installed families, and font metrics from pango.
#include "platform/ui/gdi/FontMap.h"

#include "platform/ui/gdi/DrawingLibraries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/ui/UiText.h"

namespace qm::gdi {
namespace {

// Japanese text always finds a face: the CJK family closes every list.
constexpr const char* kSans = "Liberation Sans,DejaVu Sans,Noto Sans CJK JP";
constexpr const char* kMono = "Liberation Mono,DejaVu Sans Mono,Noto Sans Mono CJK JP";
constexpr const char* kSerif = "Liberation Serif,DejaVu Serif,Noto Serif CJK JP";
constexpr const char* kGothic = "Noto Sans CJK JP,DejaVu Sans";
constexpr const char* kGothicMono = "Noto Sans Mono CJK JP,DejaVu Sans Mono";

struct Face {
    const char16_t* m_name;
    const char* m_families;
    // The cell (ascent plus descent) of the face it stands in for, in ems,
    // so dialog sizes come out as designed; 0 keeps the family's own. The
    // Japanese faces put the baseline where the CJK family's em box has it
    // (0.88 em from its top), so marks at the top of a kana keep their ink.
    double m_cell;
    double m_ascent;
    // Where a Japanese face takes its Latin letters from: the family the
    // English faces use, sized and set on the baseline as an English face of
    // the same height has them, so their tails stay inside the one-em cell.
    // Kana and kanji keep the CJK family. nullptr keeps the family's own.
    const char* m_latin = nullptr;
};

// The least distance of two lines of a stand-in face, in ems.
constexpr double kLinePitch = 1.125;

// Case is ignored in the names.
const Face kFaces[] = {
    {u"MS Shell Dlg", kSans, 0, 0},
    {u"MS Shell Dlg 2", kSans, 0, 0},
    {u"MS Sans Serif", kSans, 0, 0},
    {u"Microsoft Sans Serif", kSans, 0, 0},
    {u"Tahoma", kSans, 0, 0},
    {u"Arial", kSans, 0, 0},
    {u"Segoe UI", kSans, 0, 0},
    {u"System", kSans, 0, 0},
    {u"MS UI Gothic", kGothic, 1.0, 0.88, kSans},
    {u"MS Gothic", kGothic, 1.0, 0.88, kSans},
    {u"MS PGothic", kGothic, 1.0, 0.88, kSans},
    {u"Meiryo", kGothic, 0, 0},
    {u"Consolas", kMono, 0, 0},
    {u"Courier", kMono, 0, 0},
    {u"Courier New", kMono, 0, 0},
    // Asked for by name on Japanese systems, where it is a Japanese face: a
    // Latin family's shorter ascent would clip the kana's marks.
    {u"Terminal", kGothicMono, 1.0, 0.88, kMono},
    {u"Fixedsys", kMono, 0, 0},
    {u"Lucida Console", kMono, 0, 0},
    {u"Times New Roman", kSerif, 0, 0},
    {u"Symbol", kSans, 0, 0},
};

const Face* FindFace(const std::u16string& name) {
    for (const Face& face : kFaces)
        if (ui::EqualsIgnoreCase(name, face.m_name)) return &face;
    return nullptr;
}

const char* FamiliesByPitch(BYTE pitchAndFamily) {
    if ((pitchAndFamily & 0x3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN) return kMono;
    if ((pitchAndFamily & 0xF0) == FF_ROMAN) return kSerif;
    return kSans;
}

struct Metrics {
    int ascent, descent, approxWidth;
};

struct Cache {
    PangoContext* m_context = nullptr;
    std::unordered_map<std::string, std::unique_ptr<FontInfo>> m_fonts;
    // Metrics by font description: measuring is most of a new font's cost,
    // and fonts of one family share the measure of the family's own cell.
    std::unordered_map<std::string, Metrics> m_metrics;
    ~Cache() {
        for (auto& [key, font] : m_fonts) {
            pango_font_description_free(font->m_description);
            if (font->m_latin) pango_font_description_free(font->m_latin);
        }
        if (m_context) g_object_unref(m_context);
    }
};
thread_local Cache t_cache;

int Pixels(int pangoUnits) { return static_cast<int>(std::lround(pangoUnits / double(PANGO_SCALE))); }

Metrics MeasureMetrics(PangoFontDescription* description) {
    char* named = pango_font_description_to_string(description);
    std::string key(named);
    g_free(named);
    auto known = t_cache.m_metrics.find(key);
    if (known != t_cache.m_metrics.end()) return known->second;
    PangoFontMetrics* m =
        pango_context_get_metrics(ThreadContext(), description, pango_language_from_string("en"));
    Metrics out{pango_font_metrics_get_ascent(m), pango_font_metrics_get_descent(m),
                pango_font_metrics_get_approximate_char_width(m)};
    pango_font_metrics_unref(m);
    t_cache.m_metrics.emplace(std::move(key), out);
    return out;
}

int TextWidth(PangoFontDescription* description, const char* text) {
    PangoLayout* layout = pango_layout_new(ThreadContext());
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, text, -1);
    int width, height;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return width;
}

// The family's own cell (ascent plus descent) in ems.
double OwnCell(PangoFontDescription* description) {
    pango_font_description_set_absolute_size(description, 100.0 * PANGO_SCALE);
    Metrics m = MeasureMetrics(description);
    return (m.ascent + m.descent) / (100.0 * PANGO_SCALE);
}

// Sizes the description for a LOGFONT height and gives its em in pixels.
// Negative heights are the character (em) height, positive ones the cell
// height (`cellRatio` ems); 0 is a default cell of 16 pixels.
double SetHeight(PangoFontDescription* description, LONG lfHeight, double cellRatio) {
    const LONG height = lfHeight == 0 ? 16 : lfHeight;
    const double em = height < 0 ? -height : std::max(1.0, height / cellRatio);
    pango_font_description_set_absolute_size(description, std::max(1.0, std::round(em)) * PANGO_SCALE);
    return em;
}

std::unique_ptr<FontInfo> MakeFont(const LOGFONTW& lf) {
    auto font = std::make_unique<FontInfo>();
    std::u16string name(lf.lfFaceName, std::char_traits<char16_t>::length(lf.lfFaceName));
    const Face* face = FindFace(name);
    font->m_symbol = lf.lfCharSet == SYMBOL_CHARSET || ui::EqualsIgnoreCase(name, u"Symbol");
    font->m_underline = lf.lfUnderline != 0;
    font->m_strikeOut = lf.lfStrikeOut != 0;

    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, face ? face->m_families : FamiliesByPitch(lf.lfPitchAndFamily));
    const int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 100, 1000);
    pango_font_description_set_weight(d, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(d, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

    const double em = SetHeight(d, lf.lfHeight, face && face->m_cell > 0 ? face->m_cell : OwnCell(d));
    font->m_description = d;

    Metrics m = MeasureMetrics(d);
    if (face && face->m_cell > 0) {
        const int cell = static_cast<int>(std::lround(em * face->m_cell));
        font->m_ascent = static_cast<int>(std::lround(em * face->m_ascent));
        font->m_descent = cell - font->m_ascent;
        font->m_lineGap = std::max(0, static_cast<int>(std::lround(em * kLinePitch)) - cell);
    } else {
        font->m_ascent = Pixels(m.ascent);
        font->m_descent = Pixels(m.descent);
    }
    if (face && face->m_latin) {
        PangoFontDescription* latin = pango_font_description_copy(d);
        pango_font_description_set_family(latin, face->m_latin);
        SetHeight(latin, lf.lfHeight, OwnCell(latin));
        // Raised so that the Latin descent ends where the cell does.
        font->m_latinRise = std::max(0, Pixels(MeasureMetrics(latin).descent) - font->m_descent);
        font->m_latin = latin;
    }
    font->m_internalLeading = std::max(0, font->m_ascent + font->m_descent - static_cast<int>(std::lround(em)));
    font->m_aveCharWidth = std::max(1, Pixels(m.approxWidth));
    font->m_maxCharWidth = std::max(font->m_aveCharWidth, TextWidth(d, "W"));
    return font;
}

std::string Key(const LOGFONTW& lf) {
    LOGFONTW copy{};
    std::memcpy(&copy, &lf, sizeof(copy));
    // Only the name up to its terminator counts.
    size_t n = std::char_traits<char16_t>::length(lf.lfFaceName);
    std::fill(copy.lfFaceName + n, copy.lfFaceName + LF_FACESIZE, u'\0');
    copy.lfFaceName[LF_FACESIZE - 1] = 0;
    return std::string(reinterpret_cast<const char*>(&copy), sizeof(copy));
}

// The Greek letters that the Latin ones stand for in the Symbol encoding.
char16_t SymbolLetter(char16_t c) {
    static const char16_t upper[] = u"ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ";
    static const char16_t lower[] = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";
    if (c >= u'A' && c <= u'Z') return upper[c - u'A'];
    if (c >= u'a' && c <= u'z') return lower[c - u'a'];
    return c;
}

}  // namespace

PangoContext* ThreadContext() {
    if (!t_cache.m_context) {
        // A font map of the thread's own: pango objects stay on one thread.
        PangoFontMap* map = pango_cairo_font_map_new();
        t_cache.m_context = pango_font_map_create_context(map);
        g_object_unref(map);
        pango_cairo_context_set_resolution(t_cache.m_context, 96);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        pango_cairo_context_set_font_options(t_cache.m_context, options);
        cairo_font_options_destroy(options);
        pango_context_set_language(t_cache.m_context, pango_language_from_string("en"));
    }
    return t_cache.m_context;
}

const FontInfo& FontFor(const LOGFONTW& logFont) {
    std::string key = Key(logFont);
    auto it = t_cache.m_fonts.find(key);
    if (it != t_cache.m_fonts.end()) return *it->second;
    auto font = MakeFont(logFont);
    return *t_cache.m_fonts.emplace(std::move(key), std::move(font)).first->second;
}

void SetLatinRuns(const FontInfo& font, std::string_view shown, PangoAttrList* attrs) {
    if (!font.m_latin) return;
    auto addRun = [&](size_t start, size_t end) {
        PangoAttribute* face = pango_attr_font_desc_new(font.m_latin);
        face->start_index = static_cast<guint>(start);
        face->end_index = static_cast<guint>(end);
        pango_attr_list_insert(attrs, face);
        if (font.m_latinRise <= 0) return;
        PangoAttribute* rise = pango_attr_rise_new(font.m_latinRise * PANGO_SCALE);
        rise->start_index = face->start_index;
        rise->end_index = face->end_index;
        pango_attr_list_insert(attrs, rise);
    };
    const char* const begin = shown.data();
    const char* const end = begin + shown.size();
    const char* runStart = nullptr;
    for (const char* p = begin; p < end; p = g_utf8_next_char(p)) {
        // Basic Latin, Latin-1 and the Latin extensions.
        const bool latin = g_utf8_get_char_validated(p, end - p) < 0x250;
        if (latin && !runStart) runStart = p;
        if (!latin && runStart) {
            addRun(static_cast<size_t>(runStart - begin), static_cast<size_t>(p - begin));
            runStart = nullptr;
        }
    }
    if (runStart) addRun(static_cast<size_t>(runStart - begin), shown.size());
}

std::string ShownText(const FontInfo& font, std::u16string_view text) {
    std::u16string shown(text);
    if (font.m_symbol) std::transform(shown.begin(), shown.end(), shown.begin(), SymbolLetter);
    return ui::Utf8FromWide(shown);
}

}  // namespace qm::gdi

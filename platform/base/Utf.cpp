/*
 * Converts between UTF-8 and UTF-16 one code point at a time and finds places where text can be
 * cut or stepped through without splitting a character. Each whole-string conversion loops over a
 * decoder, which moves the position on, and an appender for the other encoding. Malformed input
 * never stops a conversion: it becomes kReplacement and sets a flag. The appenders do not check
 * their code point and rely on the decoders for a valid one.
 */
#include "platform/base/Utf.h"

namespace qm::utf {

// pos must be inside the text. invalid is only ever set, never cleared, so one flag can serve a
// whole loop.
char32_t DecodeUtf8(std::string_view text, size_t& pos, bool& invalid) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;       // overlong
        if (lead == 0xED) hi = 0x9F;       // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;       // overlong
        if (lead == 0xF4) hi = 0x8F;       // above U+10FFFF
    } else {
        ++pos;
        invalid = true;
        return kReplacement;
    }
    // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
    size_t i = pos + 1;
    for (int k = 1; k < length; ++k, ++i) {
        unsigned char b = i < text.size() ? byte(i) : 0;
        bool ok = i < text.size() && (k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF));
        if (!ok) {
            // Stops at the offending byte without consuming it, so E2 41 gives a replacement and
            // then the letter A. pos has still moved past the lead, so a caller's loop always
            // ends.
            pos = i;
            invalid = true;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos = i;
    return cp;
}

char32_t DecodeUtf16(std::u16string_view text, size_t& pos, bool& invalid) {
    char16_t unit = text[pos++];
    if (unit < 0xD800 || unit > 0xDFFF) return unit;
    if (unit <= 0xDBFF && pos < text.size() && text[pos] >= 0xDC00 && text[pos] <= 0xDFFF) {
        char16_t low = text[pos++];
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
    }
    // An unpaired surrogate uses up one unit; the unit after it is decoded on its own.
    invalid = true;
    return kReplacement;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

std::u16string Utf8ToUtf16(std::string_view text, bool* invalid) {
    std::u16string out;
    // Enough room: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    bool bad = false;
    for (size_t pos = 0; pos < text.size();) AppendUtf16(out, DecodeUtf8(text, pos, bad));
    if (invalid) *invalid = bad;
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text, bool* invalid) {
    std::string out;
    // A single unit needs at most three bytes, and a surrogate pair needs four for its two units.
    out.reserve(text.size() * 3);
    bool bad = false;
    for (size_t pos = 0; pos < text.size();) AppendUtf8(out, DecodeUtf16(text, pos, bad));
    if (invalid) *invalid = bad;
    return out;
}

// Returns the longest length up to max that does not end inside a character. For "a" followed by
// E2 82 AC and max 3, the lead E2 at index 1 needs 4 bytes in all, so the result is 1.
size_t CharBoundary(std::string_view text, size_t max) {
    size_t end = max < text.size() ? max : text.size();
    // Find the lead byte of the last character and see whether it is whole.
    size_t lead = end;
    while (lead > 0 && end - lead < 4 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return end;
    unsigned char b = static_cast<unsigned char>(text[lead - 1]);
    size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return (length > 1 && lead - 1 + length > end) ? lead - 1 : end;
}

size_t CharBoundary(std::u16string_view text, size_t max) {
    size_t end = max < text.size() ? max : text.size();
    // A high surrogate at the end would lose its partner, so it is left out.
    if (end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) return end - 1;
    return end;
}

// True when at falls between the two halves of a pair; the start and end of the text never do.
bool InsidePair(std::u16string_view text, size_t at) {
    return at > 0 && at < text.size() && text[at - 1] >= 0xD800 && text[at - 1] <= 0xDBFF && text[at] >= 0xDC00 &&
           text[at] <= 0xDFFF;
}

size_t PreviousChar(std::u16string_view text, size_t at) {
    if (at > text.size()) at = text.size();
    if (at == 0) return 0;
    // With a pair at units 1 and 2, going back from 3 finds position 2 inside the pair and lands
    // on 1.
    return InsidePair(text, at - 1) ? at - 2 : at - 1;
}

size_t NextChar(std::u16string_view text, size_t at) {
    if (at >= text.size()) return text.size();
    return InsidePair(text, at + 1) ? at + 2 : at + 1;
}

}  // namespace qm::utf

/*
 * Converts between an objective's optical fields and their fixed-width code text. Encoding checks
 * ranges before it prints, and decoding checks the length and each character before it converts,
 * so the conversions themselves need no error path.
 */
#include "SDK/core/ObjectiveCodeText.h"

#include <cmath>
#include <cstdio>

#include "SDK/core/CodeText.h"

namespace {

constexpr LONG kLargestIndex = 35;
constexpr double kLargestField = 0xFFF;

bool IsCodeChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The scaled value as the text keeps it (plus 0.5, truncated), or -1 when it
// does not fit three hexadecimal digits.
long Scaled(double value, double scale) {
    // Adding 0.5 before truncating rounds to the nearest step: an aperture of 0.95 at scale 1000
    // gives 950.5, kept as 950 and printed as "3B6".
    const double scaled = value * scale + 0.5;
    // The bounds apply after the 0.5 is added, so a scaled value just under 4095.5 still fits as
    // FFF and one slightly below zero becomes 0. Checking for a finite number first keeps the cast
    // defined.
    if (!std::isfinite(scaled) || scaled < 0.0 || scaled >= kLargestField + 1.0) return -1;
    return static_cast<long>(scaled);
}

LONG Hex(std::string_view digits) {
    // The view is not null-terminated, so its digits are copied into a terminated wide string for
    // HexToLong.
    std::u16string wide(digits.begin(), digits.end());
    return HexToLong(reinterpret_cast<const WCHAR*>(wide.c_str()), static_cast<int>(digits.size()));
}

}  // namespace

std::optional<std::string> EncodeObjectiveCode(const ObjectiveFields& f) {
    if (f.model < 0 || f.model > kLargestIndex || f.type < 0 || f.type > kLargestIndex) return std::nullopt;
    if (f.condenserType < 0 || f.condenserType > 0xF) return std::nullopt;
    const long magnification = Scaled(f.magnification, 10.0);
    const long distance = Scaled(f.workingDistance, 100.0);
    const long aperture = Scaled(f.numericalAperture, 1000.0);
    if (magnification < 0 || distance < 0 || aperture < 0) return std::nullopt;
    // One character more than the code, for the terminating null; the checks above keep each field
    // at its width.
    char text[kObjectiveCodeLength + 1];
    std::snprintf(text, sizeof text, "%c%c%03lX%03lX%03lX%01X%c", IndexToCodeChar(f.model),
                  IndexToCodeChar(f.type), magnification, distance, aperture,
                  static_cast<unsigned>(f.condenserType), DicPositionToChar(f.dicPrismPosition));
    return std::string(text);
}

std::optional<ObjectiveFields> DecodeObjectiveCode(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    // From here on the fixed positions below can be indexed without further length checks.
    if (text.size() != kObjectiveCodeLength) return std::nullopt;
    if (!IsCodeChar(text[0]) || !IsCodeChar(text[1])) return std::nullopt;
    for (std::size_t i = 2; i <= 11; ++i)
        if (!IsHexDigit(text[i])) return std::nullopt;
    if (text[12] != '0' && text[12] != 'A' && text[12] != 'B') return std::nullopt;
    ObjectiveFields f;
    f.model = CodeCharToIndex(text[0]);
    f.type = CodeCharToIndex(text[1]);
    // Undoes the scaling: "1F4" is 500, a magnification of 50.0.
    f.magnification = Hex(text.substr(2, 3)) / 10.0;
    f.workingDistance = Hex(text.substr(5, 3)) / 100.0;
    f.numericalAperture = Hex(text.substr(8, 3)) / 1000.0;
    f.condenserType = Hex(text.substr(11, 1));
    f.dicPrismPosition = CharToDicPosition(text[12]);
    return f;
}

#pragma once
// The 13-character text in which the controller keeps an objective's optical
// data ("%01c%01c%03X%03X%03X%01X%01c"): model and type as code characters,
// magnification x10, working distance x100 and numerical aperture x1000 as
// three hexadecimal digits each, the condenser type as one, and the DIC prism
// position as 'A', 'B' or '0'. Both directions are checked: a value that
// would not fit its field is refused rather than widen the text, and a text
// that is not exactly such a text is refused rather than read as zeros.
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

inline constexpr std::size_t kObjectiveCodeLength = 13;

struct ObjectiveFields {
    LONG model = 0;
    LONG type = 0;
    double magnification = 0.0;
    double workingDistance = 0.0;
    double numericalAperture = 0.0;
    LONG condenserType = 0;
    LONG dicPrismPosition = 0;
};

// The code text of the fields; nullopt when one lies outside what its field
// holds: model or type outside 0 to 35 (the code characters that read back),
// a scaled value outside 0 to 0xFFF (or not a number), a condenser type
// outside 0 to 15. A DIC prism position other than 1 or 2 is written '0'.
std::optional<std::string> EncodeObjectiveCode(const ObjectiveFields& fields);

// The fields of a code text; nullopt unless the text is exactly 13
// characters (trailing blanks and line ends aside), each within its field's
// alphabet. Reads nothing past the text's end.
std::optional<ObjectiveFields> DecodeObjectiveCode(std::string_view text);

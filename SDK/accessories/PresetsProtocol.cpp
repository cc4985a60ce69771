/*
 * Translates preset numbers and readings into fixed-column controller text and back. Encoders and
 * decoders rely on the same tables and column positions, so a change on one side needs its match
 * on the other. Nothing is remembered between calls: lamp types come in as arguments, and a text
 * must be decoded with the types it was encoded with, because they decide which characters carry
 * the meaning. A mode definition can stay ambiguous after DecodeModeDefinition; its flag then
 * tells the caller to settle it with SharedDefinitionMode.
 */
#include "SDK/accessories/PresetsProtocol.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/base/Format.h"

namespace qm::presets {

namespace {

// The nine mode characters of optional modes 1 to 11, with and without the
// interlock; six '0' follow them in a definition.
struct DefinitionRow {
    const char* withInterlock;
    const char* withoutInterlock;
};
// The row index is the optional mode minus one, so the order is fixed. Rows 5 and 7, like rows 6
// and 8, differ only in their interlocked text.
constexpr DefinitionRow kDefinitions[] = {
    {"1111A1100", "1010A0100"},  // 1 BrightFieldEpiDia
    {"1140A1100", "1040A0100"},  // 2 BrightFieldEpi
    {"1111B1100", "1010B0100"},  // 3 DarkFieldEpiDia
    {"1140B1100", "1040B0100"},  // 4 DarkFieldEpi
    {"1111C1111", "1010C0100"},  // 5 DICEpiDia
    {"1140C1111", "1040C0100"},  // 6 DICEpi
    {"1111C1100", "1010C0100"},  // 7 Fluorescence1EpiDia
    {"1140C1100", "1040C0100"},  // 8 Fluorescence1Epi
    {"1111D1100", "1010D0100"},  // 9 Fluorescence2EpiDia
    {"1140D1100", "1040D0100"},  // 10 Fluorescence2Epi
    {"4011A1100", "4010A0100"},  // 11 OptionalObservationDia
};
constexpr long kFirstDic = 5;
constexpr long kFirstFluorescence1 = 7;

// The index is the lamp preset number, and LampPresetOf searches the same table for the reverse
// lookup, so the order matters and a pair may occur just once. Preset 5 is {3, 1}: reflected not
// used, transmitted on.
constexpr LampStates kLampPresets[] = {{1, 3}, {1, 0}, {1, 1}, {3, 3}, {3, 0}, {3, 1}, {0, 3}, {0, 0}, {0, 1}};

// Integer parts toward zero, kept within a long's reach.
int Truncated(double value) {
    // NaN is unequal to itself. It and values beyond an int must be caught before the cast, whose
    // result would be undefined for them.
    if (!(value == value)) return 0;
    if (value >= INT_MAX) return INT_MAX;
    if (value <= INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Illuminant choices per lamp: 0 Mem, 1 Off, 2 None.
enum Illuminant { kMem = 0, kOff = 1, kNone = 2 };
// The state character and the extra character of a lamp.
void EncodeLamp(std::string& text, std::size_t at, int choice, long lampType) {
    static const char kOther[3][2] = {{'1', '0'}, {'0', '0'}, {'A', '0'}};
    // Type 4 writes 'A' first for both Off and None, so only the second character tells them
    // apart; DecodeLamp therefore reads at + 1 for this type.
    static const char kType4[3][2] = {{'1', '2'}, {'A', '0'}, {'A', 'A'}};
    const char(&pair)[2] = lampType == 4 ? kType4[choice] : kOther[choice];
    text[at] = pair[0];
    text[at + 1] = pair[1];
}
int DecodeLamp(std::string_view text, std::size_t at, long lampType) {
    const char c = text[lampType == 4 ? at + 1 : at];
    if (c == (lampType == 4 ? '2' : '1')) return kMem;
    if (c == '0') return kOff;
    if (c == 'A') return kNone;
    return -1;
}

// The last `width` characters of a field that came out longer.
std::string Field(std::string text, std::size_t width) {
    // Dropping leading characters keeps the later fields in their columns: "123456" in a width of
    // five becomes "23456".
    return text.size() > width ? text.substr(text.size() - width) : text;
}
std::string LampField(double value, long lampType) {
    // The literal 1 fills the fifth column after a four-column number, so 3.2 becomes "   31".
    // Adding 0.5 before truncating rounds non-negative values to the nearest integer.
    if (lampType == 4) return Field(Format("%4d1", Truncated(value + 0.5)), 5);
    if (lampType >= 5 && lampType <= 7) return Field(Format("%5d", Truncated(value + 0.5)), 5);
    return Field(Format("%5.1lf", value), 5);
}
double NumberIn(std::string_view reply, std::size_t at, std::size_t width) {
    // substr throws when its start lies past the end. The copy below gives strtod the terminating
    // zero that a view lacks, and text that is no number reads as 0.
    if (at >= reply.size()) return 0.0;
    return std::strtod(std::string(reply.substr(at, width)).c_str(), nullptr);
}
const char* DefaultLampField(long lampType) {
    if (lampType == 1 || lampType == 2) return "  9.0";
    if (lampType == 4) return "   31";
    if (lampType >= 5 && lampType <= 7) return "   75";
    return "    0";
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}
bool At(std::string_view text, std::size_t at, char c) { return at < text.size() && text[at] == c; }

}  // namespace

bool IsObservationMode(long mode) { return mode >= 1 && mode <= 12 && mode != 6; }
bool IsUserMode(long mode) { return mode >= 7 && mode <= 12; }

std::optional<int> PresetUnit(long accessory, UnitColumn column) {
    switch (accessory) {
        case 2: case 3: case 11: return 3;
        case 4: case 5: return 5;
        case 7: return 7;
        case 8:
            if (column == UnitColumn::User) return std::nullopt;
            return 8;
        // Accessory 9 has its own unit only for the interlock; in the other columns it shares 0xA
        // with accessory 10.
        case 9: return column == UnitColumn::Interlock ? 9 : 0xA;
        case 10: return 0xA;
        default: return std::nullopt;
    }
}

char ObjectiveCharacter(long position) {
    return IsObjectivePosition(position) ? static_cast<char>('A' + position - 1) : '1';
}

std::optional<std::string> ModeDefinitionCommand(long mode, long optionalMode, bool interlock, long position) {
    if (optionalMode == 0) return Format("cMCS%X:0000000000000000", static_cast<unsigned>(mode));
    if (optionalMode < 1 || optionalMode > 11) return std::nullopt;
    const DefinitionRow& row = kDefinitions[optionalMode - 1];
    // One objective character, nine from the table and six zeros make sixteen. Mode 10 with
    // optional mode 2, interlock and position 1 gives "cMCSA:A1140A1100000000".
    return Format("cMCS%X:%c%s000000", static_cast<unsigned>(mode), ObjectiveCharacter(position),
                  interlock ? row.withInterlock : row.withoutInterlock);
}

ModeDefinition DecodeModeDefinition(std::string_view ten) {
    ModeDefinition result;
    if (ten.empty()) return result;
    const char objective = ten[0];
    if (objective >= 'A' && objective <= 'E') result.position = objective - 'A' + 1;
    // The comparisons below are exact, so a text that is not ten characters long leaves
    // optionalMode at -1, although position may already be set.
    const std::string_view nine = ten.substr(1);
    if (nine == "000000000") {
        result.optionalMode = 0;
        return result;
    }
    for (long mode = 1; mode <= 11; ++mode) {
        const DefinitionRow& row = kDefinitions[mode - 1];
        if (nine == row.withInterlock) {
            result.optionalMode = mode;
            result.interlock = 1;
            return result;
        }
        if (nine == row.withoutInterlock) {
            // The DIC rows without interlock equal the Fluorescence 1 rows.
            const bool shared = mode == kFirstDic || mode == kFirstDic + 1;
            // Row 5 is reached before row 7, so "1010C0100" matches at mode 5 and is reported as 5
            // + (7 - 5) = 7 with the flag set.
            result.optionalMode = shared ? mode + (kFirstFluorescence1 - kFirstDic) : mode;
            result.dicOrFluorescence = shared;
            return result;
        }
    }
    return result;
}

long SharedDefinitionMode(long fluorescenceMode, bool dicCube) {
    // Meant for a 7 or 8 that was decoded with dicOrFluorescence set, which a DIC cube turns into
    // 5 or 6. The mode is not checked, so another one would be shifted by two as well.
    return dicCube ? fluorescenceMode - (kFirstFluorescence1 - kFirstDic) : fluorescenceMode;
}

std::optional<LampStates> LampStatesOf(long lampPreset) {
    if (lampPreset < 0 || lampPreset > 8) return std::nullopt;
    return kLampPresets[lampPreset];
}

std::optional<long> LampPresetOf(int reflected, int transmitted) {
    for (long preset = 0; preset <= 8; ++preset)
        if (kLampPresets[preset].reflected == reflected && kLampPresets[preset].transmitted == transmitted)
            return preset;
    return std::nullopt;
}

std::string LampValueText(double value, long lampType) {
    // An LED value of 74.6 becomes (74 + 10) / 10.0 = 8.4 and is sent as " 8.4".
    if (lampType >= 5) value = (Truncated(value) + 10) / 10.0;
    return Format("%4.1lf", value);
}
std::string ApertureValueText(double value) { return Format("%3.1lf", value); }
std::string FocusValueText(double value) { return Format("%8d", Truncated(value)); }
std::string NdFilterValueText(double value) { return Format("%4d", Truncated(value)); }
std::string StepsValueText(long steps) { return Format("%6ld", steps); }

std::string PresetString(long mode, long illuminant, long aperture, long filterPosition, long epiLampType,
                         long diaLampType) {
    std::string text = "0000AA0000000000";
    if (illuminant >= 0 && illuminant <= 8) {
        // The number is 3 * reflected + transmitted, so 5 splits into 1 (Off) and 2 (None): "A0AA"
        // when both lamps are type 4, "00A0" when neither is. Outside 0 to 8 the four lamp
        // characters stay '0'.
        EncodeLamp(text, 0, static_cast<int>(illuminant / 3), epiLampType);
        EncodeLamp(text, 2, static_cast<int>(illuminant % 3), diaLampType);
    }
    // The numbering is crossed: choice 1 is written '2' and choice 2 is written '1', while
    // anything else keeps the 'A'. DecodePresetString undoes the same swap.
    if (aperture == 1) text[5] = '2';
    if (aperture == 2) text[5] = '1';
    switch (mode) {
        case 1: text[4] = '1'; break;
        case 2: text[4] = '2'; break;
        case 3: case 4: text[4] = '3'; break;
        case 5: text[4] = '4'; break;
        default: text[4] = filterPosition >= 2 && filterPosition <= 4 ? static_cast<char>('0' + filterPosition) : '1';
    }
    return text;
}

std::optional<PresetChoices> DecodePresetString(std::string_view text, long epiLampType, long diaLampType) {
    if (text.size() < 6) return std::nullopt;
    // Illuminant and aperture stay -1 and the filter position stays 0 when their characters are
    // not recognised; one unreadable lamp is enough to leave the illuminant unset.
    PresetChoices choices{-1, -1, 0};
    const int reflected = DecodeLamp(text, 0, epiLampType);
    const int transmitted = DecodeLamp(text, 2, diaLampType);
    if (reflected >= 0 && transmitted >= 0) choices.illuminant = 3 * reflected + transmitted;
    switch (text[5]) {
        case '1': choices.aperture = 2; break;
        case '2': choices.aperture = 1; break;
        case 'A': choices.aperture = 0; break;
        default: break;
    }
    if (text[4] >= '1' && text[4] <= '4') choices.filterPosition = text[4] - '0';
    return choices;
}

std::string DefaultPresetString(long mode) {
    switch (mode) {
        case 1: return "120011";
        case 2: return "120021";
        case 4: return "120031";
        case 5: return "120041";
        default: return "AAAAAA";
    }
}

bool PresetStringIsDefault(long mode, std::string_view preset) {
    auto litLamps = [&](std::string_view end) {
        // Only characters 0 and 2 and the ending count, so "100011" passes for mode 1 just as
        // "120011" does. Strings that are too short fail instead of being read past their end.
        return At(preset, 0, '1') && At(preset, 2, '0') && EndsWith(preset, end);
    };
    switch (mode) {
        case 1: return litLamps("11");
        case 2: return litLamps("21");
        case 3: return true;
        case 4: return litLamps("31");
        case 5: return litLamps("41");
        default: return At(preset, 0, 'A') && At(preset, 2, 'A') && EndsWith(preset, "AA");
    }
}

std::string LastValueText(double epi, double dia, double aperture, long epiLampType, long diaLampType) {
    return LampField(epi, epiLampType) + LampField(dia, diaLampType) + Field(Format("%4.1lf", aperture), 4);
}

LastValues DecodeLastValue(std::string_view reply, long epiLampType, long diaLampType) {
    // A type 4 field is read one character short to leave out the 1 that LampField appends: "
    // 31" gives 3, not 31. Offsets 2, 7 and 12 follow from the two-character prefix and two fields
    // of five.
    return {NumberIn(reply, 2, epiLampType == 4 ? 4 : 5), NumberIn(reply, 7, diaLampType == 4 ? 4 : 5),
            NumberIn(reply, 12, 4)};
}

std::string DefaultLastValue(long epiLampType, long diaLampType) {
    return std::string(DefaultLampField(epiLampType)) + DefaultLampField(diaLampType) + " 1.2";
}

}  // namespace qm::presets

/*
 * Holds the fixed tables that tie a controller type to its rows, and each row to a digit position
 * and the choices allowed there. The dialog fills its lists from these rows, finds the entry for a
 * stored digit with ChoiceForDigit, and passes the finished string through ApplyLampHouseRule
 * before it is stored.
 */
#include "simsetup/AccessoryRows.h"

namespace {

// IsMountedRow knows this table by its address, so a row pointing at an equal copy would lose the
// rule for '1'.
constexpr AccessoryChoice kMounted[] = {{u"Unmounted", u'0'}, {u"Mounted", u'1'}};
constexpr AccessoryChoice kLamps[] = {{u"Unmounted", u'0'}, {u"Internal", u'1'}, {u"KV", u'2'},
                                      {u"EXFO", u'3'},      {u"FX-LUME", u'4'},  {u"LED", u'5'}};
// Digits are skipped here, so an entry's index is not its digit: '4' is entry 3.
constexpr AccessoryChoice kLampsType2[] = {{u"Unmounted", u'0'}, {u"KV", u'2'}, {u"EXFO", u'3'}, {u"FX-LUME", u'4'}};
constexpr AccessoryChoice kFocus[] = {{u"Unmounted", u'0'}, {u"ZKA/ZKB", u'1'}, {u"DA-DA", u'2'}};
// With a single entry, whatever digit is stored selects DA-DA, and saving writes '2'.
constexpr AccessoryChoice kFocusType3[] = {{u"DA-DA", u'2'}};
constexpr AccessoryChoice kNosepiece5[] = {
    {u"Unmounted", u'0'}, {u"Motorized 5 pos.", u'1'}, {u"Intelligent 5 pos.", u'2'}};
constexpr AccessoryChoice kLampsType4[] = {{u"Unmounted", u'0'}, {u"Internal", u'1'},     {u"KV", u'2'},
                                           {u"FX-LUME", u'4'},   {u"Internal LED", u'7'}, {u"KV LED", u'8'}};
constexpr AccessoryChoice kEpiType5[] = {{u"Unmounted", u'0'}, {u"FX-LUME", u'4'}};
constexpr AccessoryChoice kNosepieceType7[] = {{u"Unmounted", u'0'}, {u"Intelligent 5 pos.", u'2'}};

constexpr AccessoryRow kType1[] = {{u"Nosepiece", 0, kMounted}, {u"EPI", 1, kLamps},           {u"DIA", 2, kLamps},
                                   {u"Cube", 3, kMounted},      {u"EpiApertureStop", 4, kMounted}, {u"Focus", 5, kFocus},
                                   {u"DIC", 6, kMounted}};
constexpr AccessoryRow kType2[] = {{u"Nosepiece", 0, kMounted},       {u"EPI", 1, kLampsType2}, {u"DIA", 2, kLampsType2},
                                   {u"Cube", 3, kMounted},            {u"EpiApertureStop", 4, kMounted},
                                   {u"Focus", 5, kFocus},             {u"DIC", 6, kMounted}};
// Focus is the second row but still sets position 5: the position, not the row order, picks the
// digit.
constexpr AccessoryRow kType3[] = {{u"Nosepiece", 0, kMounted}, {u"Focus", 5, kFocusType3}};
constexpr AccessoryRow kType4[] = {{u"Nosepiece", 0, kNosepiece5}, {u"EPI", 1, kLampsType4}, {u"DIA", 2, kLampsType4},
                                   {u"Cube", 3, kMounted},         {u"EpiApertureStop", 4, kMounted}};
constexpr AccessoryRow kType5[] = {{u"Nosepiece", 0, kNosepiece5}, {u"EPI", 1, kEpiType5}};
constexpr AccessoryRow kType7[] = {{u"Nosepiece", 0, kNosepieceType7}};

constexpr ControllerTypeName kTypeNames[] = {{1, u"QM720KR"},  {2, u"QM-XEPO"}, {3, u"DA-DA"},    {4, u"QM720WKR"},
                                             {5, u"QM860PH"},  {6, u"QM-HRBS-N"}, {7, u"QM-OTYK"}};

bool IsMountedRow(const AccessoryRow& row) { return row.choices.data() == kMounted; }

}  // namespace

std::span<const AccessoryRow> AccessoryRowsOf(int type) {
    switch (type) {
        case 1: return kType1;
        case 2: return kType2;
        case 3: return kType3;
        case 4: return kType4;
        case 5:
        case 6: return kType5;
        case 7: return kType7;
        default: return {};
    }
}

int ChoiceForDigit(const AccessoryRow& row, WCHAR digit) {
    if (IsMountedRow(row)) return digit == u'1' ? 1 : 0;
    for (size_t i = 0; i < row.choices.size(); ++i)
        if (row.choices[i].digit == digit) return static_cast<int>(i);
    // A digit the row does not offer selects entry 0. In kLampsType2 a stored '1' therefore shows
    // as Unmounted.
    return 0;
}

void ApplyLampHouseRule(int type, WCHAR* s) {
    // Needs at least three characters. For type 1, "1110..." becomes "1210...", while "1120..."
    // stays as it is.
    if ((type == 1 || type == 2 || type == 4) && s[1] == u'1' && s[2] == u'1') s[1] = u'2';
}

std::span<const ControllerTypeName> ControllerTypeNames() { return kTypeNames; }

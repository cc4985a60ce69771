/*
 * Ties each accessory row to its list text and decides whether a set-up composition contains it. A
 * row with a null word is answered by the mounted flag of its kind, a row with a word by comparing
 * it with the composition's text for that kind. A new kind therefore needs both a row and a case
 * in CompositionHolds, else it is reported as absent.
 */
#include "setupcontrol/wizard/AccessoryTable.h"

#include <string_view>

#include "SDK/core/OrvekQmTypes.h"
#include "setupcontrol/core/SetupStrings.h"

const AccessoryRow kAccessoryRows[kAccessoryRowCount] = {
    {AccessoryNosepiece, IDS_ACCESSORY_NOSEPIECE, nullptr},
    {AccessoryFilterBlockCassette, IDS_ACCESSORY_FILTER_CUBE, nullptr},
    {AccessoryEpiApertureStop, IDS_ACCESSORY_APERTURE_STOP, nullptr},
    {AccessoryEpiLamp, IDS_ACCESSORY_EPI_INNER, u"INNER"},
    {AccessoryEpiLamp, IDS_ACCESSORY_EPI_OUTER, u"OUTER"},
    {AccessoryEpiLamp, IDS_ACCESSORY_EPI_EXFO, u"EXFO"},
    {AccessoryEpiLamp, IDS_ACCESSORY_EPI_FIBER, u"FIBER"},
    {AccessoryDiaLamp, IDS_ACCESSORY_DIA_INNER, u"INNER"},
    {AccessoryDiaLamp, IDS_ACCESSORY_DIA_OUTER, u"OUTER"},
    {AccessoryZDrive, IDS_ACCESSORY_FOCUS_FM, u"FM"},
    {AccessoryZDrive, IDS_ACCESSORY_FOCUS_AF, u"AF"},
    {AccessoryDICPrism, IDS_ACCESSORY_DIC, nullptr},
};

bool CompositionHolds(const SetupComposition& c, const AccessoryRow& row) {
    switch (row.kind) {
        case AccessoryNosepiece: return c.bNosepiece != 0;
        case AccessoryFilterBlockCassette: return c.bFilterCube != 0;
        case AccessoryEpiApertureStop: return c.bApertureStop != 0;
        case AccessoryDICPrism: return c.bDic != 0;
        // The whole word must match, case included: "FIBER" holds for the FIBER row alone, and an
        // empty text for none. Rows of the three kinds compared this way need a non-null word.
        case AccessoryEpiLamp: return std::u16string_view(c.szEpiLamp) == row.word;
        case AccessoryDiaLamp: return std::u16string_view(c.szDiaLamp) == row.word;
        case AccessoryZDrive: return std::u16string_view(c.szFocus) == row.word;
        default: return false;
    }
}

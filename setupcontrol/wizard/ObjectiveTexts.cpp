/*
 * Turns an objective's numbers and names into display texts. Both kinds of objective go through
 * the same number formatters, so equal figures read the same in either. An OptionalObjective comes
 * back as separate fields, while a catalogue entry first has its model, type and DIC names looked
 * up and is then laid out as one list row.
 */
#include "setupcontrol/wizard/ObjectiveTexts.h"

#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/wizard/ListRowLayout.h"
#include "setupcontrol/wizard/PageControls.h"

std::u16string MagnificationNumber(double magnification) {
    return FormatFixed(magnification, theApp.m_Util.DecimalsForValue(magnification, 10));
}

std::u16string MagnificationText(double magnification) { return MagnificationNumber(magnification) + u"x"; }

std::u16string WorkingDistanceText(double workingDistance) {
    return FormatFixed(workingDistance, theApp.m_Util.DecimalsForScale(100));
}

std::u16string NumericalApertureText(double numericalAperture) {
    return FormatFixed(numericalAperture, theApp.m_Util.DecimalsForScale(1000));
}

ObjectiveFields UserObjectiveFields(const OptionalObjective& objective) {
    // The order is that of ObjectiveFields; all seven are strings, so a swap would still compile.
    return {objective.szSeries,
            objective.szType,
            MagnificationText(objective.dMagnification),
            WorkingDistanceText(objective.dWorkingDistance),
            NumericalApertureText(objective.dNumericalAperture),
            objective.szName,
            objective.szDic};
}

std::u16string CatalogueObjectiveRow(const CInfoData& info, const ObjectiveEntry& entry) {
    // Zeroed so that a lookup that writes nothing leaves an empty column.
    WCHAR series[kInfoObjectiveNameCapacity] = {};
    WCHAR type[kInfoObjectiveNameCapacity] = {};
    WCHAR dic[kInfoObjectiveNameCapacity] = {};
    // The capacity goes over in characters, not bytes.
    info.GetObjectiveModelName(entry.nModel, series, std::size(series));
    info.GetObjectiveTypeName(entry.nType, type, std::size(type));
    info.GetObjectiveDicName(entry.nDicPosition, dic, std::size(dic));
    return CListRowLayout::Objective().Build({series, type, MagnificationText(entry.dMagnification),
                                              WorkingDistanceText(entry.dWorkingDistance),
                                              NumericalApertureText(entry.dNumericalAperture), entry.szName, dic});
}

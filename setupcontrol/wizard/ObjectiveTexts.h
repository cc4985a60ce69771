#pragma once
// How an objective reads on the objective pages: its magnification,
// working distance and numerical aperture as texts, and its list row.
#include <array>
#include <string>

#include "setupcontrol/core/InfoData.h"
#include "setupcontrol/core/SetupRecord.h"

// Series, type, magnification, working distance, numerical aperture, name, DIC.
using ObjectiveFields = std::array<std::u16string, 7>;

// "%.*f" with the decimals the value needs in tenths (0 or 1).
std::u16string MagnificationNumber(double magnification);
// The same followed by "x".
std::u16string MagnificationText(double magnification);
std::u16string WorkingDistanceText(double workingDistance);
std::u16string NumericalApertureText(double numericalAperture);

ObjectiveFields UserObjectiveFields(const OptionalObjective& objective);
// The catalogue objective's row of the Objective list.
std::u16string CatalogueObjectiveRow(const CInfoData& info, const ObjectiveEntry& entry);

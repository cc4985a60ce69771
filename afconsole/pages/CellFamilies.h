#pragma once
// The five cell setting pages, one entry each.
#include "afconsole/pages/CellSettingPage.h"

extern const CellFamily kGainControlCells;
extern const CellFamily kAfDepthOfFieldCells;
extern const CellFamily kIndicatorDepthOfFieldCells;
extern const CellFamily kCcdModeCells;
extern const CellFamily kContrastRatioCells;

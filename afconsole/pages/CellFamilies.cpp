/*
 * Supplies the constant entries that make one shared page class serve several settings. A value's
 * index in its array is also its button's offset from IDC_CUS_CELL_VALUE1, so the arrays must keep
 * the order of the buttons in the dialog templates.
 */
#include "afconsole/pages/CellFamilies.h"

namespace {
constexpr int kOnOff[] = {1, 0};
// Hundredths of the depth of field.
constexpr int kDepths[] = {25, 30, 40, 50, 60, 70, 80, 90, 100};
constexpr int kCcdModes[] = {0, 10};
// The contrast ratio's one button takes its value from the edit.
constexpr int kContrastSet[] = {0};
constexpr const char16_t* kPressJapanese = u"STEP3 設定したいボタンを押してください";
constexpr const char16_t* kCcdCaptionsJapanese[] = {u"標準モード", u"低反射率モード"};
}  // namespace

using Text = CellFamily::Text;

const CellFamily kGainControlCells{1, 18, 3, kOnOff, Text::OnOff, true, u"STEP3 [ON]または[OFF]ボタンを押してください", {}};
const CellFamily kAfDepthOfFieldCells{2, 19, 3, kDepths, Text::DepthOfField, false, kPressJapanese, {}};
const CellFamily kIndicatorDepthOfFieldCells{3, 20, 3, kDepths, Text::DepthOfField, false, kPressJapanese, {}};
// With a single row the selected cell always counts as method 1, so writes from this page carry
// method 1.
const CellFamily kCcdModeCells{4, 22, 1, kCcdModes, Text::CcdMode, false, kPressJapanese, kCcdCaptionsJapanese};
const CellFamily kContrastRatioCells{5, 23, 3, kContrastSet, Text::Percent, false,
                                    u"STEP3 コントラスト比を設定してください。", {}};

#pragma once
// Calibration, step 2: jog to the focus position and reserve it.
#include "afconsole/pages/FocusStepPage.h"

inline constexpr qm::console::Caption kTab08Japanese[] = {
    {IDC_STEP_TITLE, u"キャリブレーション STEP2"}, {IDC_STEP_GROUP1, u"設定条件"},
    {IDC_STEP_SET, u"セットアップ予約"},           {IDC_MIC_CAPTION, u"検鏡法"},
    {IDC_OBJECTIVE_CAPTION, u"対物レンズ"}};

class Tab08 : public FocusStepPage {
public:
    enum { IDD = IDD_TAB08 };
    Tab08() : FocusStepPage(IDD, kTab08Japanese) {}
};

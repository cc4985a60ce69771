#pragma once
// Focus information, step 3: jog to the focus position and reserve it.
#include "afconsole/pages/FocusStepPage.h"

inline constexpr qm::console::Caption kTab05Japanese[] = {
    {IDC_STEP_TITLE, u"ピント情報の設定 STEP3"}, {IDC_STEP_GROUP1, u"設定条件"},  {IDC_STEP_SET, u"セットアップ予約"},
    {IDC_RECIPE_CAPTION, u"レシピ"},             {IDC_MIC_CAPTION, u"検鏡法"}, {IDC_OBJECTIVE_CAPTION, u"対物レンズ"}};

class Tab05 : public FocusStepPage {
public:
    enum { IDD = IDD_TAB05 };
    Tab05() : FocusStepPage(IDD, kTab05Japanese) {}
};

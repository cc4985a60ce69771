/*
 * Supplies the dialog resource, eight control ids and the Japanese captions that turn the shared
 * MicAddressPage into this step's page; the class adds no handlers of its own.
 */
#pragma once
// Focus information, step 2: observation method and revolver address.
#include "afconsole/pages/MicAddressPage.h"

inline constexpr qm::console::Caption kTab04Japanese[] = {
    {IDC_STEP_TITLE, u"ピント情報の設定 STEP2"},         {IDC_STEP_GROUP1, u"検鏡法を選択してください"},
    {IDC_STEP_GROUP2, u"対物レンズを選択してください"}, {IDC_STEP_GROUP3, u"設定条件"},
    {IDC_RECIPE_CAPTION, u"レシピ"},                    {IDC_MIC_CAPTION, u"検鏡法"},
    {IDC_OBJECTIVE_CAPTION, u"対物レンズ"}};

class Tab04 : public MicAddressPage {
public:
    enum { IDD = IDD_TAB04 };
    Tab04() : MicAddressPage(IDD, {1157, 1158, 1159, 1160, 1161, 1162, 1163, 1164}, kTab04Japanese) {}
};

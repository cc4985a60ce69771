#pragma once
// Calibration, step 1: observation method, revolver address and the
// objective labels of parameter block 19. Its lamps of addresses 2 and 3
// stand at each other's placeholders.
#include "afconsole/pages/MicAddressPage.h"

inline constexpr qm::console::Caption kTab07Japanese[] = {
    {IDC_STEP_TITLE, u"キャリブレーション STEP1"},      {IDC_STEP_GROUP1, u"検鏡法を選択してください"},
    {IDC_STEP_GROUP2, u"対物レンズを選択してください"}, {IDC_STEP_GROUP3, u"設定条件"},
    {IDC_MIC_CAPTION, u"検鏡法"},                       {IDC_OBJECTIVE_CAPTION, u"対物レンズ"}};

class Tab07 : public MicAddressPage {
public:
    enum { IDD = IDD_TAB07 };
    Tab07() : MicAddressPage(IDD, {1157, 1158, 1159, 1160, 1162, 1161, 1163, 1164}, kTab07Japanese) {}
};

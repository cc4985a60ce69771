/*
 * Names the Interlock page's controls and groups those that are enabled together. The enum is
 * unscoped with int as its type, so its ids go straight into the int arrays below. The numbers
 * must agree with the ids in both templates.
 */
#pragma once
// Control ids of the Interlock page (dialog 711); the Japanese template has
// the same ids.
enum : int {
    IDC_IL_CALIBRATION = 470,
    IDC_IL_CLEAR = 471,
    IDC_IL_DEFAULT_BUTTON = 472,
    IDC_IL_FIX_OBJECTIVE = 474,
    IDC_IL_DEFAULT_CHECK = 475,
    IDC_IL_APERTURE_PRESET = 476,
    IDC_IL_ND = 477,
    IDC_IL_OBSERVATION = 478,
    IDC_IL_LAMP = 479,
    // The four values and their sliders run in the same order, aperture, DIA, DIC, EPI, so a
    // slider's id is its value's id plus 12: 480 goes with 492 and 483 with 495.
    IDC_IL_APERTURE = 480,
    IDC_IL_DIA = 481,
    IDC_IL_DIC = 482,
    IDC_IL_EPI = 483,
    IDC_IL_INDICATOR = 484,
    IDC_IL_EPIDIA = 485,
    IDC_IL_ILLUM_DIA = 486,
    IDC_IL_ILLUM_EPI = 487,
    IDC_IL_MODE_DEFAULT = 488,
    IDC_IL_MODE_OPTIONAL = 489,
    IDC_IL_OFF = 490,
    IDC_IL_ON = 491,
    IDC_IL_APERTURE_SLIDER = 492,
    IDC_IL_DIA_SLIDER = 493,
    IDC_IL_DIC_SLIDER = 494,
    IDC_IL_EPI_SLIDER = 495,
    IDC_IL_APERTURE_LABEL = 496,
    IDC_IL_APERTURE_UNIT = 497,
    IDC_IL_APERTURE_LOWER = 498,
    IDC_IL_APERTURE_UPPER = 499,
    IDC_IL_DIA_LABEL = 500,
    IDC_IL_DIA_UNIT = 501,
    IDC_IL_DIA_LOWER = 502,
    IDC_IL_DIA_UPPER = 503,
    IDC_IL_DIC_LABEL = 504,
    IDC_IL_DIC_UNIT = 505,
    IDC_IL_DIC_LOWER = 506,
    IDC_IL_DIC_UPPER = 507,
    // The label, unit, lower and upper ids of a quantity follow one another, but the blocks are
    // not evenly spaced: they start at 496, 500, 504 and then 511, so a block's start cannot be
    // computed by steps of four.
    IDC_IL_EPI_LABEL = 511,
    IDC_IL_EPI_UNIT = 512,
    IDC_IL_EPI_LOWER = 513,
    IDC_IL_EPI_UPPER = 514,
    IDC_IL_POSITION_GROUP = 515,
    IDC_IL_ND_LABEL = 516,
    IDC_IL_ND_UNIT = 517,
    IDC_IL_TAB = 519,
    IDC_IL_SCALE1 = 681,
    IDC_IL_SCALE2 = 682,
    IDC_IL_SCALE3 = 683,
    IDC_IL_SCALE4 = 684,
    IDC_IL_SCALE5 = 685,
};

// The controls of each value quantity and of the DIC group, enabled together.
inline constexpr int kInterlockEpiItems[] = {IDC_IL_EPI_LABEL, IDC_IL_EPI,       IDC_IL_EPI_UNIT,
                                             IDC_IL_EPI_LOWER, IDC_IL_EPI_UPPER, IDC_IL_EPI_SLIDER};
// ND has no limits and no slider, hence three entries where the other quantities have six.
inline constexpr int kInterlockNdItems[] = {IDC_IL_ND_LABEL, IDC_IL_ND, IDC_IL_ND_UNIT};
// The aperture preset control is not in this group, so enabling the group leaves it alone.
inline constexpr int kInterlockApertureItems[] = {IDC_IL_APERTURE_LABEL, IDC_IL_APERTURE,       IDC_IL_APERTURE_UNIT,
                                                  IDC_IL_APERTURE_LOWER, IDC_IL_APERTURE_UPPER, IDC_IL_APERTURE_SLIDER};
inline constexpr int kInterlockDiaItems[] = {IDC_IL_DIA_LABEL, IDC_IL_DIA,       IDC_IL_DIA_UNIT,
                                             IDC_IL_DIA_LOWER, IDC_IL_DIA_UPPER, IDC_IL_DIA_SLIDER};
// Six value controls as for the others, then the indicator, the two calibration buttons and the
// five scale marks.
inline constexpr int kInterlockDicItems[] = {IDC_IL_DIC_LABEL, IDC_IL_DIC,        IDC_IL_DIC_UNIT,  IDC_IL_DIC_LOWER,
                                             IDC_IL_DIC_UPPER, IDC_IL_DIC_SLIDER, IDC_IL_INDICATOR, IDC_IL_CALIBRATION,
                                             IDC_IL_CLEAR,     IDC_IL_SCALE1,     IDC_IL_SCALE2,    IDC_IL_SCALE3,
                                             IDC_IL_SCALE4,    IDC_IL_SCALE5};

// The DIC calibration indicator's pictures.
inline constexpr int IDB_IL_LAMP_OFF = 209;
inline constexpr int IDB_IL_LAMP_ON = 210;

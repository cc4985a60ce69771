#pragma once
// Control ids of the Control page (dialog 708); the Japanese template has
// the same ids.
enum : int {
    IDC_CT_CHECK_DIA = 250,
    IDC_CT_CHECK_EPI = 251,
    IDC_CT_CHECK_SHUTTER = 252,
    IDC_CT_ND = 254,
    IDC_CT_SLIDER_DIA = 255,
    IDC_CT_SLIDER_EPI = 256,
    IDC_CT_DIA_MAX = 257,
    IDC_CT_DIA_MIN = 258,
    IDC_CT_EPI_MAX = 259,
    IDC_CT_EPI_MIN = 260,
    IDC_CT_ND_LABEL = 261,
    IDC_CT_CLEAR = 360,
    IDC_CT_STEP_DOWN = 361,
    IDC_CT_PITCH_DOWN = 362,
    IDC_CT_MEMORY = 363,
    IDC_CT_STEP_UP = 364,
    IDC_CT_PITCH_UP = 365,
    IDC_CT_ALF = 366,
    IDC_CT_INITIAL_MODE = 367,
    IDC_CT_PITCH = 368,
    IDC_CT_BUZZER_OFF = 369,
    IDC_CT_BUZZER_ON = 370,
    IDC_CT_ADDRESS1 = 371,  // to 377: the address radios
    IDC_CT_SWITCH_OFF = 378,
    IDC_CT_SWITCH_ON = 379,
    IDC_CT_VALUE1 = 380,  // to 386: the compensation labels
    IDC_CT_UNIT1 = 387,   // to 393: their units
    IDC_CT_FOCUS_GROUP = 394,
    IDC_CT_INITIAL_GROUP = 395,
    IDC_CT_PITCH_LABEL = 396,
    IDC_CT_ILLUMINATION_GROUP = 680,
};

inline constexpr int kControlAddressRows = 7;

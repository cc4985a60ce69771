#pragma once
// The set-up control's string table, in English and Japanese; a text comes
// in the language of the user's interface, as Windows selects resources.
#include <span>
#include <string>

#include "platform/base/Resources.h"
#include "platform/base/Types.h"

inline constexpr UINT IDS_FILE_ACCESS_ERROR = 814;   // "File access error."
inline constexpr UINT IDS_FILE_OPENING_ERROR = 815;  // "File opening error."
inline constexpr UINT IDS_XML_FORMAT_ERROR = 831;    // "XML format error."
inline constexpr UINT IDS_RUNTIME_LOCALE = 841;      // the run-time locale of the set-up file: "eng" or "jpn"

// The wizard's sub-page captions, page guidance, busy texts and prompts.
inline constexpr UINT IDS_SUBPAGE_FILTER_CUBE = 740;
inline constexpr UINT IDS_SUBPAGE_LIMIT_CONTROL = 741;
inline constexpr UINT IDS_SUBPAGE_OBJECTIVE = 742;
inline constexpr UINT IDS_SUBPAGE_OPTIONAL_CUBE = 743;
inline constexpr UINT IDS_SUBPAGE_OPTIONAL_ITEM = 744;
inline constexpr UINT IDS_SUBPAGE_OPTIONAL_OBJ = 745;
inline constexpr UINT IDS_GUIDE_COMPOSE = 751;
inline constexpr UINT IDS_GUIDE_CONTROL = 752;
inline constexpr UINT IDS_GUIDE_CONTROL_AF = 753;
inline constexpr UINT IDS_GUIDE_ENDING = 754;
inline constexpr UINT IDS_GUIDE_FILTER_CUBE = 755;
inline constexpr UINT IDS_GUIDE_INTERLOCK = 757;
inline constexpr UINT IDS_GUIDE_LIMIT_CONTROL = 760;
inline constexpr UINT IDS_GUIDE_OBJECTIVE = 761;
inline constexpr UINT IDS_GUIDE_OPTIONAL_CUBE = 762;
inline constexpr UINT IDS_GUIDE_OPTIONAL_ITEM = 763;
inline constexpr UINT IDS_GUIDE_OPTIONAL_OBJ = 764;
inline constexpr UINT IDS_GUIDE_SETUP_MODE = 765;
inline constexpr UINT IDS_GUIDE_SYSTEM_NAME = 766;
inline constexpr UINT IDS_BUSY_READING = 768;  // also the progress text kind 0x300
inline constexpr UINT IDS_BUSY_SENDING = 769;  // also the progress text kind 0x301
inline constexpr UINT IDS_GUIDE_LAMP = 770;
inline constexpr UINT IDS_INPUT_AGAIN = 816;
inline constexpr UINT IDS_REALLY = 853;
// Errors and notices of loading, connecting and the command buttons.
inline constexpr UINT IDS_CONNECT_ERROR = 812;
inline constexpr UINT IDS_RECEIVE_ERROR = 826;
inline constexpr UINT IDS_SDK_ACCESS_ERROR = 828;
inline constexpr UINT IDS_SEND_ERROR = 830;
inline constexpr UINT IDS_THREAD_CREATE_ERROR = 832;
inline constexpr UINT IDS_PASSWORD_WRONG = 855;
inline constexpr UINT IDS_OLD_PASSWORD_WRONG = 856;
inline constexpr UINT IDS_REBOOT = 857;
inline constexpr UINT IDS_SIMULATION_INSTEAD = 858;
// The objective and filter cube pages.
inline constexpr UINT IDS_MAG_RANGE = 821;
inline constexpr UINT IDS_NA_RANGE = 822;
inline constexpr UINT IDS_WD_RANGE = 823;
inline constexpr UINT IDS_NUMERIC_ONLY = 825;
inline constexpr UINT IDS_OPTIONAL_SETTING = 840;
inline constexpr UINT IDS_CLEAR_OPTIONAL_CUBE = 850;  // %d: the cassette position from 1
inline constexpr UINT IDS_CLEAR_OPTIONAL_OBJ = 851;   // %d: the nosepiece position from 1

// The Accessories, System Name, Setup Mode, Illuminator and Limit Control
// pages: accessory rows, set-up sections and their errors.
inline constexpr UINT IDS_COMMUNICATING = 750;
inline constexpr UINT IDS_NO_ROTATION = 758;
inline constexpr UINT IDS_ACCESSORY_APERTURE_STOP = 780;
inline constexpr UINT IDS_SECTION_CONTROL = 781;
inline constexpr UINT IDS_ACCESSORY_FILTER_CUBE = 782;
inline constexpr UINT IDS_SECTION_FILTER_CUBE = 783;
inline constexpr UINT IDS_ACCESSORY_DIA_INNER = 784;
inline constexpr UINT IDS_ACCESSORY_DIA_OUTER = 785;
inline constexpr UINT IDS_ACCESSORY_DIC = 788;
inline constexpr UINT IDS_ACCESSORY_EPI_EXFO = 789;
inline constexpr UINT IDS_ACCESSORY_EPI_FIBER = 790;
inline constexpr UINT IDS_ACCESSORY_EPI_INNER = 792;
inline constexpr UINT IDS_ACCESSORY_EPI_OUTER = 793;
inline constexpr UINT IDS_ACCESSORY_FOCUS_AF = 796;
inline constexpr UINT IDS_ACCESSORY_FOCUS_FM = 797;
inline constexpr UINT IDS_SECTION_INTERLOCK = 798;
inline constexpr UINT IDS_CONNECTED_ACCESSORIES = 799;
inline constexpr UINT IDS_ACCESSORY_NOSEPIECE = 800;
inline constexpr UINT IDS_SECTION_OBJECTIVE = 801;
inline constexpr UINT IDS_SECTION_ILLUMINATOR = 803;
inline constexpr UINT IDS_SAME_ACCESSORIES = 811;
inline constexpr UINT IDS_AUTO_FOCUS_REFUSED = 829;

// The Ending page: its prompts and the labels of its list.
inline constexpr UINT IDS_APERTURE_KEEPING = 730;  // "KeepingRadius"
inline constexpr UINT IDS_APERTURE_STORED = 731;   // "StoredRadius"
inline constexpr UINT IDS_APERTURE_IRIS = 732;     // "ThreeQuartersOfIris"
// The aperture presets' names, in the order of their values.
inline constexpr UINT kAperturePresetTextIds[] = {IDS_APERTURE_KEEPING, IDS_APERTURE_STORED, IDS_APERTURE_IRIS};
inline constexpr UINT IDS_COMPLETED = 852;
inline constexpr UINT IDS_OVERWRITE = 854;
inline constexpr UINT IDS_LIST_APERTURE_STOP = 870;
inline constexpr UINT IDS_LIST_DIA_ILLUMINATOR = 871;
inline constexpr UINT IDS_LIST_DIC_UNIT = 872;
inline constexpr UINT IDS_LIST_EPI_ILLUMINATOR = 873;
inline constexpr UINT IDS_LIST_FILTER_CUBE_UNIT = 874;
inline constexpr UINT IDS_LIST_NOSEPIECE_UNIT = 875;
inline constexpr UINT IDS_LIST_SETUP_MODE = 876;
inline constexpr UINT IDS_LIST_Z_FOCUS = 877;
inline constexpr UINT IDS_LIST_ACCESSORIES = 878;
inline constexpr UINT IDS_LIST_CONTROL = 879;
inline constexpr UINT IDS_LIST_ALF = 880;
inline constexpr UINT IDS_LIST_BUZZER = 881;
inline constexpr UINT IDS_LIST_FOCUS = 882;
inline constexpr UINT IDS_LIST_INITIALIZE_MODE = 883;
inline constexpr UINT IDS_LIST_LOWER_LIMIT = 884;
inline constexpr UINT IDS_LIST_SWITCH = 885;
inline constexpr UINT IDS_LIST_UPPER_LIMIT = 886;
inline constexpr UINT IDS_LIST_CUBE = 887;
inline constexpr UINT IDS_LIST_OPTIONAL_CUBE = 888;
inline constexpr UINT IDS_LIST_OPTIONAL_ITEM = 889;
inline constexpr UINT IDS_LIST_FILTER_CUBE = 890;
inline constexpr UINT IDS_LIST_INTERLOCK_MODE = 891;
inline constexpr UINT IDS_LIST_ILLUMINATION_MODE = 892;
inline constexpr UINT IDS_LIST_OBSERVATION_MODE = 893;
inline constexpr UINT IDS_LIST_INTERLOCK = 894;
inline constexpr UINT IDS_LIST_NOSEPIECE = 895;
inline constexpr UINT IDS_LIST_OBJECTIVE = 896;
inline constexpr UINT IDS_LIST_OPTIONAL_OBJ = 897;
inline constexpr UINT IDS_LIST_SAFETY = 898;
inline constexpr UINT IDS_LIST_SYSTEM_NAME = 899;
inline constexpr UINT IDS_LIST_SYSTEM = 900;
inline constexpr UINT IDS_LIST_ILLUMINATOR = 901;
inline constexpr UINT IDS_LIST_HALOGEN = 902;
inline constexpr UINT IDS_LIST_LED = 903;
// The Interlock page.
inline constexpr UINT IDS_ILLUMINATION_CHANGED = 810;
inline constexpr UINT IDS_SAFETY_LOCK = 827;
// The device information load.
inline constexpr UINT IDS_DEFAULT_DATA_LOAD_ERROR = 813;

// Both languages, for the control's module to publish as its resources.
std::span<const qm::res::StringTable> SetupStringTables();

// The text of `id` in the user's interface language; empty when there is none.
std::u16string SetupLoadString(UINT id);

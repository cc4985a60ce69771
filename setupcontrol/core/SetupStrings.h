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
// The Interlock page.
inline constexpr UINT IDS_ILLUMINATION_CHANGED = 810;
inline constexpr UINT IDS_SAFETY_LOCK = 827;

// Both languages, for the control's module to publish as its resources.
std::span<const qm::res::StringTable> SetupStringTables();

// The text of `id` in the user's interface language; empty when there is none.
std::u16string SetupLoadString(UINT id);

#pragma once
// The constant tables of the set-up control: observation entries, optional
// observation words, lamp words, lamp display rows and illuminant preset
// texts. A numeric table and its text table are indexed in parallel: the
// text at index k stands for the value at index k.
#include "platform/base/Types.h"
#include "setupcontrol/core/SetupRecord.h"

// EnumObservationMode of each observation index; 0 and -1 mark the entries
// (indices 0 and 6) that carry no presets.
inline constexpr int kObservationModeCodes[kSetupObservationCount] = {0, 1, 2, 3, 4, 5, -1, 7, 8, 9, 10, 11, 12};

inline constexpr const WCHAR* kObservationKeys[kSetupObservationCount] = {
    u"OFF", u"BF", u"DF", u"DIC", u"FL1", u"FL2", u"",
    u"OPTIONAL1", u"OPTIONAL2", u"OPTIONAL3", u"OPTIONAL4", u"OPTIONAL5", u"OPTIONAL6"};

inline constexpr const WCHAR* kObservationNames[kSetupObservationCount] = {
    u"OFF", u"BF", u"DF", u"DIC", u"FL1", u"FL2", u"",
    u"User Option 1", u"User Option 2", u"User Option 3", u"User Option 4", u"User Option 5", u"User Option 6"};

// True for the observation indices that carry presets (mode code not 0 or -1).
constexpr bool ObservationHasPresets(int index) {
    return index >= 0 && index < kSetupObservationCount && kObservationModeCodes[index] != 0 &&
           kObservationModeCodes[index] != -1;
}

inline constexpr int kOptionalObservationCount = 6;
inline constexpr const WCHAR* kOptionalObservationWords[kOptionalObservationCount] = {u"OFF", u"BF",  u"DF",
                                                                                       u"DIC", u"FL1", u"FL2"};
// EnumOptionalObservationMode values of the words above.
inline constexpr int kOptionalObservationValues[kOptionalObservationCount] = {0, 1, 3, 5, 7, 9};

inline constexpr int kLampWordCount = 6;
inline constexpr const WCHAR* kLampWords[kLampWordCount] = {u"OFF",     u"EPI",     u"DIA",
                                                           u"EPI,---", u"---,DIA", u"EPI,DIA"};
// EnumLampPresets values of the words above.
inline constexpr int kLampPresetValues[kLampWordCount] = {3, 1, 8, 0, 5, 2};

// Per lamp word: the EPI part, the DIA part and the combined text the pages show.
struct LampDisplayRow {
    const WCHAR* szEpi;
    const WCHAR* szDia;
    const WCHAR* szCombined;
};
inline constexpr LampDisplayRow kLampDisplayRows[kLampWordCount] = {
    {u"---", u"---", u"---,---"}, {u"", u"", u"EPI"},         {u"", u"", u"DIA"},
    {u"EPI", u"", u"EPI,---"},    {u"", u"DIA", u"---,DIA"}, {u"", u"", u"EPI,DIA"}};

// Indexed by EnumIlluminantPresets 0 to 8, and a tenth entry.
inline constexpr int kIlluminantPresetTextCount = 10;
inline constexpr const WCHAR* kIlluminantPresetTexts[kIlluminantPresetTextCount] = {
    u"MEM,MEM", u"MEM,OFF", u"MEM,---", u"OFF,MEM", u"OFF,OFF", u"OFF,---", u"---,MEM", u"---,OFF", u"---,---", u"---"};

// The observation words of controller type 4.
inline constexpr int kQm720ObservationCount = 4;
inline constexpr const WCHAR* kQm720ObservationWords[kQm720ObservationCount] = {u"BF", u"DF", u"FL1", u"FL2"};

// The index of `text` in a text table (exact comparison), -1 when absent or null.
int SetupTableIndexOf(const WCHAR* const* table, int count, const WCHAR* text);

template <int N>
int SetupTableIndexOf(const WCHAR* const (&table)[N], const WCHAR* text) {
    return SetupTableIndexOf(table, N, text);
}

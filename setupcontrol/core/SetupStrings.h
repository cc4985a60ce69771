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

// Both languages, for the control's module to publish as its resources.
std::span<const qm::res::StringTable> SetupStringTables();

// The text of `id` in the user's interface language; empty when there is none.
std::u16string SetupLoadString(UINT id);

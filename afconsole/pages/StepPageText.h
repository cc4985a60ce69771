#pragma once
// What the objective registration, focus-information and calibration pages
// share: their texts in the user's language and the set-up condition they
// all show from the device state.
#include <span>
#include <utility>

#include "afconsole/pages/ConsolePageHost.h"
#include "platform/mfc/Mfc.h"

namespace qm::console {

// The language identifier of Japanese, as the main dialog keeps it.
inline constexpr int kJapaneseLanguage = 411;

bool IsJapanese(const ConsolePageHost* host);
CString Localised(const ConsolePageHost* host, const char16_t* english, const char16_t* japanese);
// A control's caption, by id.
using Caption = std::pair<UINT, const char16_t*>;
void SetCaptions(CWnd& page, std::span<const Caption> captions);
// The observation method as the pages name it: 1 BF, 2 DF, anything else OP.
CString MicText(int mic);
// The MIC value static and, for a revolver address 1-5, the objective value
// static (the address's magnification label).
void ShowCondition(CWnd& page, ConsolePageHost& host);

}  // namespace qm::console

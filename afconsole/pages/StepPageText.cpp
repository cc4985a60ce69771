/*
 * Supplies the step pages with texts in the user's language and with the condition read from the
 * host's device state. Without a host the language counts as not Japanese and the English text is
 * used.
 */
#include "afconsole/pages/StepPageText.h"

#include "afconsole/pages/PageIds.h"

namespace qm::console {

bool IsJapanese(const ConsolePageHost* host) { return host != nullptr && host->m_nLanguage == kJapaneseLanguage; }

CString Localised(const ConsolePageHost* host, const char16_t* english, const char16_t* japanese) {
    return host != nullptr ? host->LanguageText(english, japanese) : CString(english);
}

void SetCaptions(CWnd& page, std::span<const Caption> captions) {
    for (const auto& [id, text] : captions) page.SetDlgItemText(id, text);
}

CString MicText(int mic) { return CString(mic == 1 ? u"BF" : mic == 2 ? u"DF" : u"OP"); }

void ShowCondition(CWnd& page, ConsolePageHost& host) {
    const StatusFields& status = host.DeviceStatus();
    page.SetDlgItemText(IDC_MIC_VALUE, MicText(status.m_nMic));
    const int address = status.m_nRevoAddress;
    // Address 5 reads entry 4; outside 1-5 the objective text already shown stays.
    if (address >= 1 && address <= 5) page.SetDlgItemText(IDC_OBJECTIVE_VALUE, host.m_strMagnification[address - 1]);
}

}  // namespace qm::console

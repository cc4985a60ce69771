#pragma once
// The base of the console's pages and dialogs: made once on their template,
// with the hooks the main dialog calls on each of them. A page fills in the
// hooks it needs; the rest do nothing.
#include "afconsole/pages/ConsolePageHost.h"
#include "platform/mfc/Mfc.h"

class CConsolePage : public CDialog {
public:
    explicit CConsolePage(UINT templateId) : CDialog(templateId) {}

    // Makes the page on its template, a child (or an owned pop-up) of `parent`.
    BOOL CreatePage(CWnd* parent) { return Create(m_templateId, parent); }

    // A pop-up centred on its owner, shown and brought above the others.
    void ShowCentredOnTop();

    virtual void EnableControls() {}
    virtual void DisableControls() {}
    virtual void SetJapaneseLabels() {}

protected:
    // The main dialog this page belongs to, or null when it has none.
    ConsolePageHost* Host() const;
    // The page's own command path: through the main dialog, nothing without one.
    void SendCommand(const CString& command);
    // The text for the user's language: Japanese when the main dialog says 411.
    CString Localised(const char16_t* english, const char16_t* japanese) const;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Enter pressed in the page does nothing, not even press its focused button.
    bool m_bSwallowEnter = false;
    // Pages are not ended by Enter or Esc.
    void OnOK() override {}
    void OnCancel() override {}
};

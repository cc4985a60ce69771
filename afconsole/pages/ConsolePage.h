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
    // One exchange through the main dialog; nothing without one.
    void SendCommand(const CString& command);
    // The text for the user's language: Japanese when it is 411.
    CString Localised(const char16_t* english, const char16_t* japanese) const;
    // A message box of the console (its caption), in the user's language.
    int ShowMessage(const char16_t* english, const char16_t* japanese, UINT type);
    // Enables or disables the controls first to last (ids).
    void EnableItems(UINT first, UINT last, bool enable);
    // Enter pressed in a page does nothing: it neither presses the page's
    // focused button nor reaches the main dialog's default one.
    BOOL PreTranslateMessage(MSG* msg) override;
    // An Enter key-down; a page that acts on Enter does so first.
    static bool IsEnterKey(const MSG* msg) { return msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN; }
    // Pages are not ended by Enter or Esc.
    void OnOK() override {}
    void OnCancel() override {}
};

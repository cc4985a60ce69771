#pragma once
// What the customise dialog and its pages share: Enter never ends them nor
// presses a default button.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class CustomisePage : public CConsolePage {
public:
    explicit CustomisePage(UINT templateId) : CConsolePage(templateId) {}

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    // Escape in a page leaves the dialog as its Exit does.
    void OnCancel() override;
    // An Enter key-down; a page that acts on Enter does so first.
    static bool IsEnterKey(const MSG* msg) { return msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN; }
};

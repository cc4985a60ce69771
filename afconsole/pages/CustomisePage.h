#pragma once
// What the customise dialog and its pages share: Escape leaves the dialog.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class CustomisePage : public CConsolePage {
public:
    explicit CustomisePage(UINT templateId) : CConsolePage(templateId) {}

protected:
    // Escape in a page leaves the dialog as its Exit does.
    void OnCancel() override;
};

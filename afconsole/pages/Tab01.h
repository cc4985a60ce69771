#pragma once
// The main operation page. The shell holds what the main dialog reaches:
// the inhibit check box and its handler, the offset slider, the search
// buttons and the three up-down controls.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Tab01 : public CConsolePage {
public:
    enum { IDD = IDD_TAB01 };
    Tab01() : CConsolePage(IDD) {}

    // The inhibit check box: writes the setting back to the unit and
    // repaints the main dialog, whose indicator shows it.
    void OnBnClickedInhibit();
    bool InhibitTicked() const;

    int m_nRotationInhibit = 0;

    // The console locked during a search, but for that search's OFF.
    void DisableForSearch1() {}
    void DisableForSearch2() {}

protected:
    DECLARE_MESSAGE_MAP()
};

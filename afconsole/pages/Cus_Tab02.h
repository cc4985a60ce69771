#pragma once
// Customise page 2: the autofocus speeds.
#include "afconsole/pages/CustomisePage.h"
#include "afconsole/pages/PageIds.h"

class Cus_Tab02 : public CustomisePage {
public:
    enum { IDD = IDD_CUS_TAB01 + 1 };
    Cus_Tab02() : CustomisePage(IDD) {}

    // Takes the data of an "aVCR" reply (its page fills this in).
    void SetSpeedValues(const CString& data) { (void)data; }
};

#pragma once
// The objective registration page: the tabs of the five revolver
// addresses, one objective list per address and the two statics naming the
// registered objectives.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Tab02 : public CConsolePage {
public:
    enum { IDD = IDD_TAB02 };
    Tab02() : CConsolePage(IDD) {}

    // The list position that shows an objective code.
    static short CodeToListIndex(int code);
};

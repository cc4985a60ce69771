#pragma once
// The recipe-names page; its edit 1001 shows the text of an aBLA reply.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Tab06 : public CConsolePage {
public:
    enum { IDD = IDD_TAB06 };
    Tab06() : CConsolePage(IDD) {}
};

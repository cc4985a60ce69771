#pragma once
// The objective registration page: the tabs of the five revolver
// addresses, one objective list per address and the two statics naming the
// registered and the chosen objectives; Set registers the choice.
#include <array>
#include <string>

#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

// The magnification texts the unit registers, by objective code.
extern const std::array<std::string, 61>& g_strObjectiveMagTab02;

class Tab02 : public CConsolePage {
public:
    enum { IDD = IDD_TAB02 };
    Tab02() : CConsolePage(IDD) {}

    // The list position that shows an objective code.
    static short CodeToListIndex(int code);

    void EnableControls() override;
    void DisableControls() override;
    void SetJapaneseLabels() override;

    // Shows only the list of the selected tab.
    void OnTcnSelchangeObjectTab(NMHDR* header, LRESULT* result);
    // The chosen objective of every address, one line each, into static 1078.
    void ShowSelectedObjectives();
    // Registers the five chosen objectives in the unit, then reads them back.
    void OnBnClickedSet();

protected:
    // Shown, the page has the list of its selected tab alone.
    LRESULT OnShowWindow(WPARAM shown, LPARAM status);
    DECLARE_MESSAGE_MAP()

private:
    // The objective code of the entry chosen in the list of address 1-5.
    int SelectedCode(int address) const;
};

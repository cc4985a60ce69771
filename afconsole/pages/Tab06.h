#pragma once
// The recipe-names page: a row per recipe with its current name (written by
// the main dialog after every read of the names), an edit for the new name
// and a Set button that writes it to the unit and reads every name back.
// Three service codes typed as a new name act instead (ServiceCodes).
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Tab06 : public CConsolePage {
public:
    enum { IDD = IDD_TAB06 };
    Tab06() : CConsolePage(IDD) {}

    static constexpr int kRecipes = 10;
    // The longest name the unit keeps, in bytes.
    static constexpr size_t kMaxNameBytes = 15;

    void EnableControls() override;
    void DisableControls() override;
    void SetJapaneseLabels() override;

    // Up to 15 printable one-byte characters and no comma; tells the user otherwise.
    bool ValidateRecipeName(const CString& name);

    void OnBnClickedSet1() { SetRecipeName(0); }
    void OnBnClickedSet2() { SetRecipeName(1); }
    void OnBnClickedSet3() { SetRecipeName(2); }
    void OnBnClickedSet4() { SetRecipeName(3); }
    void OnBnClickedSet5() { SetRecipeName(4); }
    void OnBnClickedSet6() { SetRecipeName(5); }
    void OnBnClickedSet7() { SetRecipeName(6); }
    void OnBnClickedSet8() { SetRecipeName(7); }
    void OnBnClickedSet9() { SetRecipeName(8); }
    void OnBnClickedSet10() { SetRecipeName(9); }

    // Enter in a new-name edit runs that row's Set; Enter never ends the page.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Row 0-9: the recipe sent as that number.
    void SetRecipeName(int row);
    // A service code typed in its row: acts and answers true.
    bool RunServiceCode(int row, const CString& name);
    void RunEndOfInspection();
    void UncoverCommandConsole();
};

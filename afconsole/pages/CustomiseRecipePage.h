#pragma once
// A customise page that edits the current recipe's settings on the unit:
// the recipe combo with Load, and Save, the same on the AF speed page and
// on the five cell setting pages.
#include <initializer_list>
#include <utility>
#include <vector>

#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class CustomiseRecipePage : public CConsolePage {
public:
    using CConsolePage::CConsolePage;

    // Save, Load and the page's own command controls; the recipe combo stays enabled.
    void EnableControls() override { EnableCommands(true); }
    void DisableControls() override { EnableCommands(false); }

    // Load: asks about pending changes, makes the chosen recipe current and
    // reloads every recipe list and customise page.
    void OnBnClickedLoad();
    // Save: asks, then has the unit store the current recipe.
    void OnBnClickedSave();

    CComboBox m_cmbRecipe;

protected:
    static constexpr const char16_t* kStep1Japanese = u"STEP1 レシピを選択し、ロードしてください";

    void DoDataExchange(CDataExchange* dx) override;
    // Nothing without a main dialog.
    void SendCommand(const CString& command);
    // The controls EnableControls switches besides Save and Load.
    virtual std::vector<UINT> CommandControls() const = 0;
    // The recipe and the flag a change to it sets.
    int CurrentRecipe() const;
    void MarkChanged();
    bool Japanese() const;
    void SetTexts(std::initializer_list<std::pair<UINT, const char16_t*>> texts);

    DECLARE_MESSAGE_MAP()

private:
    void EnableCommands(bool enable);
};

#pragma once
// Focus information, step 1: the recipe table (recipes 1-9 as rows, recipe
// 10 in the statics under it) and Inside Setup. The row chosen here is the
// recipe of every reservation.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class Tab03 : public CConsolePage {
public:
    enum { IDD = IDD_TAB03 };
    Tab03();

    // Builds the table's columns and nine empty rows once the page exists.
    void InitRecipeTable();
    // Recipe names and objective marks into the rows and the recipe-10 statics.
    void FillRecipeTable();
    // The device's current recipe: recipe 10 ticks Inside Setup and takes row 0.
    void SelectRecipeRow(int recipe);
    // The first row 0-9 with the focused state, 0 when none has it.
    int GetSelectedRecipe() const;
    bool InsideSetup() const { return IsDlgButtonChecked(IDC_TAB03_INSIDE) == BST_CHECKED; }
    void SetJapaneseLabels() override;
    // Layout hook of the console's arrangement.
    void ArrangeLayout() {}

    void OnLvnItemchangedRecipeTable(NMHDR* header, LRESULT* result);
    void OnNMClickRecipeTable(NMHDR* header, LRESULT* result);
    void OnNMDblclkRecipeTable(NMHDR* header, LRESULT* result);
    void OnBnClickedInsideSetup();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnPaint();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
    DECLARE_MESSAGE_MAP()

private:
    // A click outside the rows gives the chosen row its state back.
    void KeepRowChosen(int item);
    // "Recipe n(name)" of the chosen row on the three focus-information pages.
    void ShowChosenRecipe();
    void MarkRow(int row);

    CListCtrl m_recipeTable;
    // One brush per colour for the page's life: Inside Setup's yellow, the face otherwise.
    CBrush m_insideBrush;
    CBrush m_faceBrush;
};

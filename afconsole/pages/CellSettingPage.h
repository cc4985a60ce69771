#pragma once
// A customise page that edits one per-cell setting of the current recipe, a
// cell being a revolver address (a list each) and an observation method (a
// row each: BF, DF, OP). The five such pages differ only by their family
// entry: the table read, the parameter written, the rows, the value
// buttons and how a value reads.
#include <atomic>
#include <span>

#include "afconsole/pages/CustomiseRecipePage.h"

struct CellFamily {
    enum class Text { OnOff, DepthOfField, CcdMode, Percent };
    int readKind;   // "rRCD"
    int parameter;  // "cI1S"
    int rows;
    std::span<const int> values;  // of the value buttons 1014, 1015, ...
    Text text;
    // Parsing an answer refreshes the lists at once.
    bool refreshOnParse;
    const char16_t* step3Japanese;
    // Japanese captions of the value buttons, when they have any.
    std::span<const char16_t* const> valueCaptionsJapanese;
};

class CellSettingPage : public CustomiseRecipePage {
public:
    static constexpr int kAddresses = 5;
    static constexpr int kMethods = 3;
    CellSettingPage(UINT templateId, const CellFamily& family) : CustomiseRecipePage(templateId), m_family(family) {}

    // The lists' column and rows; once, when the customise dialog is made.
    void InitCellLists();
    // The data of an "aRCD" answer: two characters, then the values of
    // addresses 1-5 for `method` (1-3). What it does not carry is kept.
    void ParseCellValues(CString text, int method);
    // Reads the page's table for every method from the unit.
    void ReadCellValues();
    void RefreshCellList();
    // Selects the cell of the device's revolver address and observation method.
    void SelectCurrentCell();
    // The focused row of list 0-4, or -1.
    int FindSelectedRow(int list) const;
    // Writes the selected cell's value to the unit and reads the table back.
    void SetCellValue(int value);
    void SetJapaneseLabels() override;

    // The text a cell shows for a value.
    CString CellText(int value) const;

    // Address - 1, method - 1. The status poller reads them for the
    // device-status display while this thread writes them: atomic, as the
    // device state is.
    std::atomic<int> m_nCellValue[kAddresses][kMethods]{};
    CListCtrl m_lstCell[kAddresses];

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    std::vector<UINT> CommandControls() const override;
    // A value button: writes its value.
    virtual void OnValueButton(int index);
    // The selected cell as address 1-5 and method 1-3; false when none is.
    bool SelectedCell(int& address, int& method) const;

private:
    void OnListClick(int list, const NMITEMACTIVATE* item);

    const CellFamily& m_family;
};

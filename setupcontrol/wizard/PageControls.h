#pragma once
// Small helpers the objective and filter cube pages share: the position
// tabs, control texts, fonts, and refusing a field.
#include <initializer_list>
#include <string>

#include "platform/mfc/Mfc.h"

class CDlgSetupBase;

// Texts that stand for "nothing" in the filter lists and fields.
inline constexpr WCHAR kTenDashes[] = u"----------";

// A control of a page, used as its own class while this lives: the page's
// window objects are plain CWnd, so they are never cast to a control class.
template <class Control>
class DlgItem : public Control {
public:
    DlgItem(CWnd* page, int id) { this->m_hWnd = ::GetDlgItem(page->m_hWnd, id); }
    ~DlgItem() { this->m_hWnd = nullptr; }
    DlgItem(const DlgItem&) = delete;
    DlgItem& operator=(const DlgItem&) = delete;
    Control* operator->() { return this; }
    Control* get() { return this; }
};

// One tab per position, labelled 1, 2, ...
void FillPositionTabs(CTabCtrl* tab, int positions);
std::u16string ItemText(CWnd* page, int id);
void SetItemText(CWnd* page, int id, const std::u16string& text);
void EnableItem(CWnd* page, int id, BOOL enable);
// The page's fixed-pitch font on the controls, when the page has one.
void SetFixedFont(CDlgSetupBase* page, std::initializer_list<int> ids);
// Selects the first item whose data is `data`; its index, -1 (nothing
// selected) when none is.
int SelectItemData(CListBox* list, int data);
// Reports `errorId` to the frame and puts the focus on the field, its whole
// text selected and in view.
void RefuseField(CDlgSetupBase* page, int id, UINT errorId);
// "%.*f" of the value.
std::u16string FormatFixed(double value, int decimals);
// Value x n + 0.0001, truncated: the whole tenths, hundredths... of a value.
double WholeSteps(double value, int stepsPerUnit);
// A text the numeric check accepted, as a number.
double TextToNumber(const std::u16string& text);

#pragma once
// The customise dialog: an owned pop-up holding the eight customise pages,
// one shown at a time through a row of page buttons. Values a page changes
// take effect on the unit at once; leaving a page or the dialog with a
// change pending asks whether the unit should store them.
#include <array>

#include "afconsole/pages/Cus_Tab01.h"
#include "afconsole/pages/Cus_Tab02.h"
#include "afconsole/pages/Cus_Tab03.h"
#include "afconsole/pages/Cus_Tab04.h"
#include "afconsole/pages/Cus_Tab05.h"
#include "afconsole/pages/Cus_Tab06.h"
#include "afconsole/pages/Cus_Tab07.h"
#include "afconsole/pages/Cus_Tab08.h"

class Cus_Dlg01 : public CustomisePage {
public:
    enum { IDD = IDD_CUS_DLG01 };
    Cus_Dlg01() : CustomisePage(IDD) {}

    Cus_Tab01 m_tab01;
    Cus_Tab02 m_tab02;
    Cus_Tab03 m_tab03;
    Cus_Tab04 m_tab04;
    Cus_Tab05 m_tab05;
    Cus_Tab06 m_tab06;
    Cus_Tab07 m_tab07;
    Cus_Tab08 m_tab08;

    void OnBnClickedSoftLimit();
    void OnBnClickedAfSpeed();
    void OnBnClickedGainControl();
    void OnBnClickedAfDof();
    void OnBnClickedIndicatorDof();
    void OnBnClickedCcdMode();
    void OnBnClickedContrastRatio();
    void OnBnClickedRecipe();
    // Asks to save, then hides the dialog.
    void OnBnClickedExit();

    // With a change pending: Yes stores the current recipe on the unit, No
    // selects it again, which brings back its stored values, and reloads
    // every page. Nothing without a change.
    void ConfirmSaveChanges();

    void EnableControls() override;
    void DisableControls() override;
    void SetJapaneseLabels() override;

protected:
    BOOL OnInitDialog() override;
    // The close box and Escape leave as Exit does: the pending change is
    // not dropped without the question.
    void OnCancel() override { OnBnClickedExit(); }

    DECLARE_MESSAGE_MAP()

private:
    std::array<CustomisePage*, 8> Pages() {
        return {&m_tab01, &m_tab02, &m_tab03, &m_tab04, &m_tab05, &m_tab06, &m_tab07, &m_tab08};
    }
    // Asks to save, hides the other pages and shows `page` at the page area.
    void ShowCustomisePage(CustomisePage& page);
    void EnablePageButtons(bool enable);
};

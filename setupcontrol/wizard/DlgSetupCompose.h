#pragma once
// The Accessories page: the motorised accessories the controller type can
// have, those of the hand-set composition selected. Leaving the page turns
// the selection into the composition and sends it to the microscope at once.
#include "setupcontrol/wizard/DlgSetupBase.h"

class CDlgSetupCompose : public CDlgSetupBase {
public:
    CDlgSetupCompose();

    BOOL CreatePage(CDlgMainControl* parent) override;
    BOOL ApplyPage() override;
    UINT GetGuidanceId() override;
    int GetPageId() override;
    void RefreshPage() override;

    // The accessory table's row of `kind` that the hand-set composition
    // holds, -1 for none.
    int FindCompositionRow(int kind);
    // Selects the rows of the hand-set composition; others stay as they are.
    void SelectCompositionRows();
    // The selection into the hand-set composition; FALSE with m_nErrorId set
    // when the selection cannot be one, and then nothing is stored.
    BOOL CollectComposition();
    // Whether controller `type` has the accessory of table row `row`.
    static bool RowListed(int type, int row);

    int m_nErrorId;
    CListBox m_listAccessories;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnManual();
    DECLARE_MESSAGE_MAP()
};

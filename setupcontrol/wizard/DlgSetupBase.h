#pragma once
// The base of every wizard page: a modeless child dialog of the frame,
// built from its own template when the frame shows it and deleting itself
// once its window is gone. The frame drives a page through the seven
// virtual operations; a page reports back through the utilities, which
// send the frame's messages synchronously.
#include "platform/mfc/Mfc.h"

class CDlgMainControl;

class CDlgSetupBase : public CDialog {
public:
    explicit CDlgSetupBase(UINT templateId, CWnd* parent = nullptr);
    ~CDlgSetupBase() override;

    // The frame's operations on a page, in this order.
    virtual BOOL CreatePage(CDlgMainControl* parent);
    virtual BOOL CanGoNext();
    virtual BOOL ApplyPage();
    virtual UINT GetGuidanceId();
    virtual int GetPageId();
    virtual void RefreshPage();
    virtual void DestroyPage();

    // Moves the page to its origin in the frame, keeping its size, and shows it.
    void PlacePage();
    void SendStatus(UINT id);
    void SendError(UINT id, HRESULT hr);
    void BusyOn();
    void BusyOff();
    // Append to an unsorted box and set the new last item's data.
    void AddListItem(CListBox* list, LPCWSTR text, DWORD data);
    int AddComboItem(CComboBox* combo, LPCWSTR text, DWORD data);

    // Appends the observations (and the user options) and their lamp choices
    // of the global set-up. Lamp mode: 1 EPI only, 2 DIA only, 3 both; an
    // observation of 1 to 5 lists that observation's lamp choices, any other
    // value those of every available observation; DIC is available only
    // with `withDic` 1. Either box may be null.
    void FillObservationCombos(int lampMode, int observation, CComboBox* observationCombo, CComboBox* lampCombo,
                               int withDic);

    CDlgMainControl* m_pParent;
    HFONT m_pFixedFont;
    HFONT m_pSymbolFont;
    int m_nOriginX;
    int m_nOriginY;

protected:
    // Tells the frame the page is going, then deletes the page: a page the
    // frame showed owns itself.
    void PostNcDestroy() override;
};

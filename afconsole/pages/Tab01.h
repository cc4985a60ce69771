#pragma once
// The main operation page: recipe choice and Load, AF on and off, the
// revolver addresses, the observation method, the offset, the two focus
// searches, the rotation inhibit and the focus jog. Its paint draws the
// unit's state as lamps and keeps the controls in step with it.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/JogControl.h"
#include "afconsole/pages/PageIds.h"

class Tab01 : public CConsolePage {
public:
    enum { IDD = IDD_TAB01 };
    Tab01();

    // The inhibit check box: writes the setting back to the unit, updates the
    // address buttons and repaints the main dialog's indicator.
    void OnBnClickedInhibit();
    bool InhibitTicked() const;

    void EnableControls() override;
    void DisableControls() override;
    // The console locked for a running search, its own OFF left enabled.
    void DisableForSearch1();
    void DisableForSearch2();
    void SetJapaneseLabels() override;
    void AdjustLayout() {}
    // Stops a jog in progress (the console closes, the device went away).
    void StopJog() { m_jog.Stop(); }

    BOOL PreTranslateMessage(MSG* msg) override;

    int m_nRotationInhibit = 0;
    int m_nSearch1Range = 0;
    int m_nSearch2Upper = 0;
    int m_nSearch2Lower = 0;


protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnPaint();
    void OnHScroll(UINT code, UINT position, CWnd* scrollBar);
    LRESULT OnShowWindowMessage(WPARAM shown, LPARAM);
    void OnDestroy();

    void OnBnClickedAddress1() { SelectAddress(1); }
    void OnBnClickedAddress2() { SelectAddress(2); }
    void OnBnClickedAddress3() { SelectAddress(3); }
    void OnBnClickedAddress4() { SelectAddress(4); }
    void OnBnClickedAddress5() { SelectAddress(5); }
    void OnBnClickedMic();
    void OnBnClickedAfOn();
    void OnBnClickedAfOff();
    void OnBnClickedLoad();
    void OnBnClickedOffsetOn();
    void OnBnClickedOffsetOff();
    void OnBnClickedSearch1On();
    void OnBnClickedSearch2On();
    void OnBnClickedSearchOff();
    void OnBnClickedJog();

    DECLARE_MESSAGE_MAP()

private:
    void Send(const CString& command);
    void SelectAddress(int address);
    void SetOffsetMode(bool on);
    void EnableItems(std::initializer_list<UINT> ids, bool enable);
    void EnableCommands(bool enable);
    // The search range values from the edits; false after the platform's message.
    bool TakeSearchValues();
    short SpinPosition(UINT spin) const;
    void DrawLamps(CDC& dc, const StatusFields& status);
    void DrawArrows();
    void FollowState(ConsolePageHost& host, const StatusFields& status);

    JogControl m_jog;
};

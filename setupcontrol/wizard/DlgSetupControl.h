#pragma once
// The Control page: the focus compensation of every nosepiece address, the
// ALF mode, the initialize mode, the switches and the buzzer. The user
// drives the microscope live from here (nosepiece, focus steps, lamps) and
// stores or clears a compensation in the controller with Memory and Clear;
// the record keeps what the page last read. The illumination group lives
// in DlgSetupControlIllumination.cpp.
#include "SDK/core/OrvekQmInterfaces.h"
#include "setupcontrol/wizard/ArrowButton.h"
#include "setupcontrol/wizard/DlgSetupBase.h"
#include "setupcontrol/wizard/ParamCheckBox.h"
#include "setupcontrol/wizard/ParamCombo.h"
#include "setupcontrol/wizard/ParamSlider.h"

class CDlgSetupControl : public CDlgSetupBase {
public:
    CDlgSetupControl();

    BOOL CreatePage(CDlgMainControl* parent) override;
    BOOL ApplyPage() override;
    UINT GetGuidanceId() override;
    int GetPageId() override;
    void RefreshPage() override;

    void MoveFocus(int steps, int speed);
    void MoveNosepiece(int address);
    void ShowCompensation(int address);
    void SyncCompensation(IPresets* presets);
    void RefreshIllumination();

    int m_nAddress;
    int m_nZLowerLimit;
    int m_nZUpperLimit;
    CParamSlider m_sliderEpi;
    CParamSlider m_sliderDia;
    CParamCheckBox m_checkShutter;
    CParamCombo m_comboNd;
    CParamCheckBox m_checkDia;
    CParamCheckBox m_checkEpi;
    CArrowButton m_btnPitchDown;
    CArrowButton m_btnStepDown;
    CArrowButton m_btnPitchUp;
    CArrowButton m_btnStepUp;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    void OnPitchUp();
    void OnStepUp();
    void OnStepDown();
    void OnPitchDown();
    void OnAlf();
    void OnAddress1();
    void OnAddress2();
    void OnAddress3();
    void OnAddress4();
    void OnAddress5();
    void OnAddress6();
    void OnAddress7();
    void OnMemory();
    void OnClear();

    DECLARE_MESSAGE_MAP()

private:
    // The focus section: interlock mode, address, compensations, limits.
    void RefreshFocus(int positions);
    void SelectInitialMode(int controllerType);
    // A pitch move in `direction` (+1 or -1) by the selected pitch.
    void MovePitch(int direction);
    // Memory (adjust) or Clear (initialise) of the current address in
    // every observation mode.
    void StoreCompensation(bool memory);
    // Every control of the illumination group disabled.
    void DisableIllumination();
    // The presets object RefreshPage got, kept for RefreshIllumination.
    CComPtr<IPresets> m_presets;
};

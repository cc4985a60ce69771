#pragma once
// The Interlock page: for every observation entry its interlock switch, its
// lamp combination (or the observation a user entry imitates) and a fixed
// objective, and for every observation and nosepiece position the preset
// cell the controller applies. The page drives the microscope while the
// user edits: an observation moves the cassette, a tab the nosepiece, a
// lamp combination the lamps, and every committed value goes to its
// accessory and is read back, so that the cell holds what the microscope
// really took. The value controls live in DlgSetupInterlockValues.cpp.
#include "SDK/core/OrvekQmInterfaces.h"
#include "setupcontrol/core/SetupRecord.h"
#include "setupcontrol/core/ValueRange.h"
#include "setupcontrol/wizard/DlgSetupBase.h"

class CDlgSetupInterlock : public CDlgSetupBase {
public:
    CDlgSetupInterlock();
    ~CDlgSetupInterlock() override;

    BOOL CreatePage(CDlgMainControl* parent) override;
    BOOL ApplyPage() override;
    UINT GetGuidanceId() override;
    int GetPageId() override;
    void RefreshPage() override;

    // Page operations.
    void RefillObservationCombo();
    void RefillLampCombo();
    void SelectObservation(int index);
    void SelectPosition(int position);
    void DefaultCheckOff();
    void UpdateInterlockButtons();

    // Value controls.
    BOOL CommitEdits(int editId);
    BOOL SliderToEdit(int sliderId);
    void UpdateCell(int type, BOOL send, BOOL read);
    void UpdateLampGroup();
    void UpdateApertureGroup();
    void UpdateDicGroup();
    void SetDicScale(BOOL zeroPosition, BOOL outOfPath);
    void UpdateCalibrationIndicator();

    int m_nObservation;
    int m_nPosition;
    PresetCell m_cell[kSetupObservationCount][kSetupNosepiecePositions];
    BOOL m_bEpiAvailable;
    BOOL m_bNdAvailable;
    BOOL m_bApertureAvailable;
    BOOL m_bDiaAvailable;
    BOOL m_bDicAvailable;
    HBITMAP m_bmpLampOff;
    HBITMAP m_bmpLampOn;
    int m_nThumbX0;
    int m_nThumbTop0;
    int m_nThumbX1;
    int m_nThumbTop1;
    int m_nFixedPosition[kSetupObservationCount];
    BOOL m_bObjectiveLock[kSetupObservationCount];
    BOOL m_bStatusReplaced;
    BOOL m_bNosepieceInterlockWasOn;
    BOOL m_bCubeInterlockWasOn;
    int m_nIlluminationRadio;

protected:
    BOOL OnInitDialog() override;

    void OnSelchangeObservation();
    void OnSelchangeSilCmbOptional();
    void OnSelchangeTab(NMHDR* header, LRESULT* result);
    void OnIlluminationEpiDia();
    void OnIlluminationEpi();
    void OnIlluminationDia();
    void OnInterlockOnOff();
    void OnFixObjective();
    void OnDefaultCheck();

    void OnKillFocusEpi();
    void OnKillFocusAperture();
    void OnKillFocusDia();
    void OnKillFocusDic();
    void OnChangeEpi();
    void OnChangeAperture();
    void OnChangeDia();
    void OnChangeDic();
    void OnReleasedCaptureEpi(NMHDR* header, LRESULT* result);
    void OnReleasedCaptureAperture(NMHDR* header, LRESULT* result);
    void OnReleasedCaptureDia(NMHDR* header, LRESULT* result);
    void OnReleasedCaptureDic(NMHDR* header, LRESULT* result);
    void OnHScroll(UINT code, UINT position, CWnd* scrollBar);
    void OnSelchangeNd();
    void OnDefaultButton();
    void OnCalibration();
    void OnClear();
    void OnCbnSelchangeSilCmbAperture();

    DECLARE_MESSAGE_MAP()

public:
    // One value quantity of a cell with an edit box and a slider (the ND
    // percentage has a list instead): its controls and its field.
    struct Quantity {
        int type;        // UpdateCell's type number
        int edit;
        int slider;
        int labelLower;  // limit labels; the DIC slider has a scale instead (0)
        int labelUpper;
        double PresetCell::*field;
    };

private:
    // A control of the page seen through its class for one use.
    template <class T>
    class Control : public T {
    public:
        Control(const CWnd* page, int id) { this->m_hWnd = ::GetDlgItem(page->m_hWnd, id); }
        ~Control() { this->m_hWnd = nullptr; }
        Control(const Control&) = delete;
        Control& operator=(const Control&) = delete;
    };

    static const Quantity* QuantityOfEdit(int id);
    static const Quantity* QuantityOfSlider(int id);
    static const Quantity& QuantityOfType(int type);
    static ValueRange& RangeOf(int type);

    // Handlers share these.
    void Prologue();
    void Flush();
    void Illumination(int id);
    void KillFocus(int editId);
    void EditChanged(int editId);
    void ReleasedCapture(int sliderId, LRESULT* result);

    BOOL IsType4() const;
    BOOL IsUserObservation() const;
    int LampMode() const;
    // The DIC prism position of the objective at m_nPosition, 0 for none.
    int ObjectiveDicPosition() const;
    // The optional observation mode of the lamp combo's selection, -1 when
    // it has none.
    int SelectedOptionalMode() const;
    // Moves the cassette for `mode` (an optional observation mode), or for
    // observation `index` 0 to 5 when `mode` is -1.
    void MoveCassette(int index, int mode);
    // The controller's lamp mode: S_OK; S_FALSE without a presets object;
    // a failure, shown with `errorId`, when it could not be read as a number.
    HRESULT ReadEpiDiaLampMode(int& mode, UINT errorId);
    // The lamp combo's selection applied: by the user's choice, or as the
    // last step of another action, which keeps its errors shown.
    void ApplyLampCombination(BOOL byUser);
    // "Fix the objective" taken into the working copy.
    void ApplyFixObjective();
    // Sends and reads one value quantity of the working cell.
    void ExchangeValue(const Quantity& q, BOOL send, BOOL read);
    void ShowValue(const Quantity& q);
    void ExchangeNd(BOOL send, BOOL read);
    void ShowNd();
    // The ND list's item a transmission shows as: the first with that
    // number, else the first item (a stored value the illuminator does not
    // offer); -1 for an empty list.
    int NdItemOf(int percent);
    // The transmission of an ND list item.
    int NdNumberAt(int item);
    // Type 4: the value boxes show what the controller last reported.
    void ShowLastValues(int type);
    void ExchangeDic(BOOL send, BOOL read);
    // The phase difference now, or a failure already shown with `errorId`.
    HRESULT ReadPhase(IDICPrism* prism, double& value, UINT errorId);
    // Moves every other position's shift of the current observation by
    // `delta`, so that it keeps its optical setting across a new zero.
    void ShiftOtherPositions(double delta);
    // Type 4: the accessories' own interlocks off while the page is shown,
    // and on again when it is applied.
    void SuspendInterlocks(INosepiece* nosepiece);
    void RestoreInterlocks();
    // Type 4: the layout of the illuminant and aperture presets.
    void LayoutType4();
    // Type 4: the lamps or the fibre's shutter after the cell's illuminant preset.
    void SwitchByIlluminantPreset();
    // Type 4: the lamp combo's item for the working cell, and the cassette to its filter.
    void SelectType4Combination();
    // Type 4: a lamp combination taken into the working cell and sent.
    void ApplyType4Combination(int filter, int illuminant);
    // Switches a lamp or the shutter to `state` (1 on/open, 0 off/closed)
    // when it is not so already.
    enum SwitchKind { kSwitchEpiLamp, kSwitchShutter, kSwitchDiaLamp };
    void SwitchAccessory(SwitchKind kind, int state);
    // Type 4: the working cell's presets sent, and the other positions read
    // back. FALSE when the presets object could not be had or a call
    // failed outright: the lamps are then left as they are.
    BOOL SendPresets();
    void SetupSliders();
    void FillNdList();
    void EnableItems(const int* ids, int count, BOOL enable);
    template <int N>
    void EnableItems(const int (&ids)[N], BOOL enable) {
        EnableItems(ids, N, enable);
    }
    void Enable(int id, BOOL enable);
    void Show(int id, BOOL show);
    BOOL Checked(int id) const;
    void Check(int id, BOOL check);
    BOOL ItemEnabled(int id) const;
    PresetCell& Cell() { return m_cell[m_nObservation][m_nPosition]; }
    PresetCell& GlobalCell();
    double Steps(double value, int perUnit) const;
    void SetValueText(int editId, double value, int perUnit);
};

/*
 * Drives the microscope's focus and nosepiece from the page and keeps the control part of the
 * set-up record. RefreshPage reads the device: RefreshFocus finds the current address and ALF
 * state, sends pending compensation values and shows what the device holds; then the Z limits are
 * read and decide whether the arrows work. The focus, nosepiece, ALF and memory buttons act on the
 * device at once, while ApplyPage only copies the page's choices into the record. m_nAddress
 * counts from 0 and the device from 1; focus values are in units, and device steps are units times
 * PerUnit.
 */
#include "setupcontrol/wizard/DlgSetupControl.h"

#include <algorithm>
#include <string_view>

#include "platform/mfc/FileDialog.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/core/SetupTables.h"
#include "setupcontrol/wizard/ControlPageIds.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/InterlockAccess.h"
#include "setupcontrol/wizard/PageControls.h"
#include "setupcontrol/wizard/WizardIds.h"

using interlock::Reach;
using interlock::ReachOrReport;
using interlock::Record;

namespace {

constexpr WCHAR kNoCompensation[] = u"--------";

// Pitch in focus units and drive speed of each item of the pitch list.
struct Pitch {
    int units;
    int speed;
};
// MovePitch indexes this with the selection of the pitch box, so its order must be that of the
// box's items.
constexpr Pitch kPitches[] = {{1, 6}, {10, 4}, {100, 2}, {500, 1}};
constexpr int kStepSpeed = 6;

constexpr int kFocusItems[] = {IDC_CT_FOCUS_GROUP, IDC_CT_PITCH_LABEL, IDC_CT_PITCH,   IDC_CT_ALF,
                               IDC_CT_MEMORY,      IDC_CT_CLEAR,       IDC_CT_PITCH_UP, IDC_CT_STEP_UP,
                               IDC_CT_STEP_DOWN,   IDC_CT_PITCH_DOWN};
constexpr int kArrows[] = {IDC_CT_PITCH_UP, IDC_CT_STEP_UP, IDC_CT_STEP_DOWN, IDC_CT_PITCH_DOWN};

// Clamped to the address rows on the page, so that loops over positions never pass the last row; a
// negative count gives 0.
int PositionCount() { return std::clamp(theApp.m_InfoData.m_nNosepieceNum, 0, kControlAddressRows); }
// Device steps in one focus unit. Callers test it for zero or less before they convert with it.
int PerUnit() { return theApp.m_InfoData.m_nFocusValuePerUnit; }

bool Is(const WCHAR* text, const WCHAR* expected) { return std::u16string_view(text) == expected; }

// The hourglass while a handler talks to the microscope; the clicks made
// meanwhile are dropped when it is done.
class MicroscopeCall {
public:
    explicit MicroscopeCall(CWnd* page) : m_page(page) {}
    // This body runs before m_wait is destroyed, so the clicks are dropped while the hourglass is
    // still up, on every return path of the handler.
    ~MicroscopeCall() { theApp.m_Util.FlushMouseMessages(m_page->m_hWnd); }
    MicroscopeCall(const MicroscopeCall&) = delete;
    MicroscopeCall& operator=(const MicroscopeCall&) = delete;

private:
    CWaitCursor m_wait;
    CWnd* m_page;
};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSetupControl, CDlgSetupBase)
    ON_BN_CLICKED(IDC_CT_PITCH_UP, &CDlgSetupControl::OnPitchUp)
    ON_BN_CLICKED(IDC_CT_STEP_UP, &CDlgSetupControl::OnStepUp)
    ON_BN_CLICKED(IDC_CT_STEP_DOWN, &CDlgSetupControl::OnStepDown)
    ON_BN_CLICKED(IDC_CT_PITCH_DOWN, &CDlgSetupControl::OnPitchDown)
    ON_BN_CLICKED(IDC_CT_ALF, &CDlgSetupControl::OnAlf)
    ON_BN_CLICKED(IDC_CT_ADDRESS1, &CDlgSetupControl::OnAddress1)
    ON_BN_CLICKED(IDC_CT_ADDRESS1 + 1, &CDlgSetupControl::OnAddress2)
    ON_BN_CLICKED(IDC_CT_ADDRESS1 + 2, &CDlgSetupControl::OnAddress3)
    ON_BN_CLICKED(IDC_CT_ADDRESS1 + 3, &CDlgSetupControl::OnAddress4)
    ON_BN_CLICKED(IDC_CT_ADDRESS1 + 4, &CDlgSetupControl::OnAddress5)
    ON_BN_CLICKED(IDC_CT_ADDRESS1 + 5, &CDlgSetupControl::OnAddress6)
    ON_BN_CLICKED(IDC_CT_ADDRESS1 + 6, &CDlgSetupControl::OnAddress7)
    ON_BN_CLICKED(IDC_CT_MEMORY, &CDlgSetupControl::OnMemory)
    ON_BN_CLICKED(IDC_CT_CLEAR, &CDlgSetupControl::OnClear)
END_MESSAGE_MAP()

CDlgSetupControl::CDlgSetupControl()
    : CDlgSetupBase(IDD_SETUP_CONTROL), m_nAddress(0), m_nZLowerLimit(0), m_nZUpperLimit(0) {}

BOOL CDlgSetupControl::CreatePage(CDlgMainControl* parent) {
    m_pParent = parent;
    return Create(IDD_SETUP_CONTROL, parent);
}

UINT CDlgSetupControl::GetGuidanceId() {
    return theApp.m_InfoData.m_nControllerType == 3 ? IDS_GUIDE_CONTROL_AF : IDS_GUIDE_CONTROL;
}
int CDlgSetupControl::GetPageId() { return IDD_SETUP_CONTROL; }

void CDlgSetupControl::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDC_CT_SLIDER_EPI, m_sliderEpi);
    DDX_Control(dx, IDC_CT_SLIDER_DIA, m_sliderDia);
    DDX_Control(dx, IDC_CT_CHECK_SHUTTER, m_checkShutter);
    DDX_Control(dx, IDC_CT_ND, m_comboNd);
    DDX_Control(dx, IDC_CT_CHECK_DIA, m_checkDia);
    DDX_Control(dx, IDC_CT_CHECK_EPI, m_checkEpi);
    DDX_Control(dx, IDC_CT_PITCH_DOWN, m_btnPitchDown);
    DDX_Control(dx, IDC_CT_STEP_DOWN, m_btnStepDown);
    DDX_Control(dx, IDC_CT_PITCH_UP, m_btnPitchUp);
    DDX_Control(dx, IDC_CT_STEP_UP, m_btnStepUp);
}

BOOL CDlgSetupControl::OnInitDialog() {
    CDlgSetupBase::OnInitDialog();
    m_nAddress = 0;
    SetFixedFont(this, {IDC_CT_PITCH, IDC_CT_INITIAL_MODE});
    m_btnStepUp.m_nType = 0;
    m_btnPitchUp.m_nType = 1;
    m_btnStepDown.m_nType = 2;
    m_btnPitchDown.m_nType = 3;
    DlgItem<CComboBox>(this, IDC_CT_PITCH)->SetCurSel(0);

    const WCHAR* illumination = Record().interlock.szIlluminationMode;
    const int lampMode = Is(illumination, u"EPI") ? 1 : Is(illumination, u"DIA") ? 2 : 3;
    DlgItem<CComboBox> initial(this, IDC_CT_INITIAL_MODE);
    initial->ResetContent();
    // OFF is item 0 with code 0; SelectInitialMode falls back to it when no item matches the
    // stored mode.
    AddComboItem(initial.get(), u"OFF", 0);
    FillObservationCombos(lampMode, -1, initial.get(), nullptr, 1);

    RefreshPage();
    PlacePage();
    return TRUE;
}

void CDlgSetupControl::RefreshPage() {
    const int type = theApp.m_InfoData.m_nControllerType;
    const int positions = PositionCount();
    for (int a = 0; a < kControlAddressRows; ++a) {
        for (int id : {IDC_CT_ADDRESS1 + a, IDC_CT_VALUE1 + a, IDC_CT_UNIT1 + a}) {
            if (HWND item = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(item, a < positions ? SW_SHOW : SW_HIDE);
        }
    }

    const SetupComposition& compose = Record().composeCurrent;
    // Focus work needs both a nosepiece and a focus drive, and is switched off for controller
    // types 3 and 4.
    const bool focus = compose.bNosepiece && !Is(compose.szFocus, u"OFF") && type != 3 && type != 4;
    if (focus) {
        RefreshFocus(positions);
    } else {
        for (int id : kFocusItems) EnableItem(this, id, FALSE);
        for (int a = 0; a < kControlAddressRows; ++a) {
            for (int id : {IDC_CT_ADDRESS1 + a, IDC_CT_VALUE1 + a, IDC_CT_UNIT1 + a}) EnableItem(this, id, FALSE);
        }
    }

    SelectInitialMode(type);

    const SetupControl& control = Record().control;
    ::CheckRadioButton(m_hWnd, IDC_CT_SWITCH_OFF, IDC_CT_SWITCH_ON, control.bSwitch ? IDC_CT_SWITCH_ON : IDC_CT_SWITCH_OFF);
    ::CheckRadioButton(m_hWnd, IDC_CT_BUZZER_OFF, IDC_CT_BUZZER_ON, control.bBuzzer ? IDC_CT_BUZZER_ON : IDC_CT_BUZZER_OFF);

    // The arrows move only between two limits that were read.
    bool limitsRead = false;
    if (focus) {
        CComPtr<IZDrive> drive;
        if (ReachOrReport(*this, &IOrvekQm1::get_ZDrive, drive)) {
            LONG lower = 0;
            LONG upper = 0;
            // Each limit is read and reported on its own. A failed read leaves the member's former
            // value, but limitsRead then stays false and the arrows are disabled.
            const HRESULT lowerRead = drive->get__SoftwareLowerLimit(&lower);
            if (lowerRead == S_OK) m_nZLowerLimit = static_cast<int>(lower);
            else SendError(IDS_RECEIVE_ERROR, lowerRead);
            const HRESULT upperRead = drive->get__SoftwareUpperLimit(&upper);
            if (upperRead == S_OK) m_nZUpperLimit = static_cast<int>(upper);
            else SendError(IDS_RECEIVE_ERROR, upperRead);
            limitsRead = lowerRead == S_OK && upperRead == S_OK;
        }
    }
    for (int id : kArrows) EnableItem(this, id, limitsRead ? TRUE : FALSE);

    RefreshIllumination();
    // RefreshFocus fills m_presets for this refresh only; ShowCompensation and the button handlers
    // reach their own.
    m_presets.Release();
}

// The order of steps matters. The nosepiece position settles m_nAddress before the address buttons
// are checked, and pending values go to the device before ShowCompensation, which overwrites
// dCompensation with what the device holds and would otherwise lose the wanted values.
void CDlgSetupControl::RefreshFocus(int positions) {
    SetupControl& control = Record().control;
    EnumInterlockMode mode = static_cast<EnumInterlockMode>(0);
    if (ReachOrReport(*this, &IOrvekQm::get_Presets, m_presets)) {
        const HRESULT hr = m_presets->ReadInterlockMode(AccessoryZDrive, &mode);
        if (FAILED(hr)) {
            // An unread mode shows ALF off.
            SendError(IDS_SDK_ACCESS_ERROR, hr);
            mode = static_cast<EnumInterlockMode>(0);
        }
    }

    CComPtr<INosepiece> nosepiece;
    if (ReachOrReport(*this, &IOrvekQm::get_Nosepiece, nosepiece)) {
        LONG position = 0;
        const HRESULT hr = nosepiece->get__Value(&position);
        if (hr != S_OK) {
            SendError(IDS_RECEIVE_ERROR, hr);  // the address stays where it was
        } else {
            // A position beyond the rows shown keeps the address among them.
            m_nAddress = position < 1 ? 0 : std::min(static_cast<int>(position) - 1, std::max(positions - 1, 0));
        }
    }

    control.bAlfMode = mode != 0 ? 1 : 0;
    CheckDlgButton(IDC_CT_ALF, control.bAlfMode ? BST_CHECKED : BST_UNCHECKED);
    if (control.bCompensationPending && m_presets != nullptr) SyncCompensation(m_presets);
    for (int a = 0; a < positions; ++a) {
        ShowCompensation(a);
        CheckDlgButton(IDC_CT_ADDRESS1 + a, a == m_nAddress ? BST_CHECKED : BST_UNCHECKED);
    }
}

// Turns the stored key into a mode code through two parallel tables and picks the item whose data
// is that code. An unknown key leaves the code at -1, which no item carries, so item 0 stays
// selected. Controller type 3 also stays on item 0, with the box disabled.
void CDlgSetupControl::SelectInitialMode(int controllerType) {
    DlgItem<CComboBox> combo(this, IDC_CT_INITIAL_MODE);
    combo->SetCurSel(0);
    const BOOL enable = controllerType != 3 ? TRUE : FALSE;
    if (enable) {
        int code = -1;
        for (int i = 0; i < kSetupObservationCount; ++i) {
            if (Is(kObservationKeys[i], Record().control.szInitialMode)) {
                code = kObservationModeCodes[i];
                break;
            }
        }
        const int count = combo->GetCount();
        for (int item = 0; item < count; ++item) {
            if (static_cast<int>(combo->GetItemData(item)) == code) {
                combo->SetCurSel(item);
                break;
            }
        }
    }
    EnableItem(this, IDC_CT_INITIAL_MODE, enable);
    EnableItem(this, IDC_CT_INITIAL_GROUP, enable);
}

// Brings the device's memorised values into line with the record, for each observation with
// presets and each address. Values are compared first so that only differences are written: at 20
// steps per unit, a wanted 2.5 against 40 held steps (2.0) writes 50, and against 50 held steps
// writes nothing. A value below dLowerLimit stands for none, in the record and on the device.
void CDlgSetupControl::SyncCompensation(IPresets* presets) {
    SetupControl& control = Record().control;
    const int perUnit = PerUnit();
    // Without a focus value per unit no value can be compared or written.
    if (perUnit <= 0) return;
    const double lower = control.dLowerLimit;
    const int positions = PositionCount();
    for (int i = 0; i < kSetupObservationCount; ++i) {
        if (!ObservationHasPresets(i)) continue;
        const auto mode = static_cast<EnumObservationMode>(kObservationModeCodes[i]);
        for (int a = 0; a < positions; ++a) {
            double steps = 0;
            HRESULT hr = presets->ReadMemorizedPresets(AccessoryZDrive, mode, a + 1, &steps);
            if (SUCCEEDED(hr)) {
                const double held = steps / perUnit;
                const double wanted = control.dCompensation[a];
                if (wanted < lower) {
                    // The file named no value for this address.
                    if (!(held < lower)) hr = presets->InitializeMemorizedPresetsEx(AccessoryZDrive, mode, a + 1);
                } else if (held != wanted) {
                    hr = presets->SetMemorizedPresetsEx(AccessoryZDrive, mode, a + 1, wanted * perUnit);
                }
            }
            if (FAILED(hr)) {
                // The first failure ends the work with bCompensationPending still set; the flag is
                // cleared only after the whole table has gone through.
                SendError(IDS_SDK_ACCESS_ERROR, hr);
                return;
            }
        }
    }
    control.bCompensationPending = FALSE;
}

// Shows the device's value for one address and takes it into the record. It reaches the presets
// itself because StoreCompensation calls it when m_presets has been released. At 20 steps per
// unit, 50 steps show as 2.5. A value below dLowerLimit shows as dashes, yet the record still gets
// the number.
void CDlgSetupControl::ShowCompensation(int address) {
    CComPtr<IPresets> presets;
    if (FAILED(Reach(&IOrvekQm::get_Presets, presets))) {
        SendError(IDS_SDK_ACCESS_ERROR, 0);
        return;
    }
    double steps = 0;
    const HRESULT hr = presets->ReadMemorizedPresets(AccessoryZDrive, static_cast<EnumObservationMode>(0),
                                                     address + 1, &steps);
    if (FAILED(hr)) {
        SendError(IDS_RECEIVE_ERROR, hr);
        return;
    }
    SetupControl& control = Record().control;
    const int perUnit = PerUnit();
    if (perUnit <= 0) {
        // Nothing to convert by: no value is shown, and the record keeps its own.
        SetItemText(this, IDC_CT_VALUE1 + address, kNoCompensation);
        return;
    }
    const double value = steps / perUnit;
    SetItemText(this, IDC_CT_VALUE1 + address,
                value < control.dLowerLimit ? std::u16string(kNoCompensation)
                                            : FormatFixed(value, theApp.m_Util.DecimalsForScale(perUnit)));
    control.dCompensation[address] = value;
}

// Moves by device steps but stops at the limits that RefreshPage read. With limits 0 and 1000, a
// move of 100 from 950 would reach 1050 and becomes an absolute move to 1000; repeated at 1000 it
// does nothing. The speed is set before the move so that it applies to it, and a failure there
// ends the call without motion.
void CDlgSetupControl::MoveFocus(int steps, int speed) {
    MicroscopeCall call(this);
    CComPtr<IZDrive> drive;
    if (!ReachOrReport(*this, &IOrvekQm1::get_ZDrive, drive)) return;
    HRESULT hr = S_OK;
    if ((hr = drive->put__Speed(static_cast<EnumSpeed>(speed))) != S_OK) {
        SendError(IDS_SEND_ERROR, hr);
        return;
    }
    LONG position = 0;
    if ((hr = drive->get__Value(&position)) != S_OK) {
        SendError(IDS_SEND_ERROR, hr);
        return;
    }
    // The sum is made in 64 bits, since a position near the end of the LONG range plus the steps
    // could overflow.
    const long long target = static_cast<long long>(position) + steps;
    if (target < m_nZLowerLimit) {
        if (position == m_nZLowerLimit) return;
        hr = drive->MoveAbsolute(m_nZLowerLimit);
    } else if (target > m_nZUpperLimit) {
        if (position == m_nZUpperLimit) return;
        hr = drive->MoveAbsolute(m_nZUpperLimit);
    } else {
        hr = drive->MoveRelative(steps);
    }
    if (FAILED(hr)) SendError(IDS_SDK_ACCESS_ERROR, hr);
    else if (hr != S_OK) SendError(IDS_SEND_ERROR, hr);
}

// The direction is 1 or -1. Item 2 of the pitch box is 100 units at speed 2, so with 20 steps per
// unit a downward move is -2000 steps.
void CDlgSetupControl::MovePitch(int direction) {
    const int selected = DlgItem<CComboBox>(this, IDC_CT_PITCH)->GetCurSel();
    const int perUnit = PerUnit();
    // A pitch needs the steps of a focus unit.
    if (selected < 0 || selected >= static_cast<int>(std::size(kPitches)) || perUnit <= 0) return;
    MoveFocus(direction * kPitches[selected].units * perUnit, kPitches[selected].speed);
}

void CDlgSetupControl::OnPitchUp() { MovePitch(1); }
void CDlgSetupControl::OnStepUp() { MoveFocus(1, kStepSpeed); }
void CDlgSetupControl::OnStepDown() { MoveFocus(-1, kStepSpeed); }
void CDlgSetupControl::OnPitchDown() { MovePitch(-1); }

// m_nAddress changes only once the device has answered S_OK. A click on the current address
// returns at once without contacting the device.
void CDlgSetupControl::MoveNosepiece(int address) {
    if (address == m_nAddress) return;
    MicroscopeCall call(this);
    CComPtr<INosepiece> nosepiece;
    if (!ReachOrReport(*this, &IOrvekQm::get_Nosepiece, nosepiece)) return;
    HRESULT hr = nosepiece->DisableInterlock();
    // The position is sent only if the interlock could be disabled; if either call fails, its
    // result goes to the error handling below.
    if (SUCCEEDED(hr)) hr = nosepiece->put__Value(address + 1);
    if (hr == S_OK) {
        m_nAddress = address;
        return;
    }
    LONG controlError = 0;
    if (SUCCEEDED(nosepiece->get_IsNosepieceControlError(&controlError)) && controlError != 0) {
        SendError(IDS_SAFETY_LOCK, 0);
        // The click has already moved the radio mark, so it is put back to m_nAddress, which did
        // not change.
        CheckDlgButton(IDC_CT_ADDRESS1 + address, BST_UNCHECKED);
        CheckDlgButton(IDC_CT_ADDRESS1 + m_nAddress, BST_CHECKED);
    } else {
        SendError(IDS_SEND_ERROR, hr);
    }
}

// The seven buttons have consecutive ids from IDC_CT_ADDRESS1, and each handler passes its
// button's offset from that id as the address.
void CDlgSetupControl::OnAddress1() { MoveNosepiece(0); }
void CDlgSetupControl::OnAddress2() { MoveNosepiece(1); }
void CDlgSetupControl::OnAddress3() { MoveNosepiece(2); }
void CDlgSetupControl::OnAddress4() { MoveNosepiece(3); }
void CDlgSetupControl::OnAddress5() { MoveNosepiece(4); }
void CDlgSetupControl::OnAddress6() { MoveNosepiece(5); }
void CDlgSetupControl::OnAddress7() { MoveNosepiece(6); }

// The box has already toggled when this runs, so its state is the wanted mode, 1 for on and 0 for
// off. The record is not touched here; ApplyPage takes bAlfMode from the box.
void CDlgSetupControl::OnAlf() {
    MicroscopeCall call(this);
    CComPtr<IPresets> presets;
    if (!ReachOrReport(*this, &IOrvekQm::get_Presets, presets)) return;
    const bool on = IsDlgButtonChecked(IDC_CT_ALF) == BST_CHECKED;
    const HRESULT hr = presets->SetInterlockMode(AccessoryZDrive, static_cast<EnumInterlockMode>(on ? 1 : 0));
    if (FAILED(hr)) SendError(IDS_SDK_ACCESS_ERROR, hr);
    else if (hr != S_OK) SendError(IDS_SEND_ERROR, hr);
}

// Memorises or clears the value of the current address in each observation mode that has presets,
// since the device keeps one per mode. A failure ends the loop, while a success code other than
// S_OK is reported and the loop goes on.
void CDlgSetupControl::StoreCompensation(bool memory) {
    const int id = memory ? IDC_CT_MEMORY : IDC_CT_CLEAR;
    // A push-like radio: the click checked it, and it must not stay pressed.
    if (IsDlgButtonChecked(id) != BST_CHECKED) return;
    CheckDlgButton(id, BST_UNCHECKED);
    MicroscopeCall call(this);
    CComPtr<IPresets> presets;
    if (!ReachOrReport(*this, &IOrvekQm::get_Presets, presets)) return;
    for (int i = 0; i < kSetupObservationCount; ++i) {
        if (!ObservationHasPresets(i)) continue;
        const auto mode = static_cast<EnumObservationMode>(kObservationModeCodes[i]);
        const HRESULT hr = memory ? presets->AdjustMemorizedPresetsEx(AccessoryZDrive, mode, m_nAddress + 1)
                    : presets->InitializeMemorizedPresetsEx(AccessoryZDrive, mode, m_nAddress + 1);
        if (FAILED(hr)) {
            SendError(memory ? IDS_SDK_ACCESS_ERROR : IDS_SEND_ERROR, hr);
            break;
        }
        if (hr != S_OK) SendError(IDS_SEND_ERROR, hr);
    }
    // Runs after a broken-off loop too, so that the page and the record follow what the device
    // then holds.
    ShowCompensation(m_nAddress);
}

void CDlgSetupControl::OnMemory() { StoreCompensation(true); }
void CDlgSetupControl::OnClear() { StoreCompensation(false); }

// Copies the page's choices to the record without any device call and always returns TRUE. The
// compensation values need no step here, since ShowCompensation stores them as it reads them.
BOOL CDlgSetupControl::ApplyPage() {
    SetupControl& control = Record().control;
    control.bAlfMode = IsDlgButtonChecked(IDC_CT_ALF) == BST_CHECKED ? 1 : 0;
    DlgItem<CComboBox> combo(this, IDC_CT_INITIAL_MODE);
    int selected = combo->GetCurSel();
    if (selected < 0) selected = 0;
    const int code = combo->GetCount() > 0 ? static_cast<int>(combo->GetItemData(selected)) : 0;
    // The first key with this code is stored; if none has it, szInitialMode keeps its former text.
    for (int i = 0; i < kSetupObservationCount; ++i) {
        if (kObservationModeCodes[i] == code) {
            SetupCopyText(control.szInitialMode, kObservationKeys[i]);
            break;
        }
    }
    control.bSwitch = IsDlgButtonChecked(IDC_CT_SWITCH_ON) == BST_CHECKED ? 1 : 0;
    control.bBuzzer = IsDlgButtonChecked(IDC_CT_BUZZER_ON) == BST_CHECKED ? 1 : 0;
    return TRUE;
}

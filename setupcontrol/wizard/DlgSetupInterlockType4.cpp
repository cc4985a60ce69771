// The Interlock page on controller type 4: its cells hold an illuminant
// preset, an aperture preset and a filter position, exchanged through the
// presets object; the value boxes only show what the controller last
// reported.
#include <cmath>
#include <string_view>

#include "platform/base/Format.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/core/SetupTables.h"
#include "setupcontrol/wizard/DlgSetupInterlock.h"
#include "setupcontrol/wizard/InterlockAccess.h"
#include "setupcontrol/wizard/InterlockPageIds.h"

using interlock::Log;
using interlock::PositionCount;
using interlock::Reach;
using interlock::Record;

namespace {

// The EPI and DIA part of an illuminant preset: 1 "Mem", 0 "Off", -1 "None".
int EpiPart(int preset) {
    // Presets 0 to 8 form a grid of three by three: the quotient by 3 gives the EPI part, the
    // remainder the DIA part. Preset 5 has quotient 1 and remainder 2, so EPI is "Off" and DIA is
    // "None". The range check matters because -1 / 3 is 0 in C++ and would otherwise pass for
    // "Mem".
    if (preset < 0 || preset > 8) return -1;
    return preset / 3 == 0 ? 1 : (preset / 3 == 1 ? 0 : -1);
}
int DiaPart(int preset) {
    // Without this check a preset of 9 would have remainder 0 and count as "Mem".
    if (preset < 0 || preset > 8) return -1;
    return preset % 3 == 0 ? 1 : (preset % 3 == 1 ? 0 : -1);
}

// Turns an accessory's own interlock off; whether it was on, through `wasOn`.
template <class A>
void Suspend(CDlgSetupInterlock& page, A* accessory, BOOL& wasOn) {
    EnumStatus enabled = StatusUnknown;
    HRESULT hr = accessory->get__IsInterlockEnabled(&enabled);
    if (FAILED(hr)) {
        page.SendError(IDS_RECEIVE_ERROR, hr);
        return;
    }
    // Noted before the interlock is turned off, so that RestoreInterlocks turns it on again even
    // if DisableInterlock reports an error. If the state could not be read, the caller's flag
    // keeps its value.
    wasOn = enabled == StatusTrue;
    if (!wasOn) return;
    hr = accessory->DisableInterlock();
    // A positive result is a success code other than S_OK and is shown as a send error; a negative
    // one is a failure and is shown as a receive error.
    if (hr != S_OK) page.SendError(hr > 0 ? IDS_SEND_ERROR : IDS_RECEIVE_ERROR, hr);
}

// The getter is a parameter because the two accessories hang on different root interfaces, the
// nosepiece on IOrvekQm and the cassette on IOrvekQm1.
template <class A, class Root>
void Restore(CDlgSetupInterlock& page, HRESULT (STDMETHODCALLTYPE Root::*getter)(A**)) {
    CComPtr<A> accessory;
    HRESULT hr = Reach(getter, accessory);
    if (FAILED(hr)) {
        page.SendError(IDS_SDK_ACCESS_ERROR, hr);
        return;
    }
    hr = accessory->EnableInterlock();
    if (FAILED(hr)) page.SendError(IDS_RECEIVE_ERROR, hr);
}

constexpr int kType4Hidden[] = {IDC_IL_FIX_OBJECTIVE,   IDC_IL_EPI_LOWER,       IDC_IL_EPI_UPPER,
                                IDC_IL_EPI_SLIDER,      IDC_IL_DIA_LOWER,       IDC_IL_DIA_UPPER,
                                IDC_IL_DIA_SLIDER,      IDC_IL_APERTURE,        IDC_IL_APERTURE_UNIT,
                                IDC_IL_APERTURE_LOWER,  IDC_IL_APERTURE_UPPER,  IDC_IL_APERTURE_SLIDER,
                                IDC_IL_DEFAULT_BUTTON};

}  // namespace

// The nosepiece may be null and is then passed over, while the cassette is still handled if the
// composition has a filter cube. Each accessory has its own flag, so one failing does not affect
// what is remembered of the other.
void CDlgSetupInterlock::SuspendInterlocks(INosepiece* nosepiece) {
    if (nosepiece != nullptr) Suspend(*this, nosepiece, m_bNosepieceInterlockWasOn);
    if (!Record().composeCurrent.bFilterCube) return;
    CComPtr<IFilterBlockCassette> cassette;
    HRESULT hr = Reach(&IOrvekQm1::get_FilterBlockCassette, cassette);
    if (FAILED(hr)) {
        SendError(IDS_SDK_ACCESS_ERROR, hr);
        return;
    }
    Suspend(*this, cassette.p, m_bCubeInterlockWasOn);
}

// Only an interlock found on by SuspendInterlocks is turned on again; one the user had off stays
// off.
void CDlgSetupInterlock::RestoreInterlocks() {
    if (m_bNosepieceInterlockWasOn) Restore(*this, &IOrvekQm::get_Nosepiece);
    if (m_bCubeInterlockWasOn) Restore(*this, &IOrvekQm1::get_FilterBlockCassette);
}

void CDlgSetupInterlock::LayoutType4() {
    for (int id : kType4Hidden) Show(id, FALSE);
    for (int id : kInterlockDicItems) Show(id, FALSE);
    RECT edit{};
    RECT list{};
    // The aperture edit box is hidden by now, but its rectangle is still valid and tells where the
    // preset list goes. The list takes over the top left corner and keeps its own size.
    GetDlgItem(IDC_IL_APERTURE)->GetWindowRect(&edit);
    GetDlgItem(IDC_IL_APERTURE_PRESET)->GetWindowRect(&list);
    ScreenToClient(&edit);
    ScreenToClient(&list);
    GetDlgItem(IDC_IL_APERTURE_PRESET)
        ->MoveWindow(edit.left, edit.top, list.right - list.left, list.bottom - list.top);
    Show(IDC_IL_APERTURE_PRESET, TRUE);
    Enable(IDC_IL_APERTURE_LABEL, TRUE);
    Control<CComboBox> presetsControl(this, IDC_IL_APERTURE_PRESET);
    auto* presets = &presetsControl;
    // Emptied first, so that laying out the page again does not double the entries.
    presets->ResetContent();
    // The order of these texts matters: the item's index is itself the aperture preset stored in
    // the cell, both when it is shown and when the user picks one.
    for (UINT id : kAperturePresetTextIds)
        presets->AddString(SetupLoadString(id).c_str());
    Show(IDC_IL_DEFAULT_CHECK, TRUE);
}

// Brings the lamp combo and the cassette in line with the working cell, without changing the cell.
// SetCurSel sends no selection message, so the combo's handler does not run from here.
void CDlgSetupInterlock::SelectType4Combination() {
    PresetCell& cell = Cell();
    const int filter = cell.nFilterPosition;
    // A cell without a preset is treated as 8, whose EPI and DIA parts are both "None".
    const int illuminant = cell.nIlluminantPreset == -1 ? 8 : cell.nIlluminantPreset;
    Control<CComboBox> lampControl(this, IDC_IL_LAMP);
    auto* lamp = &lampControl;
    int item = -1;
    if (IsUserObservation()) {
        // A user entry must match in filter and illuminant together, so the packed pair is
        // compared whole. Without a filter position the key is 0.
        const DWORD_PTR key = filter > 0 ? static_cast<DWORD_PTR>(theApp.m_Util.PackObservation(filter, illuminant)) : 0;
        for (int i = 0; i < lamp->GetCount() && item < 0; ++i)
            if (lamp->GetItemData(i) == key) item = i;
    } else {
        Log(qm::Format(u"---- CDlgSetupInterlock::SelectObservation()  nIlluminant=%d \n", illuminant).c_str());
        for (int i = 0; i < lamp->GetCount() && item < 0; ++i) {
            int high = 0;
            int low = 0;
            theApp.m_Util.UnpackObservation(static_cast<int>(lamp->GetItemData(i)), high, low);
            Log(qm::Format(u"---- CDlgSetupInterlock::SelectObservation()  GetItemData nOptional=%d nLamp=%d \n", high,
                           low)
                    .c_str());
            // For the fixed observations the illuminant alone decides; the filter half of the item
            // data is only logged.
            if (low == illuminant) item = i;
        }
        if (item < 0) item = 0;
        Log(qm::Format(u"---- CDlgSetupInterlock::SelectObservation()  nOptionalSel=%d \n", item).c_str());
    }
    // When nothing matched, the first item is selected in either branch.
    lamp->SetCurSel(item < 0 ? 0 : item);

    if (!Record().composeCurrent.bFilterCube || filter <= 0) return;
    CComPtr<IFilterBlockCassette> cassette;
    HRESULT hr = Reach(&IOrvekQm1::get_FilterBlockCassette, cassette);
    if (FAILED(hr)) {
        SendError(IDS_SDK_ACCESS_ERROR, hr);
        return;
    }
    LONG present = 0;
    if (FAILED(hr = cassette->get__Value(&present))) {
        SendError(IDS_SEND_ERROR, hr);
        return;
    }
    // The cassette is driven only when it stands elsewhere, which spares a needless movement.
    if (present != filter && FAILED(hr = cassette->put__Value(filter))) SendError(IDS_SEND_ERROR, hr);
}

void CDlgSetupInterlock::ApplyType4Combination(int filter, int illuminant) {
    PresetCell& cell = Cell();
    Log(qm::Format(u"---- CDlgSetupInterlock::OnSelchangeSilCmbOptional()  ptNosepiece->eIlluminantPresets = %d, %d \n",
                   cell.nIlluminantPreset, illuminant)
            .c_str());
    Log(qm::Format(u"---- CDlgSetupInterlock::OnSelchangeSilCmbOptional()  ptNosepiece->nFilterPosition = %d, %d \n",
                   cell.nFilterPosition, filter)
            .c_str());
    // Only a real change marks the cell, clears the default check and is sent. Choosing the same
    // combination again skips all that but still switches the lamps below, so it brings them back
    // to the preset's state.
    if (cell.nIlluminantPreset != illuminant || cell.nFilterPosition != filter) {
        cell.nIlluminantPreset = illuminant;
        cell.nFilterPosition = filter;
        cell.bSet = TRUE;
        Log(u"---- CDlgSetupInterlock::OnSelchangeSilCmbOptional()  DefaultCheckOff() \n");
        DefaultCheckOff();
        // The lamps must not follow a preset that the controller did not get.
        if (!SendPresets()) return;
    }
    SwitchByIlluminantPreset();
}

// The return value tells the caller whether to go on to the lamps, not whether all went well: a
// success code other than S_OK is shown as an error and still gives TRUE.
BOOL CDlgSetupInterlock::SendPresets() {
    CComPtr<IPresets> presets;
    HRESULT hr = Reach(&IOrvekQm::get_Presets, presets);
    if (FAILED(hr)) {
        SendError(IDS_SDK_ACCESS_ERROR, hr);
        return FALSE;
    }
    const WCHAR* key = kObservationKeys[m_nObservation];
    // The observation's index doubles as the controller's mode number, whereas nosepiece positions
    // count from 1 there and from 0 in m_cell, hence the + 1 in the calls.
    const auto mode = static_cast<EnumObservationMode>(m_nObservation);
    PresetCell& cell = Cell();
    Log(qm::Format(u"---- CDlgSetupInterlock::OnSelchangeSilCmbOptional()  SetPresets(%s,%d,Ilm=%d,Apa=%d,Fil=%d) \n",
                   key, m_nPosition + 1, cell.nIlluminantPreset, cell.nAperturePreset, cell.nFilterPosition)
            .c_str());
    hr = presets->SetPresets(mode, m_nPosition + 1, static_cast<EnumIlluminantPresets>(cell.nIlluminantPreset),
                             static_cast<EnumAperturePresets>(cell.nAperturePreset), cell.nFilterPosition);
    if (FAILED(hr)) {
        SendError(IDS_SDK_ACCESS_ERROR, hr);
        return FALSE;
    }
    if (hr != S_OK) {
        Log(qm::Format(u"---- CDlgSetupInterlock::OnSelchangeSilCmbOptional()  error SetPresets(%d,%d) hr=%08lx \n",
                       m_nObservation, m_nPosition + 1, static_cast<long>(hr))
                .c_str());
        SendError(IDS_SEND_ERROR, hr);
        return TRUE;
    }
    // The controller may have changed the other positions with it.
    for (int p = 0; p < PositionCount(); ++p) {
        // This position's values were just sent, so only the others are read.
        if (p == m_nPosition) continue;
        EnumIlluminantPresets illuminant{};
        EnumAperturePresets aperture{};
        LONG filter = 0;
        hr = presets->ReadPresets(mode, p + 1, &illuminant, &aperture, &filter);
        // Positions read before a failure keep their new values; the failing one and those after
        // it keep their old ones.
        if (FAILED(hr)) {
            SendError(IDS_SDK_ACCESS_ERROR, hr);
            return FALSE;
        }
        if (hr != S_OK) {
            Log(qm::Format(u"---- CDlgSetupInterlock::OnSelchangeSilCmbOptional()  error ReadPresets(%d,%d) hr=%08lx \n",
                           m_nObservation, p + 1, static_cast<long>(hr))
                    .c_str());
            SendError(IDS_RECEIVE_ERROR, hr);
            return TRUE;
        }
        PresetCell& other = m_cell[m_nObservation][p];
        // bSet is left alone, since these values come from the controller and are not the user's
        // edits.
        other.nIlluminantPreset = illuminant;
        other.nAperturePreset = aperture;
        other.nFilterPosition = static_cast<int>(filter);
        Log(qm::Format(u"---- CDlgSetupInterlock::OnSelchangeSilCmbOptional()  ReadPresets(%s,%d,Ilm=%d,Apa=%d,Fil=%d) \n",
                       key, p + 1, other.nIlluminantPreset, other.nAperturePreset, other.nFilterPosition)
                .c_str());
    }
    return TRUE;
}

// A part of -1 leaves its lamp as it is. Preset 1 switches EPI on and DIA off, while preset 8
// touches neither. With a fibre illuminator the EPI part opens or closes the shutter instead of
// switching a lamp.
void CDlgSetupInterlock::SwitchByIlluminantPreset() {
    const int preset = Cell().nIlluminantPreset;
    const int epi = EpiPart(preset);
    const int dia = DiaPart(preset);
    if (epi != -1) SwitchAccessory(std::u16string_view(Record().composeCurrent.szEpiLamp) == u"FIBER" ? kSwitchShutter
                                                                                                       : kSwitchEpiLamp,
                                   epi);
    if (dia != -1) SwitchAccessory(kSwitchDiaLamp, dia);
}

// Type 0 refreshes everything, 1 the EPI value, 4 the DIA value and 3 the aperture preset. The EPI
// and DIA values come from the record's last reported ones; the cell only decides whether they are
// shown.
void CDlgSetupInterlock::ShowLastValues(int type) {
    const SetupRecord& record = Record();
    const PresetCell& cell = Cell();
    const PresetLastValue& last = record.lastValue[m_nObservation][m_nPosition];
    const int preset = cell.nIlluminantPreset;
    // True for presets 0 to 2 and 6 to 8. Presets 3 to 5 have EPI "Off", so there is no value to
    // show.
    const bool epiShown = EpiPart(preset) != 0 && preset >= 0 && preset <= 8;
    if (type == 0 || type == 1) {
        if (std::u16string_view(record.composeCurrent.szEpiLamp) == u"FIBER") {
            int item = -1;
            if (record.bNDFilterMounted && epiShown && std::isfinite(last.dEpi)) {
                const int count = Control<CComboBox>(this, IDC_IL_ND).GetCount();
                // Clamped before the cast, because converting a double that an int cannot hold is
                // undefined; the finite check above keeps out NaN for the same reason.
                const int wanted = static_cast<int>(std::trunc(std::fmax(std::fmin(last.dEpi, 1e9), -1e9)));
                for (int i = 0; i < count && item < 0; ++i)
                    if (NdNumberAt(i) == wanted) item = i;
            }
            // With no matching transmission the item is -1, which clears the selection, so the
            // list does not show a value that was not reported.
            Control<CComboBox>(this, IDC_IL_ND).SetCurSel(item);
        } else if (record.bEpiLampMounted && epiShown) {
            SetValueText(IDC_IL_EPI, last.dEpi, RangeOf(1).nValuePerUnit);
        } else {
            SetDlgItemText(IDC_IL_EPI, u"");
        }
    }
    if (type == 0 || type == 4) {
        // The box is emptied when no DIA lamp is mounted and for presets 1, 4 and 7, whose DIA
        // part is "Off".
        if (record.bDiaLampMounted && !(preset >= 0 && preset <= 8 && DiaPart(preset) == 0)) {
            SetValueText(IDC_IL_DIA, last.dDia, RangeOf(4).nValuePerUnit);
        } else {
            SetDlgItemText(IDC_IL_DIA, u"");
        }
    }
    if (type == 0 || type == 3) {
        Control<CComboBox>(this, IDC_IL_APERTURE_PRESET).SetCurSel(cell.nAperturePreset);
        // Dark field has no aperture to set.
        const BOOL usable = m_nObservation != 2 && !(IsUserObservation() && cell.nFilterPosition == 2);
        // The stored preset stays visible in the disabled list. For a user entry, filter position
        // 2 has the same effect as observation 2.
        Enable(IDC_IL_APERTURE_PRESET, usable);
        Enable(IDC_IL_APERTURE_LABEL, usable);
    }
}

void CDlgSetupInterlock::OnCbnSelchangeSilCmbAperture() {
    CWaitCursor wait;
    Prologue();
    if (m_nObservation < 0) return;
    const int selected = Control<CComboBox>(this, IDC_IL_APERTURE_PRESET).GetCurSel();
    // An empty selection or the preset already held ends here, so that reopening the list without
    // a change neither marks the cell nor clears the default check.
    if (selected < 0 || selected == Cell().nAperturePreset) return;
    Cell().nAperturePreset = selected;
    Cell().bSet = TRUE;
    Log(u"---- CDlgSetupInterlock::OnCbnSelchangeSilCmbAperture()  DefaultCheckOff() \n");
    DefaultCheckOff();
}

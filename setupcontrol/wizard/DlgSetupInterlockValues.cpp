// The Interlock page's value controls: EPI voltage, ND percentage, aperture
// stop and DIA voltage of the working cell, their sliders, their live
// exchange with the accessories, the lamp switching of a lamp combination
// and the controller's default presets.
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/base/Format.h"
#include "platform/mfc/FileDialog.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/core/SetupTables.h"
#include "setupcontrol/wizard/DlgSetupInterlock.h"
#include "setupcontrol/wizard/InterlockAccess.h"
#include "setupcontrol/wizard/InterlockPageIds.h"

using interlock::Reach;
using interlock::Record;

namespace {

// The order in which CommitEdits takes the boxes.
const CDlgSetupInterlock::Quantity kQuantities[] = {
    {1, IDC_IL_EPI, IDC_IL_EPI_SLIDER, IDC_IL_EPI_LOWER, IDC_IL_EPI_UPPER, &PresetCell::dEpi},
    {3, IDC_IL_APERTURE, IDC_IL_APERTURE_SLIDER, IDC_IL_APERTURE_LOWER, IDC_IL_APERTURE_UPPER, &PresetCell::dAperture},
    {4, IDC_IL_DIA, IDC_IL_DIA_SLIDER, IDC_IL_DIA_LOWER, IDC_IL_DIA_UPPER, &PresetCell::dDia},
    {5, IDC_IL_DIC, IDC_IL_DIC_SLIDER, 0, 0, &PresetCell::dDic},
};
// These numbers match the first column of kQuantities. 2 has no row there, because ND is picked
// from a list of percentages and takes its own path through ExchangeNd and ShowNd. UpdateCell
// takes 0 to mean every type.
constexpr int kTypeEpi = 1;
constexpr int kTypeNd = 2;
constexpr int kTypeAperture = 3;
constexpr int kTypeDia = 4;
constexpr int kTypeDic = 5;

const int kFibreNd[] = {3, 6, 12, 25, 50, 100};
const int kExfoNd[] = {0, 12, 25, 50, 100};

// EPI and DIA state of each EnumLampPresets value: 1 on, 0 off, -1 left as it is.
constexpr int kPresetEpi[9] = {1, 1, 1, -1, -1, -1, 0, 0, 0};
constexpr int kPresetDia[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
// Index 7 holds 0 in both tables above, so this preset turns both lamps off.
constexpr int kLampPresetEpiOffDiaOff = 7;


// Edits of one commit at a time in the whole process: a commit that moves
// the focus would otherwise commit again from the focus loss.
bool g_committing = false;

// Reads a switch state and writes `state` when it differs. 0, or the id of
// the failure with its result in `hr`.
template <class I, class A>
UINT WriteSwitch(A* accessory, HRESULT (STDMETHODCALLTYPE I::*get)(EnumStatus*),
                 HRESULT (STDMETHODCALLTYPE I::*put)(EnumStatus), EnumStatus state, HRESULT& hr) {
    // The accessory converts to the interface that declares the getter and setter, so the member
    // pointers can be called on it.
    I* target = accessory;
    EnumStatus present = StatusUnknown;
    hr = (target->*get)(&present);
    if (FAILED(hr)) return IDS_RECEIVE_ERROR;
    // An accessory already in the wanted state is not written to, so repeated updates of the page
    // send it no further switch commands.
    if (present == state) return 0;
    hr = (target->*put)(state);
    return FAILED(hr) ? IDS_SEND_ERROR : 0;
}

// A step count as the accessories take it, held to what a LONG carries.
LONG ToLong(double steps) {
    // The order matters: NaN fails both comparisons below and would reach the cast, which is
    // undefined for it and for values beyond a LONG. What passes loses its fraction toward zero,
    // so 12.9 becomes 12 and -12.9 becomes -12.
    if (std::isnan(steps)) return 0;
    if (steps < -2147483648.0) return LONG(-2147483647 - 1);
    if (steps > 2147483647.0) return 2147483647;
    return static_cast<LONG>(steps);
}

std::u16string ItemText(const CWnd* dialog, int id) {
    CString text;
    dialog->GetDlgItemText(id, text);
    return std::u16string(text.GetString());
}

}  // namespace

// Returns null for an id outside the table. KillFocus relies on that to skip the exchange.
const CDlgSetupInterlock::Quantity* CDlgSetupInterlock::QuantityOfEdit(int id) {
    for (const Quantity& q : kQuantities)
        if (q.edit == id) return &q;
    return nullptr;
}

const CDlgSetupInterlock::Quantity* CDlgSetupInterlock::QuantityOfSlider(int id) {
    for (const Quantity& q : kQuantities)
        if (q.slider == id) return &q;
    return nullptr;
}

// An unknown type falls back to the first row, EPI, and so would ND, which has no row. UpdateCell
// therefore deals with ND before it calls this.
const CDlgSetupInterlock::Quantity& CDlgSetupInterlock::QuantityOfType(int type) {
    for (const Quantity& q : kQuantities)
        if (q.type == type) return q;
    return kQuantities[0];
}

// Returns a reference into the application's own controller data, not a copy. A type without a
// case of its own gets the EPI range.
ValueRange& CDlgSetupInterlock::RangeOf(int type) {
    CInfoData& info = theApp.m_InfoData;
    switch (type) {
        case kTypeAperture: return info.m_rangeAperture;
        case kTypeDia: return info.m_rangeDia;
        case kTypeDic: return info.m_rangeDic;
        default: return info.m_rangeEpi;
    }
}

// Converts a value in display units to accessory steps, the unit in which ValueRange keeps its
// limits. Dividing steps by nValuePerUnit is the way back.
double CDlgSetupInterlock::Steps(double value, int perUnit) const { return CSetupUtil::ValueToSteps(value, perUnit); }

void CDlgSetupInterlock::SetValueText(int editId, double value, int perUnit) {
    SetDlgItemText(editId, qm::Format(u"%.*f", theApp.m_Util.DecimalsForScale(perUnit), value).c_str());
}

// ---- set-up ----

void CDlgSetupInterlock::FillNdList() {
    // The list depends on the EPI lamp word of the current record. Any other word leaves it empty,
    // in which case NdItemOf returns -1 and ExchangeNd sends no percentage. The entries must stay
    // plain decimal numbers, since NdNumberAt parses them back from their text.
    Control<CComboBox> listControl(this, IDC_IL_ND);
    auto* list = &listControl;
    list->ResetContent();
    const WCHAR* lamp = Record().composeCurrent.szEpiLamp;
    const std::u16string_view word(lamp);
    if (word == u"FIBER") {
        for (int n : kFibreNd) list->AddString(qm::Format(u"%d", n).c_str());
    } else if (word == u"EXFO") {
        for (int n : kExfoNd) list->AddString(qm::Format(u"%d", n).c_str());
    }
}

void CDlgSetupInterlock::SetupSliders() {
    for (const Quantity& q : kQuantities) {
        // DIC is left out because its slider does not run over its raw step range and its row has
        // no label ids; it is set up after the loop.
        if (q.type == kTypeDic) continue;
        const ValueRange& range = RangeOf(q.type);
        Control<CSliderCtrl> sliderControl(this, q.slider);
        auto* slider = &sliderControl;
        // These sliders count in accessory steps, so a position needs no offset to become a value.
        slider->SetRange(range.nLower, range.nUpper);
        slider->SendMessage(TBM_SETLINESIZE, 0, 1);
        slider->SendMessage(TBM_SETPAGESIZE, 0, 10);
        slider->SetTicFreq(q.type == kTypeAperture ? (range.nUpper - range.nLower) / 10 : 10);
        // The scale divides both ends, so without a positive one the labels are blanked instead.
        // With 10 steps per unit, a lower end of 30 is labelled as the value 3.
        if (range.nValuePerUnit > 0) {
            SetValueText(q.labelLower, static_cast<double>(range.nLower) / range.nValuePerUnit, range.nValuePerUnit);
            SetValueText(q.labelUpper, static_cast<double>(range.nUpper) / range.nValuePerUnit, range.nValuePerUnit);
        } else {
            SetDlgItemText(q.labelLower, u"");
            SetDlgItemText(q.labelUpper, u"");
        }
    }
    // The DIC slider starts at 0; its thumb's ends place the scale labels.
    const ValueRange& dic = RangeOf(kTypeDic);
    Control<CSliderCtrl> sliderControl(this, IDC_IL_DIC_SLIDER);
    auto* slider = &sliderControl;
    // The range is shifted to begin at 0: limits of -50 and 50 steps give positions 0 to 100, with
    // step 0 at position 50. SliderToEdit adds nLower back and ShowValue subtracts it, so the
    // three must change together.
    slider->SetRange(0, dic.nUpper - dic.nLower);
    slider->SendMessage(TBM_SETLINESIZE, 0, 1);
    slider->SendMessage(TBM_SETPAGESIZE, 0, 15);
    const int ends[2] = {0, dic.nUpper - dic.nLower};
    int* xs[2] = {&m_nThumbX0, &m_nThumbX1};
    int* tops[2] = {&m_nThumbTop0, &m_nThumbTop1};
    // The thumb is really moved to both ends in turn and measured there, which leaves the slider
    // at its upper end until ShowValue places it.
    for (int i = 0; i < 2; ++i) {
        slider->SetPos(ends[i]);
        RECT thumb{};
        slider->GetThumbRect(&thumb);
        // GetThumbRect answers in the slider's own client coordinates. The corners go through
        // screen coordinates into the dialog's, and the thumb's horizontal centre and top edge are
        // kept.
        POINT corners[2] = {{thumb.left, thumb.top}, {thumb.right, thumb.bottom}};
        for (POINT& corner : corners) {
            ::ClientToScreen(slider->m_hWnd, &corner);
            ::ScreenToClient(m_hWnd, &corner);
        }
        *xs[i] = (corners[0].x + corners[1].x) / 2;
        *tops[i] = corners[0].y;
    }
    SetDicScale(FALSE, FALSE);
    UpdateCalibrationIndicator();
}

// ---- commits ----

BOOL CDlgSetupInterlock::CommitEdits(int editId) {
    // Stores box texts in the current cell: the box named by editId, or all of them for 0. A
    // nested call stores nothing and still reports TRUE.
    if (g_committing) return TRUE;
    // The flag is cleared only at the end, so an early return added in between would make all
    // later commits do nothing.
    g_committing = true;
    if (m_nObservation >= 0 && m_nPosition >= 0) {
        PresetCell& cell = Cell();
        for (const Quantity& q : kQuantities) {
            // A disabled box does not belong to the present lamp combination or access state, so
            // its text must not alter the cell.
            if ((editId != 0 && editId != q.edit) || !ItemEnabled(q.edit)) continue;
            const ValueRange& range = RangeOf(q.type);
            const int v = range.nValuePerUnit;
            if (v <= 0) continue;
            const std::u16string text = ItemText(this, q.edit);
            // Text that is not a number leaves the stored value alone; UpdateCell later writes
            // that value back into the box.
            if (theApp.m_Util.IsNumeric(text.c_str())) {
                const std::string ascii(text.begin(), text.end());
                const double x = std::strtod(ascii.c_str(), nullptr);
                // Compared in steps, not as doubles, so a difference that vanishes in the
                // conversion does not mark the cell as set.
                if (Steps(x, v) != Steps(cell.*q.field, v)) {
                    cell.*q.field = x;
                    cell.bSet = TRUE;
                }
            }
            // Limits are applied to a cell that is set, even when this box did not change. With
            // limits of 30 and 120 steps at 10 steps per unit, a typed 15 is 150 steps and is
            // stored as 12.
            if (cell.bSet) {
                const double t = Steps(cell.*q.field, v);
                if (t < range.nLower) cell.*q.field = static_cast<double>(range.nLower) / v;
                if (t > range.nUpper) cell.*q.field = static_cast<double>(range.nUpper) / v;
            }
        }
        // The lock is kept per observation, not per nosepiece position, yet a change marks the
        // current cell as set. It is examined whichever box is being committed.
        const BOOL fixed = Checked(IDC_IL_FIX_OBJECTIVE) ? 1 : 0;
        if (m_bObjectiveLock[m_nObservation] != fixed) {
            m_bObjectiveLock[m_nObservation] = fixed;
            cell.bSet = TRUE;
        }
    }
    g_committing = false;
    return TRUE;
}

// Copies the slider position into the box and returns TRUE only if the text changed, which
// OnHScroll uses to decide whether there is anything to commit. The cell itself is not touched.
BOOL CDlgSetupInterlock::SliderToEdit(int sliderId) {
    const Quantity* q = QuantityOfSlider(sliderId);
    if (q == nullptr) return FALSE;
    const ValueRange& range = RangeOf(q->type);
    if (range.nValuePerUnit <= 0) return FALSE;
    // Undoes the shift of the DIC slider. With a lower limit of -50 steps and 10 steps per unit,
    // position 20 stands for (20 - 50) / 10 = -3.
    const int offset = q->type == kTypeDic ? range.nLower : 0;
    const int position = Control<CSliderCtrl>(this, sliderId).GetPos();
    const double value = static_cast<double>(position + offset) / range.nValuePerUnit;
    const std::u16string text = qm::Format(u"%.*f", theApp.m_Util.DecimalsForScale(range.nValuePerUnit), value);
    if (ItemText(this, q->edit) == text) return FALSE;
    SetDlgItemText(q->edit, text.c_str());
    return TRUE;
}

// ---- the cell and the microscope ----

void CDlgSetupInterlock::ExchangeValue(const Quantity& q, BOOL send, BOOL read) {
    // Handles EPI, DIA and aperture. DIC must not come here, since the last branch below would
    // take it for the aperture stop; UpdateCell sends it to ExchangeDic.
    if (!send && !read) return;
    const ValueRange& range = RangeOf(q.type);
    CComPtr<IScopeAccessory> accessory;
    CComPtr<IVolumeAccessory2> lamp;
    HRESULT hr = S_OK;
    if (q.type == kTypeEpi) {
        CComPtr<IEpiLamp> epi;
        hr = Reach(&IOrvekQm1::get_EpiLamp, epi);
        accessory = epi.p;
        lamp = epi.p;
    } else if (q.type == kTypeDia) {
        CComPtr<IDiaLamp> dia;
        hr = Reach(&IOrvekQm1::get_DiaLamp, dia);
        accessory = dia.p;
        lamp = dia.p;
    } else {
        CComPtr<IEpiApertureStop> stop;
        hr = Reach(&IOrvekQm1::get_EpiApertureStop, stop);
        accessory = stop.p;
    }
    if (FAILED(hr)) {
        SendError(IDS_SDK_ACCESS_ERROR, hr);
        return;
    }
    // Only the two lamps set this pointer, so the aperture stop skips the switch. A lamp is turned
    // on before its value is exchanged, for a read alone as well. A failure here is reported, but
    // the value is still exchanged.
    if (lamp != nullptr) {
        if (UINT id = WriteSwitch(lamp.p, &IVolumeAccessory2::get__IsOn, &IVolumeAccessory2::put__IsOn, StatusTrue, hr))
            SendError(id, hr);
    }
    PresetCell& cell = Cell();
    // Sending comes before reading, so with both requested the cell ends up with what the
    // accessory reports, not with what was asked for. A failed send is reported and the read still
    // follows.
    if (send) {
        hr = accessory->put__Value(ToLong(Steps(cell.*q.field, range.nValuePerUnit)));
        if (FAILED(hr)) SendError(IDS_SEND_ERROR, hr);
    }
    if (read) {
        LONG steps = 0;
        hr = accessory->get__Value(&steps);
        if (FAILED(hr)) {
            SendError(IDS_RECEIVE_ERROR, hr);
            return;
        }
        cell.*q.field = theApp.m_Util.ClampToRange(static_cast<double>(steps) / range.nValuePerUnit, range);
        // The raw reading is compared with the global cell in steps. A difference marks this cell
        // as set; a match leaves the flag as it was and does not clear it.
        if (steps != Steps(GlobalCell().*q.field, range.nValuePerUnit)) cell.bSet = TRUE;
    }
}

// Writes the cell's value to both box and slider, so that rounding or limiting done by a commit or
// a reading becomes visible in both.
void CDlgSetupInterlock::ShowValue(const Quantity& q) {
    const ValueRange& range = RangeOf(q.type);
    const double value = Cell().*q.field;
    SetValueText(q.edit, value, range.nValuePerUnit);
    const int offset = q.type == kTypeDic ? range.nLower : 0;
    Control<CSliderCtrl>(this, q.slider).SetPos(ToLong(Steps(value, range.nValuePerUnit)) - offset);
}

void CDlgSetupInterlock::ExchangeNd(BOOL send, BOOL read) {
    if (!send && !read) return;
    CComPtr<INDFilter> filter;
    HRESULT hr = Reach(&IOrvekQm1::get_NDFilter, filter);
    if (FAILED(hr)) {
        SendError(IDS_SDK_ACCESS_ERROR, hr);
        return;
    }
    // The shutter is opened before the filter is set. Failing to reach or open it is reported, but
    // does not stop the filter exchange.
    CComPtr<IEpiShutter> shutter;
    hr = Reach(&IOrvekQm1::get_EpiShutter, shutter);
    if (FAILED(hr)) {
        SendError(IDS_SDK_ACCESS_ERROR, hr);
    } else if (UINT id = WriteSwitch(shutter.p, &IShutterAccessory::get__IsOpened, &IShutterAccessory::put__IsOpened,
                                     StatusTrue, hr)) {
        SendError(id, hr);
    }
    PresetCell& cell = Cell();
    // The transmission the list shows goes out: a stored value the
    // illuminator does not offer (a lamp voltage the controller keeps on the
    // same channel) is one the filter refuses.
    const int item = NdItemOf(cell.nND);
    if (send && item >= 0) {
        hr = filter->put__Value(NdNumberAt(item));
        if (FAILED(hr)) SendError(IDS_SEND_ERROR, hr);
    }
    // Reads back even when nothing could be sent. A failed reading leaves the stored percentage as
    // it was.
    if (read) {
        LONG value = 0;
        hr = filter->get__Value(&value);
        if (FAILED(hr)) {
            SendError(IDS_RECEIVE_ERROR, hr);
        } else {
            cell.nND = static_cast<int>(value);
        }
    }
}

int CDlgSetupInterlock::NdNumberAt(int item) {
    CString text;
    Control<CComboBox>(this, IDC_IL_ND).GetLBText(item, text);
    const std::u16string number(text.GetString());
    return std::atoi(std::string(number.begin(), number.end()).c_str());
}

// Finds the list row for a percentage by the rows' numbers, so the order of the list does not
// matter. A percentage not listed, such as 40, gives row 0, and an empty list gives -1, which as a
// selection means none.
int CDlgSetupInterlock::NdItemOf(int percent) {
    const int count = Control<CComboBox>(this, IDC_IL_ND).GetCount();
    for (int i = 0; i < count; ++i)
        if (NdNumberAt(i) == percent) return i;
    return count > 0 ? 0 : -1;
}

void CDlgSetupInterlock::ShowNd() { Control<CComboBox>(this, IDC_IL_ND).SetCurSel(NdItemOf(Cell().nND)); }

// Brings one quantity, or all for type 0, into line between cell, accessory and controls. With
// send and read both FALSE, ExchangeValue and ExchangeNd return at once and the controls are
// simply redrawn from the cell. Edits must be committed first, because the stored value is what is
// sent and shown.
void CDlgSetupInterlock::UpdateCell(int type, BOOL send, BOOL read) {
    if (m_nObservation < 0 || m_nPosition < 0) return;
    if (IsType4()) {
        ShowLastValues(type);
        return;
    }
    Show(IDC_IL_FIX_OBJECTIVE, IsUserObservation());
    Enable(IDC_IL_FIX_OBJECTIVE, SelectedOptionalMode() > 0);
    Check(IDC_IL_FIX_OBJECTIVE, m_bObjectiveLock[m_nObservation] != 0);
    ApplyFixObjective();

    // The enabled state of a control decides whether its accessory is touched at all, so
    // UpdateLampGroup and UpdateApertureGroup have to set it before this loop can act correctly.
    for (int t : {kTypeEpi, kTypeNd, kTypeAperture, kTypeDia, kTypeDic}) {
        if (type != 0 && type != t) continue;
        if (t == kTypeNd) {
            if (!ItemEnabled(IDC_IL_ND)) continue;
            ExchangeNd(send, read);
            ShowNd();
            continue;
        }
        const Quantity& q = QuantityOfType(t);
        if (!ItemEnabled(q.edit)) continue;
        if (t == kTypeDic) {
            ExchangeDic(send, read);
        } else {
            ExchangeValue(q, send, read);
        }
        ShowValue(q);
    }
}

// ---- which controls a lamp combination uses ----

HRESULT CDlgSetupInterlock::ReadEpiDiaLampMode(int& mode, UINT errorId) {
    // There are three outcomes: S_OK with mode filled in, S_FALSE without a message when the
    // presets cannot be reached, and a failure that has already been reported. In the last two,
    // mode keeps the caller's value.
    CComPtr<IPresets> presets;
    if (FAILED(Reach(&IOrvekQm::get_Presets, presets))) return S_FALSE;
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = presets->get_EpiDiaLampMode(&value);
    // The variant is converted in place, so whatever type arrives is read as a 32-bit integer or
    // counts as a failure. It is cleared on both paths.
    if (SUCCEEDED(hr)) hr = VariantChangeType(&value, &value, 0, VT_I4);
    if (SUCCEEDED(hr)) mode = static_cast<int>(value.lVal);
    VariantClear(&value);
    if (FAILED(hr)) {
        SendError(errorId, hr);
        return hr;
    }
    return S_OK;
}

// Works out from the selected lamp combination which controls are usable and which lamps to
// switch. The preset gives a state for EPI and DIA, and LampMode and the controller's mode then
// narrow it.
void CDlgSetupInterlock::UpdateLampGroup() {
    if (IsType4() || m_nObservation < 0) return;
    const int illumination = LampMode();
    Control<CComboBox> lampControl(this, IDC_IL_LAMP);
    auto* lamp = &lampControl;
    const int selected = lamp->GetCurSel();
    if (selected < 0) return;
    int high = 0;
    int low = 0;
    theApp.m_Util.UnpackObservation(static_cast<int>(lamp->GetItemData(selected)), high, low);
    int preset = kLampPresetValues[interlock::LampWordOf(low)];
    if (IsUserObservation() && interlock::OptionalModeOf(high) == 0) preset = kLampPresetEpiOffDiaOff;
    // Where the preset leaves a lamp alone, the illumination setting settles it. With 1, preset 0
    // becomes 1: EPI stays on and DIA goes from left alone to off. With 2, preset 5 becomes 8: EPI
    // goes off and DIA stays on.
    if (illumination == 1) {
        if (preset == 3) preset = 4;
        if (preset == 0) preset = 1;
    } else if (illumination == 2) {
        if (preset == 3) preset = 6;
        if (preset == 5) preset = 8;
    }
    // A preset outside the nine table entries counts as off for both lamps.
    int epi = preset >= 0 && preset < 9 ? kPresetEpi[preset] : 0;
    int dia = preset >= 0 && preset < 9 ? kPresetDia[preset] : 0;

    const BOOL password = theApp.m_bPasswordAccepted;
    // A state of -1 still enables the controls; 0 disables them. This uses the table's states,
    // before the controller's mode below changes them, so a lamp that is not switched here can
    // still have usable controls.
    EnableItems(kInterlockEpiItems, epi != 0 && m_bEpiAvailable && password && illumination != 2);
    EnableItems(kInterlockNdItems, epi != 0 && m_bNdAvailable && password && illumination != 2);
    EnableItems(kInterlockDiaItems, dia != 0 && m_bDiaAvailable && password && illumination != 1);

    // The starting value 3 matches none of the cases below, so both states from the table stand.
    int mode = 3;
    const HRESULT read = ReadEpiDiaLampMode(mode, IDS_SDK_ACCESS_ERROR);
    if (FAILED(read)) return;
    if (read == S_OK) {
        // The mode can only withdraw switching. For example, EPI 1 and DIA 0 under mode 1 switches
        // the EPI lamp and shutter on and leaves the DIA lamp as it is.
        if (mode == -1 || mode == 0) {
            epi = dia = -1;
        } else if (mode == 1) {
            dia = -1;
        } else if (mode == 2) {
            epi = -1;
        }
    }

    // The -1 tests are needed because SwitchAccessory casts the state straight to EnumStatus. The
    // shutter follows the EPI state but depends on the ND filter being available.
    if (m_bEpiAvailable && epi != -1) SwitchAccessory(kSwitchEpiLamp, epi);
    if (m_bNdAvailable && epi != -1) SwitchAccessory(kSwitchShutter, epi);
    if (m_bDiaAvailable && dia != -1) SwitchAccessory(kSwitchDiaLamp, dia);
}

// Both steps, reaching the accessory and switching it, leave their message id in one variable, so
// at most one error is reported per call.
void CDlgSetupInterlock::SwitchAccessory(SwitchKind kind, int state) {
    const auto status = static_cast<EnumStatus>(state);
    HRESULT hr = S_OK;
    UINT id = 0;
    if (kind == kSwitchShutter) {
        CComPtr<IEpiShutter> shutter;
        if (FAILED(hr = Reach(&IOrvekQm1::get_EpiShutter, shutter))) {
            id = IDS_SDK_ACCESS_ERROR;
        } else {
            id = WriteSwitch(shutter.p, &IShutterAccessory::get__IsOpened, &IShutterAccessory::put__IsOpened, status, hr);
        }
    } else {
        CComPtr<IVolumeAccessory2> lamp;
        if (kind == kSwitchEpiLamp) {
            CComPtr<IEpiLamp> epi;
            hr = Reach(&IOrvekQm1::get_EpiLamp, epi);
            lamp = epi.p;
        } else {
            CComPtr<IDiaLamp> dia;
            hr = Reach(&IOrvekQm1::get_DiaLamp, dia);
            lamp = dia.p;
        }
        if (FAILED(hr)) {
            id = IDS_SDK_ACCESS_ERROR;
        } else {
            id = WriteSwitch(lamp.p, &IVolumeAccessory2::get__IsOn, &IVolumeAccessory2::put__IsOn, status, hr);
        }
    }
    if (id != 0) SendError(id, hr);
}

// For a user observation the optional mode decides: 1, 2 and 5 to 10 use the aperture stop, while
// a negative mode leaves the controls as they are. Of the other observations, only number 2 goes
// without it.
void CDlgSetupInterlock::UpdateApertureGroup() {
    if (IsType4() || m_nObservation < 0) return;
    BOOL usable = FALSE;
    if (IsUserObservation()) {
        const int mode = SelectedOptionalMode();
        if (mode < 0) return;
        usable = m_bApertureAvailable && (mode == 1 || mode == 2 || (mode >= 5 && mode <= 10));
    } else {
        usable = m_nObservation != 2 && m_bApertureAvailable;
    }
    EnableItems(kInterlockApertureItems, usable && LampMode() != 2 && theApp.m_bPasswordAccepted);
}

// ---- handlers ----

void CDlgSetupInterlock::KillFocus(int editId) {
    // The commit must come first: UpdateCell sends the stored value and then overwrites the box,
    // which would lose the typed text.
    CWaitCursor wait;
    Prologue();
    CommitEdits(editId);
    if (const Quantity* q = QuantityOfEdit(editId)) UpdateCell(q->type, TRUE, TRUE);
}

// A carriage return in the text is the Enter key and commits the box as leaving it does. Ordinary
// typing ends at the first test, and so would a change raised by writing the cleaned text back.
void CDlgSetupInterlock::EditChanged(int editId) {
    std::u16string text = ItemText(this, editId);
    if (text.find(u'\r') == std::u16string::npos) return;
    std::erase_if(text, [](char16_t c) { return c == u'\r' || c == u'\n'; });
    SetDlgItemText(editId, text.c_str());
    KillFocus(editId);
}

// Ends a drag. OnHScroll has kept the box in step with the thumb, so committing the box stores the
// final position, which is then sent.
void CDlgSetupInterlock::ReleasedCapture(int sliderId, LRESULT* result) {
    CWaitCursor wait;
    Prologue();
    if (const Quantity* q = QuantityOfSlider(sliderId)) {
        CommitEdits(q->edit);
        UpdateCell(q->type, TRUE, TRUE);
    }
    Flush();
    *result = 0;
}

void CDlgSetupInterlock::OnKillFocusEpi() { KillFocus(IDC_IL_EPI); }
void CDlgSetupInterlock::OnKillFocusAperture() { KillFocus(IDC_IL_APERTURE); }
void CDlgSetupInterlock::OnKillFocusDia() { KillFocus(IDC_IL_DIA); }
void CDlgSetupInterlock::OnKillFocusDic() { KillFocus(IDC_IL_DIC); }
void CDlgSetupInterlock::OnChangeEpi() { EditChanged(IDC_IL_EPI); }
void CDlgSetupInterlock::OnChangeAperture() { EditChanged(IDC_IL_APERTURE); }
void CDlgSetupInterlock::OnChangeDia() { EditChanged(IDC_IL_DIA); }
void CDlgSetupInterlock::OnChangeDic() { EditChanged(IDC_IL_DIC); }
void CDlgSetupInterlock::OnReleasedCaptureEpi(NMHDR*, LRESULT* result) { ReleasedCapture(IDC_IL_EPI_SLIDER, result); }
void CDlgSetupInterlock::OnReleasedCaptureAperture(NMHDR*, LRESULT* result) {
    ReleasedCapture(IDC_IL_APERTURE_SLIDER, result);
}
void CDlgSetupInterlock::OnReleasedCaptureDia(NMHDR*, LRESULT* result) { ReleasedCapture(IDC_IL_DIA_SLIDER, result); }
void CDlgSetupInterlock::OnReleasedCaptureDic(NMHDR*, LRESULT* result) { ReleasedCapture(IDC_IL_DIC_SLIDER, result); }

void CDlgSetupInterlock::OnHScroll(UINT code, UINT position, CWnd* scrollBar) {
    const int id = scrollBar != nullptr ? ::GetDlgCtrlID(scrollBar->m_hWnd) : 0;
    if (const Quantity* q = QuantityOfSlider(id)) {
        // While the thumb is held only the box follows; keyboard steps commit.
        if (SliderToEdit(id) && ::GetCapture() != scrollBar->m_hWnd) {
            CommitEdits(q->edit);
            UpdateCell(q->type, TRUE, TRUE);
        }
    }
    (void)code;
    (void)position;
    // The message goes on to the default handling whether or not one of these sliders sent it.
    Default();
}

void CDlgSetupInterlock::OnSelchangeNd() {
    CWaitCursor wait;
    Prologue();
    if (m_nObservation < 0) return;
    Control<CComboBox> listControl(this, IDC_IL_ND);
    auto* list = &listControl;
    const int selected = list->GetCurSel();
    if (selected < 0) return;
    const int n = NdNumberAt(selected);
    // Choosing the percentage already stored does not mark the cell as set, though it is still
    // sent and read back below.
    if (n != Cell().nND) {
        Cell().nND = n;
        Cell().bSet = TRUE;
    }
    UpdateCell(kTypeNd, TRUE, TRUE);
}

void CDlgSetupInterlock::OnDefaultButton() {
    // The button is a check control used as a push button: it reacts to being checked and unchecks
    // itself at once, ready for the next press.
    if (!Checked(IDC_IL_DEFAULT_BUTTON)) return;
    Check(IDC_IL_DEFAULT_BUTTON, FALSE);
    CWaitCursor wait;
    Prologue();
    if (m_nObservation < 0) return;
    CComPtr<IPresets> presets;
    HRESULT hr = Reach(&IOrvekQm::get_Presets, presets);
    if (FAILED(hr)) {
        SendError(IDS_SDK_ACCESS_ERROR, hr);
        return;
    }
    // The controller counts nosepiece positions from 1, the page from 0.
    const LONG n = m_nPosition + 1;
    PresetCell& cell = Cell();
    const CSetupUtil& util = theApp.m_Util;
    const CInfoData& info = theApp.m_InfoData;
    // What was read before a failing read stays in the cell.
    hr = [&]() -> HRESULT {
        double value = 0;
        HRESULT read = presets->ReadDefaultPresets(AccessoryEpiLampVoltage, n, &value);
        if (FAILED(read)) return read;
        cell.dEpi = util.ClampToRange(value, info.m_rangeEpi);
        if (FAILED(read = presets->ReadDefaultPresets(AccessoryNDFilter, n, &value))) return read;
        // A value that is not finite becomes 0, and the limits of plus and minus 1e9 keep the cast
        // within an int. The fraction is dropped, so 12.7 gives 12.
        cell.nND = std::isfinite(value) ? static_cast<int>(std::trunc(std::fmax(std::fmin(value, 1e9), -1e9))) : 0;
        // An objective without a magnification keeps the cell's aperture.
        const SetupNosepiece& nosepiece = Record().nosepiece;
        const int code = nosepiece.nObjectiveCode[m_nPosition];
        double magnification = 0;
        double numericalAperture = 0;
        // Codes from kUserCodeFirst on are user-defined, with their data kept per position; lower
        // ones are looked up in the catalogue. The entry starts zeroed, so a code still 0 after
        // the lookup means there is no data.
        if (code >= kUserCodeFirst) {
            magnification = nosepiece.optional[m_nPosition].dMagnification;
            numericalAperture = nosepiece.optional[m_nPosition].dNumericalAperture;
        } else {
            ObjectiveEntry entry{};
            info.FindObjective(code, entry);
            if (entry.nCode != 0) {
                magnification = entry.dMagnification;
                numericalAperture = entry.dNumericalAperture;
            }
        }
        // The test also keeps the division below from a zero divisor. A magnification of 10 with a
        // numerical aperture of 0.3 gives 0.3 * 200 * 1.5 / (10 * 1.55), about 5.81, before the
        // range is applied.
        if (magnification > 0 && std::isfinite(magnification)) {
            cell.dAperture =
                util.ClampToRange(numericalAperture * 200 * 1.5 / (magnification * 1.55), info.m_rangeAperture);
        }
        if (FAILED(read = presets->ReadDefaultPresets(AccessoryDiaLampVoltage, n, &value))) return read;
        cell.dDia = util.ClampToRange(value, info.m_rangeDia);
        if (FAILED(read = presets->ReadDefaultPresets(AccessoryDICPrismShift, n, &value))) return read;
        cell.dDic = util.ClampToRange(value, info.m_rangeDic);
        cell.bSet = TRUE;
        return S_OK;
    }();
    if (FAILED(hr)) SendError(IDS_SDK_ACCESS_ERROR, hr);
    // Runs after a failed read as well, so the defaults that did arrive are sent and shown.
    UpdateCell(0, TRUE, TRUE);
    Flush();
}

// The interlock and control sections through the SDK's presets object:
// presets per observation and nosepiece position, interlock and lamp modes,
// focus compensation and limits, the initial observation, switch and buzzer.
#include <climits>
#include <cmath>
#include <string>

#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupSteps.h"
#include "setupcontrol/core/SetupTables.h"
#include "setupcontrol/core/SetupUtil.h"

namespace {

constexpr const WCHAR* kClass = u"CDataControl";

// Tests a range of the enumeration, so it depends on the order of the values: a type inserted
// between the two ends would join the family.
bool IsRevolverFamily(int type) {
    return type >= QM860PH_Controller && type <= QMOTYK_Controller;
}

// Compares whole words by content, so "EPI+DIA" does not match "EPI". Neither pointer may be null.
bool Is(const WCHAR* word, const WCHAR* expected) {
    return std::u16string_view(word) == expected;
}

// Takes a mode code as ModeOf returns it, not an index into the observation tables.
bool IsUserObservation(int mode) {
    return mode >= 7 && mode <= 12;
}

// The fibre illuminators are dimmed with the ND filter.
bool IsFibre(const WCHAR* epiLamp) {
    return Is(epiLamp, u"EXFO") || Is(epiLamp, u"FIBER");
}

// Holds the count to the size of the cell arrays: -1 gives 0, so the loops do not run, and a count
// above the limit gives the limit. The loops go from position 1 to this count and use cell[p - 1].
int PositionCount() {
    const int count = theApp.m_InfoData.m_nNosepieceNum;
    return count < 0 ? 0 : (count > kSetupNosepiecePositions ? kSetupNosepiecePositions : count);
}

// Turns a table index into the SDK's mode code. The table also holds -1 for entries without a
// mode, so callers filter the index first.
EnumObservationMode ModeOf(int index) {
    return static_cast<EnumObservationMode>(kObservationModeCodes[index]);
}

// A display value in device steps, held to what a LONG can carry.
LONG ToSteps(double value, int perUnit) {
    // The order of the tests matters: comparisons with NaN are false, so it would slip through
    // both limits into a cast that has no defined result. A result of 3e9 steps becomes INT_MAX.
    double steps = CSetupUtil::ValueToSteps(value, perUnit);
    if (std::isnan(steps)) return 0;
    if (steps < INT_MIN) return INT_MIN;
    if (steps > INT_MAX) return INT_MAX;
    return static_cast<LONG>(steps);
}

// A value truncated towards zero, held to an int.
int Truncated(double value) {
    // fmin and fmax prefer the operand that is a number, so without this test a NaN would come out
    // as INT_MAX. Otherwise 7.9 gives 7, -7.9 gives -7 and 3e9 gives 2147483647.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::trunc(std::fmax(std::fmin(value, INT_MAX), INT_MIN)));
}

// Focus steps in display units; before a load the value per unit is 0 and
// the steps stay as they are.
double FocusUnits(double steps) {
    // The steps arrive as a double, so fractions survive: 150 steps at 100 per unit give 1.5.
    const int perUnit = theApp.m_InfoData.m_nFocusValuePerUnit;
    return perUnit != 0 ? steps / perUnit : steps;
}

}  // namespace

// Works in three parts: units and mounted flags of the accessories, the presets per observation in
// the form the controller type uses, and last the interlock and lamp modes. A step that returns
// FALSE leaves the values read so far in the record.
BOOL CDataControl::ReceiveDeviceInterlock() {
    CSetupSteps steps(kClass, u"ReceiveDeviceInterlock", kSetupReceiveError, m_nErrorId, m_hResult,
                      CSetupSteps::OnlySOk);
    SetupRecord& r = m_Setup;
    SetupInterlock& il = r.interlock;
    const int type = theApp.m_InfoData.m_nControllerType;
    // Set before the early return below, so it holds for every controller type.
    il.bLampMode = 1;
    // These types have no presets to read here. Returning TRUE lets ReceiveDevice go on with its
    // next step.
    if (type == AF_Controller || IsRevolverFamily(type)) {
        steps.Line(u"QMAF or QMNTorvex return");
        return TRUE;
    }
    IOrvekQm* root = theApp.m_pOrvekQm;
    if (!steps.Ok(1, S_OK, root)) return FALSE;

    // Units and mounted flags: a failure is kept but does not stop the step.
    auto accessory = [&](HRESULT got, IScopeAccessory* a, int unit, BOOL* mounted) {
        // A getter can report S_OK and still give no object; E_POINTER then stands in, so that the
        // kept result shows a failure. Unit and flag stay as they were.
        if (got != S_OK || a == nullptr) {
            m_nErrorId = kSetupSdkAccessError;
            m_hResult = got != S_OK ? got : E_POINTER;
            return;
        }
        BSTR text = nullptr;
        HRESULT hr = a->get_Unit(&text);
        if (hr == S_OK) {
            // The DIC shift is shown in the symbol font, whose "l" stands for its unit.
            SetupCopyText(il.szUnit[unit], unit == SetupUnitDic ? u"l" : (text ? text : u""));
        } else {
            m_nErrorId = kSetupReceiveError;
            m_hResult = hr;
        }
        SysFreeString(text);
        // The aperture stop and the DIC prism pass null here because just their unit is wanted.
        if (mounted == nullptr) return;
        VARIANT value;
        VARIANT number;
        VariantInit(&value);
        VariantInit(&number);
        hr = a->get_IsMounted(&value);
        // The flag arrives as a VARIANT, so it is converted to a number first. The value 1 counts
        // as mounted and any other number does not; a failed call or conversion leaves the flag
        // alone.
        if (hr == S_OK) hr = VariantChangeType(&number, &value, 0, VT_I4);
        if (hr == S_OK) {
            *mounted = number.lVal == 1 ? 1 : 0;
        } else {
            m_nErrorId = kSetupReceiveError;
            m_hResult = hr;
        }
        // Both were initialised before the call, so clearing them is valid on the failure paths
        // too.
        VariantClear(&value);
        VariantClear(&number);
    };
    {
        // The inner block ends the life of these pointers, so the accessories are released before
        // the presets are read. The lambda gets the bare pointers and keeps none of them.
        CComPtr<IEpiLamp> epi;
        HRESULT hr = root->get_EpiLamp(&epi);
        accessory(hr, epi.p, SetupUnitEpi, &r.bEpiLampMounted);
        CComPtr<IDiaLamp> dia;
        hr = root->get_DiaLamp(&dia);
        accessory(hr, dia.p, SetupUnitDia, &r.bDiaLampMounted);
        CComPtr<IEpiApertureStop> aperture;
        hr = root->get_EpiApertureStop(&aperture);
        accessory(hr, aperture.p, SetupUnitAperture, nullptr);
        CComPtr<INDFilter> nd;
        hr = root->get_NDFilter(&nd);
        accessory(hr, nd.p, SetupUnitND, &r.bNDFilterMounted);
        CComPtr<IDICPrism> dic;
        hr = root->get_DICPrism(&dic);
        accessory(hr, dic.p, SetupUnitDic, nullptr);
    }

    CComPtr<IPresets> presets;
    if (!steps.Got(1, root->get_Presets(&presets), presets)) return FALSE;
    const int count = PositionCount();

    // This type stores a preset as an illuminant choice, an aperture choice and a filter position;
    // the types in the other branch store measured values per accessory.
    if (type == QM720WKR_Controller) {
        for (int i = 0; i < kSetupObservationCount; ++i) {
            if (!ObservationHasPresets(i)) continue;
            ObservationPresets& o = il.observation[i];
            const EnumObservationMode mode = ModeOf(i);
            for (int p = 1; p <= count; ++p) {
                // The SDK counts nosepiece positions from 1, the record from 0.
                PresetCell& c = o.cell[p - 1];
                EnumIlluminantPresets illuminant = IlluminantPresetsUnknown;
                EnumAperturePresets aperture = AperturePresetsUnknown;
                LONG filter = 0;
                if (!steps.Ok(2, presets->ReadPresets(mode, p, &illuminant, &aperture, &filter))) return FALSE;
                c.nIlluminantPreset = illuminant;
                c.nAperturePreset = aperture;
                c.nFilterPosition = filter;
                theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceInterlock()  ReadPresets(%s,%d,Ilm=%d,Apa=%d,Fil=%d) \n",
                                   kObservationKeys[i], p, c.nIlluminantPreset, c.nAperturePreset, c.nFilterPosition);
                // The last values sit beside the interlock section in the record, indexed by
                // observation and position like the cells.
                PresetLastValue& last = r.lastValue[i][p - 1];
                if (!steps.Ok(3, presets->GetLastValue(mode, p, &last.dEpi, &last.dDia, &last.dAperture))) return FALSE;
                o.bInterlock = 1;
                o.bObjectiveLock = 0;
                o.nNosepieceNo = p - 1;
                SetupCopyText(o.szObservation, kObservationKeys[i]);
                // The fluorescence presets of a user filter block are the defaults.
                if ((mode == 4 && r.filter.nCubeCode[2] > 3) || (mode == 5 && r.filter.nCubeCode[3] > 2)) {
                    // With mode 4, an nCubeCode[2] of 4 marks the cell as default without asking
                    // the SDK, while a 3 leaves the answer to IsDefault. A default cell is later
                    // sent by SetPresetsToDefault and not by its values.
                    c.bDefault = 1;
                } else {
                    LONG isDefault = 0;
                    if (!steps.Raised(presets->IsDefault(mode, p, &isDefault))) return FALSE;
                    c.bDefault = isDefault != 0 ? 1 : 0;
                }
            }
            // Starts at 42 so that the bar moves on from the 40 posted after the filter step;
            // ReceiveDevice posts 60 once this step is done.
            PostProgress(kProgressReceive, 42 + i);
        }
    } else if (type == QM_Controller || type == X_Controller) {
        const CInfoData& info = theApp.m_InfoData;
        for (int i = 0; i < kSetupObservationCount; ++i) {
            if (!ObservationHasPresets(i)) continue;
            ObservationPresets& o = il.observation[i];
            const EnumObservationMode mode = ModeOf(i);
            // The value for the fixed observations; user observations replace it with what the
            // controller reports.
            o.bInterlock = 1;
            if (IsUserObservation(mode)) {
                EnumOptionalObservationMode optional = OptionalObservationModeNone;
                EnumStatus interlock = StatusFalse;
                LONG position = 0;
                if (!steps.ItemOk(4, i, presets->ReadPresetModesEx(mode, &optional, &interlock, &position))) return FALSE;
                // Entry 0 is the fallback: a value that the table does not know gets the first
                // word.
                int word = 0;
                for (int k = 0; k < kOptionalObservationCount; ++k)
                    if (kOptionalObservationValues[k] == optional) {
                        word = k;
                        break;
                    }
                SetupCopyText(o.szOptional, kOptionalObservationWords[word]);
                o.bInterlock = interlock != 0 ? 1 : 0;
                o.bObjectiveLock = position != 0 ? 1 : 0;
                // Position 0 means no objective lock and is stored as -1; position 3 is stored as
                // 2. SendDeviceInterlock adds the 1 back.
                o.nNosepieceNo = position != 0 ? position - 1 : -1;
            }
            EnumLampPresets lamp = LampPresetsUnknown;
            if (!steps.ItemOk(5, i, presets->ReadLampPresets(mode, &lamp))) return FALSE;
            // The same fallback as for the optional mode: an unknown lamp preset takes the first
            // lamp word.
            int word = 0;
            for (int k = 0; k < kLampWordCount; ++k)
                if (kLampPresetValues[k] == lamp) {
                    word = k;
                    break;
                }
            SetupCopyText(o.szLamp, kLampWords[word]);
            for (int p = 1; p <= count; ++p) {
                PresetCell& c = o.cell[p - 1];
                // The one variable serves all five readings, so it is reset each time; a call that
                // writes nothing then cannot pass on the reading before it.
                auto read = [&](EnumAccessory accessory, double& value) {
                    value = 0.0;
                    return steps.Raised(presets->ReadMemorizedPresets(accessory, mode, p, &value));
                };
                double value = 0.0;
                if (!read(AccessoryEpiLampVoltage, value)) return FALSE;
                // The analog values are held to the ranges in the device information. The ND
                // filter value is truncated to an int and not clamped here.
                c.dEpi = theApp.m_Util.ClampToRange(value, info.m_rangeEpi);
                if (!read(AccessoryNDFilter, value)) return FALSE;
                c.nND = Truncated(value);
                if (!read(AccessoryEpiApertureStop, value)) return FALSE;
                c.dAperture = theApp.m_Util.ClampToRange(value, info.m_rangeAperture);
                if (!read(AccessoryDiaLampVoltage, value)) return FALSE;
                c.dDia = theApp.m_Util.ClampToRange(value, info.m_rangeDia);
                if (!read(AccessoryDICPrismShift, value)) return FALSE;
                c.dDic = theApp.m_Util.ClampToRange(value, info.m_rangeDic);
            }
            PostProgress(kProgressReceive, 42 + i);
        }
    }

    // The optional control follows the interlock mode of the first lamp mounted.
    const SetupComposition& manual = r.composeManual;
    // A transmitted-light lamp wins over a reflected-light one. With szDiaLamp "OFF" and szEpiLamp
    // "LED" the epi lamp voltage is asked; with any other epi word the ND filter is. The choice
    // follows composeManual, whereas sending follows composeCurrent.
    EnumAccessory controlled = AccessoryNDFilter;
    if (!Is(manual.szDiaLamp, u"OFF")) {
        controlled = AccessoryDiaLampVoltage;
    } else if (Is(manual.szEpiLamp, u"INNER") || Is(manual.szEpiLamp, u"OUTER") || Is(manual.szEpiLamp, u"LED")) {
        controlled = AccessoryEpiLampVoltage;
    }
    // QM720WKR_Controller is never asked, so this starting value makes its optional control 0.
    EnumInterlockMode interlockMode = InterlockDisabled;
    if (type != QM720WKR_Controller && !steps.Raised(presets->ReadInterlockMode(controlled, &interlockMode)))
        return FALSE;
    il.bOptionalControl = interlockMode != 0 ? 1 : 0;

    // Every mode other than EpiEnable and DiaEnable is stored as "EPI+DIA", and so is the starting
    // value that QM720WKR_Controller keeps.
    EnumEpiDiaLampMode lampMode = EpiDiaDisable;
    if (type != QM720WKR_Controller && !steps.Ok(6, presets->get__EpiDiaLampMode(&lampMode))) return FALSE;
    SetupCopyText(il.szIlluminationMode, lampMode == EpiEnable ? u"EPI" : (lampMode == DiaEnable ? u"DIA" : u"EPI+DIA"));
    return steps.End();
}

// What is read narrows by type: focus compensation and limits for all but QM_Controller and
// AF_Controller, the initial observation for all but AF_Controller, and switch and buzzer for
// every type that gets past the first test.
BOOL CDataControl::ReceiveDeviceControl() {
    CSetupSteps steps(kClass, u"ReceiveDeviceControl", kSetupReceiveError, m_nErrorId, m_hResult,
                      CSetupSteps::OnlySOk);
    SetupControl& c = m_Setup.control;
    const int type = theApp.m_InfoData.m_nControllerType;
    if (IsRevolverFamily(type)) {
        steps.Line(u"QMNTorvex return");
        return TRUE;
    }
    IOrvekQm* root = theApp.m_pOrvekQm;
    if (!steps.Ok(1, S_OK, root)) return FALSE;
    CComPtr<IPresets> presets;
    if (!steps.Got(1, root->get_Presets(&presets), presets)) return FALSE;

    if (type != QM_Controller && type != AF_Controller) {
        EnumInterlockMode alf = InterlockDisabled;
        // The type test comes first and short-circuits the call, so for QM720WKR_Controller alf
        // stays disabled and bAlfMode becomes 0.
        if (type != QM720WKR_Controller && !steps.Raised(presets->ReadInterlockMode(AccessoryZDrive, &alf)))
            return FALSE;
        c.bAlfMode = alf != 0 ? 1 : 0;
        if (type != QM720WKR_Controller) {
            for (int p = 1; p <= PositionCount(); ++p) {
                double value = 0.0;
                // Compensation is kept once per nosepiece position and read without an
                // observation. SendDeviceControl writes that one value to each observation that
                // has presets.
                if (!steps.Raised(presets->ReadMemorizedPresets(AccessoryZDrive, ObservationModeNone, p, &value)))
                    return FALSE;
                c.dCompensation[p - 1] = FocusUnits(value);
            }
        }
        CComPtr<IZDrive> drive;
        if (!steps.Got(2, root->get_ZDrive(&drive), drive)) return FALSE;
        LONG limit = 0;
        if (!steps.Ok(3, drive->get__UpperLimit(&limit))) return FALSE;
        // The drive counts in steps and the record holds display units; ToSteps converts back on
        // sending.
        c.dUpperLimit = FocusUnits(limit);
        if (!steps.Ok(4, drive->get__LowerLimit(&limit))) return FALSE;
        c.dLowerLimit = FocusUnits(limit);
    }
    if (type != AF_Controller) {
        EnumObservationMode initial = ObservationModeNone;
        if (!steps.Ok(5, presets->get__InitialMode(&initial))) return FALSE;
        // The mode is used as an index into the key table, so the bounds must hold. For 0, -1 or a
        // mode past the table the stored name stays as it was.
        if (initial != 0 && initial != -1 && initial > 0 && initial < kSetupObservationCount)
            SetupCopyText(c.szInitialMode, kObservationKeys[initial]);
    }
    EnumStatus status = StatusFalse;
    if (!steps.Raised(root->IsSwitchEnabled(&status))) return FALSE;
    // The second copy remembers the state at load, which CQMSetupCtrl::End uses to turn the switch
    // on again if the set-up was never sent. The buzzer below works the same way.
    c.bSwitch = c.bSwitchOnLoad = status != 0 ? 1 : 0;
    status = StatusFalse;
    if (!steps.Raised(root->IsBuzzerEnabled(&status))) return FALSE;
    c.bBuzzer = c.bBuzzerOnLoad = status != 0 ? 1 : 0;
    return steps.End();
}

// Takes one of two ways: QM720WKR_Controller gets its preset choices cell by cell and is then
// done, the other types get lamp words, measured values and at the end the interlock and lamp
// modes. Each call is checked, and a failure leaves earlier writes in place on the controller.
BOOL CDataControl::SendDeviceInterlock() {
    CSetupSteps steps(kClass, u"SendDeviceInterlock", kSetupSendError, m_nErrorId, m_hResult, CSetupSteps::OnlySOk);
    const SetupRecord& r = m_Setup;
    const SetupInterlock& il = r.interlock;
    const int type = theApp.m_InfoData.m_nControllerType;
    if (type == AF_Controller || IsRevolverFamily(type)) {
        steps.Line(u"QMAF or QMNTorvex return");
        return TRUE;
    }
    IOrvekQm* root = theApp.m_pOrvekQm;
    const int count = PositionCount();

    if (type == QM720WKR_Controller) {
        steps.Line(u"1");
        if (!steps.Ok(1, S_OK, root)) return FALSE;
        CComPtr<IPresets> presets;
        if (!steps.Got(1, root->get_Presets(&presets), presets)) return FALSE;
        for (int i = 0; i < kSetupObservationCount; ++i) {
            if (!ObservationHasPresets(i)) continue;
            const EnumObservationMode mode = ModeOf(i);
            for (int p = 1; p <= count; ++p) {
                const PresetCell& c = il.observation[i].cell[p - 1];
                // A cell without bSet is passed over, so the controller keeps its own preset
                // there.
                if (!c.bSet) continue;
                // A default cell must skip SetPresets, which would otherwise overwrite the
                // defaults just restored.
                if (c.bDefault) {
                    if (!steps.PairOk(2, i, p - 1, presets->SetPresetsToDefault(mode, p))) return FALSE;
                    continue;
                }
                HRESULT hr = presets->SetPresets(mode, p, static_cast<EnumIlluminantPresets>(c.nIlluminantPreset),
                                                 static_cast<EnumAperturePresets>(c.nAperturePreset), c.nFilterPosition);
                if (!steps.PairOk(3, i, p - 1, hr)) return FALSE;
                theApp.m_Log.Print(u"++++ CDataControl::SendDeviceInterlock()  SetPresets(%s,%d,Ilm=%d,Apa=%d,Fil=%d) \n",
                                   kObservationKeys[i], p, c.nIlluminantPreset, c.nAperturePreset, c.nFilterPosition);
            }
            PostProgress(kProgressSend, 42 + i);
        }
        return steps.End();
    }

    steps.Line(u"!1");
    // The step numbers start at 10 in this branch, which keeps its errors apart from those of the
    // branch above.
    if (!steps.Ok(10, S_OK, root)) return FALSE;
    CComPtr<IPresets> presets;
    if (!steps.Got(10, root->get_Presets(&presets), presets)) return FALSE;
    // The current composition decides which accessories are written; one that is "OFF" or not
    // fitted gets neither presets nor an interlock mode.
    const SetupComposition& current = r.composeCurrent;
    const bool epi = !Is(current.szEpiLamp, u"OFF");
    const bool dia = !Is(current.szDiaLamp, u"OFF");
    // The same choice serves the preset values and the interlock mode further down, so both
    // address the accessory that does the dimming.
    const EnumAccessory epiAccessory = IsFibre(current.szEpiLamp) ? AccessoryNDFilter : AccessoryEpiLampVoltage;

    // The presets themselves are guarded by the controller's password.
    if (theApp.m_bPasswordAccepted) {
        // Two passes over the observations: the first writes the stored presets, the second
        // initialises the user presets once all of them are written. Without the accepted password
        // both are skipped, but the interlock and lamp modes after them still go out.
        for (int i = 0; i < kSetupObservationCount; ++i) {
            if (!ObservationHasPresets(i)) continue;
            const ObservationPresets& o = il.observation[i];
            const EnumObservationMode mode = ModeOf(i);
            if (IsUserObservation(mode)) {
                // A word that is not in the table gives a negative index, and the mode is then not
                // sent at all.
                const int k = SetupTableIndexOf(kOptionalObservationWords, o.szOptional);
                if (k >= 0) {
                    // The reverse of the reading: a locked nNosepieceNo of 2 goes out as position
                    // 3, and no lock goes out as 0.
                    HRESULT hr = presets->SetPresetModesEx(
                        mode, static_cast<EnumOptionalObservationMode>(kOptionalObservationValues[k]),
                        o.bInterlock ? StatusTrue : StatusFalse, o.bObjectiveLock ? o.nNosepieceNo + 1 : 0);
                    if (!steps.PairOk(11, i, k, hr)) return FALSE;
                }
            }
            const int lamp = SetupTableIndexOf(kLampWords, o.szLamp);
            if (lamp >= 0 &&
                !steps.ItemOk(12, i, presets->SetLampPresets(mode, static_cast<EnumLampPresets>(kLampPresetValues[lamp]))))
                return FALSE;
            // The values belong to nosepiece positions, so without a nosepiece none are sent.
            if (current.bNosepiece) {
                for (int p = 1; p <= count; ++p) {
                    const PresetCell& c = o.cell[p - 1];
                    if (!c.bSet) continue;
                    auto set = [&](int step, EnumAccessory accessory, double value) {
                        return steps.PairOk(step, i, p - 1, presets->SetMemorizedPresetsEx(accessory, mode, p, value));
                    };
                    // With the ND filter as accessory the whole number nND is sent as a double,
                    // otherwise the lamp value dEpi.
                    if (epi && !set(13, epiAccessory, epiAccessory == AccessoryNDFilter ? c.nND : c.dEpi)) return FALSE;
                    // Dark field has no aperture preset.
                    if (current.bApertureStop && mode != DarkField && !set(14, AccessoryEpiApertureStop, c.dAperture))
                        return FALSE;
                    if (dia && !set(15, AccessoryDiaLampVoltage, c.dDia)) return FALSE;
                    // The DIC shift belongs to mode 3 and to user observations set to "DIC". User
                    // modes start at 7, so at most one of these two calls runs for a cell.
                    if (current.bDic && mode == 3 && !set(16, AccessoryDICPrismShift, c.dDic)) return FALSE;
                    if (current.bDic && IsUserObservation(mode) && Is(o.szOptional, u"DIC") &&
                        !set(17, AccessoryDICPrismShift, c.dDic))
                        return FALSE;
                }
            }
            // Halving the index, rounded down, lets two passes share the span before 60: index 5
            // posts 44 here and 54 in the second pass.
            PostProgress(kProgressSend, 42 + i / 2);
        }
        for (int i = 0; i < kSetupObservationCount; ++i) {
            if (!ObservationHasPresets(i)) continue;
            const EnumObservationMode mode = ModeOf(i);
            if (current.bNosepiece) {
                // Unlike the first pass this one does not look at bSet; it covers each position up
                // to the count.
                for (int p = 1; p <= count; ++p) {
                    auto init = [&](int step, EnumAccessory accessory) {
                        return steps.PairOk(step, i, p - 1, presets->InitializeUserPresetsEx(accessory, mode, p));
                    };
                    if (epi && !init(20, AccessoryEpiLampVoltage)) return FALSE;
                    if (current.bApertureStop && mode != DarkField && !init(21, AccessoryEpiApertureStop)) return FALSE;
                    if (dia && !init(22, AccessoryDiaLampVoltage)) return FALSE;
                    if (current.bDic && mode == 3 && !init(23, AccessoryDICPrismShift)) return FALSE;
                }
            }
            PostProgress(kProgressSend, 52 + i / 2);
        }
    }

    // One flag of the record is applied to each accessory fitted, although reading took it from a
    // single one.
    const EnumInterlockMode optional = il.bOptionalControl ? InterlockEnabled : InterlockDisabled;
    if (epi && !steps.Ok(30, presets->SetInterlockMode(epiAccessory, optional))) return FALSE;
    if (current.bApertureStop && !steps.Ok(31, presets->SetInterlockMode(AccessoryEpiApertureStop, optional)))
        return FALSE;
    if (dia && !steps.Ok(32, presets->SetInterlockMode(AccessoryDiaLampVoltage, optional))) return FALSE;
    if (current.bDic && !steps.Ok(33, presets->SetInterlockMode(AccessoryDICPrismShift, optional))) return FALSE;

    // Any word but "EPI" and "DIA" enables both lamps, "EPI+DIA" among them.
    const EnumEpiDiaLampMode lampMode = Is(il.szIlluminationMode, u"EPI")   ? EpiEnable
                                        : Is(il.szIlluminationMode, u"DIA") ? DiaEnable
                                                                            : EpiDiaEnable;
    if (!steps.Ok(34, presets->put__EpiDiaLampMode(lampMode))) return FALSE;
    return steps.End();
}

// Mirrors ReceiveDeviceControl, with the same types left out of each part. The focus part also
// needs a nosepiece and a focus drive in the current composition.
BOOL CDataControl::SendDeviceControl() {
    CSetupSteps steps(kClass, u"SendDeviceControl", kSetupSendError, m_nErrorId, m_hResult, CSetupSteps::OnlySOk);
    const SetupControl& c = m_Setup.control;
    const int type = theApp.m_InfoData.m_nControllerType;
    if (IsRevolverFamily(type)) {
        steps.Line(u"QMNTorvex return");
        return TRUE;
    }
    IOrvekQm* root = theApp.m_pOrvekQm;
    if (!steps.Ok(1, S_OK, root)) return FALSE;
    if (type != AF_Controller) {
        steps.Line(u"!QMAF");
        CComPtr<IPresets> presets;
        if (!steps.Got(1, root->get_Presets(&presets), presets)) return FALSE;
        const int perUnit = theApp.m_InfoData.m_nFocusValuePerUnit;
        const SetupComposition& current = m_Setup.composeCurrent;
        if (type != QM_Controller) {
            steps.Line(u"!QM_Controller");
            if (current.bNosepiece && !Is(current.szFocus, u"OFF")) {
                if (!steps.Ok(10, presets->SetInterlockMode(AccessoryZDrive, c.bAlfMode ? InterlockEnabled : InterlockDisabled)))
                    return FALSE;
                for (int i = 0; i < kSetupObservationCount; ++i) {
                    if (!ObservationHasPresets(i)) continue;
                    const EnumObservationMode mode = ModeOf(i);
                    for (int p = 1; p <= PositionCount(); ++p) {
                        // With a lower limit of 2.0 a compensation of 1.5 resets the preset, while
                        // 2.5 at 100 steps per unit is sent as 250. A compensation equal to the
                        // limit is sent.
                        const double compensation = c.dCompensation[p - 1];
                        // A compensation below the lower limit means none: the preset is reset.
                        HRESULT hr = c.dLowerLimit > compensation
                                         ? presets->InitializeMemorizedPresetsEx(AccessoryZDrive, mode, p)
                                         : presets->SetMemorizedPresetsEx(AccessoryZDrive, mode, p,
                                                                          compensation * perUnit);
                        // Reports the observation index; the nosepiece position is not part of the
                        // error.
                        if (!steps.ItemOk(11, i, hr)) return FALSE;
                    }
                }
                CComPtr<IZDrive> drive;
                if (!steps.Got(12, root->get_ZDrive(&drive), drive)) return FALSE;
                // ToSteps holds the converted limit to the range of a LONG before it reaches the
                // drive.
                if (!steps.Ok(13, drive->put__UpperLimit(ToSteps(c.dUpperLimit, perUnit)))) return FALSE;
                if (!steps.Ok(14, drive->put__LowerLimit(ToSteps(c.dLowerLimit, perUnit)))) return FALSE;
            }
        }
        // Looks up the stored name among the keys and sends the mode of the first match. Entries
        // with code -1 have no SDK mode and are skipped; a name that matches no key sends nothing,
        // and the controller keeps its initial observation.
        for (int i = 0; i < kSetupObservationCount; ++i) {
            if (kObservationModeCodes[i] == -1 || !Is(kObservationKeys[i], c.szInitialMode)) continue;
            if (!steps.ItemOk(20, i, presets->put__InitialMode(ModeOf(i)))) return FALSE;
            break;
        }
    }
    steps.Line(u"!QMNTorvex");
    // Reached by AF_Controller as well, for which switch and buzzer are all this method sends.
    if (!steps.Ok(30, c.bSwitch ? root->EnableSwitch() : root->DisableSwitch())) return FALSE;
    if (!steps.Ok(40, c.bBuzzer ? root->EnableBuzzer() : root->DisableBuzzer())) return FALSE;
    return steps.End();
}

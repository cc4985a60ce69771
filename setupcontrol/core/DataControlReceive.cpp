// The receive steps: system, composition, nosepiece, filters, lamp types,
// password, and the reflected-light lamp's range.
#include <memory>
#include <string>

#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/com/Bstr.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/InfoData.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupSteps.h"

namespace {

// Passed to each CSetupSteps in this file as the class name, beside the name of the method.
constexpr const WCHAR* kClass = u"CDataControl";

// This type has its own branch in the composition and nosepiece steps, and the password and filter
// steps pass it over.
bool IsQmaf(int type) {
    return type == AF_Controller;
}
// The test relies on the order of the controller constants: a value placed between these two joins
// the family, and one moved outside it leaves.
bool IsRevolverFamily(int type) {
    return type >= QM860PH_Controller && type <= QMOTYK_Controller;
}

// Character `index` (from 0) of an answer, 0 when the answer is shorter.
WCHAR At(const std::u16string& answer, std::size_t index) {
    // The 0 matches no digit, so a position missing from a short answer takes the default branch
    // of whatever decodes it.
    return index < answer.size() ? answer[index] : 0;
}

// The reflected-light lamp word of a composition digit; `fromWho` tells the
// digits that only the controller's own detection gives.
const WCHAR* EpiLampWord(WCHAR digit) {
    // The digits 7 and 8 give the same words as 1 and 2. A '9' or '0' has no case and reads as
    // OFF, which the composition step uses for a lamp set to absent.
    switch (digit) {
        case u'1':
        case u'7': return u"INNER";
        case u'2':
        case u'8': return u"OUTER";
        case u'3': return u"EXFO";
        case u'4': return u"FIBER";
        default: return u"OFF";
    }
}

// Differs from the reflected lamp in its middle digits: '5' is LED here, while '3' and '4' have no
// case and give OFF.
const WCHAR* DiaLampWord(WCHAR digit) {
    switch (digit) {
        case u'1':
        case u'7': return u"INNER";
        case u'2':
        case u'8': return u"OUTER";
        case u'5': return u"LED";
        default: return u"OFF";
    }
}

const WCHAR* FocusWord(WCHAR digit) {
    switch (digit) {
        case u'1': return u"FM";
        case u'2': return u"AF";
        default: return u"OFF";
    }
}

// A mounted flag from a composition setting: '1' mounted, '9' not, anything
// else as the controller detects it.
BOOL Mounted(WCHAR setting, WCHAR detected) {
    if (setting == u'1') return TRUE;
    if (setting == u'9') return FALSE;
    // For example, setting '0' with detected '1' gives TRUE, while setting '9' with detected '1'
    // has already returned FALSE above.
    return detected == u'1' ? TRUE : FALSE;
}

// A count of the device information block held to what the record can take.
int Bounded(int count, int capacity) {
    // The result serves as a loop limit for fixed arrays. With a capacity of 6, a count of 9
    // becomes 6 and a count of -1 becomes 0, so the loop does not run.
    return count < 0 ? 0 : (count > capacity ? capacity : count);
}

// Fills a composition for controllers whose parts are not read one by one. It leaves bManual
// alone, so callers set that flag themselves.
void SetFixedComposition(SetupComposition& c, const WCHAR* epi, const WCHAR* focus, BOOL nosepiece) {
    SetupCopyText(c.szEpiLamp, epi);
    SetupCopyText(c.szDiaLamp, u"OFF");
    c.bNosepiece = nosepiece;
    c.bFilterCube = 0;
    c.bApertureStop = 0;
    c.bDic = 0;
    SetupCopyText(c.szFocus, focus);
}

}  // namespace

// Reads the system name and then the firmware version into m_Setup. The version is also copied to
// the global set-up, so this step has to come before those that ask for the controller type by
// firmware.
BOOL CDataControl::ReceiveDeviceSystem() {
    CSetupSteps steps(kClass, u"ReceiveDeviceSystem", kSetupReceiveError, m_nErrorId, m_hResult,
                      CSetupSteps::OnlySOk);
    IOrvekQm* root = theApp.m_pOrvekQm;
    // With S_OK passed in, the pointer is the only thing this check can fail on.
    if (!steps.Ok(1, S_OK, root)) return FALSE;
    BSTR name = nullptr;
    if (!steps.Ok(1, root->get_SystemName(&name))) {
        // SysFreeString accepts null, so the failure path can free the string whether or not the
        // call filled it.
        SysFreeString(name);
        return FALSE;
    }
    // COM lets a null BSTR stand for an empty string. Here null ends the step with an error, while
    // an allocated string of length zero would pass.
    if (name == nullptr) return steps.Fail(u"error 2", 0);
    SetupCopyText(m_Setup.szSystemName, name);
    SysFreeString(name);
    theApp.m_Log.SetTag(m_Setup.szSystemName);
    theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceSystem()  SystemName=%s \n", m_Setup.szSystemName);

    BSTR version = nullptr;
    if (!steps.Ok(1, root->ReadVersion(&version))) {
        SysFreeString(version);
        return FALSE;
    }
    if (version == nullptr) return steps.Fail(u"error 2", 0);
    SetupCopyText(m_Setup.szFirmwareVersion, version);
    SysFreeString(version);
    // The controller-type predicates read the global set-up's firmware for the rest of the read.
    SetupCopyText(theApp.m_SetupData.m_Setup.szFirmwareVersion, m_Setup.szFirmwareVersion);
    theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceSystem()  Version=%s \n", m_Setup.szFirmwareVersion);
    return steps.End();
}

// Takes one of three paths by controller type: fixed values without asking the device, fixed
// values plus one lamp digit from rWHO, or the full read. The full read combines the detected
// digits of rWHO with one rCSB setting for each part, where a definite setting wins over
// detection.
BOOL CDataControl::ReceiveDeviceCompose() {
    CSetupSteps steps(kClass, u"ReceiveDeviceCompose", kSetupReceiveError, m_nErrorId, m_hResult,
                      CSetupSteps::OnlySOk);
    SetupRecord& r = m_Setup;
    const int type = theApp.m_InfoData.m_nControllerType;
    // The accessory string: one digit per position (nosepiece, reflected
    // lamp, transmitted lamp, filter cube, aperture stop, focus, DIC).
    std::u16string who;
    auto readWho = [&]() -> BOOL {
        steps.Line(u"rWHO bef");
        if (!ReceiveDeviceCommand(u"rWHO", who)) {
            steps.Line(u"rWHO ReceiveDeviceCommand error");
            return FALSE;
        }
        steps.Line(u"rWHO aft");
        return TRUE;
    };

    // No command is sent on this path; the three compositions get the same fixed values.
    if (IsQmaf(type)) {
        steps.Line(u"QMAF");
        r.composeCurrent.bManual = 1;
        for (SetupComposition* c : {&r.composeCurrent, &r.composeAuto, &r.composeManual})
            SetFixedComposition(*c, u"OFF", u"AF", 1);
        theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceCompose()  end QMAF\n");
        return TRUE;
    }
    if (IsRevolverFamily(type)) {
        steps.Line(u"QMNTorvex");
        r.composeCurrent.bManual = 1;
        if (!readWho()) return FALSE;
        // Only '4' in the second position counts here. Other digits, or an answer too short to
        // have one, give OFF.
        const WCHAR* epi = At(who, 1) == u'4' ? u"FIBER" : u"OFF";
        for (SetupComposition* c : {&r.composeCurrent, &r.composeAuto, &r.composeManual})
            SetFixedComposition(*c, epi, u"OFF", 1);
        steps.Line(u"end QMNTorvex");
        return TRUE;
    }

    IOrvekQmDevice* device = theApp.m_pDevice;
    if (!steps.Ok(1, S_OK, device)) return FALSE;
    LONG simulation = 0;
    if (!steps.Ok(1, device->get_IsSimulation(&simulation))) return FALSE;
    if (simulation != 0) {
        steps.Line(u"Simulation");
        // The flag is set in both records because a simulated device has composeCurrent
        // overwritten as a whole at the end. The copy then still carries bManual as 1.
        r.composeCurrent.bManual = 1;
        r.composeManual.bManual = 1;
    } else {
        steps.Line(u"not Simulation");
    }
    if (!readWho()) return FALSE;
    // Without the seven digits there is nothing to fall back on.
    if (who.size() < 7) return steps.Fail(u"error 2 rWHO", 0);
    // The length check above makes the direct indexing of who[0] to who[6] valid from here on.
    SetupCopyText(r.composeAuto.szEpiLamp, EpiLampWord(who[1]));

    // The third character of an "rCSB" answer is the composition setting.
    std::u16string answer;
    // The lambda reuses one answer buffer. An answer of fewer than three characters yields 0,
    // which is no setting, so the detected digit decides.
    auto setting = [&](const WCHAR* command, WCHAR& c) -> BOOL {
        if (!ReceiveDeviceCommand(command, answer)) return FALSE;
        c = At(answer, 2);
        return TRUE;
    };
    WCHAR c = 0;
    if (!setting(u"rCSB2", c)) return FALSE;
    // '9' counts as set although it names no lamp: it gives OFF even when a lamp is detected. With
    // who[1] equal to '1', setting '9' gives OFF and setting '0' gives INNER.
    bool epiSet = c >= u'1' && c <= u'9' && c != u'5' && c != u'6';
    SetupCopyText(r.composeManual.szEpiLamp, EpiLampWord(epiSet ? c : who[1]));
    if (!setting(u"rCSB4", c)) return FALSE;
    // The accepted digits differ from those of the reflected lamp: '5' is valid here, while '3'
    // and '4' fall back to who[2].
    bool diaSet = c == u'1' || c == u'2' || c == u'5' || c == u'7' || c == u'8' || c == u'9';
    SetupCopyText(r.composeManual.szDiaLamp, DiaLampWord(diaSet ? c : who[2]));
    if (!setting(u"rCSB1", c)) return FALSE;
    // The rCSB numbers do not follow the positions in rWHO, so each setting has to be paired by
    // hand with its digit: rCSB1 with who[0], rCSB6 with who[3], rCSB7 with who[4].
    r.composeManual.bNosepiece = Mounted(c, who[0]);
    if (!setting(u"rCSB6", c)) return FALSE;
    r.composeManual.bFilterCube = Mounted(c, who[3]);
    if (!setting(u"rCSB7", c)) return FALSE;
    r.composeManual.bApertureStop = Mounted(c, who[4]);
    // This type is not asked for rCSB9 and rCSB8. DIC and focus are written as absent in the three
    // compositions, whatever rWHO reported.
    if (type == QM720WKR_Controller) {
        for (SetupComposition* k : {&r.composeCurrent, &r.composeAuto, &r.composeManual}) {
            k->bDic = 0;
            SetupCopyText(k->szFocus, u"OFF");
        }
    } else {
        if (!setting(u"rCSB9", c)) return FALSE;
        // DIC is the seventh digit and focus the sixth, so the indexes run against the order of
        // these reads.
        r.composeManual.bDic = Mounted(c, who[6]);
        if (!setting(u"rCSB8", c)) return FALSE;
        SetupCopyText(r.composeManual.szFocus, FocusWord(c == u'1' || c == u'2' || c == u'9' ? c : who[5]));
    }

    if (!steps.Ok(1, device->get_IsSimulation(&simulation))) return FALSE;
    if (simulation != 0) {
        // The choice must wait until composeManual is complete, as the assignment copies the whole
        // structure.
        r.composeCurrent = r.composeCurrent.bManual ? r.composeManual : r.composeAuto;
    }
    return steps.End();
}

// Fills both lamp types from a single rLRK answer: the first character is the reflected lamp, the
// last the transmitted one. An answer of "10" gives 1 and 0.
BOOL CDataControl::ReceiveDeviceLamp() {
    CSetupSteps steps(kClass, u"ReceiveDeviceLamp", kSetupReceiveError, m_nErrorId, m_hResult,
                      CSetupSteps::OnlySOk);
    // Without selectable lamps the step succeeds and leaves both type fields as they were.
    if (!theApp.IsLampSelectable()) {
        steps.Line(u"return");
        return TRUE;
    }
    std::u16string kinds;
    if (!ReceiveDeviceCommand(u"rLRK", kinds)) return FALSE;
    m_Setup.nEpiLampType = kinds.front() == u'1' ? 1 : 0;
    m_Setup.nDiaLampType = kinds.back() == u'1' ? 1 : 0;
    return steps.End();
}

// Copies the password into m_Setup. The controller types without this step return TRUE and leave
// the field untouched.
BOOL CDataControl::ReceiveDevicePassword() {
    CSetupSteps steps(kClass, u"ReceiveDevicePassword", kSetupReceiveError, m_nErrorId, m_hResult,
                      CSetupSteps::OnlySOk);
    const int type = theApp.m_InfoData.m_nControllerType;
    if (IsQmaf(type) || IsRevolverFamily(type)) {
        steps.Line(u"QMAF or QMNTorvex return");
        return TRUE;
    }
    IOrvekQm* root = theApp.m_pOrvekQm;
    if (!steps.Ok(1, S_OK, root)) return FALSE;
    BSTR password = nullptr;
    if (!steps.Ok(1, root->get_Password(&password))) {
        SysFreeString(password);
        return FALSE;
    }
    // Unlike the system name, a null string is reported here through OutOfRange.
    if (password == nullptr) return steps.OutOfRange(2);
    SetupCopyText(m_Setup.szPassword, password);
    SysFreeString(password);
    return steps.End();
}

// Works in two passes: first the objective code of each position from the device, then the
// user-defined objectives from the information data. The autofocus controller fills both tables in
// the first pass and skips the second. The safety lock is read last, where the nosepiece can be
// controlled.
BOOL CDataControl::ReceiveDeviceNosepiece() {
    CSetupSteps steps(kClass, u"ReceiveDeviceNosepiece", kSetupReceiveError, m_nErrorId, m_hResult,
                      CSetupSteps::OnlySOk);
    // The lookups below use this copy of the information data, and unique_ptr frees it on each
    // early return.
    auto info = std::make_unique<CInfoData>(theApp.m_InfoData);
    const int type = theApp.m_InfoData.m_nControllerType;
    const int count = Bounded(info->m_nNosepieceNum, kSetupNosepiecePositions);
    SetupNosepiece& n = m_Setup.nosepiece;

    IOrvekQm* root = theApp.m_pOrvekQm;
    if (!steps.Ok(1, S_OK, root)) return FALSE;
    CComPtr<INosepiece> nosepiece;
    if (!steps.Got(1, root->get_Nosepiece(&nosepiece), nosepiece)) return FALSE;
    CComPtr<IObjectives> objectives;
    if (!steps.Got(2, nosepiece->get_Objectives(&objectives), objectives)) return FALSE;
    // The collection counts from 1 and the record's arrays from 0, so position p is stored at p -
    // 1.
    for (int p = 1; p <= count; ++p) {
        // Declared inside the loop so that each pass starts with an empty pointer and releases its
        // objective at the end.
        CComPtr<IObjective> objective;
        if (!steps.ItemGot(3, p, objectives->get_Item(p, &objective), objective)) return FALSE;
        if (IsQmaf(type)) {
            // The autofocus controller knows magnifications only; a failed read keeps 1.
            double magnification = 1.0;
            objective->get_Magnification(&magnification);
            n.optional[p - 1].dMagnification = theApp.m_Util.SnapMagnification(magnification);
            // No code is read from this controller, so one is made from the position: position 3
            // gets 243, stored at index 2. The same number goes into the optional entry, which
            // ties the two together.
            n.nObjectiveCode[p - 1] = 240 + p;
            n.optional[p - 1].nCode = 240 + p;
            continue;
        }
        LONG code = 0;
        if (!steps.ItemOk(4, p, objective->get_Code(&code))) return FALSE;
        n.nObjectiveCode[p - 1] = code;
        theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceNosepiece()  %d  code=%d \n", p - 1, static_cast<int>(code));
    }

    if (!IsQmaf(type)) {
        theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceNosepiece()  OptObj  num=%d \n", count);
        for (int i = 0; i < count; ++i) {
            // Zeroed before the search, so an entry the search leaves untouched has code 0 and is
            // skipped below.
            ObjectiveEntry entry{};
            // The slot number picks the user code, not the objective mounted at that position:
            // slot 0 belongs to kUserCodeFirst, slot 1 to the code after it.
            info->FindObjective(kUserCodeFirst + i, entry);
            if (entry.nCode <= 0) continue;
            OptionalObjective& o = n.optional[i];
            o.nCode = entry.nCode;
            SetupCopyText(o.szName, entry.szName);
            info->GetObjectiveModelName(entry.nModel, o.szSeries, std::size(o.szSeries));
            info->GetObjectiveTypeName(entry.nType, o.szType, std::size(o.szType));
            o.dMagnification = entry.dMagnification;
            o.dWorkingDistance = entry.dWorkingDistance;
            o.dNumericalAperture = entry.dNumericalAperture;
            o.nDic = entry.nDicPosition;
            info->GetObjectiveDicName(entry.nDicPosition, o.szDic, std::size(o.szDic));
            const WCHAR* prefix = u"++++ CDataControl::ReceiveDeviceNosepiece()          %d  ";
            CSetupLog& log = theApp.m_Log;
            // The joined format string is a temporary that lives until the end of the statement,
            // so its c_str() is valid for the call. The prefix holds the %d for the slot, which is
            // why i comes first.
            log.Print((std::u16string(prefix) + u"code=%d \n").c_str(), i, o.nCode);
            log.Print((std::u16string(prefix) + u"name=%s \n").c_str(), i, o.szName);
            log.Print((std::u16string(prefix) + u"series=%s \n").c_str(), i, o.szSeries);
            log.Print((std::u16string(prefix) + u"type=%s \n").c_str(), i, o.szType);
            log.Print((std::u16string(prefix) + u"mag=%6.3lf \n").c_str(), i, o.dMagnification);
            log.Print((std::u16string(prefix) + u"wd =%6.3lf \n").c_str(), i, o.dWorkingDistance);
            log.Print((std::u16string(prefix) + u"na =%6.3lf \n").c_str(), i, o.dNumericalAperture);
            log.Print((std::u16string(prefix) + u"dic=%d \n").c_str(), i, o.nDic);
            log.Print((std::u16string(prefix) + u"dicname=%s \n").c_str(), i, o.szDic);
        }
    }

    const BOOL control = theApp.IsNosepieceControl();
    theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceNosepiece()          IsNosepieceControl=%s \n",
                       control ? u"true" : u"false");
    if (control) {
        EnumNosepieceControl mode = NosepieceControlNone;
        if (!steps.Ok(5, nosepiece->get__NosepieceControl(&mode))) return FALSE;
        // Only ZLimit counts as locked; other modes store 0. Without nosepiece control the field
        // keeps its earlier value.
        n.bSafetyLock = mode == ZLimit ? 1 : 0;
        theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceNosepiece()          isSaftylock=%s \n",
                           n.bSafetyLock ? u"true" : u"false");
    }
    return steps.End();
}

// Works in three passes: the cube code at each position, the make-up of the user-defined cubes
// among them, then the names of the user filters. The second pass depends on the codes stored by
// the first.
BOOL CDataControl::ReceiveDeviceFilter() {
    CSetupSteps steps(kClass, u"ReceiveDeviceFilter", kSetupReceiveError, m_nErrorId, m_hResult,
                      CSetupSteps::OnlySOk);
    auto info = std::make_unique<CInfoData>(theApp.m_InfoData);
    const int type = theApp.m_InfoData.m_nControllerType;
    const int count = Bounded(info->m_nFilterNum, kSetupFilterPositions);
    if (IsQmaf(type) || IsRevolverFamily(type)) {
        steps.Line(u"QMAF or QMNTorvex return");
        return TRUE;
    }
    SetupFilter& f = m_Setup.filter;
    IOrvekQm* root = theApp.m_pOrvekQm;
    if (!steps.Ok(1, S_OK, root)) return FALSE;
    CComPtr<IFilterBlockCassette> cassette;
    if (!steps.Got(1, root->get_FilterBlockCassette(&cassette), cassette)) return FALSE;
    CComPtr<IFilterBlocks> blocks;
    if (!steps.Got(2, cassette->get_FilterBlocks(&blocks), blocks)) return FALSE;
    PostProgress(kProgressReceive, 32);
    theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceFilter()  Filter num=%d \n", count);
    for (int p = 1; p <= count; ++p) {
        CComPtr<IFilterBlock> block;
        if (!steps.ItemGot(3, p, blocks->get_Item(p, &block), block)) return FALSE;
        LONG code = 0;
        if (!steps.ItemOk(4, p, block->get_Code(&code))) return FALSE;
        f.nCubeCode[p - 1] = code;
        theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceFilter()         %d  code=%d \n", p, static_cast<int>(code));
    }

    PostProgress(kProgressReceive, 34);
    theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceFilter()  OptCube num=%d \n", count);
    // Starts at the third position, so the first two are not looked up as user cubes. The log adds
    // 1 to show positions from 1.
    for (int j = 2; j < count; ++j) {
        const int code = f.nCubeCode[j];
        // Both ends of the user range are included. A cube with another code leaves its optional
        // slot unchanged.
        if (code < kUserCodeFirst || code > kUserCodeLast) continue;
        FilterBlockEntry entry{};
        // The search goes by the code of the mounted cube, so the entry is stored under its
        // position and not under its user number.
        info->FindFilterBlock(code, entry);
        if (entry.nCode <= 0) continue;
        f.optional[j] = entry;
        theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceFilter()          %d  code=%d  Ex=%d Di=%d Ba=%d \n", j + 1,
                           entry.nCode, entry.nExcitation, entry.nDichroic, entry.nBarrier);
    }

    PostProgress(kProgressReceive, 36);
    theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceFilter()  OptFilter num=%d \n", kSetupUserItemCount);
    // An unnamed user filter shows as a row of dashes.
    auto name = [](WCHAR (&field)[11]) {
        if (field[0] == 0) SetupCopyText(field, u"----------");
    };
    // Runs over the fixed number of user items, independent of how many cube positions there are.
    // Item k belongs to code kUserCodeFirst + k in each of the three name tables.
    for (int k = 0; k < kSetupUserItemCount; ++k) {
        info->GetExcitationFilterName(kUserCodeFirst + k, f.szExciter[k], std::size(f.szExciter[k]));
        info->GetDichroicMirrorName(kUserCodeFirst + k, f.szDichroic[k], std::size(f.szDichroic[k]));
        info->GetBarrierFilterName(kUserCodeFirst + k, f.szBarrier[k], std::size(f.szBarrier[k]));
        name(f.szExciter[k]);
        name(f.szDichroic[k]);
        name(f.szBarrier[k]);
        theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceFilter()            %d  Ex=%s Di=%s Ba=%s \n", k + 1,
                           f.szExciter[k], f.szDichroic[k], f.szBarrier[k]);
    }
    return steps.End();
}

// Writes to the global set-up and information data, not to m_Setup as the other steps do. A failed
// read leaves the earlier value of its field in place.
BOOL CDataControl::ReceiveDeviceEpiRange() {
    CSetupSteps steps(kClass, u"ReceiveDeviceEpiRange", kSetupReceiveError, m_nErrorId, m_hResult);
    SetupRecord& global = theApp.m_SetupData.m_Setup;
    ValueRange& range = theApp.m_InfoData.m_rangeEpi;
    // Each failed read is kept and logged; the step goes on with the next.
    auto skip = [&](int number, int errorId, HRESULT hr) {
        theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceEpiRange()  error skip %d hr=%08lx \n", number, hr);
        m_nErrorId = errorId;
        m_hResult = hr;
    };
    CComPtr<IEpiLamp> lamp;
    HRESULT hr = theApp.m_pOrvekQm != nullptr ? theApp.m_pOrvekQm->get_EpiLamp(&lamp) : E_POINTER;
    // Success without an object is turned into an error, so the branch below can use the lamp
    // without a further check.
    if (hr == S_OK && !lamp) hr = E_POINTER;
    if (hr != S_OK) {
        skip(1, kSetupSdkAccessError, hr);
    } else {
        BSTR unit = nullptr;
        hr = lamp->get_Unit(&unit);
        // A null unit is stored as an empty text, because S_OK with null is a valid empty BSTR.
        if (hr == S_OK) SetupCopyText(global.interlock.szUnit[SetupUnitEpi], unit ? unit : u"");
        else skip(2, kSetupReceiveError, hr);
        SysFreeString(unit);
        LONG value = 0;
        // The one variable serves three reads, so it is copied only after S_OK; otherwise a failed
        // read could pass on the previous limit.
        if ((hr = lamp->get__LowerLimit(&value)) == S_OK) range.nLower = value;
        else skip(3, kSetupReceiveError, hr);
        if ((hr = lamp->get__UpperLimit(&value)) == S_OK) range.nUpper = value;
        else skip(4, kSetupReceiveError, hr);
        if ((hr = lamp->get__ValuePerUnit(&value)) == S_OK) range.nValuePerUnit = value;
        else skip(5, kSetupReceiveError, hr);
    }
    // An LED lamp is driven in percent.
    if (std::u16string_view(global.composeCurrent.szEpiLamp) == u"LED") {
        // This has to follow the reads above, since it replaces the unit and the range they
        // stored. It also applies when those reads failed.
        global.interlock.szUnit[SetupUnitEpi][0] = 0;
        range = ValueRange{1, 100, 1};
    }
    return steps.End();
}

// The send steps: system name, composition, nosepiece, filters, lamp
// types, password.
#include <memory>
#include <string>

#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/base/Format.h"
#include "platform/com/Bstr.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/InfoData.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupSteps.h"

namespace {

// Sends the set-up record m_Setup to the controller, one step per part, through the root object
// theApp.m_pOrvekQm or through text commands given to SendDeviceCommand. The two plain texts share
// SendRootText, composition and lamp types go out as commands, and nosepiece and filters walk the
// controller's object tree. A step that does not apply to the controller type or composition
// returns TRUE without sending; otherwise it stops at the first failure with FALSE. What went out
// before a failure is not taken back. The filter and nosepiece steps write catalogue entries first
// and the position codes last.
constexpr const WCHAR* kClass = u"CDataControl";

// The second half is a range over enumerator values, so it depends on their order: an enumerator
// placed between the two ends joins the group.
bool HasNoSetUpMembers(int type) {
    return type == AF_Controller || (type >= QM860PH_Controller && type <= QMOTYK_Controller);
}

// Narrower than HasNoSetUpMembers: the nosepiece step branches on this one alone, so the types of
// the range above take its database branch.
bool IsQmaf(int type) {
    return type == AF_Controller;
}

// Keeps a device count usable as a loop bound over a record array: with a capacity of 6, a count
// of 9 gives 6 and -1 gives 0, so the loop does not run.
int Bounded(int count, int capacity) {
    return count < 0 ? 0 : (count > capacity ? capacity : count);
}

// Puts an element's name.
template <class Element>
HRESULT PutName(Element* element, const WCHAR* text) {
    // The string belongs to this function. The result is held in hr so that the string is freed
    // whether or not the put succeeds.
    BSTR name = SysAllocString(text);
    HRESULT hr = element->put_Name(name);
    SysFreeString(name);
    return hr;
}

// The view compares the characters, not the pointers; the match is exact, including case. Neither
// argument may be null.
bool Is(const WCHAR* word, const WCHAR* expected) {
    return std::u16string_view(word) == expected;
}

// Composition setting codes: 0 hands a position back to the controller's
// own detection, 9 declares it absent, 1 to 5 name what is mounted.
int EpiLampCode(const WCHAR* word) {
    if (Is(word, u"INNER")) return 1;
    if (Is(word, u"OUTER")) return 2;
    if (Is(word, u"EXFO")) return 3;
    if (Is(word, u"FIBER")) return 4;
    if (Is(word, u"LED")) return 5;
    // Every other word ends here, the empty one and "OFF" included, so an unknown lamp is declared
    // absent rather than refused.
    return 9;
}

int DiaLampCode(const WCHAR* word) {
    if (Is(word, u"INNER")) return 1;
    if (Is(word, u"OUTER")) return 2;
    return 9;
}

int FocusCode(const WCHAR* word) {
    if (Is(word, u"FM")) return 1;
    if (Is(word, u"AF")) return 2;
    return 9;
}

// A step that puts one text member of the root, for the controller types
// that have it.
template <class Put>
BOOL SendRootText(const WCHAR* step, const WCHAR* text, int& errorId, HRESULT& hr, Put put) {
    // The caller chooses the member through put, which receives the root and a string it must not
    // free. errorId and hr are the caller's own error fields, handed on to the step object.
    CSetupSteps steps(kClass, step, kSetupSendError, errorId, hr, CSetupSteps::OnlySOk);
    if (HasNoSetUpMembers(theApp.m_InfoData.m_nControllerType)) {
        steps.Line(u"QMAF or QMNTorvex return");
        // A skipped step counts as success, so a sequence of steps can run for a controller type
        // that lacks the member.
        return TRUE;
    }
    IOrvekQm* root = theApp.m_pOrvekQm;
    // No call has been made yet, so S_OK fills the result's place and the root pointer is what
    // this check is about.
    if (!steps.Ok(1, S_OK, root)) return FALSE;
    BSTR value = SysAllocString(text);
    HRESULT result = put(root, value);
    // Freed before the result is looked at, so the failure return below does not leak the string.
    SysFreeString(value);
    if (!steps.Ok(1, result)) return FALSE;
    return steps.End();
}

}  // namespace

BOOL CDataControl::SendDeviceSystem() {
    return SendRootText(u"SendDeviceSystem", m_Setup.szSystemName, m_nErrorId, m_hResult,
                        [](IOrvekQm* root, BSTR v) { return root->put_SystemName(v); });
}

// Sends one command per setting and stops at the first that fails; the settings before it have
// then already reached the controller.
BOOL CDataControl::SendDeviceCompose() {
    CSetupSteps steps(kClass, u"SendDeviceCompose", kSetupSendError, m_nErrorId, m_hResult, CSetupSteps::OnlySOk);
    const int type = theApp.m_InfoData.m_nControllerType;
    if (HasNoSetUpMembers(type)) {
        steps.Line(u"QMAF or QMNTorvex return");
        return TRUE;
    }
    const SetupComposition& c = m_Setup.composeCurrent;
    const bool manual = c.bManual != 0;
    steps.Line(manual ? u"isManual" : u"!isManual");
    struct Setting {
        int position;
        int code;
    };
    // DIC and focus stand last on purpose: the count below shortens the table from its end, so a
    // setting that type 4 does have must stay among the first five. The yes/no parts use 1 for
    // mounted and 9 for absent.
    const Setting settings[] = {
        {2, EpiLampCode(c.szEpiLamp)},   {4, DiaLampCode(c.szDiaLamp)},    {1, c.bNosepiece ? 1 : 9},
        {6, c.bFilterCube ? 1 : 9},      {7, c.bApertureStop ? 1 : 9},     {9, c.bDic ? 1 : 9},
        {8, FocusCode(c.szFocus)},
    };
    // Controller type 4 has no DIC or focus setting.
    const int count = type == QM720WKR_Controller ? 5 : 7;
    for (int i = 0; i < count; ++i) {
        // In manual mode an "LED" epi lamp gives "cCSA2:5" and a missing nosepiece "cCSA1:9".
        // Otherwise the codes of the table are ignored and the same positions get 0, as in
        // "cCSA2:0".
        std::u16string command = qm::Format(u"cCSA%d:%d", settings[i].position, manual ? settings[i].code : 0);
        if (!SendDeviceCommand(command.c_str())) return FALSE;
    }
    return steps.End();
}

BOOL CDataControl::SendDeviceLamp() {
    CSetupSteps steps(kClass, u"SendDeviceLamp", kSetupSendError, m_nErrorId, m_hResult, CSetupSteps::OnlySOk);
    if (!theApp.IsLampSelectable()) {
        steps.Line(u"return");
        return TRUE;
    }
    // The two types follow each other without a separator, so each has to be a single digit: epi 1
    // and dia 0 give "cLRJ10".
    std::u16string command = qm::Format(u"cLRJ%d%d", m_Setup.nEpiLampType, m_Setup.nDiaLampType);
    if (!SendDeviceCommand(command.c_str())) return FALSE;
    return steps.End();
}

BOOL CDataControl::SendDevicePassword() {
    return SendRootText(u"SendDevicePassword", m_Setup.szPassword, m_nErrorId, m_hResult,
                        [](IOrvekQm* root, BSTR v) { return root->put_Password(v); });
}

// Has two ways to the positions: the AF controller gets a magnification for each one, the others
// get user objectives in the database and then a code for each position. The lock setting comes
// after either.
BOOL CDataControl::SendDeviceNosepiece() {
    CSetupSteps steps(kClass, u"SendDeviceNosepiece", kSetupSendError, m_nErrorId, m_hResult, CSetupSteps::OnlySOk);
    const SetupNosepiece& n = m_Setup.nosepiece;
    if (!m_Setup.composeCurrent.bNosepiece) {
        steps.Line(u"!isNosepiece return");
        return TRUE;
    }
    auto info = std::make_unique<CInfoData>(theApp.m_InfoData);
    const int type = theApp.m_InfoData.m_nControllerType;
    // This bound serves both the codes and the optional entries, which are indexed from 0 while
    // the controller's items count from 1.
    const int count = Bounded(info->m_nNosepieceNum, kSetupNosepiecePositions);
    // Failures of this step carry no number: the result is kept with the
    // "_com_error" line. The object a getter gave back is taken by reference,
    // so that it is looked at only after the call has run.
    auto failed = [&](HRESULT hr, const auto& result) {
        // Only S_OK with a non-null object passes, so another success code such as S_FALSE fails
        // the step, and S_OK with a null object becomes E_POINTER. Calls that give back no object
        // pass the address of a record part, which is never null, so that the result alone
        // decides.
        if (hr == S_OK && !!result) return false;
        if (hr == S_OK) hr = E_POINTER;
        theApp.m_Log.Print(u"++++ CDataControl::SendDeviceNosepiece()  _com_error hr=%08lx \n", hr);
        m_nErrorId = kSetupSendError;
        m_hResult = hr;
        return true;
    };
    IOrvekQm* root = theApp.m_pOrvekQm;
    if (failed(S_OK, root)) return FALSE;
    CComPtr<INosepiece> nosepiece;
    HRESULT hr = root->get_Nosepiece(&nosepiece);
    if (failed(hr, nosepiece)) return FALSE;

    if (!IsQmaf(type)) {
        steps.Line(u"!QMAF");
        CComPtr<IDatabase> database;
        if (failed(hr = root->get_Database(&database), database)) return FALSE;
        CComPtr<IDbObjectives> catalogue;
        if (failed(hr = database->get_Objectives(&catalogue), catalogue)) return FALSE;
        // The user entries are filled before the positions get their codes, so a position code
        // that names one of them meets the new data.
        for (int j = 0; j < count; ++j) {
            const OptionalObjective& o = n.optional[j];
            // Here nCode only tells whether the entry is in use. The catalogue code comes from the
            // index: the third entry, j = 2, goes to kUserCodeFirst + 2.
            if (o.nCode <= 0) continue;
            CComPtr<IDbObjective> entry;
            if (failed(hr = catalogue->get_Item(kUserCodeFirst + j, &entry), entry)) return FALSE;
            // The record keeps series, type and DIC as words; the lookups turn them into the codes
            // this call takes.
            hr = entry->SetObjectiveData(info->FindObjectiveModelCode(o.szSeries), info->FindObjectiveTypeCode(o.szType),
                                         o.dMagnification, o.dWorkingDistance, o.dNumericalAperture, 0,
                                         info->FindObjectiveDicCode(o.szDic));
            if (failed(hr, &o)) return FALSE;
            if (failed(hr = PutName(entry.p, o.szName), &o)) return FALSE;
        }
        CComPtr<IObjectives> objectives;
        if (failed(hr = nosepiece->get_Objectives(&objectives), objectives)) return FALSE;
        for (int p = 1; p <= count; ++p) {
            CComPtr<IObjective> objective;
            if (failed(hr = objectives->get_Item(p, &objective), objective)) return FALSE;
            // Unlike the optional entries, a code of 0 is not skipped, so a position emptied in
            // the record is written too.
            if (failed(hr = objective->put_Code(n.nObjectiveCode[p - 1]), &n)) return FALSE;
        }
    } else {
        steps.Line(u"QMAF");
        CComPtr<IObjectives> objectives;
        if (failed(hr = nosepiece->get_Objectives(&objectives), objectives)) return FALSE;
        for (int p = 1; p <= count; ++p) {
            CComPtr<IObjective> objective;
            if (failed(hr = objectives->get_Item(p, &objective), objective)) return FALSE;
            // Of the objective's data only the magnification is filled in here, the rest is 0, and
            // nCode is not consulted: all positions up to count are written.
            hr = objective->SetObjectiveData(0, 0, n.optional[p - 1].dMagnification, 0.0, 0.0, 0, 0);
            if (failed(hr, &n)) return FALSE;
        }
    }
    if (theApp.IsNosepieceControl()) {
        // An open lock is sent explicitly as NosepieceControlNone, so clearing it in the record
        // also clears it on the controller.
        hr = nosepiece->put__NosepieceControl(n.bSafetyLock ? ZLimit : NosepieceControlNone);
        if (failed(hr, &n)) return FALSE;
    }
    return steps.End();
}

// Runs from the parts to the whole: user filter names, then the blocks built from filter codes,
// then the block code of each cassette position. The step numbers rise in groups (1, 10, 20, 30)
// that match these stages.
BOOL CDataControl::SendDeviceFilter() {
    CSetupSteps steps(kClass, u"SendDeviceFilter", kSetupSendError, m_nErrorId, m_hResult, CSetupSteps::OnlySOk);
    const SetupFilter& f = m_Setup.filter;
    auto info = std::make_unique<CInfoData>(theApp.m_InfoData);
    const int type = theApp.m_InfoData.m_nControllerType;
    const int count = Bounded(info->m_nFilterNum, kSetupFilterPositions);
    if (HasNoSetUpMembers(type)) {
        steps.Line(u"QMAF or QMNTorvex return");
        return TRUE;
    }
    if (!m_Setup.composeCurrent.bFilterCube) {
        steps.Line(u"!isCube return");
        return TRUE;
    }
    IOrvekQm* root = theApp.m_pOrvekQm;
    if (!steps.Ok(1, S_OK, root)) return FALSE;
    CComPtr<IDatabase> database;
    if (!steps.Got(1, root->get_Database(&database), database)) return FALSE;
    CComPtr<IDbExcitationFilters> exciters;
    if (!steps.Got(2, database->get_ExcitationFilters(&exciters), exciters)) return FALSE;
    CComPtr<IDbDichroicMirrors> dichroics;
    if (!steps.Got(3, database->get_DichroicMirrors(&dichroics), dichroics)) return FALSE;
    CComPtr<IDbBarrierFilters> barriers;
    if (!steps.Got(4, database->get_BarrierFilters(&barriers), barriers)) return FALSE;
    PostProgress(kProgressSend, 32);

    // All user names are sent without a test for empty ones, and k gives the same code in the
    // three catalogues.
    for (int k = 0; k < kSetupUserItemCount; ++k) {
        const LONG code = kUserCodeFirst + k;
        CComPtr<IDbExcitationFilter> exciter;
        if (!steps.ItemGot(10, k, exciters->get_Item(code, &exciter), exciter)) return FALSE;
        if (!steps.ItemOk(11, k, PutName(exciter.p, f.szExciter[k]))) return FALSE;
        CComPtr<IDbDichroicMirror> dichroic;
        if (!steps.ItemGot(12, k, dichroics->get_Item(code, &dichroic), dichroic)) return FALSE;
        if (!steps.ItemOk(13, k, PutName(dichroic.p, f.szDichroic[k]))) return FALSE;
        CComPtr<IDbBarrierFilter> barrier;
        if (!steps.ItemGot(14, k, barriers->get_Item(code, &barrier), barrier)) return FALSE;
        if (!steps.ItemOk(15, k, PutName(barrier.p, f.szBarrier[k]))) return FALSE;
    }

    PostProgress(kProgressSend, 34);
    CComPtr<IDbFilterBlocks> catalogue;
    if (!steps.Got(20, database->get_FilterBlocks(&catalogue), catalogue)) return FALSE;
    // Starts at index 2, the third position: with a count of 6, positions 3 to 6 are handled, and
    // with 2 or fewer none.
    for (int j = 2; j < count; ++j) {
        const FilterBlockEntry& o = f.optional[j];
        if (o.nCode <= 0) continue;
        CComPtr<IDbFilterBlock> block;
        // The block is looked up by its own nCode, not by its index as the user objectives are.
        if (!steps.ItemGot(21, j, catalogue->get_Item(o.nCode, &block), block)) return FALSE;
        if (!steps.ItemOk(22, j, block->put_ExcitationFilterCode(o.nExcitation))) return FALSE;
        if (!steps.ItemOk(23, j, block->put_DichroicMirrorCode(o.nDichroic))) return FALSE;
        if (!steps.ItemOk(24, j, block->put_BarrierFilterCode(o.nBarrier))) return FALSE;
        if (!steps.ItemOk(25, j, PutName(block.p, o.szName))) return FALSE;
    }

    PostProgress(kProgressSend, 36);
    CComPtr<IFilterBlockCassette> cassette;
    if (!steps.Got(30, root->get_FilterBlockCassette(&cassette), cassette)) return FALSE;
    CComPtr<IFilterBlocks> blocks;
    if (!steps.Got(31, cassette->get_FilterBlocks(&blocks), blocks)) return FALSE;
    for (int j = 2; j < count; ++j) {
        CComPtr<IFilterBlock> block;
        // The cassette counts from 1, so index 2 of the record is item 3.
        if (!steps.ItemGot(32, j, blocks->get_Item(j + 1, &block), block)) return FALSE;
        if (!steps.ItemOk(33, j, block->put_Code(f.nCubeCode[j]))) return FALSE;
    }
    return steps.End();
}

#pragma once
// What both halves of the Interlock page use to reach the microscope and
// the set-up: the accessory getters of the application's SDK root object
// and the global set-up record.
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/ComPtr.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/core/SetupTables.h"

namespace interlock {

// An accessory or preset object of the root object; a missing root or a
// getter that succeeds without an object fails as E_POINTER.
template <class Root, class T>
HRESULT Reach(HRESULT (STDMETHODCALLTYPE Root::*getter)(T**), CComPtr<T>& out) {
    out.Release();
    IOrvekQm* root = theApp.m_pOrvekQm;
    if (root == nullptr) return E_POINTER;
    HRESULT hr = (static_cast<Root*>(root)->*getter)(&out);
    if (SUCCEEDED(hr) && out == nullptr) hr = E_POINTER;
    return hr;
}

// Reach, with a failure reported on `page` as "SDK access error." and the
// getter's result.
template <class Page, class Root, class T>
bool ReachOrReport(Page& page, HRESULT (STDMETHODCALLTYPE Root::*getter)(T**), CComPtr<T>& out) {
    const HRESULT hr = Reach(getter, out);
    if (FAILED(hr)) page.SendError(IDS_SDK_ACCESS_ERROR, hr);
    return SUCCEEDED(hr);
}

inline SetupRecord& Record() { return theApp.m_SetupData.m_Setup; }

// The nosepiece positions the page offers, within the record's cells.
inline int PositionCount() {
    const int count = theApp.m_InfoData.m_nNosepieceNum;
    return count < 0 ? 0 : (count > kSetupNosepiecePositions ? kSetupNosepiecePositions : count);
}

inline void Log(const WCHAR* text) { theApp.m_Log.Print(text); }

// User observations are the entries 7 to 12.
inline bool IsUserObservation(int observation) { return observation >= 7 && observation <= 12; }

// The optional observation mode of an observation code 0 to 5 (the high
// part of a lamp-combo item); anything else, the separator's 0 among them,
// is "OFF".
inline int OptionalModeOf(int code) {
    return code >= 0 && code < kOptionalObservationCount ? kOptionalObservationValues[code] : 0;
}

// A lamp state outside the six lamp words (the separator item's 8) is "OFF".
inline int LampWordOf(int state) { return state >= 0 && state < kLampWordCount ? state : 0; }

}  // namespace interlock

/*
 * Logs one step's progress through the application's shared log and turns each failed check into a
 * FALSE return. A step constructs the object, passes every call's result through a check and
 * finishes with End. On failure the error id and result go into the caller's variables; on success
 * these stay untouched. Nothing here stops the step, so the caller must return on FALSE.
 */
#include "setupcontrol/core/SetupSteps.h"

#include "setupcontrol/core/QMSetupApp.h"

// The names are kept as pointers and the outputs as references, so all must outlive this object.
CSetupSteps::CSetupSteps(const WCHAR* className, const WCHAR* stepName, int errorId, int& errorIdOut,
                         HRESULT& hrOut, Success success)
    : m_className(className),
      m_stepName(stepName),
      m_errorId(errorId),
      m_errorIdOut(errorIdOut),
      m_hrOut(hrOut),
      m_success(success) {
    theApp.m_Log.Print(u"++++ %s::%s()  start \n", m_className, m_stepName);
}

// A success without an object becomes E_POINTER in the caller's hr, so the log line and Keep both
// see it. Under OnlySOk even S_FALSE fails.
bool CSetupSteps::Failed(HRESULT& hr, const void* result) const {
    if (SUCCEEDED(hr) && result == nullptr) {
        hr = E_POINTER;
    }
    return m_success == OnlySOk ? hr != S_OK : FAILED(hr);
}

BOOL CSetupSteps::Keep(HRESULT hr) {
    m_errorIdOut = m_errorId;
    m_hrOut = hr;
    return FALSE;
}

BOOL CSetupSteps::Ok(int step, HRESULT hr, const void* result) {
    if (!Failed(hr, result)) {
        return TRUE;
    }
    theApp.m_Log.Print(u"++++ %s::%s()  error %d hr=%08lx \n", m_className, m_stepName, step, hr);
    return Keep(hr);
}

BOOL CSetupSteps::ItemOk(int step, int index, HRESULT hr, const void* result) {
    if (!Failed(hr, result)) {
        return TRUE;
    }
    theApp.m_Log.Print(u"++++ %s::%s()  error %d i=%d, hr=%08lx \n", m_className, m_stepName, step, index, hr);
    return Keep(hr);
}

BOOL CSetupSteps::PairOk(int step, int i, int j, HRESULT hr) {
    if (!Failed(hr, &kSomething)) {
        return TRUE;
    }
    theApp.m_Log.Print(u"++++ %s::%s()  error %d i=%d, j=%d, hr=%08lx \n", m_className, m_stepName, step, i, j, hr);
    return Keep(hr);
}

// Ignores m_success: S_FALSE passes here even under OnlySOk.
BOOL CSetupSteps::Raised(HRESULT hr) {
    if (SUCCEEDED(hr)) {
        return TRUE;
    }
    theApp.m_Log.Print(u"++++ %s::%s()  _com_error hr=%08lx \n", m_className, m_stepName, hr);
    return Keep(hr);
}

// The kept result 0 equals S_OK, so this failure shows only in the FALSE return and the error id.
BOOL CSetupSteps::OutOfRange(int step) {
    theApp.m_Log.Print(u"++++ %s::%s()  error %d hr=%08lx \n", m_className, m_stepName, step, 0);
    return Keep(0);
}

BOOL CSetupSteps::Fail(const WCHAR* text, HRESULT hr) {
    Line(text);
    return Keep(hr);
}

void CSetupSteps::Line(const WCHAR* text) const {
    theApp.m_Log.Print(u"++++ %s::%s()  %s \n", m_className, m_stepName, text);
}

BOOL CSetupSteps::End() const {
    theApp.m_Log.Print(u"++++ %s::%s()  end \n", m_className, m_stepName);
    return TRUE;
}

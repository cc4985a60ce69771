#pragma once
// The log lines and the error of one step of a load or an exchange with the
// microscope: "++++ <class>::<step>()  start", "... end", and a numbered
// error line for the call that failed, whose result the step keeps with its
// error id.
#include "platform/atl/ComPtr.h"
#include "platform/base/Types.h"

class CSetupSteps {
public:
    enum Success { AnySuccess, OnlySOk };

    // Logs the start line.
    CSetupSteps(const WCHAR* className, const WCHAR* stepName, int errorId, int& errorIdOut, HRESULT& hrOut,
                Success success = AnySuccess);

    // FALSE, after the error line, when the call of `step` failed or gave
    // nothing back.
    BOOL Ok(int step, HRESULT hr, const void* result = &kSomething);
    BOOL ItemOk(int step, int index, HRESULT hr, const void* result = &kSomething);
    // The object a getter gave back is read only after the call has run.
    template <class T>
    BOOL Got(int step, HRESULT hr, const CComPtr<T>& result) {
        return Ok(step, hr, static_cast<T*>(result));
    }
    template <class T>
    BOOL ItemGot(int step, int index, HRESULT hr, const CComPtr<T>& result) {
        return ItemOk(step, index, hr, static_cast<T*>(result));
    }
    // The same inside two loops: "i=%d, j=%d, " before the result.
    BOOL PairOk(int step, int i, int j, HRESULT hr);
    // A call whose failure the step takes as a raised COM error: the
    // "_com_error" line. TRUE for any success.
    BOOL Raised(HRESULT hr);
    // A value the caller cannot hold: the error with result 0.
    BOOL OutOfRange(int step);
    // A failure with its own line: "<class>::<step>()  <text> ".
    BOOL Fail(const WCHAR* text, HRESULT hr);
    // "<class>::<step>()  <text> ".
    void Line(const WCHAR* text) const;
    // The end line; TRUE.
    BOOL End() const;

private:
    static constexpr int kSomething = 0;

    bool Failed(HRESULT& hr, const void* result) const;
    BOOL Keep(HRESULT hr);

    const WCHAR* m_className;
    const WCHAR* m_stepName;
    int m_errorId;
    int& m_errorIdOut;
    HRESULT& m_hrOut;
    Success m_success;
};

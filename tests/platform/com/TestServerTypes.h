#pragma once
// What the test server and its clients share: the dual interface, its
// event interface and the ids.
#include "platform/com/Com.h"

struct ITestCalc : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Add(LONG a, LONG b, LONG* sum) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE Swap(LONG* number, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE Divide(double a, double b, double* quotient) = 0;
    virtual HRESULT STDMETHODCALLTYPE Fire(BSTR message) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(LONG* value) = 0;

protected:
    ~ITestCalc() = default;
};
QM_DEFINE_IID(ITestCalc, "3E1A2B4C-5D6E-4F70-8192-A3B4C5D6E7F8");

// The events are a dispinterface: sinks are reached through IDispatch::Invoke.
QM_DEFINE_GUID(DIID_ITestCalcEvents, "3E1A2B4C-5D6E-4F70-8192-A3B4C5D6E7F9");
inline constexpr DISPID DISPID_OnMessage = 1;

QM_DEFINE_GUID(CLSID_TestCalc, "3E1A2B4C-5D6E-4F70-8192-A3B4C5D6E7FA");
QM_DEFINE_GUID(LIBID_TestCalcLib, "3E1A2B4C-5D6E-4F70-8192-A3B4C5D6E7FB");

// The error the server reports for a division by zero.
inline constexpr HRESULT TESTCALC_E_DIVIDEBYZERO = static_cast<HRESULT>(0xE0040001u);

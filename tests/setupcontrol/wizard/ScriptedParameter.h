/*
 * Stands in for an SDK parameter, so that a test can decide what a client reads and see what it
 * writes. A client attaches through CallExtension, which makes a FakeNotifier for the client's
 * window and hands it back with a reference. Change and SetReadOnly update the plain members first
 * and then let the notifiers post to their windows, so a client hears of a change only once its
 * messages are pumped. The failure codes are plain members too and must be set before the call
 * they are meant to spoil.
 */
#pragma once
// A parameter object the test scripts: its value, limitation, range or
// enumeration set and read-only flag are plain members, every put is kept,
// and the notifiers it attaches post WM_USER_PARAMETER-style messages when
// the test changes it "elsewhere". Attaching and the notifier's calls can
// be made to fail.
#include <utility>
#include <vector>

#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/atl/Atl.h"
#include "tests/setupcontrol/core/FakeSdk.h"
#include "tests/support/ParameterComponent.h"

namespace qm::test {

// One attachment, which counts as attached for as long as it has a window. The single failure code
// answers ValueNotified, StateNotified and Detach alike.
class FakeNotifier : public FakeObject<IQelParameterExtension> {
public:
    FakeNotifier(FakeScope scope, HWND window, UINT message, HRESULT failure)
        : FakeObject(std::move(scope)), m_window(window), m_message(message), m_failure(failure) {}

    HRESULT STDMETHODCALLTYPE ValueNotified() override { return m_failure; }
    HRESULT STDMETHODCALLTYPE StateNotified() override { return m_failure; }
    HRESULT STDMETHODCALLTYPE Detach() override {
        // A failing Detach returns before the window is cleared, so the notifier still counts as
        // attached and goes on posting.
        if (FAILED(m_failure)) return m_failure;
        m_window = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Attach(IQelParameter*, LONG, LONG, LONG) override { return E_NOTIMPL; }

    bool Attached() const { return m_window != nullptr; }
    void Post(LPARAM kind) {
        // PostMessageW only queues the message: the window's handler runs when its thread next
        // pumps, with the kind in lParam and 0 in wParam.
        if (m_window != nullptr) PostMessageW(m_window, m_message, 0, kind);
    }

private:
    HWND m_window;
    UINT m_message;
    HRESULT m_failure;
};

class ScriptedParameter : public FakeParameterStubs {
public:
    explicit ScriptedParameter(FakeScope scope) : FakeParameterStubs(std::move(scope)) {}

    // A range parameter from `lower` to `upper` by `step`.
    static CComPtr<ScriptedParameter> Range(CComVariant lower, CComVariant upper, CComVariant step, CComVariant value) {
        CComPtr<ScriptedParameter> p = Make();
        p->limitation = 1;
        p->lower = lower;
        p->upper = upper;
        p->step = step;
        p->value = value;
        return p;
    }
    // An enumeration parameter of (value, text) pairs, in order.
    static CComPtr<ScriptedParameter> Enumeration(std::vector<std::pair<LONG, const char16_t*>> items, LONG value) {
        CComPtr<ScriptedParameter> p = Make();
        p->limitation = 2;
        p->value = CComVariant(value);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(CoCreateInstance(CLSID_QelEnumerationSet, nullptr, CLSCTX_ALL, IID_IQelEnumerationSet,
                                   reinterpret_cast<void**>(&p->set)),
                  S_OK);
        for (auto& [number, text] : items) p->set->Add(CComVariant(number), CComBSTR(text));
        return p;
    }
    static CComPtr<ScriptedParameter> Make() {
        CComPtr<ScriptedParameter> p;
        p.Attach(new ScriptedParameter(std::make_shared<FakeMicroscope>()));
        return p;
    }

    CComVariant value{0};
    LONG limitation = 0;
    // Only reported to the client; put_Value takes a value whatever this says.
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    CComVariant lower, upper, step;
    CComPtr<IQelEnumerationSet> set;
    std::vector<CComVariant> puts;
    HRESULT attachFailure = S_OK;
    // Copied into a notifier when it is attached, so a later change reaches only the notifiers
    // attached after it.
    HRESULT notifierFailure = S_OK;
    HRESULT enumerationFailure = S_OK;
    // Detached notifiers stay in the list, so its size counts attachments ever made;
    // AttachedNotifiers counts those still live.
    std::vector<CComPtr<FakeNotifier>> notifiers;

    // Changes made elsewhere (another program, the microscope), as the
    // parameter's events would report them.
    void Change(CComVariant changed) {
        // Stored before the notice goes out, so a client that reads the value back on the message
        // gets the new one. Nothing is added to puts, which holds the client's own writes only.
        value = changed;
        Notify(kQelNotifyValue);
    }
    void SetReadOnly(bool on) {
        readOnly = on ? VARIANT_TRUE : VARIANT_FALSE;
        Notify(kQelNotifyState);
    }
    int AttachedNotifiers() const {
        int n = 0;
        for (const auto& notifier : notifiers) n += notifier->Attached() ? 1 : 0;
        return n;
    }

    HRESULT STDMETHODCALLTYPE get_Value(VARIANT* pVal) override { return VariantCopy(pVal, &value); }
    HRESULT STDMETHODCALLTYPE put_Value(VARIANT newVal) override {
        // Kept before any conversion, so a text that the set refuses is recorded as well, in the
        // type it was given.
        puts.emplace_back(newVal);
        // An enumeration parameter takes its choice by text too.
        if (newVal.vt == VT_BSTR && set != nullptr) return set->TextToValue(newVal.bstrVal, &value);
        value = newVal;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_LimitationType(LONG* pVal) override {
        *pVal = limitation;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsReadOnly(VARIANT_BOOL* pVal) override {
        *pVal = readOnly;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Text(BSTR* pVal) override {
        CComVariant text;
        // Converts the bare value, so an enumeration value of 3 reads as "3" and not as its item's
        // text. A value that cannot be converted gives a null text and the error.
        HRESULT hr = VariantChangeType(&text, &value, 0, VT_BSTR);
        *pVal = SUCCEEDED(hr) ? SysAllocString(text.bstrVal) : nullptr;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE TextToValue(BSTR text, VARIANT* pVal) override {
        if (set != nullptr) return set->TextToValue(text, pVal);
        CComVariant given(text);
        // VariantChangeType clears its destination first, so an output the caller left
        // uninitialised has to be made empty before. Without a set the text must be a number:
        // "2.5" becomes the double 2.5.
        VariantInit(pVal);
        return VariantChangeType(pVal, &given, 0, VT_R8);
    }
    HRESULT STDMETHODCALLTYPE get_Minimum(VARIANT* pVal) override { return VariantCopy(pVal, &lower); }
    HRESULT STDMETHODCALLTYPE get_Maximum(VARIANT* pVal) override { return VariantCopy(pVal, &upper); }
    HRESULT STDMETHODCALLTYPE get_Step(VARIANT* pVal) override { return VariantCopy(pVal, &step); }
    HRESULT STDMETHODCALLTYPE get_EnumerationSet(IQelEnumerationSet** pVal) override {
        *pVal = nullptr;
        if (FAILED(enumerationFailure)) return enumerationFailure;
        return set.CopyTo(pVal);
    }
    HRESULT STDMETHODCALLTYPE CallExtension(LONG window, LONG message, LONG, IQelParameterExtension** extension) override {
        if (FAILED(attachFailure)) return attachFailure;
        CComPtr<FakeNotifier> notifier;
        // The handle arrives as a signed LONG. Going through ULONG keeps it from being
        // sign-extended on 64-bit: 0x80010002 stays that instead of becoming 0xFFFFFFFF80010002.
        notifier.Attach(new FakeNotifier(m_scope, reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<ULONG>(window))),
                                         static_cast<UINT>(message), notifierFailure));
        notifiers.push_back(notifier);
        *extension = notifier.p;
        // The list holds one reference and the caller gets its own; without this the caller's
        // Release would use up the list's.
        notifier->AddRef();
        return S_OK;
    }

private:
    void Notify(LPARAM kind) {
        for (auto& notifier : notifiers) notifier->Post(kind);
    }
};

}  // namespace qm::test

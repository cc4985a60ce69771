/*
 * Implements IDispatch by hand so that a test can receive events. Invoke counts the call by its
 * id, then stores the text of a one-string event and passes it to the reaction. One mutex guards
 * the counts and the lines, and readers work under it or on copies, so a test can look while
 * events arrive on another thread. The reference count decides the object's lifetime.
 */
#pragma once
// A client's sink for the device's status events: it records every line
// with the thread it arrived on, and may run a reaction to each. Advised on
// another event interface it counts the calls of each member.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "SDK/core/OrvekQmGuids.h"
#include "platform/base/CodePage.h"
#include "platform/base/Threads.h"
#include "platform/com/Dispatch.h"

namespace qm::test {

class DeviceStatusSink final : public IDispatch {
public:
    struct Line {
        std::string text;
        DWORD thread;
    };

    explicit DeviceStatusSink(const IID& events = DIID__IDeviceEvents) : m_events(events) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_events) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        // Kept in a local, since m_refs is gone once the object deletes itself.
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        {
            // Counted before the event is examined, so a call answered with DISP_E_MEMBERNOTFOUND
            // counts too.
            std::lock_guard lock(m_mutex);
            ++m_calls[id];
        }
        if (id != 1 || !params || params->cArgs != 1 || params->rgvarg[0].vt != VT_BSTR) return DISP_E_MEMBERNOTFOUND;
        // A null BSTR stands for an empty string in COM and is recorded as one.
        std::string text = params->rgvarg[0].bstrVal ? ToUtf8(params->rgvarg[0].bstrVal) : std::string();
        {
            std::lock_guard lock(m_mutex);
            m_lines.push_back({text, GetCurrentThreadId()});
        }
        // Runs outside the lock, because the mutex is not recursive and the reaction may call
        // Lines or Count. By then the line is already stored.
        if (onLine) onLine(text);
        return S_OK;
    }

    std::vector<Line> Lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Line& line : Lines()) texts.push_back(line.text);
        return texts;
    }
    size_t Count() const {
        std::lock_guard lock(m_mutex);
        return m_lines.size();
    }
    bool Saw(const std::string& text) const {
        for (const Line& line : Lines())
            if (line.text == text) return true;
        return false;
    }
    int Calls(DISPID id) const {
        std::lock_guard lock(m_mutex);
        auto it = m_calls.find(id);
        return it == m_calls.end() ? 0 : it->second;
    }
    // Drops the lines only; the counts that Calls returns go on.
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

    // Invoke reads this without the lock, so set it before events can arrive.
    std::function<void(const std::string&)> onLine;

private:
    // Private, so the sink must live on the heap and end through Release.
    ~DeviceStatusSink() = default;

    const IID m_events;
    // The first reference belongs to the creator, who has to release it.
    std::atomic<ULONG> m_refs{1};
    std::map<DISPID, int> m_calls;
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
};

}  // namespace qm::test

/*
 * Tests script this object with Answer and Fail, let an accessory run against it, and then compare
 * the log from Commands() with what they expect. Lookup goes by the command text alone, so one
 * Fail entry applies to a read and a send of the same text, while the log also names the function
 * used. Status lines travel the other way, from Fire through the connection point to the advised
 * sinks. One mutex covers the script and the log, but not the public fields.
 */
#pragma once
// A device object stand-in for accessory tests: it answers IDevice reads
// from a script (a read without a scripted answer hands the prefilled reply
// back, as the simulator does), fails the commands a test names, records
// every command, reports the controller type it is given and fires status
// lines to the sinks advised on its _IDeviceEvents.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "SDK/core/OrvekQmLib.h"
#include "platform/atl/Atl.h"
#include "platform/base/CodePage.h"

namespace qm::test {

// Every IOrvekQmDevice slot answers E_NOTIMPL until the fake replaces it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define QM_FAKE_DEVICE_STUB(Interface, kind, dispid, name, params) \
    HRESULT STDMETHODCALLTYPE QM_ORVEKQM_SLOT_NAME(kind, name) params override { return E_NOTIMPL; }
// Kept apart from the fake so that FakeDeviceObject overrides just the slots it needs. A call to
// any slot left alone fails with E_NOTIMPL instead of seeming to work.
class FakeDeviceStubs : public IDispatchImpl<IOrvekQmDevice, &IID_IOrvekQmDevice, &LIBID_ORVEKQMLib> {
public:
    // Each member list expands the stub macro once per slot, so the overrides follow the interface
    // definition.
    QM_MEMBERS_IPort(QM_FAKE_DEVICE_STUB)
    QM_MEMBERS_IDevice(QM_FAKE_DEVICE_STUB)
    QM_MEMBERS_IOrvekQmDevice(QM_FAKE_DEVICE_STUB)
};
#undef QM_FAKE_DEVICE_STUB
#pragma GCC diagnostic pop

class FakeDeviceObject : public CComObjectRootEx<CComMultiThreadModel>,
                         public FakeDeviceStubs,
                         public IConnectionPointContainerImpl<FakeDeviceObject>,
                         public IConnectionPointImpl<FakeDeviceObject, &DIID__IDeviceEvents> {
public:
    BEGIN_COM_MAP(FakeDeviceObject)
        COM_INTERFACE_ENTRY(IOrvekQmDevice)
        COM_INTERFACE_ENTRY(IDevice)
        COM_INTERFACE_ENTRY(IPort)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()
    BEGIN_CONNECTION_POINT_MAP(FakeDeviceObject)
        CONNECTION_POINT_ENTRY(DIID__IDeviceEvents)
    END_CONNECTION_POINT_MAP()

    HRESULT STDMETHODCALLTYPE GetStringData(BSTR, BSTR strCommand, BSTR* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        // Record takes the mutex itself and must finish before the lock below: std::mutex isn't
        // recursive, and locking it twice on one thread would hang or worse.
        const std::string command = Record(strCommand, "GetStringData");
        std::lock_guard lock(m_mutex);
        // A failure wins over an answer for the same command, and the reply stays as it was. The
        // command is in the log either way.
        if (auto failure = failures.find(command); failure != failures.end()) return failure->second;
        if (auto answer = answers.find(command); answer != answers.end()) {
            // The reply is an in/out string that the fake replaces, so the caller must pass null
            // or a valid BSTR, never an uninitialised pointer.
            SysFreeString(*pVal);
            *pVal = SysAllocString(ToUtf16(answer->second).c_str());
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SendStringData(BSTR, BSTR strCommand, BSTR) override {
        const std::string command = Record(strCommand, "SendStringData");
        std::lock_guard lock(m_mutex);
        if (auto failure = failures.find(command); failure != failures.end()) return failure->second;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Disconnect() override {
        std::lock_guard lock(m_mutex);
        // Logged without a trailing blank or command text, unlike the entries made by Record.
        m_commands.push_back("Disconnect");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get__QmDeviceType(EnumController* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        // With a failing typeResult the caller's variable is left untouched.
        if (FAILED(typeResult)) return typeResult;
        *pVal = controllerType;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsSimulation(LONG* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        *pVal = simulation;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsAvailable(LONG* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        *pVal = available;
        return S_OK;
    }

    // Fires the line to every advised sink on the calling thread.
    void Fire(const std::string& line) {
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_BSTR;
        arg.bstrVal = SysAllocString(ToUtf16(line).c_str());
        // The sinks only borrow the string, which is freed by VariantClear once they have
        // returned.
        FireDispatch(1, &arg, 1);
        VariantClear(&arg);
    }
    int SinkCount() {
        int count = 0;
        // This is the object's own COM lock, which guards the sink list, and not m_mutex. Empty
        // slots in the list aren't counted.
        Lock();
        for (int i = 0; i < m_vec.GetSize(); ++i)
            if (m_vec.GetAt(i) != nullptr) ++count;
        Unlock();
        return count;
    }
    // "GetStringData rIFA8", "SendStringData cRCW", ... in order.
    std::vector<std::string> Commands() {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }
    void ClearCommands() {
        std::lock_guard lock(m_mutex);
        m_commands.clear();
    }
    // Replaces an earlier answer, but doesn't lift a failure set for the same command.
    void Answer(const std::string& command, const std::string& reply) {
        std::lock_guard lock(m_mutex);
        answers[command] = reply;
    }
    // Stays in force for the life of the fake, as nothing removes an entry.
    void Fail(const std::string& command, HRESULT hr) {
        std::lock_guard lock(m_mutex);
        failures[command] = hr;
    }

    // Read without the lock, so set these before another thread uses the fake.
    EnumController controllerType = QM_Controller;
    HRESULT typeResult = S_OK;
    LONG simulation = 0;
    LONG available = 1;

private:
    // Returns the bare command text, which serves as the key for both maps; a null command becomes
    // an empty text.
    std::string Record(BSTR command, const char* function) {
        std::string text = command != nullptr ? ToUtf8(command) : std::string();
        std::lock_guard lock(m_mutex);
        m_commands.push_back(std::string(function) + " " + text);
        return text;
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> answers;
    std::map<std::string, HRESULT> failures;
    std::vector<std::string> m_commands;
};

using FakeDevice = CComObject<FakeDeviceObject>;

// A new fake device held by the returned pointer.
inline CComPtr<FakeDevice> MakeFakeDevice() {
    // CreateInstance hands out an object with no reference yet; the CComPtr takes the first one.
    FakeDevice* device = nullptr;
    FakeDevice::CreateInstance(&device);
    return CComPtr<FakeDevice>(device);
}

}  // namespace qm::test

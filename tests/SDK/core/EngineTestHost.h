/*
 * Lets the command engine run against an emulated controller without the real device object.
 * EngineOnDevice resets the port state, adds the device, opens a handle to it and gives that
 * handle to an engine whose host is an EngineTestHost. Send and Get then drive the engine, while
 * Sent, Received and the host's records show the outcome. The host's mutex covers its log and
 * status lines; the preset answers and callbacks are plain members without a lock.
 */
#pragma once
// A device object stand-in for the command engine's tests: it records the
// device log and the status lines, answers the port and status questions as
// the test sets them, and connects an engine to a device of the emulator.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SDK/core/DeviceCommandEngine.h"
#include "SDK/core/DeviceEngineHost.h"
#include "SDK/core/UsbPort.h"
#include "platform/base/CodePage.h"
#include "platform/base/HandleTable.h"
#include "platform/com/Bstr.h"
#include "tests/emulator/Emulator.h"

namespace qm::test {

struct LoggedLine {
    std::string function;
    std::string text;
    LONG level;
};

class EngineTestHost : public engine::IDeviceEngineHost {
public:
    void WriteLog(const char* function, const char* text, LONG level) override {
        std::lock_guard guard(m_mutex);
        m_log.push_back({function, text, level});
    }
    void FireStatusLine(const std::string& line) override {
        {
            std::lock_guard guard(m_mutex);
            m_status.push_back(line);
        }
        // Called after the lock is released, so the callback may read StatusLines without a
        // deadlock.
        if (onStatus) onStatus(line);
    }
    bool EnsurePortOpen() override { return onEnsurePortOpen ? onEnsurePortOpen() : portOpen; }
    bool AnswerLocally(const std::string& text, std::string& answer) override {
        if (onAnswerLocally) return onAnswerLocally(text, answer);
        auto it = local.find(text);
        // False means there is no local answer, and the caller's string stays as it was.
        if (it == local.end()) return false;
        answer = it->second;
        return true;
    }
    HRESULT ReadStatusValue(LONG position, LONG* value) override {
        // Counted before the range check, so refused positions are included.
        ++statusReads;
        if (position < 0 || position >= engine::kStatusBlockBytes) return E_INVALIDARG;
        // Runs before the block is read, so the callback can still change the value that this call
        // returns.
        if (onStatusRead) onStatusRead(position);
        *value = block[static_cast<std::size_t>(position)];
        return S_OK;
    }
    void GetLastStatusBlock(BYTE out[engine::kStatusBlockBytes]) override {
        // The array parameter is only a pointer, so the caller must provide room for
        // kStatusBlockBytes bytes.
        std::copy(block.begin(), block.end(), out);
    }

    std::vector<LoggedLine> Log() const {
        std::lock_guard guard(m_mutex);
        return m_log;
    }
    // Every logged text, one per line, for searching.
    std::string LogText() const {
        std::string all;
        for (const LoggedLine& line : Log()) all += line.function + ":: " + line.text + "\n";
        return all;
    }
    std::vector<std::string> StatusLines() const {
        std::lock_guard guard(m_mutex);
        return m_status;
    }

    bool portOpen = true;
    std::function<bool()> onEnsurePortOpen;
    std::function<void(const std::string&)> onStatus;
    std::function<void(LONG)> onStatusRead;
    // Answers instead of `local` when set.
    std::function<bool(const std::string&, std::string&)> onAnswerLocally;
    std::map<std::string, std::string> local;
    std::array<BYTE, engine::kStatusBlockBytes> block{};
    int statusReads = 0;

private:
    mutable std::mutex m_mutex;
    std::vector<LoggedLine> m_log;
    std::vector<std::string> m_status;
};

// A BSTR owned by the test.
class TestBstr {
public:
    TestBstr() = default;
    // SysAllocString makes its own copy, so the temporary UTF-16 string may end with this
    // expression.
    explicit TestBstr(const std::string& text) : m_bstr(SysAllocString(ToUtf16(text).c_str())) {}
    ~TestBstr() { SysFreeString(m_bstr); }
    // Two copies would free the same BSTR twice.
    TestBstr(const TestBstr&) = delete;
    TestBstr& operator=(const TestBstr&) = delete;
    BSTR get() const { return m_bstr; }
    // Nothing is freed here, so a callee that replaces the string has to free the old one. The
    // destructor frees whatever is left.
    BSTR* out() { return &m_bstr; }
    std::string str() const { return m_bstr ? ToUtf8(m_bstr) : std::string(); }

private:
    BSTR m_bstr = nullptr;
};

// An engine on slot 1 talking to one emulated controller through the USB port.
class EngineOnDevice {
public:
    explicit EngineOnDevice(int controllerType) : EngineOnDevice(controllerType, true) {}
    // On the device another process serves as instance 0 of the default class.
    static std::unique_ptr<EngineOnDevice> OnOtherProcess(int controllerType) {
        return std::unique_ptr<EngineOnDevice>(new EngineOnDevice(controllerType, false));
    }

    EngineOnDevice(int controllerType, bool inProcess) {
        // The port state is shared by the whole process, so it is cleared before and after each
        // use.
        ResetUsbPortState();
        if (inProcess)
            m_device = &m_emulator.AddDevice(emulator::EmulatedDeviceConfig::ForControllerType(controllerType));
        SelectInterfaceGuid(0);
        m_handle = OpenDeviceHandle(0, nullptr);
        engine.SetSlot(1);
        engine.SetUsbInstance(0);
        // If the open fails, the object is still built and the engine gets INVALID_PORT.
        engine.SetPortHandle(m_handle ? m_handle : engine::CDeviceCommandEngine::INVALID_PORT);
        engine.SetControllerType(controllerType);
    }
    ~EngineOnDevice() {
        // Members are destroyed only after this body, so the handle is closed while the emulator
        // still exists.
        if (m_handle) CloseHandle(m_handle);
        ResetUsbPortState();
    }

    emulator::EmulatedDevice& Device() { return *m_device; }
    std::vector<std::string> Sent() const { return m_device->CommandTexts(); }
    // Taken or not (a failed write).
    std::vector<std::string> Received() const {
        std::vector<std::string> texts;
        for (const auto& command : m_device->Commands()) texts.push_back(command.text);
        return texts;
    }

    HRESULT Send(const std::string& command, const char* argument = nullptr) {
        TestBstr c(command);
        // A null argument reaches the engine as a null BSTR, whereas "" becomes an allocated empty
        // one.
        if (!argument) return engine.SendStringData(nullptr, c.get(), nullptr);
        TestBstr a(argument);
        return engine.SendStringData(nullptr, c.get(), a.get());
    }
    HRESULT Get(const std::string& command, std::string& answer) {
        TestBstr c(command);
        // The caller's text goes in as the initial value, and whatever the engine leaves there is
        // copied back even when the call fails.
        TestBstr value(answer);
        HRESULT hr = engine.GetStringData(nullptr, c.get(), value.out());
        answer = value.str();
        return hr;
    }
    LONG Pending() const { return engine.PendingCount(); }

    // Declared before the engine, which is built with a reference to it, so the host is also
    // destroyed after it.
    EngineTestHost host;
    engine::CDeviceCommandEngine engine{host};

private:
    emulator::Emulator m_emulator;
    // Stays null when another process serves the device; Device, Sent and Received may then not be
    // called.
    emulator::EmulatedDevice* m_device = nullptr;
    HANDLE m_handle = nullptr;
};

}  // namespace qm::test

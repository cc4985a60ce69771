#pragma once
// One device slot of the device list: the simulator (slot 0) or one USB
// controller or autofocus unit (slots 1 to 100). The object owns its port
// (connect, disconnect, open, close), the status thread that polls the
// 64-byte status block of an open USB device, the hidden window that brings
// status changes to the thread that created the list, and the status events
// (`_IDeviceEvents::OnStatusChanged`). Commands go to its command engine.
//
// Teardown order: the status thread is told to stop, its pending read is
// cut by closing the handles, and it is joined before anything it uses goes
// away; the window stops delivering before the object does.
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "SDK/core/DeviceCommandEngine.h"
#include "SDK/core/DeviceDataFiles.h"
#include "SDK/core/DeviceEngineHost.h"
#include "SDK/core/DeviceWindow.h"
#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "SDK/core/QelParMemEnum.h"
#include "SDK/core/StatusBlockDecoder.h"
#include "platform/atl/Atl.h"

inline constexpr UINT WM_USER_STATUS_CHANGED = WM_USER + 101;
inline constexpr UINT WM_USER_DEVICE_CONNECT = WM_USER + 102;
inline constexpr UINT WM_USER_DEVICE_DISCONNECT = WM_USER + 103;
inline constexpr UINT WM_USER_FIRE_STATUS = WM_USER + 104;

inline constexpr LONG kDeviceSlotCount = 101;

template <class T>
class CProxy_IDeviceEvents : public IConnectionPointImpl<T, &DIID__IDeviceEvents> {
public:
    // To every advised sink, in advise order; a sink may unadvise or go away
    // meanwhile (each is held while it is called).
    HRESULT Fire_OnStatusChanged(BSTR strStatus) {
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_BSTR;
        arg.bstrVal = strStatus;
        this->FireDispatch(1, &arg, 1);
        return S_OK;
    }
};

class COrvekQmDevice : public CComObjectRootEx<CComMultiThreadModel>,
                       public CComCoClass<COrvekQmDevice, &CLSID_OrvekQmDevice>,
                       public ISupportErrorInfoImpl<&IID_IOrvekQmDevice>,
                       public IConnectionPointContainerImpl<COrvekQmDevice>,
                       public IDispatchImpl<IOrvekQmDevice, &IID_IOrvekQmDevice, &LIBID_ORVEKQMLib>,
                       public CProxy_IDeviceEvents<COrvekQmDevice>,
                       public qm::engine::IDeviceEngineHost,
                       public qm::device::IWindowMessageHandler {
public:
    COrvekQmDevice();
    ~COrvekQmDevice() override;

    BEGIN_COM_MAP(COrvekQmDevice)
        COM_INTERFACE_ENTRY(IOrvekQmDevice)
        COM_INTERFACE_ENTRY(IDevice)
        COM_INTERFACE_ENTRY(IPort)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(COrvekQmDevice)
        CONNECTION_POINT_ENTRY(DIID__IDeviceEvents)
    END_CONNECTION_POINT_MAP()

    // Slot, device path and close event; before FinalConstruct.
    void SetDeviceIndex(LONG slot);
    // The device list's slot is its index in the list.
    void SetItemIndex(int index) { SetDeviceIndex(index); }
    HRESULT FinalConstruct();
    void FinalRelease();

    // --- IPort ---------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE get_Address(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE Connect() override;
    HRESULT STDMETHODCALLTYPE Disconnect() override;
    HRESULT STDMETHODCALLTYPE get_Connected(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Connected(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_LastResponse(BSTR* pVal) override;

    // --- IDevice (the engine's) ---------------------------------------------
    HRESULT STDMETHODCALLTYPE GetStringData(BSTR LockCookie, BSTR strCommand, BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE GetStatusData(BSTR LockCookie, BSTR strCommand, EnumStatus* pVal) override;
    HRESULT STDMETHODCALLTYPE GetLongData(BSTR LockCookie, BSTR strCommand, LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE SendStringData(BSTR LockCookie, BSTR strCommand, BSTR strArgument) override;
    HRESULT STDMETHODCALLTYPE SendStatusData(BSTR LockCookie, BSTR strCommand, EnumStatus statusArgument) override;
    HRESULT STDMETHODCALLTYPE SendLongData(BSTR LockCookie, BSTR strCommand, LONG lArgument) override;

    // --- IOrvekQmDevice -----------------------------------------------------
    HRESULT STDMETHODCALLTYPE get_Overlapped(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Overlapped(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE WaitForDevice(LONG lMaxTimeouts, LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE _ResetWait() override;
    HRESULT STDMETHODCALLTYPE get_IsAvailable(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_IsSimulation(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE _ReadStatusValue(LONG offset, LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE _CalcNaCrossMag(LONG nNosepiece, double* pVal) override;
    HRESULT STDMETHODCALLTYPE get_DeviceIndex(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_Index(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_QmDeviceType(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE get__QmDeviceType(EnumController* pVal) override;
    HRESULT STDMETHODCALLTYPE put__QmDeviceType(EnumController newVal) override;

    // --- The object's own operations ----------------------------------------
    virtual BOOL IsPortOpen();
    // 1 when the port is open (and its data are up to date) afterwards.
    virtual int OpenPort(int startThread);
    // S_OK, or "Unable to close the device port." (0xE00A0002) when a handle
    // of the port or its thread could not be closed; the port is closed either way.
    virtual HRESULT ClosePort();
    // Opens the port without a status thread when a command finds it closed.
    bool EnsurePortOpen() override;
    // Answers from the data files; false sends the read to the controller.
    bool AnswerLocally(const std::string& text, std::string& answer) override;
    // The values and name tables of the data files, at the end of every open.
    virtual BOOL UpdateCachedParam();
    virtual HRESULT CreateCachedParam(int table, const std::string& userFile, const std::string* sharedFile);
    virtual HRESULT _GetStringData(BSTR strCommand, BSTR* pVal);
    virtual HRESULT put_QmDeviceType(VARIANT value);
    virtual BOOL IsThreadRunning();

    // For the device list: the USB interface instance and its class (0 the
    // default, 1 the alternative); reads the device index and forgets the
    // controller type. Ignored for slot 0.
    void SetUsbInstance(LONG instance, LONG classSelector);
    void SetTypeFromProductId(int productId);
    void SetDevicePath(const std::string& path);
    std::string DevicePath() const;
    LONG UsbInstance() const { return m_engine.UsbInstance(); }
    LONG ClassSelector() const { return m_classSelector; }
    // The slot the list gave (it stays when a failed open makes the object a simulator).
    LONG ListSlot() const { return m_listSlot; }
    HWND WindowHandle() const { return m_window.Handle(); }

    // Queues a status line to be fired on the window's thread.
    void PostStatusLine(std::string line);

    // ControllerUnknown, or the type of an accepted product id.
    static LONG ControllerTypeOfProductId(int productId);

    HRESULT ReportError(HRESULT code, const char* text = nullptr) { return m_engine.ReportError(code, text); }

    // One device log line of this device (the list logs through slot 0).
    void WriteLog(const char* function, const char* text, LONG level) override;

private:
    // --- IDeviceEngineHost ---------------------------------------------------
    void FireStatusLine(const std::string& line) override;
    HRESULT ReadStatusValue(LONG position, LONG* value) override;
    void GetLastStatusBlock(BYTE block[qm::engine::kStatusBlockBytes]) override;

    // --- IWindowMessageHandler ----------------------------------------------
    BOOL ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    static DWORD WINAPI ThreadStart(LPVOID self);
    DWORD ThreadFunc();
    void ReportStatus();
    void WriteStatusDump(const BYTE* raw);
    void OnChangeFire2(WPARAM wParam, LPARAM lParam);
    void Fire(const std::string& line);
    void Log(const char* function, LONG level, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // False when the thread's handle or the port's could not be closed.
    bool StopThread();
    bool HasGone(int polled);
    // The controller type lives in the engine (which rewrites by it) and in
    // the QmDeviceType parameter; `fire` raises its ValueChanged.
    void SetControllerType(LONG type, bool fire);
    LONG Slot() const { return m_engine.Slot(); }

    qm::engine::CDeviceCommandEngine m_engine{*this};
    qm::datafiles::CDeviceDataFiles m_dataFiles{m_engine, *this};
    qm::status::CStatusBlockDecoder m_decoder;
    qm::device::CDeviceWindow m_window;
    CQelParMemTypedEnum<EnumController> m_qmDeviceType;

    LONG m_listSlot = 0;
    std::atomic<LONG> m_classSelector{0};
    std::atomic<LONG> m_deviceIndex{-1};
    std::atomic<LONG> m_connections{0};
    std::atomic<LONG> m_portOpen{0};
    std::atomic<LONG> m_lOpenDriver{0};
    // -1 not yet running, 0 running, 1 asked to stop.
    std::atomic<LONG> m_threadFlag{-1};
    std::atomic<HANDLE> m_hThrd{nullptr};
    DWORD m_threadId = 0;
    HANDLE m_hEventCloseEvent = nullptr;
    // One unplug is reported once per open port.
    std::atomic<bool> m_goneReported{false};
    std::atomic<bool> m_stopping{false};

    // Open and close of the port come from client threads and the window's thread.
    std::recursive_mutex m_portMutex;
    mutable std::mutex m_textMutex;
    std::string m_devicePath;
    std::mutex m_postedMutex;
    std::map<LPARAM, std::string> m_postedLines;
    LPARAM m_nextPosted = 1;
};

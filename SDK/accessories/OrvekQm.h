#pragma once
// The SDK's entry object, one per process: it decides through a named mutex
// whether this process may drive the microscope, holds the device list and
// the current device, creates the accessory objects and the database on
// first use and links them to the current device, routes the device's
// status lines to the objects they concern, and offers raw commands and the
// system-level members (buzzer, switch, system name, password, versions).
#include <array>
#include <atomic>
#include <mutex>
#include <string>

#include "SDK/accessories/DeviceClientImpl.h"
#include "SDK/accessories/SpecifyPropertyPages.h"
#include "SDK/core/QelSingletonObject.h"

class COrvekQm : public CComObjectRootEx<CComMultiThreadModel>,
                 public CComCoClass<COrvekQm, &CLSID_OrvekQm>,
                 public ISupportErrorInfo,
                 public IDeviceClientImpl<COrvekQm, IOrvekQm, &IID_IOrvekQm>,
                 public ISpecifyPropertyPagesImpl<COrvekQm>,
                 public IConnectionPointContainerImpl<COrvekQm> {
public:
    BEGIN_COM_MAP(COrvekQm)
        COM_INTERFACE_ENTRY(IOrvekQm)
        COM_INTERFACE_ENTRY(IOrvekQm1)
        COM_INTERFACE_ENTRY(IDeviceClient)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(ISpecifyPropertyPages)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()
    BEGIN_CONNECTION_POINT_MAP(COrvekQm)
    END_CONNECTION_POINT_MAP()
    DECLARE_QEL_SINGLETON(COrvekQm)

    // The objects created on first use, in the order of their fields.
    enum Slot { Database, Nosepiece, FilterBlockCassette, DICPrism, ZDrive, DiaLamp, EpiLamp, NDFilter,
                EpiApertureStop, EpiShutter, Presets, kSlots };

    HRESULT FinalConstruct();
    void FinalRelease();

    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;

    // --- _IDeviceLink -------------------------------------------------------
    HRESULT STDMETHODCALLTYPE _OnStatusChanged(BSTR strStatus) override;

    // --- IOrvekQm1 ----------------------------------------------------------
    HRESULT STDMETHODCALLTYPE get_Device(IOrvekQmDevice** pVal) override;
    HRESULT STDMETHODCALLTYPE put_Device(IOrvekQmDevice* newVal) override;
    HRESULT STDMETHODCALLTYPE get_Devices(IOrvekQmDevices** pVal) override;
    HRESULT STDMETHODCALLTYPE get_Database(IDatabase** pVal) override;
    HRESULT STDMETHODCALLTYPE put_Database(IDatabase* newVal) override;
    HRESULT STDMETHODCALLTYPE get_Nosepiece1(INosepiece1** pVal) override;
    HRESULT STDMETHODCALLTYPE put_Nosepiece1(INosepiece1* newVal) override;
    HRESULT STDMETHODCALLTYPE get_FilterBlockCassette(IFilterBlockCassette** pVal) override;
    HRESULT STDMETHODCALLTYPE put_FilterBlockCassette(IFilterBlockCassette* newVal) override;
    HRESULT STDMETHODCALLTYPE get_ZDrive(IZDrive** pVal) override;
    HRESULT STDMETHODCALLTYPE put_ZDrive(IZDrive* newVal) override;
    HRESULT STDMETHODCALLTYPE get_DICPrism(IDICPrism** pVal) override;
    HRESULT STDMETHODCALLTYPE put_DICPrism(IDICPrism* newVal) override;
    HRESULT STDMETHODCALLTYPE get_DiaLamp(IDiaLamp** pVal) override;
    HRESULT STDMETHODCALLTYPE put_DiaLamp(IDiaLamp* newVal) override;
    HRESULT STDMETHODCALLTYPE get_EpiLamp(IEpiLamp** pVal) override;
    HRESULT STDMETHODCALLTYPE put_EpiLamp(IEpiLamp* newVal) override;
    HRESULT STDMETHODCALLTYPE get_EpiShutter(IEpiShutter** pVal) override;
    HRESULT STDMETHODCALLTYPE put_EpiShutter(IEpiShutter* newVal) override;
    HRESULT STDMETHODCALLTYPE get_NDFilter(INDFilter** pVal) override;
    HRESULT STDMETHODCALLTYPE put_NDFilter(INDFilter* newVal) override;
    HRESULT STDMETHODCALLTYPE get_EpiApertureStop(IEpiApertureStop** pVal) override;
    HRESULT STDMETHODCALLTYPE put_EpiApertureStop(IEpiApertureStop* newVal) override;
    HRESULT STDMETHODCALLTYPE EnableBuzzer() override;
    HRESULT STDMETHODCALLTYPE DisableBuzzer() override;
    HRESULT STDMETHODCALLTYPE ReadVersion(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE get_SystemName(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_SystemName(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE EnableSwitch() override;
    HRESULT STDMETHODCALLTYPE DisableSwitch() override;
    HRESULT STDMETHODCALLTYPE IsBuzzerEnabled(EnumStatus* pVal) override;
    HRESULT STDMETHODCALLTYPE IsSwitchEnabled(EnumStatus* pVal) override;
    HRESULT STDMETHODCALLTYPE get_Presets1(IPresets1** pVal) override;
    HRESULT STDMETHODCALLTYPE put_Presets1(IPresets1* newVal) override;
    HRESULT STDMETHODCALLTYPE SendData(BSTR strCommand) override;
    HRESULT STDMETHODCALLTYPE GetData(BSTR strCommand, BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE get_IsLocked(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE ReadChecksum(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE ReadProgramName(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE get_Password(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Password(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE ClearSystemName() override;
    HRESULT STDMETHODCALLTYPE ClearPassword() override;
    HRESULT STDMETHODCALLTYPE GetData2(BSTR strCommand, BSTR* pVal) override;

    // --- IOrvekQm -------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE get_Nosepiece(INosepiece** pVal) override;
    HRESULT STDMETHODCALLTYPE put_Nosepiece(INosepiece* newVal) override;
    HRESULT STDMETHODCALLTYPE get_Presets(IPresets** pVal) override;
    HRESULT STDMETHODCALLTYPE put_Presets(IPresets* newVal) override;
    HRESULT STDMETHODCALLTYPE get_VersionOfSDK(BSTR* pVal) override;

    // How FinalConstruct makes the device list (CoCreateInstance of
    // OrvekQmDevices); tests give their own.
    using DeviceListCreator = HRESULT (*)(IOrvekQmDevices** list);
    static void SetDeviceListCreator(DeviceListCreator creator);

    ~COrvekQm();

private:
    HRESULT ChooseDevice();
    HRESULT LinkObjects(IDevice* device);
    void ReadFocusInterfaceKind(IDevice* device);
    CComPtr<_IDeviceLink> Object(Slot slot);
    // The getter of every object: the existing one, or a new one linked to
    // the current device.
    HRESULT GetObject(Slot slot, REFIID iid, void** pVal);
    HRESULT PutObject(Slot slot, _IDeviceLink* object);
    template <class Kept>
    HRESULT PutQueried(Slot slot, IUnknown* given);

    // The current device and its controller type; false (and
    // ORVEKQM_ERROR_NODEVICE in hr) when there is none.
    bool CurrentDevice(CComPtr<IDevice>& device, LONG& type, HRESULT& hr);
    HRESULT DeviceOfOldFamily(CComPtr<IDevice>& device, LONG& type);
    HRESULT DeviceOfKnownType(CComPtr<IDevice>& device, LONG& type);
    // The unit number of the controller type in "...%d" commands.
    static LONG ControllerUnit(LONG type);
    HRESULT SendUnitSwitch(const char* format, int on, std::atomic<int>& flag);
    struct IdentityRead {
        const char* command;     // types 1-4, followed by the unit
        const char* newCommand;  // types 5-7
        const char* classicPrefill;
        const char* newPrefill;
        const char* const* prefillOfType;  // by type 1-7, instead of the two above
        size_t classicMinimum;
        size_t classicCount;
        size_t newMinimum;
        bool dropQmN;  // "QMN" in the answer reads "QM"
    };
    HRESULT ReadIdentity(const IdentityRead& read, BSTR* pVal);
    HRESULT ReadFlag(const char* prefill, const char* command, size_t position, EnumStatus* pVal);
    void KeepPassword(std::string password);

    CComPtr<IOrvekQmDevices> m_pDevices;
    std::array<CComPtr<_IDeviceLink>, kSlots> m_objects;
    LONG m_bIsLocked = 0;
    std::atomic<int> m_buzzer{1};
    std::atomic<int> m_switch{1};
    std::string m_password;
    std::string m_systemName;
    std::atomic<LONG> m_focusInterfaceKind{0};
    std::atomic<LONG> m_controllerType{ControllerUnknown};
    std::atomic<LONG> m_isSimulation{0};

    // Guards the objects, the texts and the device list; never held while
    // another object is called.
    std::mutex m_mutex;
    // One change of device or creation of an object at a time.
    std::recursive_mutex m_operationMutex;
};

/*
 * Decides at construction whether this process drives the microscope, then serves clients from two
 * pieces of state: the current device and a table of accessory objects indexed by slot. A change
 * of device records controller type and simulation flag first, then passes the device to the
 * existing objects; missing objects are created by their getters and linked at once. Status lines
 * travel the other way, from the device through a rule table to the objects. The system-level
 * members each fetch the device, check its controller type, build a text command and parse the
 * reply. One mutex guards the stored pointers and texts, a recursive one serialises device changes
 * and object creation.
 */
#include "SDK/accessories/OrvekQm.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "SDK/accessories/DeviceCalls.h"
#include "SDK/accessories/RootMutex.h"
#include "SDK/core/DebugTrace.h"
#include "SDK/core/SdkVersion.h"
#include "SDK/core/SimulatorDevice.h"
#include "platform/base/CodePage.h"
#include "platform/base/Format.h"

namespace {

using qm::sdk::NumberAt;
using qm::sdk::ReadDeviceString;
using qm::sdk::SendDeviceString;

// Every class the root creates, in the context its creations use.
constexpr DWORD kCreateContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER |
                                 CLSCTX_REMOTE_SERVER;

// One row per slot, read by GetObject when it creates the slot's object.
struct ObjectClass {
    const CLSID* clsid;
    // The created pointer is stored as _IDeviceLink, so this interface must derive from it; the
    // put_ members rely on the same conversion.
    const IID* iid;  // the interface it is created and kept with
};
// Indexed by Slot, so the rows must stay in the order of the enum. A slot added without a row
// would leave null pointers here, which GetObject dereferences.
constexpr ObjectClass kObjectClasses[COrvekQm::kSlots] = {
    {&CLSID_Database, &IID_IDatabase},
    {&CLSID_Nosepiece, &IID_INosepiece},
    {&CLSID_FilterBlockCassette, &IID_IFilterBlockCassette},
    {&CLSID_DICPrism, &IID_IDICPrism},
    {&CLSID_ZDrive, &IID_IZDrive},
    {&CLSID_DiaLamp, &IID_IDiaLamp},
    {&CLSID_EpiLamp, &IID_IEpiLamp},
    {&CLSID_NDFilter, &IID_INDFilter},
    {&CLSID_EpiApertureStop, &IID_IEpiApertureStop},
    {&CLSID_EpiShutter, &IID_IEpiShutter},
    {&CLSID_Presets, &IID_IPresets},
};

// The order in which a change of device reaches the objects.
constexpr COrvekQm::Slot kLinkOrder[] = {
    COrvekQm::Database,        COrvekQm::Nosepiece, COrvekQm::FilterBlockCassette, COrvekQm::ZDrive,
    COrvekQm::DiaLamp,         COrvekQm::EpiLamp,   COrvekQm::NDFilter,            COrvekQm::EpiApertureStop,
    COrvekQm::DICPrism,        COrvekQm::EpiShutter, COrvekQm::Presets};

// Status routing: a line equal to `equals` or containing `contains` goes to
// the objects listed. Where one object is listed its non-zero result ends
// the routing.
struct RouteRule {
    // Must not be null: it is compared with each line without a check, unlike `contains`.
    const char* equals;
    const char* contains;  // null: equality only
    // The list does not own its elements. It stays valid because the rules are initialised in
    // place in a namespace-scope array; a rule copied out of a temporary would point at dead
    // storage.
    std::initializer_list<COrvekQm::Slot> objects;
};
// Rules are tried from top to bottom and a line may match more than one, so the order decides who
// hears it first and which single-object rule can end the routing. Within a rule the objects are
// called in the order listed.
const RouteRule kRouteRules[] = {
    {"DEVICE STATUS: NOSEPIECE CHANGED", "DEVICE VALUE: NOSEPIECE",
     {COrvekQm::Nosepiece, COrvekQm::EpiApertureStop, COrvekQm::Presets, COrvekQm::ZDrive}},
    {"DEVICE STATUS: DIA LAMP CHANGED", "DEVICE VALUE: DIA LAMP", {COrvekQm::DiaLamp}},
    {"DEVICE STATUS: EPI LAMP CHANGED", "DEVICE VALUE: EPI LAMP", {COrvekQm::EpiLamp}},
    {"DEVICE STATUS: ZDRIVE CHANGED", "DEVICE VALUE: ZDRIVE", {COrvekQm::ZDrive}},
    {"DEVICE STATUS: NDFILTER CHANGED", "DEVICE VALUE: NDFILTER", {COrvekQm::NDFilter}},
    {"DEVICE STATUS: EPIAPERTURESTOP CHANGED", "DEVICE VALUE: EPIAPERTURESTOP", {COrvekQm::EpiApertureStop}},
    {"DEVICE STATUS: DICPRISM CHANGED", "DEVICE VALUE: DICPRISM", {COrvekQm::DICPrism}},
    {"DEVICE STATUS: FILTERBLOCK CHANGED", "DEVICE VALUE: FILTERBLOCKCASSETTE", {COrvekQm::FilterBlockCassette}},
    {"DEVICE STATUS: EPISHUTTER CHANGED", "DEVICE VALUE: EPISHUTTER", {COrvekQm::EpiShutter}},
    {"DEVICE STATUS: PRESETS CHANGED", "DEVICE VALUE: PRESETS", {COrvekQm::Presets}},
    // Every object that probes its mounting, and the presets, which read
    // the composition again.
    {"DEVICE INFO: ISMOUNTED CHANGED", nullptr,
     {COrvekQm::Nosepiece, COrvekQm::DiaLamp, COrvekQm::EpiLamp, COrvekQm::ZDrive, COrvekQm::NDFilter,
      COrvekQm::EpiApertureStop, COrvekQm::FilterBlockCassette, COrvekQm::DICPrism, COrvekQm::EpiShutter,
      COrvekQm::Presets}},
};

// A line must be longer than this, so at least 101 bytes of UTF-8, to be offered to the nosepiece
// ahead of the rules.
constexpr size_t kLongLine = 100;
// Counts characters, not bytes, and limits both system names and passwords. Fifteen two-byte
// characters therefore make 30 bytes in the command.
constexpr size_t kMaxNameLength = 15;

// Gives the system name its starting value when a device is set. For types that cannot be named (3
// and 5 to 7) get_SystemName keeps answering with this label, so a change here is visible to
// clients.
const char* ModelLabel(LONG type) {
    switch (type) {
    case 1: return "QM720KR";
    case 2: return "QM-XEPO";
    case 3: return "DA-DA";
    case 4: return "QM720WKR";
    case 5: return "QM860PH";
    case 6: return "QM-HRBS-N";
    case 7: return "QM-OTYK";
    default: return "QM";
    }
}

// This and the next test split the known types: 5 to 7 take bare commands, 1 to 4 take commands
// with a unit number. A type in neither range is refused by DeviceOfKnownType.
bool IsNewType(LONG type) { return type >= 5 && type <= 7; }
bool IsClassicType(LONG type) { return type >= 1 && type <= 4; }
// Type 3 is a classic type but is left out, so its name can be read but neither set nor cleared.
bool CanName(LONG type) { return type == 1 || type == 2 || type == 4; }

// The caller owns the BSTR and must free it. On E_OUTOFMEMORY the out pointer is null. The text is
// passed as a null-terminated string, so it would end at an embedded null character.
HRESULT NewBstr(BSTR* out, const std::string& text) {
    *out = SysAllocString(qm::ToUtf16(text).c_str());
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// A name or password goes into one command line: control characters would
// end it or start another command.
bool HasControlCharacters(const std::string& text) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
    // compare below 0x20 and make every accented name invalid.
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A null BSTR is by COM convention an empty string, so a null name or password takes the same path
// as an empty one.
std::string Narrow(BSTR text) { return text != nullptr ? qm::ToUtf8(text) : std::string(); }

// The first `count` characters (whole UTF-8 sequences) of `text`.
std::string CutCharacters(const std::string& text, size_t count) {
    // `at` is a byte offset and `n` counts characters. Each round steps over a lead byte and then
    // its continuation bytes (10xxxxxx). For the bytes 61 C3 A9 a count of 1 stops at offset 1 and
    // a count of 2 at offset 3, so no sequence is split.
    size_t at = 0;
    for (size_t n = 0; at < text.size() && n < count; ++n) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return text.substr(0, at);
}

// Overwrites before clearing, because clear() only sets the length to zero and would leave the
// characters in the buffer.
void Wipe(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

HRESULT CreateDeviceList(IOrvekQmDevices** list) {
    return CoCreateInstance(CLSID_OrvekQmDevices, nullptr, kCreateContext, IID_IOrvekQmDevices,
                            reinterpret_cast<void**>(list));
}
// Atomic, since SetDeviceListCreator may store it on one thread while FinalConstruct loads it on
// another.
std::atomic<COrvekQm::DeviceListCreator> g_createDeviceList{&CreateDeviceList};

}  // namespace

// Null restores the default creator. The function is read once, in FinalConstruct, so a change
// affects only a root object constructed afterwards.
void COrvekQm::SetDeviceListCreator(DeviceListCreator creator) {
    g_createDeviceList = creator != nullptr ? creator : &CreateDeviceList;
}

COrvekQm::~COrvekQm() { Wipe(m_password); }

// Fails, and with it the creation of the object, when the device list or a first device cannot be
// had. Failing to get the mutex is not an error: the object is then built without a list,
// get_IsLocked answers 1, and get_Device has nothing to choose from.
HRESULT COrvekQm::FinalConstruct() {
    DebugTrace("### COrvekQm::FinalConstruct : start\n");
    HRESULT hr = S_OK;
    if (!AcquireRootMutex()) {
        m_bIsLocked = 1;
    } else {
        m_bIsLocked = 0;
        CComPtr<IOrvekQmDevices> list;
        hr = g_createDeviceList.load()(&list);
        if (SUCCEEDED(hr)) {
            {
                // The list must be stored before get_Device runs, because ChooseDevice takes it
                // from the member. The lock ends before that call, as it is never held while
                // another object is called.
                std::lock_guard lock(m_mutex);
                m_pDevices = list;
            }
            CComPtr<IOrvekQmDevice> device;
            hr = get_Device(&device);
        }
    }
    DebugTrace("### COrvekQm::FinalConstruct : finished, hr=0x%x, g_hIOMutex=0x%x, m_bIsLocked=%d\n",
               static_cast<unsigned>(hr), static_cast<unsigned>(reinterpret_cast<uintptr_t>(RootMutexHandle())),
               static_cast<int>(m_bIsLocked));
    return ReportError(hr, "");
}

void COrvekQm::FinalRelease() {
    DebugTrace("### COrvekQm::FinalRelease : start, g_hIOMutex=0x%x\n",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(RootMutexHandle())));
    // No line may reach the routing once the object starts going away.
    DestroySink();
    DebugTrace("### COrvekQm::FinalRelease : finished\n");
}

HRESULT STDMETHODCALLTYPE COrvekQm::InterfaceSupportsErrorInfo(REFIID riid) {
    return riid == IID_IOrvekQm || riid == IID_IOrvekQm1 ? S_OK : S_FALSE;
}

// --- devices -------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE COrvekQm::get_Device(IOrvekQmDevice** pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    // Held over both the check and the choice, so two first callers cannot each choose a device.
    // ChooseDevice goes on to put_Device, which locks the same mutex again; that is why it is
    // recursive.
    std::lock_guard operation(m_operationMutex);
    if (!Device()) {
        HRESULT hr = ChooseDevice();
        if (FAILED(hr)) return ReportError(hr, "");
    }
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    // QueryInterface adds the reference that the caller must release.
    return ReportError(device->QueryInterface(IID_IOrvekQmDevice, reinterpret_cast<void**>(pVal)), "");
}

// Slot 1 when there is one and it is available, else the simulator.
HRESULT COrvekQm::ChooseDevice() {
    CComPtr<IOrvekQmDevices> list;
    {
        std::lock_guard lock(m_mutex);
        list = m_pDevices;
    }
    if (!list) return ORVEKQM_ERROR_NODEVICES;
    LONG count = 0;
    HRESULT hr = list->get_Count(&count);
    if (FAILED(hr)) return hr;
    if (count < 1) return ORVEKQM_ERROR_NODEVICES;
    CComPtr<IOrvekQmDevice> device;
    // With a count of 1 only item 0 exists and it is taken directly. With 2 or more, item 1 is
    // tried first; failing to get the item ends the choice with its error, while an item that is
    // unavailable, or cannot say, falls back to item 0.
    if (count > 1) {
        hr = list->get_Item(1, &device);
        if (FAILED(hr)) return hr;
        LONG available = 0;
        if (FAILED(device->get_IsAvailable(&available)) || available == 0) device.Release();
    }
    if (!device) {
        hr = list->get_Item(0, &device);
        if (FAILED(hr)) return hr;
    }
    return put_Device(device);
}

HRESULT STDMETHODCALLTYPE COrvekQm::put_Device(IOrvekQmDevice* newVal) {
    std::lock_guard operation(m_operationMutex);
    // Setting the current device again does nothing: the objects are not linked anew and the kept
    // name and password stay.
    if (IsLinkedTo(newVal)) return S_OK;

    // These defaults stand when the device is null or a query leaves them untouched. Null is a
    // valid argument: it unlinks, and the existing objects are passed the null device too.
    EnumController type = ControllerUnknown;
    LONG simulation = 0;
    if (newVal != nullptr) {
        newVal->get__QmDeviceType(&type);
        newVal->get_IsSimulation(&simulation);
    }
    // Stored before anything is linked: LinkObjects and ReadFocusInterfaceKind both branch on the
    // controller type.
    m_controllerType = type;
    m_isSimulation = simulation;
    {
        std::lock_guard lock(m_mutex);
        // Type 1 in simulation gives "QM720KR(Sim)", a real one "QM720KR". The name of the former
        // device is replaced here in any case.
        m_systemName = std::string(ModelLabel(type)) + (simulation == 1 ? "(Sim)" : "");
        // The kept password belongs to the simulator it was set on.
        Wipe(m_password);
    }

    HRESULT hr = IDeviceClientImpl::put__Device(newVal);
    if (FAILED(hr)) return ReportError(hr, "");
    hr = LinkObjects(newVal);
    ReadFocusInterfaceKind(newVal);
    return ReportError(hr, "");
}

HRESULT COrvekQm::LinkObjects(IDevice* device) {
    // Only objects that already exist are linked; the others get the device when GetObject creates
    // them. The first failure stops the loop, so objects later in the order are not called.
    for (Slot slot : kLinkOrder) {
        if (slot == Database && m_controllerType == AF_Controller) continue;
        CComPtr<_IDeviceLink> object = Object(slot);
        if (!object) continue;
        HRESULT hr = object->put__Device(device);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

void COrvekQm::ReadFocusInterfaceKind(IDevice* device) {
    LONG kind = 0;
    if (device != nullptr && m_controllerType == X_Controller) {
        // The prefill stands in for the answer of a simulated device, in the same form as a real
        // reply: "8:", then the number.
        std::string prefill = qm::Format("8:%d", qm::simulator::GetSimulationWhoDigit(5));
        std::string answer;
        // The number starts after the two characters "8:", so "8:2" gives 2. A failed read, a
        // shorter answer or a number other than 1 and 2 leaves 0, which SendUnitSwitch treats as
        // no second focus interface.
        if (SUCCEEDED(ReadDeviceString(device, "rIFA8", prefill.c_str(), answer)) && answer.size() > 2) {
            long number = NumberAt(answer, 2);
            if (number == 1 || number == 2) kind = number;
        }
    }
    m_focusInterfaceKind = kind;
}

HRESULT STDMETHODCALLTYPE COrvekQm::get_Devices(IOrvekQmDevices** pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IOrvekQmDevices> list;
    {
        std::lock_guard lock(m_mutex);
        list = m_pDevices;
    }
    // The list is null when construction found the root mutex taken, so a locked process gets an
    // error here.
    if (!list) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    return ReportError(list.CopyTo(pVal), "");
}

HRESULT STDMETHODCALLTYPE COrvekQm::get_IsLocked(LONG* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    *pVal = m_bIsLocked;
    return ReportError(S_OK, "");
}

// --- the objects created on first use ------------------------------------------

CComPtr<_IDeviceLink> COrvekQm::Object(Slot slot) {
    // Returns a counted copy, so the caller can use the object after the lock is gone even if
    // PutObject replaces it meanwhile.
    std::lock_guard lock(m_mutex);
    return m_objects[slot];
}

HRESULT COrvekQm::GetObject(Slot slot, REFIID iid, void** pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    // Keeps two first callers from creating the same object twice, and keeps the device from
    // changing between creation and linking.
    std::lock_guard operation(m_operationMutex);
    CComPtr<_IDeviceLink> object = Object(slot);
    if (!object) {
        const ObjectClass& c = kObjectClasses[slot];
        HRESULT hr = CoCreateInstance(*c.clsid, nullptr, kCreateContext, *c.iid, reinterpret_cast<void**>(&object));
        if (FAILED(hr)) return ReportError(hr, "");
        {
            std::lock_guard lock(m_mutex);
            m_objects[slot] = object;
        }
        // Device() may be null, in which case the new object starts without a device and gets one
        // from the next put_Device.
        hr = object->put__Device(Device());
        if (FAILED(hr)) return ReportError(hr, "");
    }
    return ReportError(object->QueryInterface(iid, pVal), "");
}

HRESULT COrvekQm::PutObject(Slot slot, _IDeviceLink* object) {
    // Declared outside the locked block so that the former object is released after the lock is
    // gone. Its release may run its destructor, which must not happen under m_mutex. A null
    // `object` empties the slot, and the next getter creates a new one.
    CComPtr<_IDeviceLink> old;
    {
        std::lock_guard lock(m_mutex);
        old = std::move(m_objects[slot]);
        m_objects[slot] = object;
    }
    return ReportError(S_OK, "");
}

// SlotName is looked up inside the class, so the bare enumerator is enough. The put_ half compiles
// only while the interface derives from _IDeviceLink.
#define QM_ROOT_OBJECT_MEMBERS(Name, I, SlotName)                                            \
    HRESULT STDMETHODCALLTYPE COrvekQm::get_##Name(I** pVal) {                                 \
        return GetObject(SlotName, IID_##I, reinterpret_cast<void**>(pVal));                   \
    }                                                                                          \
    HRESULT STDMETHODCALLTYPE COrvekQm::put_##Name(I* newVal) { return PutObject(SlotName, newVal); }

QM_ROOT_OBJECT_MEMBERS(Database, IDatabase, Database)
QM_ROOT_OBJECT_MEMBERS(FilterBlockCassette, IFilterBlockCassette, FilterBlockCassette)
QM_ROOT_OBJECT_MEMBERS(ZDrive, IZDrive, ZDrive)
QM_ROOT_OBJECT_MEMBERS(DICPrism, IDICPrism, DICPrism)
QM_ROOT_OBJECT_MEMBERS(DiaLamp, IDiaLamp, DiaLamp)
QM_ROOT_OBJECT_MEMBERS(EpiLamp, IEpiLamp, EpiLamp)
QM_ROOT_OBJECT_MEMBERS(EpiShutter, IEpiShutter, EpiShutter)
QM_ROOT_OBJECT_MEMBERS(NDFilter, INDFilter, NDFilter)
QM_ROOT_OBJECT_MEMBERS(EpiApertureStop, IEpiApertureStop, EpiApertureStop)
QM_ROOT_OBJECT_MEMBERS(Nosepiece, INosepiece, Nosepiece)
QM_ROOT_OBJECT_MEMBERS(Presets, IPresets, Presets)
#undef QM_ROOT_OBJECT_MEMBERS

// The older faces hand out the same objects; what a client gives through
// them is kept as the newer interface.
template <class Kept>
HRESULT COrvekQm::PutQueried(Slot slot, IUnknown* given) {
    // Null passes through and empties the slot. If the given object lacks the newer interface, the
    // error returns before PutObject, so the slot keeps what it had.
    CComPtr<Kept> kept;
    if (given != nullptr) {
        HRESULT hr = given->QueryInterface(qm::uuidof<Kept>(), reinterpret_cast<void**>(&kept));
        if (FAILED(hr)) return ReportError(hr, "");
    }
    return PutObject(slot, kept);
}
HRESULT STDMETHODCALLTYPE COrvekQm::get_Nosepiece1(INosepiece1** pVal) {
    return GetObject(Nosepiece, IID_INosepiece1, reinterpret_cast<void**>(pVal));
}
HRESULT STDMETHODCALLTYPE COrvekQm::put_Nosepiece1(INosepiece1* newVal) {
    return PutQueried<INosepiece>(Nosepiece, newVal);
}
HRESULT STDMETHODCALLTYPE COrvekQm::get_Presets1(IPresets1** pVal) {
    return GetObject(Presets, IID_IPresets1, reinterpret_cast<void**>(pVal));
}
HRESULT STDMETHODCALLTYPE COrvekQm::put_Presets1(IPresets1* newVal) { return PutQueried<IPresets>(Presets, newVal); }

// --- status routing ------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE COrvekQm::_OnStatusChanged(BSTR strStatus) {
    DebugTrace("### COrvekQm::_OnStatusChanged : start\n");
    const std::string line = Narrow(strStatus);
    std::array<CComPtr<_IDeviceLink>, kSlots> objects;
    {
        // The whole table is copied so that the objects are called without the lock. The copies
        // also hold references: an object replaced during the routing lives until the end of this
        // call.
        std::lock_guard lock(m_mutex);
        objects = m_objects;
    }
    HRESULT hr = S_OK;
    bool ended = false;
    // A long line, unless equal to m_strExtra, is offered to the nosepiece first. Any result but
    // S_OK means the rules are skipped; S_OK lets the line go through them as well.
    if (line.size() > kLongLine && line != m_strExtra && objects[Nosepiece]) {
        hr = objects[Nosepiece]->_OnStatusChanged(strStatus);
        ended = hr != S_OK;
    }
    for (const RouteRule& rule : kRouteRules) {
        if (ended) break;
        const bool matches = line == rule.equals ||
                             (rule.contains != nullptr && line.find(rule.contains) != std::string::npos);
        if (!matches) continue;
        // Empty slots are passed over. Each call overwrites hr, so after a rule with several
        // objects only the last one's result remains, and it does not end the routing.
        for (Slot slot : rule.objects)
            if (objects[slot]) hr = objects[slot]->_OnStatusChanged(strStatus);
        if (rule.objects.size() == 1 && hr != S_OK) ended = true;
    }
    DebugTrace("### COrvekQm::_OnStatusChanged : end\n");
    return ReportError(hr, "");
}

// --- raw commands ----------------------------------------------------------------

bool COrvekQm::CurrentDevice(CComPtr<IDevice>& device, LONG& type, HRESULT& hr) {
    device = Device();
    type = m_controllerType;
    hr = device ? S_OK : ORVEKQM_ERROR_NODEVICE;
    return static_cast<bool>(device);
}

// Members that the new controller family (types 5-7) does not have.
HRESULT COrvekQm::DeviceOfOldFamily(CComPtr<IDevice>& device, LONG& type) {
    // Returns only S_OK or a failure code. The type is also filled in for the caller, which needs
    // it for the unit number.
    HRESULT hr;
    if (!CurrentDevice(device, type, hr)) return hr;
    return IsNewType(type) ? E_NOTIMPL : S_OK;
}

// Members that answer for the seven known types only.
HRESULT COrvekQm::DeviceOfKnownType(CComPtr<IDevice>& device, LONG& type) {
    HRESULT hr;
    if (!CurrentDevice(device, type, hr) || !(IsClassicType(type) || IsNewType(type)))
        return ORVEKQM_ERROR_NODEVICE;
    return S_OK;
}

// Types 1 to 3 are their own unit, and the rest use 0. Type 4 therefore sends "cNMS0:" where type
// 2 sends "cNMS2:".
LONG COrvekQm::ControllerUnit(LONG type) { return type >= 1 && type <= 3 ? type : 0; }

HRESULT STDMETHODCALLTYPE COrvekQm::SendData(BSTR strCommand) {
    // The command goes to the device as given, with no check of controller type or content.
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    return ReportError(device->SendStringData(nullptr, strCommand, nullptr), "");
}

HRESULT STDMETHODCALLTYPE COrvekQm::GetData(BSTR strCommand, BSTR* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    // An [out] argument comes uninitialised: it is no prefill to free.
    *pVal = nullptr;
    return ReportError(device->GetStringData(nullptr, strCommand, pVal), "");
}

HRESULT STDMETHODCALLTYPE COrvekQm::GetData2(BSTR strCommand, BSTR* pVal) { return GetData(strCommand, pVal); }

// --- buzzer and switch -------------------------------------------------------------------

// "cWBS<unit>:<on>" or "cWES<unit>:0<on>"; an XEPO controller with the
// second focus interface also gets it for unit 3 (its result ignored).
HRESULT COrvekQm::SendUnitSwitch(const char* format, int on, std::atomic<int>& flag) {
    CComPtr<IDevice> device;
    LONG type;
    HRESULT hr = DeviceOfOldFamily(device, type);
    if (hr != S_OK) return ReportError(hr, "");
    // EnableBuzzer on type 2 sends "cWBS2:1", and with focus interface kind 2 also "cWBS3:1".
    // DisableSwitch on type 1 sends "cWES1:00".
    hr = SendDeviceString(device, qm::Format(format, ControllerUnit(type), on));
    if (SUCCEEDED(hr)) {
        if (type == X_Controller && m_focusInterfaceKind == 2) SendDeviceString(device, qm::Format(format, 3, on));
        // Remembered only after a successful send, because the flag becomes the prefill of the
        // matching read.
        flag = on;
    }
    return ReportError(hr, "");
}
HRESULT STDMETHODCALLTYPE COrvekQm::EnableBuzzer() { return SendUnitSwitch("cWBS%d:%d", 1, m_buzzer); }
HRESULT STDMETHODCALLTYPE COrvekQm::DisableBuzzer() { return SendUnitSwitch("cWBS%d:%d", 0, m_buzzer); }
HRESULT STDMETHODCALLTYPE COrvekQm::EnableSwitch() { return SendUnitSwitch("cWES%d:0%d", 1, m_switch); }
HRESULT STDMETHODCALLTYPE COrvekQm::DisableSwitch() { return SendUnitSwitch("cWES%d:0%d", 0, m_switch); }

// The 0/1 answer at `position`; an answer too short to hold it, or another
// number, is a bad response.
HRESULT COrvekQm::ReadFlag(const char* prefill, const char* command, size_t position, EnumStatus* pVal) {
    // The result is set to StatusUnknown before any device access, so a caller that ignores the
    // error still reads a defined value.
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    *pVal = StatusUnknown;
    CComPtr<IDevice> device;
    LONG type;
    HRESULT hr = DeviceOfOldFamily(device, type);
    if (hr != S_OK) return ReportError(hr, "");
    std::string answer;
    hr = ReadDeviceString(device, qm::Format(command, ControllerUnit(type), 0), prefill, answer);
    if (FAILED(hr)) return ReportError(hr, "");
    // The size is checked before the position is read, and -1 stands for a short answer, which the
    // next line rejects. For the buzzer "1:1" is read at position 2, for the switch "1:01" at
    // position 3.
    const long number = answer.size() > position ? NumberAt(answer, position) : -1;
    if (number != 0 && number != 1) return ReportError(ORVEKQM_ERROR_BADRESPONSE, "");
    *pVal = number == 1 ? StatusTrue : StatusFalse;
    return ReportError(S_OK, "");
}

HRESULT STDMETHODCALLTYPE COrvekQm::IsBuzzerEnabled(EnumStatus* pVal) {
    // The formatted temporary lives until the end of the full expression, so its c_str() stays
    // valid for the whole call. The same holds for the switch.
    return ReadFlag(qm::Format("1:%d", m_buzzer.load()).c_str(), "rWBR%d", 2, pVal);
}
HRESULT STDMETHODCALLTYPE COrvekQm::IsSwitchEnabled(EnumStatus* pVal) {
    return ReadFlag(qm::Format("1:0%d", m_switch.load()).c_str(), "rWER%d:%d", 3, pVal);
}

// --- versions and names ----------------------------------------------------------------

// A read whose command and reply depend on the controller family: types 1-4
// ask "<command><unit>" and answer after "<unit>:", types 5-7 ask the bare
// command and answer with the text alone. A reply shorter than the minimum
// is a bad response; `count` characters are kept (npos: the rest).
HRESULT COrvekQm::ReadIdentity(const IdentityRead& read, BSTR* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device;
    LONG type;
    HRESULT hr = DeviceOfKnownType(device, type);
    if (hr != S_OK) return ReportError(hr, "");
    const bool classic = IsClassicType(type);
    const std::string command = classic ? qm::Format("%s%d", read.command, ControllerUnit(type)) : read.newCommand;
    // The index is in range because DeviceOfKnownType lets through types 1 to 7 only; a table
    // given here needs seven entries.
    const char* prefill = read.prefillOfType != nullptr ? read.prefillOfType[type - 1]
                                                        : (classic ? read.classicPrefill : read.newPrefill);
    std::string answer;
    hr = ReadDeviceString(device, command, prefill, answer);
    if (FAILED(hr)) return ReportError(hr, "");
    // Erases the N two places after each match: "0:QMN720" becomes "0:QM720". The search resumes
    // behind the kept "QM", so "QMNN" loses one N only. It runs before the length check, which
    // therefore measures the shortened text.
    if (read.dropQmN)
        for (size_t at = answer.find("QMN"); at != std::string::npos; at = answer.find("QMN", at + 2))
            answer.erase(at + 2, 1);
    if (answer.size() < (classic ? read.classicMinimum : read.newMinimum))
        return ReportError(ORVEKQM_ERROR_BADRESPONSE, "");
    // The classic minimum must be at least 2, or substr(2) could throw on a short answer. The
    // count applies to classic answers only; the newer family's text is returned whole.
    return ReportError(NewBstr(pVal, classic ? answer.substr(2, read.classicCount) : answer), "");
}

HRESULT STDMETHODCALLTYPE COrvekQm::ReadVersion(BSTR* pVal) {
    // The classic minimum of 7 is the two-character unit prefix plus five of version: "0:vDEMO"
    // yields "vDEMO". The checksum below works the same way with 2 + 4.
    return ReadIdentity({"rVEN", "rVER", "0:vDEMO", "vDEMO", nullptr, 7, 5, 5, false}, pVal);
}

HRESULT STDMETHODCALLTYPE COrvekQm::ReadChecksum(BSTR* pVal) {
    return ReadIdentity({"rSUM", "rSUM", "0:FFFF", "FFFF", nullptr, 6, 4, 4, false}, pVal);
}

HRESULT STDMETHODCALLTYPE COrvekQm::ReadProgramName(BSTR* pVal) {
    static const char* const kPrefills[] = {"1:QM720KR_M", "2:XEPO-MCPU", "3:DA-DA", "0:QM720WKR",
                                            "QM860PH",     "QM-HRBS-N",   "QM-OTYK"};
    // A classic answer needs one character after the prefix, hence 3; the name has no fixed
    // length, so all the rest is kept.
    return ReadIdentity({"rPNM", "rPNM", nullptr, nullptr, kPrefills, 3, std::string::npos, 1, true}, pVal);
}

HRESULT STDMETHODCALLTYPE COrvekQm::get_SystemName(BSTR* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device;
    LONG type;
    HRESULT hr = DeviceOfKnownType(device, type);
    if (hr != S_OK) return ReportError(hr, "");
    std::string name;
    {
        std::lock_guard lock(m_mutex);
        name = m_systemName;
    }
    // Nameable types are asked each time, with the kept name as prefill. An answer "0:LAB" gives
    // "LAB"; one under three characters holds no name and gives an empty one, which replaces the
    // kept name too.
    if (CanName(type)) {
        std::string answer;
        hr = ReadDeviceString(device, qm::Format("rNMR%d", ControllerUnit(type)),
                              qm::Format("0:%s", name.c_str()).c_str(), answer);
        if (FAILED(hr)) return ReportError(hr, "");
        name = answer.size() < 3 ? std::string() : answer.substr(2);
        std::lock_guard lock(m_mutex);
        m_systemName = name;
    }
    return ReportError(NewBstr(pVal, name), "");
}

HRESULT STDMETHODCALLTYPE COrvekQm::put_SystemName(BSTR newVal) {
    CComPtr<IDevice> device;
    LONG type;
    HRESULT hr = DeviceOfKnownType(device, type);
    if (hr != S_OK) return ReportError(hr, "");
    if (!CanName(type)) return ReportError(E_NOTIMPL, "");
    // Cut first, then checked, so a control character beyond the fifteenth character is dropped
    // rather than refused. An empty name sends the same command as ClearSystemName.
    const std::string name = CutCharacters(Narrow(newVal), kMaxNameLength);
    if (HasControlCharacters(name)) return ReportError(E_INVALIDARG, "");
    hr = SendDeviceString(device, qm::Format("cNMS%d:%s", ControllerUnit(type), name.c_str()));
    if (SUCCEEDED(hr)) {
        std::lock_guard lock(m_mutex);
        m_systemName = name;
    }
    return ReportError(hr, "");
}

HRESULT STDMETHODCALLTYPE COrvekQm::ClearSystemName() {
    CComPtr<IDevice> device;
    LONG type;
    HRESULT hr = DeviceOfKnownType(device, type);
    if (hr != S_OK) return ReportError(hr, "");
    if (!CanName(type)) return ReportError(E_NOTIMPL, "");
    hr = SendDeviceString(device, qm::Format("cNMS%d:", ControllerUnit(type)));
    if (SUCCEEDED(hr)) {
        std::lock_guard lock(m_mutex);
        m_systemName.clear();
    }
    return ReportError(hr, "");
}

// --- password --------------------------------------------------------------------------------
// The password is never traced. It is kept only where it serves: as the
// simulator's answer to the password read; a controller answers for itself.

void COrvekQm::KeepPassword(std::string password) {
    // The former password is wiped before the new one moves in, since the assignment alone may
    // release or reuse its buffer without clearing it.
    std::lock_guard lock(m_mutex);
    Wipe(m_password);
    if (m_isSimulation == 1) m_password = std::move(password);
    else Wipe(password);
}

HRESULT STDMETHODCALLTYPE COrvekQm::get_Password(BSTR* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device;
    LONG type;
    HRESULT hr = DeviceOfOldFamily(device, type);
    if (hr != S_OK) return ReportError(hr, "");
    std::string prefill;
    {
        std::lock_guard lock(m_mutex);
        // The leading digit tells whether a password is set: "abc" is kept as "abc" but answered
        // as "1abc", and "0" means none. The parsing below takes the same form apart.
        prefill = m_password.empty() ? std::string("0") : "1" + m_password;
    }
    std::string answer;
    hr = ReadDeviceString(device, "rPWB", prefill.c_str(), answer);
    Wipe(prefill);
    if (FAILED(hr)) return ReportError(hr, "");
    std::string password = answer.size() > 1 && answer[0] == '1' ? answer.substr(1) : std::string();
    Wipe(answer);
    // The BSTR is made before KeepPassword, because the move leaves `password` without a
    // dependable value.
    hr = NewBstr(pVal, password);
    KeepPassword(std::move(password));
    return ReportError(hr, "");
}

HRESULT STDMETHODCALLTYPE COrvekQm::put_Password(BSTR newVal) {
    CComPtr<IDevice> device;
    LONG type;
    HRESULT hr = DeviceOfOldFamily(device, type);
    if (hr != S_OK) return ReportError(hr, "");
    std::string password = CutCharacters(Narrow(newVal), kMaxNameLength);
    if (HasControlCharacters(password)) {
        Wipe(password);
        return ReportError(E_INVALIDARG, "");
    }
    // "abc" becomes "cPWA1abc"; an empty or null password becomes "cPWA0", the command
    // ClearPassword sends.
    std::string command = password.empty() ? std::string("cPWA0") : "cPWA1" + password;
    hr = SendDeviceString(device, command);
    Wipe(command);
    if (SUCCEEDED(hr)) KeepPassword(std::move(password));
    // Covers the failed send, where nothing took the password over; after the move it merely
    // clears what is left.
    Wipe(password);
    return ReportError(hr, "");
}

HRESULT STDMETHODCALLTYPE COrvekQm::ClearPassword() {
    CComPtr<IDevice> device;
    LONG type;
    HRESULT hr = DeviceOfOldFamily(device, type);
    if (hr != S_OK) return ReportError(hr, "");
    hr = SendDeviceString(device, "cPWA0");
    if (SUCCEEDED(hr)) KeepPassword(std::string());
    return ReportError(hr, "");
}

// Asks for no device, so it also answers in a process that is locked out.
HRESULT STDMETHODCALLTYPE COrvekQm::get_VersionOfSDK(BSTR* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    std::string version;
    HRESULT hr = GetSdkVersion(version);
    if (FAILED(hr)) return ReportError(hr, "");
    return ReportError(NewBstr(pVal, version), "");
}

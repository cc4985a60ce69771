// The root object with fake devices: choosing and changing the device,
// creating and linking objects, routing status lines, and the system-level
// members per controller type.
#include <gtest/gtest.h>

#include <cstring>

#include "SDK/accessories/OrvekQm.h"
#include "SDK/accessories/RootMutex.h"
#include "SDK/core/SimulatorDevice.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/base/Threads.h"
#include "tests/support/TestWaits.h"
#include "tests/SDK/accessories/FakeDeviceList.h"
#include "tests/SDK/accessories/RecordingLink.h"

namespace qm::test {
namespace {

// The constants go through an unsigned literal and a cast because their top bit is set. That bit
// makes them negative as HRESULT, so FAILED() is true for them.
constexpr HRESULT kNoDevice = static_cast<HRESULT>(0xE00004B9u);
constexpr HRESULT kNoDevices = static_cast<HRESULT>(0xE00004C0u);
constexpr HRESULT kBadResponse = static_cast<HRESULT>(0xE00004B5u);

// The list the next root gets: a simulator in item 0 and, when asked, a
// controller in item 1.
CComPtr<FakeDeviceList> g_list;
// While this holds a failure, MakeList returns it and never touches g_list. TearDown puts S_OK
// back, as the variable outlives the test and would otherwise break the next one.
HRESULT g_listResult = S_OK;
// The creator is handed over as a plain function pointer and so cannot capture the fixture, which
// is why the list and its result live at namespace scope. QueryInterface gives the caller its own
// reference; g_list keeps the test's.
HRESULT MakeList(IOrvekQmDevices** list) {
    if (FAILED(g_listResult)) return g_listResult;
    return g_list->QueryInterface(IID_IOrvekQmDevices, reinterpret_cast<void**>(list));
}

// SetUp prepares the list and registers the creator but makes no root. Tests can therefore add a
// controller, change the controller type or make the list fail before they call CreateRoot.
// Members such as CurrentDevice and Place go through root and need a CreateRoot that succeeded.
class Root : public testing::Test {
protected:
    void SetUp() override {
        // The simulator's accessory string is shared by the whole process, and one test below
        // overwrites a digit of it. Writing it anew here keeps the tests independent of their
        // order.
        std::strcpy(simulator::Simulator().accessoryString, "1111010000000000");
        g_list = nullptr;
        FakeDeviceList* list = nullptr;
        FakeDeviceList::CreateInstance(&list);
        g_list = list;
        simulatorDevice = MakeFakeDevice();
        simulatorDevice->simulation = 1;
        g_list->devices.push_back(simulatorDevice);
        COrvekQm::SetDeviceListCreator(&MakeList);
    }
    void TearDown() override {
        // The root goes first, while the list and the registered creator it was built with are
        // still in place. Clearing the creator then keeps MakeList from being used with the
        // emptied g_list.
        root.Release();
        COrvekQm::SetDeviceListCreator(nullptr);
        g_list = nullptr;
        g_listResult = S_OK;
    }
    // Call this before CreateRoot. SetUp has already pushed the simulator as item 0, so the first
    // controller added lands in item 1, the slot whose availability decides the choice.
    void AddController(LONG available) {
        controller = MakeFakeDevice();
        controller->available = available;
        g_list->devices.push_back(controller);
    }
    // CComObject::CreateInstance returns an object with a reference count of zero, and the
    // assignment to root takes the first reference. On failure there is no object to hold, so root
    // stays null and the code is passed on for the test to check.
    HRESULT CreateRoot() {
        COrvekQm* object = nullptr;
        CComObject<COrvekQm>* created = nullptr;
        HRESULT hr = CComObject<COrvekQm>::CreateInstance(&created);
        object = created;
        if (SUCCEEDED(hr)) root = object;
        return hr;
    }
    CComPtr<IOrvekQmDevice> CurrentDevice() {
        CComPtr<IOrvekQmDevice> device;
        EXPECT_EQ(root->get_Device(&device), S_OK);
        return device;
    }
    // A recording object in one of the root's slots (the root only uses the
    // _IDeviceLink slots every one of its interfaces starts with).
    CComPtr<RecordingLink> Place(HRESULT (STDMETHODCALLTYPE COrvekQm::*put)(IZDrive*)) {
        // The setter is called through root.p, so a root must exist. The test keeps the returned
        // pointer to read what the root did with the object: how often it linked it, to which
        // device, and which lines it passed on.
        CComPtr<RecordingLink> link = MakeRecordingLink();
        (static_cast<COrvekQm*>(root.p)->*put)(reinterpret_cast<IZDrive*>(static_cast<_IDeviceLink*>(link.p)));
        return link;
    }
    // Takes ownership of the BSTR and frees it, so the caller may reuse its variable only as a
    // fresh [out] argument. A null string becomes "<null>", which lets a test tell it from an
    // empty one.
    std::string Text(BSTR text) {
        std::string result = text != nullptr ? ToUtf8(text) : std::string("<null>");
        SysFreeString(text);
        return result;
    }

    CComPtr<FakeDevice> simulatorDevice;
    // Stays null unless the test calls AddController.
    CComPtr<FakeDevice> controller;
    CComPtr<COrvekQm> root;
};

// The available value has no effect when controller is false, because no controller is added then.
struct SelectionCase {
    const char* name;
    bool controller;
    LONG available;
    bool choosesController;
};

class RootSelection : public Root, public testing::WithParamInterface<SelectionCase> {};

TEST_P(RootSelection, ChoosesSlotOneOnlyWhenAvailable) {
    const SelectionCase& c = GetParam();
    if (c.controller) AddController(c.available);
    ASSERT_EQ(CreateRoot(), S_OK);
    CComPtr<IOrvekQmDevice> device = CurrentDevice();
    // Both sides are compared as IOrvekQmDevice pointers. The fake may have several interface
    // bases at different addresses, so its own pointer is converted before the comparison.
    FakeDevice* expected = c.choosesController ? controller.p : simulatorDevice.p;
    EXPECT_EQ(device.p, static_cast<IOrvekQmDevice*>(expected));
    EXPECT_EQ(expected->SinkCount(), 1) << "the root listens to its device";
}

// In UnavailableController the list holds two devices, but item 1 reports available 0, so the root
// falls back to the simulator in item 0. That item must then carry the root's one sink.
INSTANTIATE_TEST_SUITE_P(Cases, RootSelection,
                         testing::Values(SelectionCase{"SimulatorOnly", false, 0, false},
                                         SelectionCase{"AvailableController", true, 1, true},
                                         SelectionCase{"UnavailableController", true, 0, false}),
                         [](const testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

TEST_F(Root, ADeviceListThatCannotBeMadeFailsTheCreation) {
    // MakeList hands this code to the root while it is being created, and CreateInstance must
    // return it unchanged. No root is kept, so TearDown has nothing to release.
    g_listResult = REGDB_E_CLASSNOTREG;
    EXPECT_EQ(CreateRoot(), REGDB_E_CLASSNOTREG);
}

TEST_F(Root, ChangingTheDeviceNamesTheSystemAndAsksTheFocusInterface) {
    ASSERT_EQ(CreateRoot(), S_OK);
    BSTR name = nullptr;
    simulatorDevice->controllerType = AF_Controller;  // types that do not ask: the stored name
    CComPtr<FakeDevice> xepo = MakeFakeDevice();
    xepo->controllerType = X_Controller;
    xepo->simulation = 1;
    ASSERT_EQ(root->put_Device(xepo), S_OK);
    // Putting an X_Controller device sends exactly one read. The list is cleared afterwards so
    // that the next check sees just what get_SystemName sends.
    EXPECT_EQ(xepo->Commands(), std::vector<std::string>{"GetStringData rIFA8"});
    xepo->ClearCommands();
    ASSERT_EQ(root->get_SystemName(&name), S_OK);
    EXPECT_EQ(Text(name), "QM-XEPO(Sim)") << "the simulator answers with the stored name";
    EXPECT_EQ(xepo->Commands(), std::vector<std::string>{"GetStringData rNMR2"});
    // The simulated focus digit (position 5) is 1: buzzer commands stay single.
    xepo->ClearCommands();
    EXPECT_EQ(root->EnableBuzzer(), S_OK);
    EXPECT_EQ(xepo->Commands(), std::vector<std::string>{"SendStringData cWBS2:1"});
    // The digit has to change before put_Device, because that call is where the root asks for it.
    // With '1' EnableBuzzer sent a single cWBS2 command; with '2' DisableBuzzer sends the same
    // state to unit 2 and then to unit 3.
    simulator::Simulator().accessoryString[5] = '2';
    CComPtr<FakeDevice> xepo2 = MakeFakeDevice();
    xepo2->controllerType = X_Controller;
    root->put_Device(xepo2);
    xepo2->ClearCommands();
    EXPECT_EQ(root->DisableBuzzer(), S_OK);
    EXPECT_EQ(xepo2->Commands(), (std::vector<std::string>{"SendStringData cWBS2:0", "SendStringData cWBS3:0"}));
}

TEST_F(Root, ObjectsAreLinkedInOrderAndMoveWithTheDevice) {
    ASSERT_EQ(CreateRoot(), S_OK);
    // The setter merely stores the object. The link count stays 0 until put_Device hands the new
    // device to the objects in the slots.
    CComPtr<RecordingLink> zdrive = Place(&COrvekQm::put_ZDrive);
    EXPECT_EQ(zdrive->links, 0) << "a setter does not link";
    CComPtr<FakeDevice> other = MakeFakeDevice();
    ASSERT_EQ(root->put_Device(other), S_OK);
    EXPECT_EQ(zdrive->device.p, static_cast<IDevice*>(other.p));
    // The sink moves along with the device: the old one has no listener left and the new one has
    // exactly one, so lines from the old device no longer reach the root.
    EXPECT_EQ(simulatorDevice->SinkCount(), 0);
    EXPECT_EQ(other->SinkCount(), 1);
    // The first failing link stops the chain and is returned, re-based.
    zdrive->linkResult = HRESULT(0xE00A04B3u);
    // The object fails with 0xE00A04B3 and the caller sees 0xE00004B3. The low 16 bits survive and
    // the 0x000A0000 part is dropped.
    EXPECT_EQ(root->put_Device(simulatorDevice), HRESULT(0xE00004B3u));
}

TEST_F(Root, ItsLastReleaseDisconnectsItsDeviceOnce) {
    ASSERT_EQ(CreateRoot(), S_OK);
    CComPtr<FakeDevice> other = MakeFakeDevice();
    ASSERT_EQ(root->put_Device(other), S_OK);
    // Creating the root and changing its device may have sent commands to both fakes. Clearing
    // them leaves just what the last release causes.
    simulatorDevice->ClearCommands();
    other->ClearCommands();
    root.Release();
    EXPECT_EQ(other->Commands(), std::vector<std::string>{"Disconnect"});
    EXPECT_EQ(other->SinkCount(), 0) << "the sink goes before the device is disconnected";
    EXPECT_EQ(simulatorDevice->Commands(), std::vector<std::string>{}) << "only the linked device";
}

TEST_F(Root, GettersOfClassesNotBuiltReportTheCreationFailure) {
    ASSERT_EQ(CreateRoot(), S_OK);
    // The DiaLamp slot is empty, so the getter tries to create the class and must report that
    // failure. A null [out] pointer is answered with E_POINTER instead.
    CComPtr<IDiaLamp> lamp;
    EXPECT_TRUE(FAILED(root->get_DiaLamp(&lamp)));
    EXPECT_EQ(root->get_DiaLamp(nullptr), E_POINTER);
    CComPtr<RecordingLink> zdrive = Place(&COrvekQm::put_ZDrive);
    CComPtr<IDeviceClient> unused;
    // An existing object is handed out through QueryInterface, unlinked again.
    CComPtr<IZDrive> drive;
    // The slot holds a RecordingLink, which does not offer IZDrive, so QueryInterface answers
    // E_NOINTERFACE. That code shows the getter used the stored object and did not create another.
    EXPECT_EQ(root->get_ZDrive(&drive), E_NOINTERFACE);
    EXPECT_EQ(zdrive->links, 0);
}

// Which placed objects a line reaches.
struct RouteCase {
    const char* name;
    const char* line;
    std::vector<int> reached;  // indexes into kPlaced
};

using PutMember = HRESULT (STDMETHODCALLTYPE COrvekQm::*)(IZDrive*);
// Gives setters with different interface parameters one common type, so that a single vector can
// hold them and Place can call them. It is meant for setters that take one interface pointer and
// nothing else.
PutMember Member(auto member) { return reinterpret_cast<PutMember>(member); }

class RootRouting : public Root, public testing::WithParamInterface<RouteCase> {};

TEST_P(RootRouting, LinesReachTheObjectsTheyConcern) {
    // The order must match the enumeration kDatabase to kPresets below: an object's index here is
    // the number the cases name. A setter added in one place needs its constant at the same
    // position in the other.
    const std::vector<PutMember> placed = {
        Member(&COrvekQm::put_Database),  Member(&COrvekQm::put_Nosepiece),  Member(&COrvekQm::put_FilterBlockCassette),
        Member(&COrvekQm::put_DICPrism),  Member(&COrvekQm::put_ZDrive),     Member(&COrvekQm::put_DiaLamp),
        Member(&COrvekQm::put_EpiLamp),   Member(&COrvekQm::put_NDFilter),   Member(&COrvekQm::put_EpiApertureStop),
        Member(&COrvekQm::put_EpiShutter), Member(&COrvekQm::put_Presets)};
    ASSERT_EQ(CreateRoot(), S_OK);
    std::vector<CComPtr<RecordingLink>> objects;
    for (PutMember put : placed) objects.push_back(Place(put));
    // Fire plays a line coming from the device. The root receives it through the sink it placed at
    // creation; the objects were never linked, so routing depends on the slots alone.
    simulatorDevice->Fire(GetParam().line);
    std::vector<int> reached;
    // An object counts as reached once it recorded at least one line. How often it got the line,
    // and in what form, is not checked here.
    for (size_t i = 0; i < objects.size(); ++i)
        if (!objects[i]->lines.empty()) reached.push_back(int(i));
    EXPECT_EQ(reached, GetParam().reached);
}

// Unscoped on purpose of use: the names convert to int and can stand directly in
// RouteCase::reached, which must list them in ascending order to equal the collected indexes.
enum { kDatabase, kNosepiece, kCassette, kDic, kZDrive, kDia, kEpi, kNd, kAperture, kShutter, kPresets };

// A nosepiece position also concerns the Z drive, the aperture stop and the presets. The mount
// change reaches all placed objects but the database, and it must match in full: one trailing
// blank and it reaches none. The two literals of the long line are joined by the compiler into one
// line, which goes to the nosepiece although its text names no accessory.
INSTANTIATE_TEST_SUITE_P(
    Cases, RootRouting,
    testing::Values(
        RouteCase{"NosepiecePosition", "DEVICE VALUE: NOSEPIECE POSITION 3", {kNosepiece, kZDrive, kAperture, kPresets}},
        RouteCase{"DiaLampChanged", "DEVICE STATUS: DIA LAMP CHANGED", {kDia}},
        RouteCase{"ZDrivePosition", "DEVICE VALUE: ZDRIVE POSITION   1200", {kZDrive}},
        RouteCase{"Cassette", "DEVICE VALUE: FILTERBLOCKCASSETTE POSITION 2", {kCassette}},
        RouteCase{"Presets", "DEVICE STATUS: PRESETS CHANGED", {kPresets}},
        RouteCase{"MountChange", "DEVICE INFO: ISMOUNTED CHANGED",
                  {kNosepiece, kCassette, kDic, kZDrive, kDia, kEpi, kNd, kAperture, kShutter, kPresets}},
        RouteCase{"MountChangeIsEqualityOnly", "DEVICE INFO: ISMOUNTED CHANGED ", {}},
        RouteCase{"Connect", "DEVICE STATUS CHANGED : CONNECT", {}},
        RouteCase{"LongLineGoesToTheNosepiece", "DEVICE DUMP: 0000000000000000000000000000000000000000000000000000"
                                                "0000000000000000000000000000000000000000000000000000",
                  {kNosepiece}}),
    [](const testing::TestParamInfo<RouteCase>& info) { return info.param.name; });

TEST_F(Root, RawCommandsGoToTheCurrentDevice) {
    ASSERT_EQ(CreateRoot(), S_OK);
    simulatorDevice->Answer("rXYZ", "1:42");
    CComBSTR command(u"cXYZ1");
    EXPECT_EQ(root->SendData(command), S_OK);
    BSTR answer = reinterpret_cast<BSTR>(0x1);  // an [out] argument is not read
    EXPECT_EQ(root->GetData(CComBSTR(u"rXYZ"), &answer), S_OK);
    EXPECT_EQ(Text(answer), "1:42");
    answer = nullptr;
    // GetData2 must send the same read and give the same text as GetData; the expected command
    // list below therefore holds the read twice.
    EXPECT_EQ(root->GetData2(CComBSTR(u"rXYZ"), &answer), S_OK);
    EXPECT_EQ(Text(answer), "1:42");
    EXPECT_EQ(simulatorDevice->Commands(), (std::vector<std::string>{"SendStringData cXYZ1", "GetStringData rXYZ",
                                                                     "GetStringData rXYZ"}));
    // The device's code 0xE00A04BA comes back as 0xE00004BA, the same re-basing that a failing
    // link gets.
    simulatorDevice->Fail("cBAD", HRESULT(0xE00A04BAu));
    EXPECT_EQ(root->SendData(CComBSTR(u"cBAD")), HRESULT(0xE00004BAu));
    EXPECT_EQ(root->GetData(CComBSTR(u"rXYZ"), nullptr), E_POINTER);
}

// One member on one controller type: the commands sent and the result.
struct MemberCase {
    const char* name;
    EnumController type;
    std::function<HRESULT(COrvekQm&, std::string&)> call;  // the text result, if any
    const char* answerCommand;                              // scripted answer for this read
    const char* answer;
    HRESULT result;
    std::string text;
    std::vector<std::string> commands;
};

class RootMembers : public Root, public testing::WithParamInterface<MemberCase> {};

TEST_P(RootMembers, SendTheirCommands) {
    const MemberCase& c = GetParam();
    // The type is set before the root exists, so the root is created on a device of that type. The
    // commands sent during creation are cleared before the member is called.
    simulatorDevice->controllerType = c.type;
    ASSERT_EQ(CreateRoot(), S_OK);
    if (c.answerCommand) simulatorDevice->Answer(c.answerCommand, c.answer);
    simulatorDevice->ClearCommands();
    std::string text;
    EXPECT_EQ(c.call(*root, text), c.result);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(simulatorDevice->Commands(), c.commands);
}

// Frees the BSTR and passes the result through. A null string leaves the text empty, so unlike
// Root::Text this does not tell null from empty; failed reads are therefore expected with an empty
// text.
HRESULT TextOf(HRESULT hr, BSTR value, std::string& text) {
    if (value != nullptr) text = ToUtf8(value);
    SysFreeString(value);
    return hr;
}
// The expression must name v as its [out] argument, as in ReadVersion(&v). It runs in a statement
// of its own, so v is filled before TextOf reads and frees it.
#define QM_BSTR_CALL(expression)            \
    [](COrvekQm& r, std::string& t) {       \
        BSTR v = nullptr;                   \
        HRESULT hr = r.expression;          \
        return TextOf(hr, v, t);            \
    }
#define QM_CALL(expression) [](COrvekQm& r, std::string&) { return r.expression; }
// The status starts as StatusUnknown and is reported as a number. The cases with a bad response
// expect "-1", so a failed read must not leave StatusTrue or StatusFalse behind.
#define QM_STATUS_CALL(member)                                \
    [](COrvekQm& r, std::string& t) {                         \
        EnumStatus s = StatusUnknown;                         \
        HRESULT hr = r.member(&s);                            \
        t = std::to_string(int(s));                           \
        return hr;                                            \
    }

const std::vector<std::string> kNone;
using V = std::vector<std::string>;

// The digit after the command letters is the unit of the controller type: 0 for QM720WKR, 1 for
// QM, 2 for X and 3 for AF. The new types read rVER and rPNM without a digit. Answers lose their
// unit prefix: "1:V1.20" gives "V1.20", while "1:V1" is too short and refused. Names and passwords
// are cut to 15 characters, so A to T is sent as A to O. A carriage return in a name is refused,
// not cut out.
INSTANTIATE_TEST_SUITE_P(
    Cases, RootMembers,
    testing::Values(
        MemberCase{"BuzzerUnitOfType4IsZero", QM720WKR_Controller, QM_CALL(EnableBuzzer()), nullptr, nullptr, S_OK,
                   "", V{"SendStringData cWBS0:1"}},
        MemberCase{"BuzzerNotOnNewTypes", QM860PH_Controller, QM_CALL(DisableBuzzer()), nullptr, nullptr, E_NOTIMPL,
                   "", kNone},
        MemberCase{"Switch", QM_Controller, QM_CALL(DisableSwitch()), nullptr, nullptr, S_OK, "",
                   V{"SendStringData cWES1:00"}},
        MemberCase{"BuzzerStateFromSimulator", QM_Controller, QM_STATUS_CALL(IsBuzzerEnabled), nullptr, nullptr,
                   S_OK, "1", V{"GetStringData rWBR1"}},
        MemberCase{"BuzzerStateUnknownNumber", QM_Controller, QM_STATUS_CALL(IsBuzzerEnabled), "rWBR1", "1:5",
                   kBadResponse, "-1", V{"GetStringData rWBR1"}},
        MemberCase{"BuzzerStateTooShort", QM_Controller, QM_STATUS_CALL(IsBuzzerEnabled), "rWBR1", "1:", kBadResponse,
                   "-1", V{"GetStringData rWBR1"}},
        MemberCase{"SwitchState", X_Controller, QM_STATUS_CALL(IsSwitchEnabled), "rWER2:0", "1:00", S_OK, "0",
                   V{"GetStringData rWER2:0"}},
        MemberCase{"VersionClassic", QM_Controller, QM_BSTR_CALL(ReadVersion(&v)), "rVEN1", "1:V1.20", S_OK, "V1.20",
                   V{"GetStringData rVEN1"}},
        MemberCase{"VersionShort", QM_Controller, QM_BSTR_CALL(ReadVersion(&v)), "rVEN1", "1:V1", kBadResponse, "",
                   V{"GetStringData rVEN1"}},
        MemberCase{"VersionNewType", QMOTYK_Controller, QM_BSTR_CALL(ReadVersion(&v)), nullptr, nullptr, S_OK,
                   "vDEMO", V{"GetStringData rVER"}},
        MemberCase{"Checksum", AF_Controller, QM_BSTR_CALL(ReadChecksum(&v)), "rSUM3", "3:1A2B", S_OK, "1A2B",
                   V{"GetStringData rSUM3"}},
        MemberCase{"ProgramNameDropsTheN", QM_Controller, QM_BSTR_CALL(ReadProgramName(&v)), "rPNM1",
                   "1:QMN720KR_QMN", S_OK, "QM720KR_QM", V{"GetStringData rPNM1"}},
        MemberCase{"ProgramNameNewType", QMHRBSN_Controller, QM_BSTR_CALL(ReadProgramName(&v)), nullptr, nullptr,
                   S_OK, "QM-HRBS-N", V{"GetStringData rPNM"}},
        MemberCase{"SystemNameNotOnTheAfController", AF_Controller,
                   QM_CALL(put_SystemName(CComBSTR(u"Bench"))), nullptr, nullptr, E_NOTIMPL, "", kNone},
        MemberCase{"SystemNameCutTo15", QM_Controller,
                   QM_CALL(put_SystemName(CComBSTR(u"ABCDEFGHIJKLMNOPQRST"))), nullptr, nullptr, S_OK, "",
                   V{"SendStringData cNMS1:ABCDEFGHIJKLMNO"}},
        MemberCase{"SystemNameWithALineEnd", QM_Controller, QM_CALL(put_SystemName(CComBSTR(u"A\rcDEF"))), nullptr,
                   nullptr, E_INVALIDARG, "", kNone},
        MemberCase{"ClearSystemName", QM720WKR_Controller, QM_CALL(ClearSystemName()), nullptr, nullptr, S_OK, "",
                   V{"SendStringData cNMS0:"}},
        MemberCase{"PasswordCutTo15", QM_Controller, QM_CALL(put_Password(CComBSTR(u"12345678901234567890"))),
                   nullptr, nullptr, S_OK, "", V{"SendStringData cPWA1123456789012345"}},
        MemberCase{"EmptyPasswordClears", QM_Controller, QM_CALL(put_Password(CComBSTR(u""))), nullptr, nullptr, S_OK,
                   "", V{"SendStringData cPWA0"}},
        MemberCase{"PasswordRead", X_Controller, QM_BSTR_CALL(get_Password(&v)), "rPWB", "1secret", S_OK, "secret",
                   V{"GetStringData rPWB"}},
        MemberCase{"NoPassword", X_Controller, QM_BSTR_CALL(get_Password(&v)), "rPWB", "0", S_OK, "",
                   V{"GetStringData rPWB"}},
        MemberCase{"PasswordNotOnNewTypes", QMHRBSN_Controller, QM_CALL(ClearPassword()), nullptr, nullptr,
                   E_NOTIMPL, "", kNone}),
    [](const testing::TestParamInfo<MemberCase>& info) { return info.param.name; });

TEST_F(Root, TheSimulatorAnswersWithTheStoredPassword) {
    ASSERT_EQ(CreateRoot(), S_OK);
    ASSERT_EQ(root->put_Password(CComBSTR(u"open sesame")), S_OK);
    BSTR password = nullptr;
    ASSERT_EQ(root->get_Password(&password), S_OK);
    EXPECT_EQ(Text(password), "open sesame");
    ASSERT_EQ(root->ClearPassword(), S_OK);
    // Text has freed the earlier string, so password is a stale pointer here and merely receives
    // the new one. A cleared password must read back as an empty string; a null one would show as
    // "<null>".
    ASSERT_EQ(root->get_Password(&password), S_OK);
    EXPECT_EQ(Text(password), "");
}

// A platform thread that holds the root's mutex, as another process would.
struct MutexHolder {
    static DWORD Run(LPVOID p) {
        auto* self = static_cast<MutexHolder*>(p);
        HANDLE mutex = CreateMutexA(nullptr, FALSE, kRootMutexName);
        // With a timeout of 0 this takes the mutex only if it is free at that moment, which is why
        // the test calls ReleaseRootMutex before it makes a holder.
        WaitForSingleObject(mutex, 0);
        SetEvent(self->held);
        WaitReal(self->release, "the test's release of the root's mutex");
        // The release has to happen on this thread, as ReleaseMutex fails for a thread that does
        // not own the mutex.
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        return 0;
    }
    // Both events are manual-reset and exist before the thread starts, because Run uses them at
    // once. The wait for held means that Run has passed its attempt to take the mutex when the
    // constructor returns.
    MutexHolder() {
        held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread = CreateThread(nullptr, 0, &Run, this, 0, nullptr);
        WaitReal(held, "the holder's hold of the root's mutex");
    }
    ~MutexHolder() {
        // The order matters: Run uses this object and its events until it ends, so the thread is
        // let go and waited for before the handles are closed.
        SetEvent(release);
        WaitReal(thread, "the end of the mutex holder");
        for (HANDLE h : {held, release, thread}) CloseHandle(h);
    }
    HANDLE held, release, thread;
};

TEST_F(Root, ALockedRootHasNoDevices) {
    // Earlier tests in the same process may have left the root's mutex held by this thread, and
    // the holder could not take it then.
    ReleaseRootMutex();
    {
        MutexHolder other;
        // Creation succeeds even though the mutex is taken. The lock shows in get_IsLocked and in
        // the failures of the members below, not as a failed creation.
        ASSERT_EQ(CreateRoot(), S_OK);
        LONG locked = 0;
        EXPECT_EQ(root->get_IsLocked(&locked), S_OK);
        EXPECT_EQ(locked, 1);
        CComPtr<IOrvekQmDevice> device;
        // The two getters answer with different codes: get_Device reports kNoDevices and
        // get_Devices reports kNoDevice. Callers that compare codes depend on which is which.
        EXPECT_EQ(root->get_Device(&device), kNoDevices);
        CComPtr<IOrvekQmDevices> devices;
        EXPECT_EQ(root->get_Devices(&devices), kNoDevice);
        EXPECT_EQ(root->SendData(CComBSTR(u"cXYZ")), kNoDevice);
        EXPECT_EQ(root->EnableBuzzer(), kNoDevice);
        EXPECT_TRUE(simulatorDevice->Commands().empty());
        // Released inside the block, while the other thread still holds the mutex, so the root
        // created below starts from nothing.
        root.Release();
    }
    // Once the other holder let go, a new root takes the mutex.
    ASSERT_EQ(CreateRoot(), S_OK);
    // Starts at 1, the opposite of the expected value, so a getter that writes nothing is noticed.
    LONG locked = 1;
    root->get_IsLocked(&locked);
    EXPECT_EQ(locked, 0);
    EXPECT_NE(RootMutexHandle(), nullptr);
}

}  // namespace
}  // namespace qm::test

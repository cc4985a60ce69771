// The root object's link: its events sink follows the current device, and a
// line of an old device is never delivered after a change.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SDK/accessories/DeviceClientImpl.h"
#include "tests/SDK/accessories/FakeDevice.h"

namespace qm::test {
namespace {

// Checks how a client object is tied to the events of its device. Setting a device on the client
// advises a sink there, and each fired line passes through that sink to _OnStatusChanged, which
// records it. Changing or clearing the device, or releasing the client, must unadvise the old
// sink, which the tests follow through SinkCount(). The last test does this while another thread
// keeps firing.
inline constexpr CLSID CLSID_TestClient = qm::MakeGuid("0B7E21D4-3C9A-4F58-A1E6-7D2C5B8F9E13");

class CTestClient : public CComObjectRootEx<CComMultiThreadModel>,
                    public CComCoClass<CTestClient, &CLSID_TestClient>,
                    public IDeviceClientImpl<CTestClient, IDeviceClient, &IID_IDeviceClient> {
public:
    BEGIN_COM_MAP(CTestClient)
        COM_INTERFACE_ENTRY(IDeviceClient)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE _OnStatusChanged(BSTR strStatus) override {
        // Lines can arrive on the device's thread while the test reads them, so both sides take
        // the mutex.
        std::lock_guard lock(mutex);
        // A null BSTR is recorded as an empty line.
        lines.push_back(strStatus != nullptr ? ToUtf8(strStatus) : std::string());
        return S_OK;
    }
    // Unadvises when the last reference goes, while the object is still whole. Without it the
    // device could go on calling a destroyed client.
    void FinalRelease() { DestroySink(); }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex);
        return lines;
    }

    std::mutex mutex;
    std::vector<std::string> lines;
};

// CreateInstance returns an object with no references, and the returned pointer takes the first
// one. The raw pointer owns nothing and is valid only while a client reference is held.
CComPtr<IDeviceClient> MakeClient(CComObject<CTestClient>** object) {
    CComObject<CTestClient>::CreateInstance(object);
    return CComPtr<IDeviceClient>(*object);
}

TEST(DeviceEventsSink, AdvisesOnlyWithDeviceAndClient) {
    CComPtr<FakeDevice> device = MakeFakeDevice();
    CComObject<CTestClient>* object = nullptr;
    CComPtr<IDeviceClient> client = MakeClient(&object);

    // Create() still returns an object when one side is missing. It is not advised, but it has to
    // be destroyed all the same.
    CDeviceEventsSink* noDevice = CDeviceEventsSink::Create(nullptr, client);
    CDeviceEventsSink* noClient = CDeviceEventsSink::Create(device, nullptr);
    EXPECT_FALSE(noDevice->IsAdvised());
    EXPECT_FALSE(noClient->IsAdvised());
    EXPECT_EQ(device->SinkCount(), 0);
    noDevice->Destroy();
    noClient->Destroy();

    CDeviceEventsSink* sink = CDeviceEventsSink::Create(device, client);
    EXPECT_TRUE(sink->IsAdvised());
    device->Fire("DEVICE STATUS CHANGED : CONNECT");
    EXPECT_EQ(object->Lines(), std::vector<std::string>{"DEVICE STATUS CHANGED : CONNECT"});
    sink->Destroy();
    EXPECT_EQ(device->SinkCount(), 0);
}

TEST(DeviceClient, SinkFollowsTheCurrentDevice) {
    CComPtr<FakeDevice> first = MakeFakeDevice();
    CComPtr<FakeDevice> second = MakeFakeDevice();
    CComObject<CTestClient>* object = nullptr;
    CComPtr<IDeviceClient> client = MakeClient(&object);

    ASSERT_EQ(client->put__Device(first), S_OK);
    EXPECT_EQ(first->SinkCount(), 1);
    first->Fire("one");
    ASSERT_EQ(client->put__Device(second), S_OK);
    EXPECT_EQ(first->SinkCount(), 0) << "the old sink unadvised";
    EXPECT_EQ(second->SinkCount(), 1);
    // Fired after the change, so this line must not show up among those recorded.
    first->Fire("stale");
    second->Fire("two");
    EXPECT_EQ(object->Lines(), (std::vector<std::string>{"one", "two"}));

    // The same device again changes nothing.
    EXPECT_EQ(client->put__Device(second), S_OK);
    // Still one sink: setting the same device does not advise a second time.
    EXPECT_EQ(second->SinkCount(), 1);

    ASSERT_EQ(client->put__Device(nullptr), S_OK);
    EXPECT_EQ(second->SinkCount(), 0);
    // With no device linked, the getter answers with an error code.
    IDevice* out = nullptr;
    EXPECT_EQ(client->get__Device(&out), static_cast<HRESULT>(0xE00004B8u));
}

TEST(DeviceClient, ReleasingTheRootHoldsNoReferenceOnTheDevice) {
    CComPtr<FakeDevice> device = MakeFakeDevice();
    {
        // The inner block releases the client at its end without clearing the device first, so the
        // release alone has to undo the link.
        CComObject<CTestClient>* object = nullptr;
        CComPtr<IDeviceClient> client = MakeClient(&object);
        client->put__Device(device);
    }
    EXPECT_EQ(device->SinkCount(), 0);
    // AddRef returns the new count: the test's own reference plus this one makes 2. The Release
    // below takes it back.
    EXPECT_EQ(device.p->AddRef(), 2u) << "only the test's own reference is left";
    device.p->Release();
}

// A device firing on its own thread while the client changes devices and
// goes away: nothing is delivered into a freed object (ASan, TSan).
TEST(DeviceClient, ChangesWhileTheDeviceFiresAreSafe) {
    CComPtr<FakeDevice> device = MakeFakeDevice();
    CComPtr<FakeDevice> other = MakeFakeDevice();
    std::atomic<bool> stop{false};
    std::atomic<int> fired{0};
    std::thread window([&] {
        while (!stop.load()) {
            device->Fire("DEVICE VALUE: ZDRIVE POSITION       1");
            ++fired;
        }
    });
    // The device is firing before the first client comes (bounded wait).
    for (long spin = 0; fired.load() == 0 && spin < 100000000; ++spin) std::this_thread::yield();
    // Each round ends with the firing device still linked, so the client's last release has to
    // unadvise while lines are coming in.
    for (int round = 0; round < 200; ++round) {
        CComObject<CTestClient>* object = nullptr;
        CComPtr<IDeviceClient> client = MakeClient(&object);
        client->put__Device(device);
        client->put__Device(other);
        client->put__Device(device);
    }
    // The flag must be set before join(), or the loop in the thread would not end. The sink counts
    // are read only once the thread is done.
    stop = true;
    window.join();
    EXPECT_GT(fired.load(), 0);
    EXPECT_EQ(device->SinkCount(), 0);
    EXPECT_EQ(other->SinkCount(), 0);
}

}  // namespace
}  // namespace qm::test

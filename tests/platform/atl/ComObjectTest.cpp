/*
 * Checks the reference counting, interface lookup and creation that the ATL base classes give a
 * COM object with two interfaces. Objects come from CComObject or CComCreator, and their
 * destructor and FinalRelease bump two global counters, so a test can see when an object really
 * dies. The fixture clears those counters and the failure switch before each test. The last two
 * tests share one object between threads, where a lost count would show as a wrong total, a leak
 * or a second destruction.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/atl/Atl.h"

namespace {

struct IFirst : IUnknown {
    virtual LONG STDMETHODCALLTYPE First() = 0;
};
struct ISecond : IUnknown {
    virtual LONG STDMETHODCALLTYPE Second() = 0;
};
}  // namespace
QM_DEFINE_IID(IFirst, "0E0E0E0E-0000-4000-8000-000000000001");
QM_DEFINE_IID(ISecond, "0E0E0E0E-0000-4000-8000-000000000002");

namespace {

// Atomic because the last Release, and with it the destructor, may run on whichever thread comes
// last.
std::atomic<int> g_destroyed{0};
std::atomic<int> g_finalReleased{0};

// Both bases derive from IUnknown without virtual inheritance, so the object holds two IUnknown
// subobjects at different addresses. The interface map has to settle on one of them as the
// identity.
class CTwoFaces : public CComObjectRootEx<CComMultiThreadModel>, public IFirst, public ISecond {
public:
    BEGIN_COM_MAP(CTwoFaces)
        COM_INTERFACE_ENTRY(IFirst)
        COM_INTERFACE_ENTRY(ISecond)
    END_COM_MAP()

    HRESULT FinalConstruct() { return failConstruct ? E_ACCESSDENIED : S_OK; }
    void FinalRelease() { ++g_finalReleased; }
    ~CTwoFaces() { ++g_destroyed; }

    LONG STDMETHODCALLTYPE First() override { return 1; }
    LONG STDMETHODCALLTYPE Second() override { return 2; }

    // Static, since FinalConstruct reads it during creation, before a test has a pointer to the
    // object.
    static inline bool failConstruct = false;
};

class ComObject : public ::testing::Test {
protected:
    void SetUp() override {
        g_destroyed = 0;
        g_finalReleased = 0;
        CTwoFaces::failConstruct = false;
    }
};

TEST_F(ComObject, QueryInterfaceFromTheMapKeepsOneIdentity) {
    CComObject<CTwoFaces>* object = nullptr;
    ASSERT_EQ(CComObject<CTwoFaces>::CreateInstance(&object), S_OK);
    // CreateInstance hands back an object with a count of zero. This reference is the one that the
    // Release below takes back to 0.
    object->AddRef();
    CComPtr<ISecond> second;
    ASSERT_EQ(object->QueryInterface(&second), S_OK);
    EXPECT_EQ(second->Second(), 2);
    CComPtr<IUnknown> fromFirst, fromSecond;
    static_cast<IFirst*>(object)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromFirst));
    second->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromSecond));
    EXPECT_EQ(fromFirst.p, fromSecond.p);
    // The identity is the IUnknown of IFirst, the first entry in the map.
    EXPECT_EQ(fromFirst.p, static_cast<IUnknown*>(static_cast<IFirst*>(object)));
    // Starts as a non-null value, so the null check shows that the failed call cleared it.
    IDispatch* none = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(second->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

    fromFirst.Release();
    fromSecond.Release();
    second.Release();
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(g_finalReleased, 1);
    EXPECT_EQ(g_destroyed, 1);
}

TEST_F(ComObject, AFailedFinalConstructLeavesNothing) {
    CTwoFaces::failConstruct = true;
    IFirst* first = reinterpret_cast<IFirst*>(1);
    EXPECT_EQ(CComCreator<CComObject<CTwoFaces>>::CreateInstance(nullptr, IID_IFirst, reinterpret_cast<void**>(&first)),
              E_ACCESSDENIED);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(g_destroyed, 1);

    CTwoFaces::failConstruct = false;
    EXPECT_EQ(CComCreator<CComObject<CTwoFaces>>::CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&first)),
              E_NOINTERFACE);
    EXPECT_EQ(g_destroyed, 2) << "an object that lacks the interface asked for is destroyed";
}

TEST_F(ComObject, CountsAreExactUnderConcurrentAddRefAndRelease) {
    IFirst* first = nullptr;
    ASSERT_EQ(CComCreator<CComObject<CTwoFaces>>::CreateInstance(nullptr, IID_IFirst, reinterpret_cast<void**>(&first)),
              S_OK);
    constexpr int kThreads = 8, kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([first] {
            for (int i = 0; i < kRounds; ++i) {
                first->AddRef();
                ISecond* second = nullptr;
                // Runs for i = 0, 64, ... 19968, so 313 times in each thread, mixing map lookups
                // into the plain counting.
                if (i % 64 == 0 && first->QueryInterface(IID_ISecond, reinterpret_cast<void**>(&second)) == S_OK)
                    second->Release();
                first->Release();
            }
            first->AddRef();  // each thread leaves exactly one reference
        });
    for (auto& t : threads) t.join();
    // One reference from creation and one left by each of 8 threads make 9, so this AddRef returns
    // 10. The loop then drops 9, leaving the last for the checked Release.
    EXPECT_EQ(first->AddRef(), ULONG(kThreads + 2));
    for (int i = 0; i < kThreads + 1; ++i) first->Release();
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(g_destroyed, 1);
}

TEST_F(ComObject, LastReleasesRacingFromManyThreadsDestroyOnce) {
    for (int round = 0; round < 200; ++round) {
        IFirst* first = nullptr;
        ASSERT_EQ(CComCreator<CComObject<CTwoFaces>>::CreateInstance(nullptr, IID_IFirst,
                                                                       reinterpret_cast<void**>(&first)),
                  S_OK);
        // Creation gives one reference and the loop three more: four in all, one for each
        // releasing thread.
        for (int i = 0; i < 3; ++i) first->AddRef();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) threads.emplace_back([first] { first->Release(); });
        for (auto& t : threads) t.join();
    }
    EXPECT_EQ(g_destroyed, 200);
    EXPECT_EQ(g_finalReleased, 200);
}

}  // namespace

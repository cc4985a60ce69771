// One instance per process through the singleton class factory: shared
// while it lives, built again after its last release, safe when a last
// release and a creation meet, and holding the module while it lives.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <source_location>
#include <vector>

#include "SDK/core/QelSingletonObject.h"
#include "platform/atl/Atl.h"
#include "platform/base/Clock.h"
#include "platform/base/Quiescence.h"
#include "platform/base/Threads.h"
#include "tests/support/TestWaits.h"

struct ITestRoot : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Serial(LONG* pVal) = 0;

protected:
    // Protected and not virtual: an object cannot be deleted through the interface, only by its
    // Release.
    ~ITestRoot() = default;
};
QM_DEFINE_IID(ITestRoot, "5E1A7C3B-2F0D-4B7E-8C11-6D2A4F9B3C01");
QM_DEFINE_GUID(CLSID_TestRoot, "5E1A7C3B-2F0D-4B7E-8C11-6D2A4F9B3C02");

namespace {

// A platform thread: known to the quiescence registry before it starts, so
// a test can tell when it is blocked.
class TestThread {
public:
    explicit TestThread(std::function<void()> body) : m_body(std::move(body)) {
        // Started in the body, after m_body is set, because the new thread may run at once. It
        // keeps this address, so the object must not move; that is why collections hold it by
        // pointer.
        m_handle = CreateThread(nullptr, 0, &Run, this, 0, nullptr);
    }
    ~TestThread() {
        // The thread uses m_body and whatever the body captured by reference, so it has to end
        // before they go. Joining a second time is harmless, since the handle of an ended thread
        // stays signalled.
        Join();
        CloseHandle(m_handle);
    }
    // Bounded: a minute of real time whatever the clock does.
    bool Join(std::source_location where = std::source_location::current()) {
        const DWORD ended = qm::test::WaitReal(m_handle, "the end of a test thread", std::chrono::minutes(1), where);
        return ended == WAIT_OBJECT_0;
    }

private:
    static DWORD Run(LPVOID self) {
        static_cast<TestThread*>(self)->m_body();
        return 0;
    }
    std::function<void()> m_body;
    HANDLE m_handle;
};

// Every other thread blocked, within a bounded real time.
bool SettlesQuiescent() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!qm::quiescence::IsQuiescent()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

std::atomic<int> g_constructs{0};
std::atomic<int> g_destroys{0};
// Not atomic: the tests set it on their own thread before they create an instance.
HRESULT g_finalConstructResult = S_OK;

class CTestRoot : public CComObjectRootEx<CComMultiThreadModel>,
                  public CComCoClass<CTestRoot, &CLSID_TestRoot>,
                  public ITestRoot {
public:
    DECLARE_NO_REGISTRY()
    DECLARE_QEL_SINGLETON(CTestRoot)

    BEGIN_COM_MAP(CTestRoot)
        COM_INTERFACE_ENTRY(ITestRoot)
    END_COM_MAP()

    HRESULT FinalConstruct() {
        // Counted before the result is returned, so a construction that is told to fail counts too
        // and must be matched by a destructor call.
        m_serial = ++g_constructs;
        return g_finalConstructResult;
    }
    ~CTestRoot() { ++g_destroys; }

    HRESULT STDMETHODCALLTYPE get_Serial(LONG* pVal) override {
        *pVal = m_serial;
        return S_OK;
    }

    // The number of the construction that made this object. It tells a new instance from an old
    // one even when both had the same address.
    LONG m_serial = 0;
};

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_TestRoot, CTestRoot)
END_OBJECT_MAP()

class QelSingleton : public ::testing::Test {
protected:
    void SetUp() override {
        g_constructs = 0;
        g_destroys = 0;
        g_finalConstructResult = S_OK;
        m_module.Init(ObjectMap, nullptr, nullptr);
        // This reference is held through the test and also counts as a lock on the module, which
        // is why the lock count rests at 1.
        ASSERT_EQ(m_module.GetClassObject(CLSID_TestRoot, IID_IClassFactory, reinterpret_cast<void**>(&m_factory)),
                  S_OK);
    }
    void TearDown() override {
        // Null when the test has already given the factory up. The release has to come before
        // Term, while the module is still set up.
        if (m_factory != nullptr) m_factory->Release();
        m_module.Term();
        EXPECT_EQ(g_constructs.load(), g_destroys.load());
    }

    // The caller gets one counted reference and must release it.
    ITestRoot* Create() {
        ITestRoot* root = nullptr;
        EXPECT_EQ(m_factory->CreateInstance(nullptr, IID_ITestRoot, reinterpret_cast<void**>(&root)), S_OK);
        return root;
    }
    // The cast holds because DECLARE_QEL_SINGLETON gives the class this factory type.
    CQelSingletonClassFactory* Factory() { return static_cast<CQelSingletonClassFactory*>(m_factory); }
    IUnknown* Cached() {
        IUnknown* cached = nullptr;
        // The cache is read under the factory's own lock, as a last release on another thread
        // could change it.
        CSingleLock lock(&Factory()->m_cs, TRUE);
        EXPECT_EQ(Factory()->GetCachedObject(&cached), S_OK);
        // The reference from GetCachedObject is dropped at once, so the returned pointer is good
        // for comparison only and must not be used to call the object.
        if (cached != nullptr) cached->Release();
        return cached;
    }
    static LONG Serial(ITestRoot* root) {
        LONG serial = 0;
        root->get_Serial(&serial);
        return serial;
    }

    CComModule m_module;
    IClassFactory* m_factory = nullptr;
};

TEST_F(QelSingleton, OneInstanceWhileItLivesAndANewOneAfterItsLastRelease) {
    ITestRoot* first = Create();
    ITestRoot* second = Create();
    EXPECT_EQ(first, second);
    EXPECT_EQ(g_constructs.load(), 1);
    // Two creations give a count of two: the factory's cache adds no counted reference of its own,
    // otherwise the next release could not reach 0.
    EXPECT_EQ(first->Release(), 1u);
    EXPECT_EQ(g_destroys.load(), 0);
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(g_destroys.load(), 1);
    EXPECT_EQ(Cached(), nullptr);

    ITestRoot* third = Create();
    EXPECT_EQ(g_constructs.load(), 2);
    // The serial, not the address, shows that this is a new object: an allocator may reuse the old
    // place.
    EXPECT_EQ(Serial(third), 2);
    third->Release();
}

TEST_F(QelSingleton, HoldsTheModuleWhileAnInstanceLives) {
    ITestRoot* root = Create();
    m_factory->Release();  // a client's factory reference holds the module too
    m_factory = nullptr;
    // With the factory reference gone, the instance alone keeps the module loaded.
    EXPECT_EQ(m_module.DllCanUnloadNow(), S_FALSE);
    root->Release();
    EXPECT_EQ(m_module.DllCanUnloadNow(), S_OK);
}

TEST_F(QelSingleton, FailedCreationsLeaveNothingBehind) {
    struct Case {
        const char* name;
        IUnknown* outer;
        const IID* iid;
        bool withResult;
        HRESULT finalConstruct;
        HRESULT expected;
        int constructs;
    };
    // Not a real object. Aggregation has to be refused on a non-null test alone, without a call
    // through this pointer.
    IUnknown* outer = reinterpret_cast<IUnknown*>(0x10);
    const Case cases[] = {
        {"aggregation", outer, &IID_ITestRoot, true, S_OK, CLASS_E_NOAGGREGATION, 0},
        {"no result pointer", nullptr, &IID_ITestRoot, false, S_OK, E_POINTER, 0},
        {"FinalConstruct fails", nullptr, &IID_ITestRoot, true, E_ACCESSDENIED, E_ACCESSDENIED, 1},
        {"interface not supported", nullptr, &IID_IDispatch, true, S_OK, E_NOINTERFACE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_constructs = 0;
        g_destroys = 0;
        g_finalConstructResult = c.finalConstruct;
        // Starts non-null, so the check below proves that a failed creation clears it.
        void* result = reinterpret_cast<void*>(0x20);
        EXPECT_EQ(m_factory->CreateInstance(c.outer, *c.iid, c.withResult ? &result : nullptr), c.expected);
        if (c.withResult) {
            EXPECT_EQ(result, nullptr);
        }
        EXPECT_EQ(g_constructs.load(), c.constructs);
        // What was built must be gone again: an unsupported interface is noticed only after
        // construction, so that case expects one construct and one destroy.
        EXPECT_EQ(g_destroys.load(), c.constructs);
        EXPECT_EQ(Cached(), nullptr);
        EXPECT_EQ(m_module.GetLockCount(), 1);  // only the test's factory reference
    }
    g_finalConstructResult = S_OK;
    g_constructs = 0;
    g_destroys = 0;
    // After the failures the same factory still builds a normal instance.
    ITestRoot* root = Create();
    EXPECT_EQ(g_constructs.load(), 1);
    root->Release();
}

// A last release that waits for the factory while a creation hands the
// cached instance out. Whether the revived instance is let go again before
// the waiting release goes on or after, it is destroyed exactly once, when
// its last reference goes.
TEST_F(QelSingleton, ALastReleaseMeetingACreation) {
    for (bool releaseRevivedFirst : {false, true}) {
        SCOPED_TRACE(releaseRevivedFirst);
        g_constructs = 0;
        g_destroys = 0;
        ITestRoot* root = Create();
        ITestRoot* revived = nullptr;
        ULONG leftByWaiter = 99;
        {
            // Held through a pointer so it can be let go in the middle of the block. This thread
            // owns the lock, so its own Create() gets through while the waiter's release stays
            // blocked.
            auto lock = std::make_unique<CSingleLock>(&Factory()->m_cs, TRUE);
            TestThread waiter([&] { leftByWaiter = root->Release(); });
            ASSERT_TRUE(SettlesQuiescent());  // the waiter is blocked on the factory
            revived = Create();
            EXPECT_EQ(revived, root);
            if (releaseRevivedFirst) {
                // The waiter has not finished its release, so this one must leave the object to
                // it: the waiter then gets 0 and destroys the instance.
                revived->Release();
                revived = nullptr;
            }
            // Has to come before Join, or the waiter could not end. Join in turn comes before
            // leftByWaiter is read, as the other thread writes it.
            lock.reset();
            waiter.Join();
        }
        if (releaseRevivedFirst) {
            EXPECT_EQ(leftByWaiter, 0u);
            EXPECT_EQ(g_destroys.load(), 1);
            EXPECT_EQ(Cached(), nullptr);
        } else {
            EXPECT_EQ(leftByWaiter, 1u);
            EXPECT_EQ(g_destroys.load(), 0);
            EXPECT_EQ(Cached(), static_cast<IUnknown*>(static_cast<ITestRoot*>(root)));
            // The pointer is only compared, but the call adds a reference. Together with revived
            // that makes two, hence the two releases below.
            EXPECT_EQ(Create(), root);  // still the same instance...
            EXPECT_EQ(g_constructs.load(), 1);
            revived->Release();
            EXPECT_EQ(revived->Release(), 0u);  // ...until both references are gone
            EXPECT_EQ(g_destroys.load(), 1);
        }
    }
}

TEST_F(QelSingleton, CreationsAndReleasesFromManyThreads) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 3000;
    std::atomic<int> mismatches{0};
    {
        // Leaving this block destroys the threads, which joins them, so the counts below are
        // final.
        std::vector<std::unique_ptr<TestThread>> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.push_back(std::make_unique<TestThread>([&, t] {
                // The instance is let go at the end of a round, so its count can fall to zero many
                // times and last releases meet creations on other threads.
                for (int i = 0; i < kRounds; ++i) {
                    ITestRoot* a = nullptr;
                    if (FAILED(m_factory->CreateInstance(nullptr, IID_ITestRoot, reinterpret_cast<void**>(&a)))) {
                        ++mismatches;
                        continue;
                    }
                    // Held twice for a while on some rounds, so the counts vary.
                    if ((i + t) % 3 == 0) {
                        ITestRoot* b = nullptr;
                        m_factory->CreateInstance(nullptr, IID_ITestRoot, reinterpret_cast<void**>(&b));
                        // While a is held the instance cannot be replaced, so a second creation
                        // has to return the same pointer.
                        if (b != a) ++mismatches;
                        if (b != nullptr) b->Release();
                    }
                    a->Release();
                }
            }));
    }
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(g_constructs.load(), g_destroys.load());
    EXPECT_EQ(Cached(), nullptr);
    EXPECT_EQ(m_module.GetLockCount(), 1);
}

}  // namespace

/*
 * Checks connection points: sinks subscribe with Advise, Tick calls each connected sink, and
 * Unadvise drops it by its cookie. The fixture makes a ticker and fetches its one ITicks point,
 * and the sinks count their own references, so a test can tell who still holds them. The hard
 * cases are sinks that disconnect themselves or others in the middle of a Tick, and threads that
 * connect and disconnect while another fires.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/atl/Atl.h"

namespace {

struct ITicks : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnTick(LONG n) = 0;
};
}  // namespace
QM_DEFINE_IID(ITicks, "6B6B6B6B-0000-4000-8000-000000000001");

namespace {

class CTicker : public CComObjectRootEx<CComMultiThreadModel>,
                public IConnectionPointContainerImpl<CTicker>,
                public IConnectionPointImpl<CTicker, &IID_ITicks> {
public:
    BEGIN_COM_MAP(CTicker)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()
    BEGIN_CONNECTION_POINT_MAP(CTicker)
        CONNECTION_POINT_ENTRY(IID_ITicks)
    END_CONNECTION_POINT_MAP()

    // Through the sinks' own interface.
    void Tick(LONG n) {
        // The cast neither asks the sink for the interface nor adjusts the pointer, so what is
        // stored must already be usable as an ITicks pointer. For Sink, with its single line of
        // bases, the two addresses are the same.
        ForEachSink([n](IUnknown* sink) { reinterpret_cast<ITicks*>(sink)->OnTick(n); });
    }
};

// A heap sink that deletes itself on its last release.
class Sink final : public ITicks {
public:
    // Starts at 1 for the code that called new, which must Release it once besides what Advise and
    // Unadvise do.
    std::atomic<ULONG> refs{1};
    std::vector<LONG> seen;
    std::function<void(Sink&)> onTick;
    // Points to a flag outside the sink, because the sink's own fields are gone once it is
    // deleted.
    bool* destroyed = nullptr;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_ITicks) {
            *object = static_cast<ITicks*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        // Kept in a local, as refs can't be read after the delete below.
        ULONG left = --refs;
        if (left == 0) {
            if (destroyed != nullptr) *destroyed = true;
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE OnTick(LONG n) override {
        seen.push_back(n);
        // Runs while the ticker is still going through its sinks, which lets a test change the
        // connections from inside the call.
        if (onTick) onTick(*this);
        return S_OK;
    }
};

class ConnectionPoints : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CComObject<CTicker>::CreateInstance(&ticker), S_OK);
        // CreateInstance leaves the count at zero. Without this reference the temporary container
        // pointer below could take the object with it when released.
        ticker->AddRef();
        CComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(ticker->QueryInterface(&container), S_OK);
        ASSERT_EQ(container->FindConnectionPoint(IID_ITicks, &point), S_OK);
    }
    void TearDown() override {
        // The point is a base of the ticker and shares its count, so it is let go before the
        // fixture's own reference.
        point.Release();
        ticker->Release();
    }
    CComObject<CTicker>* ticker = nullptr;
    CComPtr<IConnectionPoint> point;
};

TEST_F(ConnectionPoints, SinksMayUnadviseOrBeReleasedWhileCalled) {
    bool destroyed = false;
    auto* leaving = new Sink;
    leaving->destroyed = &destroyed;
    auto* staying = new Sink;
    DWORD leavingCookie = 0, stayingCookie = 0;
    ASSERT_EQ(point->Advise(leaving, &leavingCookie), S_OK);
    ASSERT_EQ(point->Advise(staying, &stayingCookie), S_OK);
    leaving->Release();  // the connection point holds the only reference now

    // The sink unadvises itself during the call: its last reference goes
    // while it is still running, and it is deleted only after the call.
    leaving->onTick = [&](Sink&) {
        // Unadvise gives up the connection's reference, the last one the test knows of. That the
        // sink is still alive here means the firing loop holds one of its own until OnTick
        // returns.
        EXPECT_EQ(point->Unadvise(leavingCookie), S_OK);
        EXPECT_FALSE(destroyed);
    };
    ticker->Tick(1);
    EXPECT_TRUE(destroyed);
    ticker->Tick(2);
    EXPECT_EQ(staying->seen, (std::vector<LONG>{1, 2}));

    // A sink may unadvise another one that is still to be called.
    auto* first = new Sink;
    DWORD firstCookie = 0;
    ASSERT_EQ(point->Advise(first, &firstCookie), S_OK);
    EXPECT_EQ(firstCookie, leavingCookie) << "the free slot is reused, ahead of the staying sink";
    // The new sink sits in the slot before the staying one, so it runs first and removes its
    // neighbour. Tick must therefore look at the connections as it goes; calling a list copied at
    // the start would still deliver 3 to the staying sink.
    first->onTick = [&](Sink&) { point->Unadvise(stayingCookie); };
    ticker->Tick(3);
    EXPECT_EQ(first->seen, std::vector<LONG>{3});
    EXPECT_EQ(staying->seen, (std::vector<LONG>{1, 2})) << "unadvised before its turn";
    EXPECT_EQ(staying->refs, 1u);
    staying->Release();

    first->onTick = nullptr;
    EXPECT_EQ(point->Unadvise(firstCookie), S_OK);
    EXPECT_EQ(first->refs, 1u);
    first->Release();
}

TEST_F(ConnectionPoints, ContainerEnumeratesItsPoints) {
    CComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(point->GetConnectionPointContainer(&container), S_OK);
    CComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
    IConnectionPoint* found[2] = {};
    ULONG fetched = 0;
    // Two are asked for and one exists, so the call reports S_FALSE but still fills the first
    // place.
    EXPECT_EQ(points->Next(2, found, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(found[0], point.p);
    // Next hands out a reference that the caller must give back.
    found[0]->Release();
    EXPECT_EQ(points->Reset(), S_OK);
    // After Reset one point lies ahead, so skipping two runs past the end.
    EXPECT_EQ(points->Skip(2), S_FALSE);
    CComPtr<IConnectionPoint> again;
    ASSERT_EQ(point->QueryInterface(IID_IConnectionPoint, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again.p, point.p);
}

TEST_F(ConnectionPoints, AdviseThroughTheContainer) {
    auto* sink = new Sink;
    DWORD cookie = 0;
    IUnknown* object = ticker->GetUnknown();
    ASSERT_EQ(AtlAdvise(object, sink, IID_ITicks, &cookie), S_OK);
    ticker->Tick(7);
    EXPECT_EQ(sink->seen, std::vector<LONG>{7});
    EXPECT_EQ(AtlUnadvise(object, IID_ITicks, cookie), S_OK);
    EXPECT_EQ(AtlUnadvise(object, IID_ITicks, cookie), CONNECT_E_NOCONNECTION);
    // The ticker has no connection point for IDispatch, so the call fails, and the cookie left
    // from the earlier Advise is cleared to 0.
    EXPECT_EQ(AtlAdvise(object, sink, IID_IDispatch, &cookie), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(sink->refs, 1u);
    sink->Release();
}

TEST_F(ConnectionPoints, AdviseAndFireFromSeveralThreads) {
    constexpr int kThreads = 4, kRounds = 200;
    // Connected before the threads start and until they end, so it must get all 200 ticks whatever
    // the others do. One thread fires, so its plain vector has a single writer.
    auto* steady = new Sink;
    DWORD steadyCookie = 0;
    ASSERT_EQ(point->Advise(steady, &steadyCookie), S_OK);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < kRounds; ++i) {
                auto* sink = new Sink;
                DWORD cookie = 0;
                point->Advise(sink, &cookie);
                // Released before Unadvise so that the connection holds the sink's creation
                // reference no longer. The sink then dies in Unadvise or, if a Tick is calling it
                // at that moment, when that call lets go.
                sink->Release();
                point->Unadvise(cookie);
            }
        });
    std::thread firing([this] {
        for (int i = 0; i < kRounds; ++i) ticker->Tick(i);
    });
    for (auto& t : threads) t.join();
    firing.join();
    EXPECT_EQ(steady->seen.size(), size_t(kRounds));
    point->Unadvise(steadyCookie);
    EXPECT_EQ(steady->refs, 1u);
    steady->Release();
}

}  // namespace

// Collections of items embedded by value: indexing from the collection's
// base, references that land on the owner, the enumerator, and attach and
// release of every slot.
#include <gtest/gtest.h>

#include <climits>

#include "SDK/core/ContainedArrayImpl.h"
#include "SDK/core/ContainedItemCopy.h"
#include "platform/atl/Atl.h"

struct ITestPart : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Position(LONG* pVal) = 0;

protected:
    // Protected and not virtual, so nobody can delete an object through the interface; its
    // lifetime ends through Release alone.
    ~ITestPart() = default;
};
QM_DEFINE_IID(ITestPart, "0B6C6F5E-1D55-4E0B-9C51-3A7E2B9E0A01");

struct ITestParts : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Item(LONG Index, ITestPart** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* pVal) = 0;

protected:
    ~ITestParts() = default;
};
QM_DEFINE_IID(ITestParts, "0B6C6F5E-1D55-4E0B-9C51-3A7E2B9E0A02");

struct ITestHolder : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Parts(ITestParts** pVal) = 0;

protected:
    ~ITestHolder() = default;
};
QM_DEFINE_IID(ITestHolder, "0B6C6F5E-1D55-4E0B-9C51-3A7E2B9E0A03");
QM_DEFINE_GUID(LIBID_TestParts, "0B6C6F5E-1D55-4E0B-9C51-3A7E2B9E0A00");

namespace {

// What the items and owners went through.
struct Tally {
    // Counts attempts, including one that then reports failure.
    int finalConstructs = 0;
    int finalReleases = 0;
    int holdersDestroyed = 0;
    // Zero-based slot whose FinalConstruct is to fail; -1 selects none of the slots.
    int failAttachAt = -1;
};
// Shared by all tests in this file, so each one resets it before creating objects.
Tally g_tally;

// The item stored in each slot. It turns its zero-based slot number into a position counted from
// 1, which lets a test tell which slot it was handed whatever base the collection indexes from.
class CTestPart : public CComObjectRootEx<CComMultiThreadModel>,
                  public IDispatchImpl<ITestPart, &IID_ITestPart, &LIBID_TestParts> {
public:
    BEGIN_COM_MAP(CTestPart)
        COM_INTERFACE_ENTRY(ITestPart)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void SetItemIndex(int index) { m_position = index + 1; }
    // SetItemIndex has to run first. With m_position still 0 the comparison is -1 == -1 under the
    // default tally, so an item attached without its index would fail with E_UNEXPECTED.
    HRESULT FinalConstruct() {
        ++g_tally.finalConstructs;
        return m_position - 1 == g_tally.failAttachAt ? E_UNEXPECTED : S_OK;
    }
    void FinalRelease() { ++g_tally.finalReleases; }

    HRESULT STDMETHODCALLTYPE get_Position(LONG* pVal) override {
        *pVal = m_position;
        return S_OK;
    }

    LONG m_position = 0;
};

// Number of slots embedded in a collection, and the upper bound for its count.
constexpr int kParts = 3;

// The template argument is the index of the first item: 1 inside CTestHolder, 0 in the standalone
// list. Both use the same item type, so only the indexing differs.
template <int B>
class CTestParts
    : public CComObjectRootEx<CComMultiThreadModel>,
      public IContainedArrayImpl<kParts, B, CTestPart, ITestPart, CContainedItemCopy<CTestPart, ITestPart>,
                                 ITestParts, &IID_ITestParts, &LIBID_TestParts> {
public:
    BEGIN_COM_MAP(CTestParts)
        COM_INTERFACE_ENTRY(ITestParts)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
};

// An accessory with a collection counted from 1, as a client creates it.
class CTestHolder : public CComObjectRootEx<CComMultiThreadModel>, public ITestHolder {
public:
    BEGIN_COM_MAP(CTestHolder)
        COM_INTERFACE_ENTRY(ITestHolder)
    END_COM_MAP()

    CTestHolder() : m_parts(GetUnknown()) {}
    ~CTestHolder() { ++g_tally.holdersDestroyed; }

    // The AddRef goes through the embedded collection to the holder, so a client that keeps only
    // the collection still keeps the whole object alive.
    HRESULT STDMETHODCALLTYPE get_Parts(ITestParts** pVal) override {
        *pVal = &m_parts;
        (*pVal)->AddRef();
        return S_OK;
    }

    // Embedded by value and built with the holder's IUnknown, to which it passes its references.
    // It is destroyed together with the holder and must not be deleted separately.
    CComMemberObject<CTestParts<1>> m_parts;
};

LONG PositionOf(ITestPart* part) {
    LONG position = 0;
    part->get_Position(&position);
    return position;
}

// The variant carries an IDispatch, so the part is obtained by QueryInterface and that extra
// reference is released here. The variant keeps its own reference, which the caller must clear.
LONG PositionOf(const VARIANT& v) {
    EXPECT_EQ(v.vt, VT_DISPATCH);
    ITestPart* part = nullptr;
    EXPECT_EQ(v.pdispVal->QueryInterface(IID_ITestPart, reinterpret_cast<void**>(&part)), S_OK);
    LONG position = PositionOf(part);
    part->Release();
    return position;
}

// Gives each test a fresh holder and its collection, with one reference on each pointer. A test
// may release either early but must then set the pointer to null, or TearDown releases it again.
class ContainedArray : public ::testing::Test {
protected:
    void SetUp() override {
        g_tally = Tally{};
        CComObject<CTestHolder>* holder = nullptr;
        ASSERT_EQ(CComObject<CTestHolder>::CreateInstance(&holder), S_OK);
        // CreateInstance hands out an object with a count of zero, so the first reference has to
        // be taken before anything else uses it.
        holder->AddRef();
        m_holder = holder;
        ASSERT_EQ(m_holder->get_Parts(&m_parts), S_OK);
    }
    void TearDown() override {
        if (m_parts != nullptr) m_parts->Release();
        if (m_holder != nullptr) m_holder->Release();
        // Doubles as a leak check: an item, enumerator or variant that a test forgot to release
        // would keep the holder alive and leave this at 0.
        EXPECT_EQ(g_tally.holdersDestroyed, 1);
    }

    // The holder's count, read by a reference taken and given back.
    ULONG HolderCount() {
        m_holder->AddRef();
        return m_holder->Release();
    }

    // Returns an enumerator with one reference that the caller must release. QueryInterface takes
    // that reference, after which the IUnknown one is given back.
    IEnumVARIANT* NewEnum() {
        IUnknown* unknown = nullptr;
        EXPECT_EQ(m_parts->get__NewEnum(&unknown), S_OK);
        IEnumVARIANT* e = nullptr;
        EXPECT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e)), S_OK);
        unknown->Release();
        return e;
    }

    ITestHolder* m_holder = nullptr;
    ITestParts* m_parts = nullptr;
};

TEST_F(ContainedArray, ItemCountsFromOneAndRefusesEverythingOutsideWithoutErrorInfo) {
    LONG count = 0;
    ASSERT_EQ(m_parts->get_Count(&count), S_OK);
    EXPECT_EQ(count, kParts);

    struct Case {
        LONG index;
        HRESULT hr;
        LONG position;
    };
    // Valid indexes run from 1 to kParts. The extreme values check that subtracting the base from
    // an index does not wrap into the valid range.
    const Case cases[] = {
        {1, S_OK, 1}, {2, S_OK, 2}, {kParts, S_OK, kParts}, {0, E_FAIL, 0},
        {kParts + 1, E_FAIL, 0}, {-1, E_FAIL, 0}, {INT32_MIN, E_FAIL, 0}, {INT32_MAX, E_FAIL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Clears this thread's error object, so that S_FALSE from GetErrorInfo below proves the
        // failing call set none.
        SetErrorInfo(0, nullptr);
        // A marker address that is only compared, never dereferenced. It shows that a refused
        // index leaves the output pointer alone instead of setting it to null.
        auto* untouched = reinterpret_cast<ITestPart*>(0x1234);
        ITestPart* part = untouched;
        ASSERT_EQ(m_parts->get_Item(c.index, &part), c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(PositionOf(part), c.position);
            part->Release();
        } else {
            EXPECT_EQ(part, untouched);
            IErrorInfo* info = nullptr;
            EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
        }
    }
    EXPECT_EQ(m_parts->get_Item(1, nullptr), E_POINTER);
    EXPECT_EQ(m_parts->get_Count(nullptr), E_POINTER);
    EXPECT_EQ(m_parts->get__NewEnum(nullptr), E_POINTER);
}

TEST_F(ContainedArray, AHeldItemKeepsTheOwnerAliveAndReleasesOnIt) {
    ITestPart* part = nullptr;
    ASSERT_EQ(m_parts->get_Item(2, &part), S_OK);
    m_parts->Release();
    m_parts = nullptr;
    EXPECT_EQ(HolderCount(), 2u);  // the client's holder and its part

    // The item keeps an identity of its own, but its references are the owner's.
    IUnknown* identity = nullptr;
    ASSERT_EQ(part->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    IUnknown* holderIdentity = nullptr;
    ASSERT_EQ(m_holder->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&holderIdentity)), S_OK);
    EXPECT_NE(identity, holderIdentity);
    // The two references from before plus the two identities just obtained: the part's own
    // IUnknown also counts on the holder.
    EXPECT_EQ(HolderCount(), 4u);
    identity->Release();
    holderIdentity->Release();
    ITestParts* wrong = nullptr;
    EXPECT_EQ(part->QueryInterface(IID_ITestParts, reinterpret_cast<void**>(&wrong)), E_NOINTERFACE);
    // Unlike get_Item, a failed QueryInterface must set its output to null.
    EXPECT_EQ(wrong, nullptr);

    m_holder->Release();
    m_holder = nullptr;
    EXPECT_EQ(g_tally.holdersDestroyed, 0);
    EXPECT_EQ(PositionOf(part), 2);
    // The returned 0 is the holder's count. This call destroys the holder and the part embedded in
    // it, so part is dangling afterwards.
    EXPECT_EQ(part->Release(), 0u);
    EXPECT_EQ(g_tally.holdersDestroyed, 1);
}

TEST_F(ContainedArray, EveryItemIsAttachedInOrderAndEverySlotReleasedOnce) {
    // A failure would stop attaching, so reaching kParts also shows that every slot had its index
    // before FinalConstruct ran.
    EXPECT_EQ(g_tally.finalConstructs, kParts);
    m_parts->Release();
    m_parts = nullptr;
    m_holder->Release();
    m_holder = nullptr;
    EXPECT_EQ(g_tally.finalReleases, kParts);
}

// Does not use the fixture, because failAttachAt must be set before the holder is created and
// SetUp would already have created one.
TEST(ContainedArrayAttach, AFailingItemLeavesTheLaterOnesUnattached) {
    g_tally = Tally{};
    g_tally.failAttachAt = 1;
    {
        CComObject<CTestHolder>* holder = nullptr;
        ASSERT_EQ(CComObject<CTestHolder>::CreateInstance(&holder), S_OK);
        holder->AddRef();
        // Creating the holder still succeeds; the failure is only recorded in the collection's
        // m_hrInit, where an owner has to look for it.
        EXPECT_EQ(holder->m_parts.m_hrInit, E_UNEXPECTED);
        // Slots 0 and 1 were tried, the second one failing, and slot 2 was never reached.
        EXPECT_EQ(g_tally.finalConstructs, 2);
        // The failing slot already has its owner, since the owner is set before FinalConstruct is
        // called.
        EXPECT_NE(holder->m_parts.m_aItems[1].GetOwner(), nullptr);
        EXPECT_EQ(holder->m_parts.m_aItems[2].GetOwner(), nullptr);
        holder->Release();
    }
    EXPECT_EQ(g_tally.finalReleases, kParts);  // attached or not
    EXPECT_EQ(g_tally.holdersDestroyed, 1);
}

TEST_F(ContainedArray, NextFillsWhatIsLeftAndLeavesTheRestUntouched) {
    IEnumVARIANT* e = NewEnum();
    ASSERT_EQ(e->Skip(1), S_OK);

    VARIANT items[3];
    // Filled with a recognisable integer so that a write beyond the fetched items shows up. VT_I4
    // owns nothing, so Next can overwrite it without a leak.
    for (VARIANT& v : items) {
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = 42;
    }
    ULONG fetched = 99;
    // After Skip(1) two of the three items are left. Next delivers those two and reports the
    // shortfall with S_FALSE, not an error.
    ASSERT_EQ(e->Next(3, items, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(PositionOf(items[0]), 2);
    EXPECT_EQ(PositionOf(items[1]), 3);
    EXPECT_EQ(items[2].vt, VT_I4);
    EXPECT_EQ(items[2].lVal, 42);
    // Each fetched variant holds a reference on the holder; without the clear, TearDown would find
    // the holder still alive.
    VariantClear(&items[0]);
    VariantClear(&items[1]);

    fetched = 99;
    // At the end the count is still written, so the 99 must become 0.
    EXPECT_EQ(e->Next(1, items, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(e->Next(0, items, &fetched), E_FAIL);
    EXPECT_EQ(e->Next(1, nullptr, &fetched), E_POINTER);

    ASSERT_EQ(e->Reset(), S_OK);
    // The fetched count may be null when a single item is asked for.
    ASSERT_EQ(e->Next(1, items, nullptr), S_OK);
    EXPECT_EQ(PositionOf(items[0]), 1);
    VariantClear(&items[0]);
    e->Release();
}

TEST_F(ContainedArray, SkipStopsAtTheEnd) {
    struct Case {
        ULONG first;
        HRESULT firstHr;
        ULONG second;
        HRESULT secondHr;
    };
    // In the last row, adding ULONG(-1) to position 1 in 32 bits would wrap to 0, and the
    // following Next would deliver the first item again.
    const Case cases[] = {
        {kParts, S_OK, 1, S_FALSE},          // exactly to the end, then past it
        {kParts + 1, S_FALSE, 0, S_OK},      // past the end stops at the end
        {1, S_OK, ULONG(-1), S_FALSE},       // no wrap-around of the position
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        IEnumVARIANT* e = NewEnum();
        EXPECT_EQ(e->Skip(c.first), c.firstHr);
        EXPECT_EQ(e->Skip(c.second), c.secondHr);
        VARIANT v;
        VariantInit(&v);
        ULONG fetched = 99;
        // In all three rows the enumerator must now stand exactly at the end, with nothing to
        // deliver.
        EXPECT_EQ(e->Next(1, &v, &fetched), S_FALSE);
        EXPECT_EQ(fetched, 0u);
        e->Release();
    }
}

TEST_F(ContainedArray, ACloneStartsWhereItsSourceStandsAndMovesAlone) {
    IEnumVARIANT* e = NewEnum();
    ASSERT_EQ(e->Skip(1), S_OK);
    IEnumVARIANT* clone = nullptr;
    ASSERT_EQ(e->Clone(&clone), S_OK);
    EXPECT_EQ(e->Clone(nullptr), E_POINTER);

    VARIANT v;
    ASSERT_EQ(clone->Next(1, &v, nullptr), S_OK);
    EXPECT_EQ(PositionOf(v), 2);
    VariantClear(&v);
    ASSERT_EQ(clone->Next(1, &v, nullptr), S_OK);
    EXPECT_EQ(PositionOf(v), 3);
    VariantClear(&v);
    // The clone has already read items 2 and 3. The source still delivers 2, so the two do not
    // share a position.
    ASSERT_EQ(e->Next(1, &v, nullptr), S_OK);
    EXPECT_EQ(PositionOf(v), 2);
    VariantClear(&v);

    // Enumerators have reference counts of their own, unlike the items, so each reaches 0 while
    // the holder lives on.
    EXPECT_EQ(e->Release(), 0u);
    EXPECT_EQ(clone->Release(), 0u);
}

TEST_F(ContainedArray, AnEnumeratorKeepsTheOwnerAliveUntilReleased) {
    IEnumVARIANT* e = NewEnum();
    IUnknown* unknown = nullptr;
    ASSERT_EQ(e->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    // COM requires one stable IUnknown pointer per object, which clients compare to test identity.
    EXPECT_EQ(unknown, static_cast<IUnknown*>(e));
    unknown->Release();
    ITestParts* wrong = reinterpret_cast<ITestParts*>(0x1234);
    EXPECT_EQ(e->QueryInterface(IID_ITestParts, reinterpret_cast<void**>(&wrong)), E_NOINTERFACE);
    EXPECT_EQ(wrong, nullptr);

    m_parts->Release();
    m_parts = nullptr;
    m_holder->Release();
    m_holder = nullptr;
    EXPECT_EQ(g_tally.holdersDestroyed, 0);
    VARIANT v;
    ASSERT_EQ(e->Next(1, &v, nullptr), S_OK);
    EXPECT_EQ(PositionOf(v), 1);
    VariantClear(&v);
    // With the variant cleared, the enumerator's reference is the only thing keeping the holder
    // alive.
    EXPECT_EQ(g_tally.holdersDestroyed, 0);
    EXPECT_EQ(e->Release(), 0u);
    EXPECT_EQ(g_tally.holdersDestroyed, 1);
}

// A collection that is itself the outermost object and counts from 0, as
// the device list does: its count follows what its owner found, never past
// its capacity.
TEST(ContainedArrayFromZero, ItemsFollowTheCountThatIsSet) {
    g_tally = Tally{};
    CComObject<CTestParts<0>>* list = nullptr;
    ASSERT_EQ(CComObject<CTestParts<0>>::CreateInstance(&list), S_OK);
    list->AddRef();

    struct Case {
        LONG set;
        LONG count;
    };
    // SetCount clamps to the range 0 to kParts: 7 becomes 3 and -1 becomes 0. The final row raises
    // the count again, showing that items hidden by a lower count remain usable.
    for (const Case& c : {Case{2, 2}, Case{kParts + 4, kParts}, Case{-1, 0}, Case{kParts, kParts}}) {
        SCOPED_TRACE(c.set);
        list->SetCount(c.set);
        LONG count = -1;
        ASSERT_EQ(list->get_Count(&count), S_OK);
        EXPECT_EQ(count, c.count);
        // Probes one index beyond each end of the capacity, so slots that exist but lie past the
        // current count are covered too.
        for (LONG i = -1; i <= kParts; ++i) {
            ITestPart* part = nullptr;
            HRESULT hr = list->get_Item(i, &part);
            if (i >= 0 && i < c.count) {
                ASSERT_EQ(hr, S_OK) << i;
                // Index 0 holds position 1 here, because the position is numbered by slot and not
                // by the collection's base.
                EXPECT_EQ(PositionOf(part), i + 1);
                part->Release();
            } else {
                EXPECT_EQ(hr, E_FAIL) << i;
            }
        }
    }

    // An enumerator counts on the list itself.
    list->SetCount(2);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(list->get__NewEnum(&unknown), S_OK);
    // The remaining reference is the enumerator's. From here on list is kept alive by it alone.
    EXPECT_EQ(list->Release(), 1u);
    IEnumVARIANT* e = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e)), S_OK);
    unknown->Release();
    // The end is the count that was set, 2, not the capacity of 3, so one further step already
    // gives S_FALSE.
    EXPECT_EQ(e->Skip(2), S_OK);
    EXPECT_EQ(e->Skip(1), S_FALSE);
    EXPECT_EQ(g_tally.finalReleases, 0);
    e->Release();
    // All slots are released with the list, including the third, which the count had left out.
    EXPECT_EQ(g_tally.finalReleases, kParts);
}

}  // namespace

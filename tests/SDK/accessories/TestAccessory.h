/*
 * Gives the tests two COM classes built on the shared accessory templates. Each class passes
 * itself to its template as an argument, supplies the constants and hooks the template is written
 * against, and hands out its member blocks through accessors that return references.
 * CTestAccessory also inherits TestAccessoryState, whose hooks put what they are given into plain
 * public fields, so a test can read afterwards what reached the accessory. CTestTurret has no such
 * record and adds a turret block beside its scope block. Both classes take their constants, stub
 * members and range table from the same definitions, so a change to one of these reaches both.
 */
#pragma once
// A small accessory class on the framework for its tests: a volume-type
// accessory with probe number 9 (simulated digit at position 3), a range
// probe, type numbers 1 and 2 accepted, and status lines
// "DEVICE VALUE: TEST ISMOUNTED %d" and "DEVICE VALUE: TEST VALUE %d".
#include <string>
#include <vector>

#include "SDK/accessories/ScopeAccessoryMembersImpl.h"
#include "SDK/accessories/TurretAccessoryImpl.h"
#include "SDK/core/OrvekQmLib.h"

namespace qm::test {

inline constexpr CLSID CLSID_TestAccessory = qm::MakeGuid("6D0F3C2A-8E51-4B7A-9C1E-2F4A7B3D5E60");

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// The members whose shape belongs to each class, answered E_NOTIMPL here.
#define QM_TEST_ACCESSORY_CLASS_MEMBERS                                        \
    HRESULT STDMETHODCALLTYPE get__Value(LONG*) override { return E_NOTIMPL; } \
    HRESULT STDMETHODCALLTYPE put__Value(LONG) override { return E_NOTIMPL; }

// Both classes below build their scope members from this one table.
inline const ScopeMemberRanges kTestRanges = {{0, 0, 100, 1}, {0, -100000, 100000, 1}, {100, -100000, 100000, 1},
                                              {1, 1, 1000, 1}};

// What the tests watch: the mount state with its events, the type and range
// the probe recorded, the value lines seen.
struct TestAccessoryState {
    // Counts the mount stores that were asked to fire; a silent store leaves it alone.
    int mountEvents = 0;
    // Starts at -1, which ClassifyMountType calls Unknown, so a recorded type 0 can be told from
    // nothing recorded yet.
    long mountType = -1;
    // Holds the whole text of each accepted reply, not the parsed numbers.
    std::vector<std::string> ranges;
    std::vector<std::string> valueLines;
    int links = 0;

    // Type 0 is not mounted, 1 and 2 are mounted, and any other number, negative ones included, is
    // unknown.
    MountKind ClassifyMountType(long type) {
        if (type == 0) return MountKind::NotMounted;
        return type == 1 || type == 2 ? MountKind::Mounted : MountKind::Unknown;
    }
    void RecordMountType(long type) { mountType = type; }
    // "9:lo,hi,step" with three numbers.
    bool ApplyRangeReply(const std::string& reply) {
        long lo = 0, hi = 0, step = 0;
        // The count must be exactly 3: "9:0,100" converts two numbers and is refused, and so is an
        // empty reply. %ld skips blanks before a number, so the probe's own "9: 0, 100, 1" is
        // accepted. Text after the third number is ignored.
        if (std::sscanf(reply.c_str(), "9:%ld,%ld,%ld", &lo, &hi, &step) != 3) return false;
        ranges.push_back(reply);
        return true;
    }
    void AfterLink() { ++links; }
    void OnValueLine(const std::string& line) { valueLines.push_back(line); }
};

#define QM_TEST_ACCESSORY_CONSTANTS                                                                  \
    static constexpr EnumAccessory kAccessoryType = AccessoryZDrive;                                 \
    static constexpr const char* kAccessoryName = "Test Accessory";                                  \
    static constexpr const char* kClassName = "CTestAccessory";                                      \
    static constexpr MountProbeInfo kMountProbe{9, 3, "DEVICE VALUE: TEST ISMOUNTED", "9: 0, 100, 1", \
                                                "rIFB9 command error [%s]"};

class CTestAccessory : public CComObjectRootEx<CComMultiThreadModel>,
                       public CComCoClass<CTestAccessory, &CLSID_TestAccessory>,
                       public ISupportErrorInfoImpl<&IID_IVolumeAccessory>,
                       public IScopeAccessoryMembersImpl<CTestAccessory, IVolumeAccessory, &IID_IVolumeAccessory>,
                       public TestAccessoryState {
public:
    BEGIN_COM_MAP(CTestAccessory)
        COM_INTERFACE_ENTRY(IVolumeAccessory)
        COM_INTERFACE_ENTRY(IScopeAccessory)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()
    QM_TEST_ACCESSORY_CONSTANTS
    using Base = IScopeAccessoryMembersImpl<CTestAccessory, IVolumeAccessory, &IID_IVolumeAccessory>;
    const char* UnitText() { return "um"; }
    CScopeAccessoryMembers& ScopeMembers() { return m_scope; }
    // Hides the base version. The explicit Base:: call is needed, since an unqualified one would
    // call this method again without end. The state is stored before the event is counted.
    void StoreMountState(EnumStatus state, bool fire) {
        Base::StoreMountState(state, fire);
        if (fire) ++mountEvents;
    }

    using TestAccessoryState::AfterLink;
    using TestAccessoryState::ApplyRangeReply;
    using TestAccessoryState::ClassifyMountType;
    using TestAccessoryState::OnValueLine;
    using TestAccessoryState::RecordMountType;

    QM_TEST_ACCESSORY_CLASS_MEMBERS
    HRESULT STDMETHODCALLTYPE Increase() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Decrease() override { return E_NOTIMPL; }

    // Bases are constructed before members, so the interface pointer taken from this already
    // refers to a constructed base.
    CScopeAccessoryMembers m_scope{static_cast<IVolumeAccessory*>(this), kTestRanges};
};

class CTestTurret : public CComObjectRootEx<CComMultiThreadModel>,
                    public CComCoClass<CTestTurret, &CLSID_TestAccessory>,
                    public ITurretAccessoryImpl<CTestTurret, ITurretAccessory, &IID_ITurretAccessory,
                                                AccessoryNosepiece, 'R'> {
public:
    BEGIN_COM_MAP(CTestTurret)
        COM_INTERFACE_ENTRY(ITurretAccessory)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    QM_TEST_ACCESSORY_CONSTANTS

    CScopeAccessoryMembers& ScopeMembers() { return m_scope; }
    CTurretMembers& TurretMembers() { return m_turret; }

    QM_TEST_ACCESSORY_CLASS_MEMBERS

    CScopeAccessoryMembers m_scope{static_cast<ITurretAccessory*>(this), kTestRanges};
    // Declared after m_scope, so it is constructed second and destroyed first.
    CTurretMembers m_turret{static_cast<ITurretAccessory*>(this), 5};
};
#pragma GCC diagnostic pop

}  // namespace qm::test

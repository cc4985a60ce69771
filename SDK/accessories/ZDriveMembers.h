#pragma once
// The descriptors of the Z drive's parameter members: the ranges of the five
// every accessory has (Value, LowerLimit, UpperLimit, ValuePerUnit,
// IsMounted), then the drive's own fourteen in the order the object builds
// them, each with its name, the DISPID of its hidden typed property, its
// flags and its range or enumeration table.
#include <span>

#include "SDK/accessories/ScopeAccessoryMembers.h"
#include "SDK/core/QelParamDescriptors.h"

namespace qm::zdrive {

extern const ScopeMemberRanges kScopeRanges;

// The drive's own members, in construction order.
enum Member {
    kPosition,
    kSpeed,
    kTolerance,
    kLimitation,
    kSoftwareLowerLimit,
    kSoftwareUpperLimit,
    kIsZEscape,
    kZDriveType,
    kAfStatus,
    kAf,
    kAfOffset,
    kIsAfSearch,
    kAfOffsetMode,
    kAfSearchMode,
    kMemberCount
};

// One member's descriptor and its table: exactly one of the three is set.
struct MemberDescriptor {
    QelParamInfo info;
    const QelRangeInfo<LONG>* longRange;
    const QelRangeInfo<double>* doubleRange;
    const QelEnumItem* items;
};

std::span<const MemberDescriptor, kMemberCount> MemberDescriptors();

inline const MemberDescriptor& DescriptorOf(Member member) { return MemberDescriptors()[member]; }

}  // namespace qm::zdrive

/*
 * Supplies the constant tables from which the Z drive's parameter members are described: starting
 * values and bounds for the common members, and one row for each of the drive's own. DescriptorOf
 * uses a Member value as an index into the rows, so their order must match that enumeration; a
 * swap would compile and give members each other's names and DISPIDs.
 */
#include "SDK/accessories/ZDriveMembers.h"

#include <array>

#include "SDK/core/QelParamEnumTables.h"

namespace qm::zdrive {

namespace {

using namespace QelParamFlags;
// Get through the owner; the owner sets the value.
constexpr uint32_t kReadOnly = ForwardGet | ReadOnly;
// Get and put through the owner.
constexpr uint32_t kForwarded = ForwardGet | ForwardPut;
// Get through the owner; a put stays in the member.
constexpr uint32_t kGetForwarded = ForwardGet;
// Speed's word carries one more bit, which nothing reads.
constexpr uint32_t kSpeedFlags = kForwarded | 0x40000;

constexpr QelParamInfo Info(const char* name, int32_t dispId, uint32_t flags) {
    return {name, nullptr, 0.0, 1.0, nullptr, dispId, flags, nullptr};
}

constexpr QelRangeInfo<double> kPositionRange{0.0, -18500.0, 1000.0, 0.05};
// The fields are starting value, lowest, highest and step. Each software limit starts at its own
// end of the travel, so at first neither cuts anything off.
constexpr QelRangeInfo<LONG> kSoftwareLowerRange{-20000, -20000, 380000, 1};
constexpr QelRangeInfo<LONG> kSoftwareUpperRange{380000, -20000, 380000, 1};
constexpr QelRangeInfo<LONG> kAfOffsetRange{0, -181, 181, 1};

// Keeps the address of range, so pass a constant that lives as long as the table, not a temporary.
constexpr MemberDescriptor Long(const char* name, int32_t dispId, uint32_t flags, const QelRangeInfo<LONG>& range) {
    return {Info(name, dispId, flags), &range, nullptr, nullptr};
}
constexpr MemberDescriptor Enum(const char* name, int32_t dispId, uint32_t flags, const QelEnumItem* items) {
    return {Info(name, dispId, flags), nullptr, nullptr, items};
}

const std::array<MemberDescriptor, kMemberCount> kDescriptors{{
    {Info("Position", 0xCB, kGetForwarded), nullptr, &kPositionRange, nullptr},
    Enum("Speed", 0xCD, kSpeedFlags, kEnumSpeedItems),
    Enum("Tolerance", 0xCF, kForwarded, kEnumToleranceItems),
    Enum("Limitation", 0xD1, kReadOnly, kEnumLimitationItems),
    Long("SoftwareLowerLimit", 0xE3, kForwarded, kSoftwareLowerRange),
    Long("SoftwareUpperLimit", 0xE5, kForwarded, kSoftwareUpperRange),
    Enum("IsZEscape", 0xE7, kForwarded, kEnumStatusZEscapeItems),
    Enum("ZDriveType", 0xE9, kReadOnly, kEnumZDriveTypeItems),
    Enum("AfStatus", 0x1D3, kReadOnly, kEnumAfStatusItems),
    Enum("AF", 0x1D5, kForwarded, kEnumAfItems),
    Long("AfOffset", 0x1DB, kForwarded, kAfOffsetRange),
    Enum("IsAfSearch", 0x1DD, kReadOnly, kEnumStatusAfSearchItems),
    Enum("AfOffsetMode", 0x1DF, kForwarded, kEnumStatusAfOffsetModeItems),
    Enum("AfSearchMode", 0x1E1, kReadOnly, kEnumSearchModeItems),
}};

}  // namespace

// LowerLimit and UpperLimit start at Value's own bounds, so change them together. With 20 pulses
// per unit, one pulse is 0.05 micrometres, the step in kPositionRange.
const ScopeMemberRanges kScopeRanges = {
    {0, -20000, 380000, 1},        // Value
    {-20000, -999999, 999999, 1},  // LowerLimit
    {380000, -999999, 999999, 1},  // UpperLimit
    {20, -999999, 999999, 1},      // ValuePerUnit
};

std::span<const MemberDescriptor, kMemberCount> MemberDescriptors() { return kDescriptors; }

}  // namespace qm::zdrive

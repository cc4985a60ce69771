#pragma once
// The descriptor of an accessory's own parameter member: its name and the
// DISPID of its hidden typed property, no unit, format or description,
// offset 0 and scale 1, and one of the flag words accessories use.
#include "SDK/core/QelParamDescriptors.h"

namespace qm::sdk {

// Get through the owner; the owner sets the value.
inline constexpr uint32_t kMemberReadOnly = QelParamFlags::ForwardGet | QelParamFlags::ReadOnly;
// Get and put through the owner.
inline constexpr uint32_t kMemberForwarded = QelParamFlags::ForwardGet | QelParamFlags::ForwardPut;
// Get through the owner; a put stays in the member.
inline constexpr uint32_t kMemberGetForwarded = QelParamFlags::ForwardGet;

constexpr QelParamInfo MemberInfo(const char* name, int32_t dispId, uint32_t flags, const char* unit = nullptr) {
    return {name, unit, 0.0, 1.0, nullptr, dispId, flags, nullptr};
}

}  // namespace qm::sdk

#pragma once
// The members of every ORVEKQMLib interface as data: kind, DISPID and name
// in vtable order, taken from the same lists that declare the interfaces.
// The type library and IDispatch are served from these lists.
#include <span>
#include <string_view>

#include "SDK/core/OrvekQmInterfaces.h"

namespace qm::sdk {

enum class MemberKind { Get, Put, Method };

struct InterfaceMember {
    MemberKind kind;
    bool dispatchable;  // every member is, records as VT_RECORD
    DISPID dispid;
    const char* name;
};

struct InterfaceMembers {
    const char* name;
    const char* base;  // "IDispatch" for the first level
    std::span<const InterfaceMember> members;  // own members only, in slot order
};

// Every dual interface (bases first), then the two event interfaces.
std::span<const InterfaceMembers> OrvekQmInterfaceMembers();

// One interface by name; nullptr when the library has none of that name.
const InterfaceMembers* FindOrvekQmInterface(std::string_view name);

}  // namespace qm::sdk

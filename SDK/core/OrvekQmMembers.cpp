/*
 * Turns the interface lists into static tables that can be read at run time. Each list entry
 * becomes one InterfaceMember, the entries of an interface form its array, and kInterfaces joins
 * these arrays to the names of the interface and its base. Both functions hand out views of this
 * constant data, so there is nothing to free.
 */
#include "SDK/core/OrvekQmMembers.h"

namespace qm::sdk {
namespace {

#define QM_MEMBER_KIND_GET MemberKind::Get, true
#define QM_MEMBER_KIND_PUT MemberKind::Put, true
#define QM_MEMBER_KIND_METHOD MemberKind::Method, true
#define QM_MEMBER_KIND_METHODRET MemberKind::Method, true
#define QM_MEMBER_KIND_RECGET MemberKind::Get, true
#define QM_MEMBER_KIND_RECPUT MemberKind::Put, true
#define QM_MEMBER_KIND_RECMETHOD MemberKind::Method, true
// The kind macro supplies two initializers, the kind and the dispatchable flag; Interface and
// params are not used here.
#define QM_MEMBER_ENTRY(Interface, kind, dispid, name, params) {QM_MEMBER_KIND_##kind, dispid, #name},

// An empty list still needs an array; the sentinel is cut off below.
#define QM_MEMBER_ARRAY(Interface, Base)                                                         \
    const InterfaceMember k##Interface[] = {QM_MEMBERS_##Interface(QM_MEMBER_ENTRY){MemberKind::Method, false, 0, nullptr}};
QM_ORVEKQM_INTERFACES(QM_MEMBER_ARRAY)
QM_ORVEKQM_EVENT_INTERFACES(QM_MEMBER_ARRAY)

#define QM_INTERFACE_ENTRY(Interface, Base) \
    {#Interface, #Base, std::span<const InterfaceMember>(k##Interface, std::size(k##Interface) - 1)},
const InterfaceMembers kInterfaces[] = {
    QM_ORVEKQM_INTERFACES(QM_INTERFACE_ENTRY) QM_ORVEKQM_EVENT_INTERFACES(QM_INTERFACE_ENTRY)};

}  // namespace

std::span<const InterfaceMembers> OrvekQmInterfaceMembers() { return kInterfaces; }

const InterfaceMembers* FindOrvekQmInterface(std::string_view name) {
    for (const auto& i : kInterfaces)
        if (name == i.name) return &i;
    return nullptr;
}

}  // namespace qm::sdk

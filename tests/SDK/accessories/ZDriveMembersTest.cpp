#include "SDK/accessories/ZDriveMembers.h"

#include <gtest/gtest.h>

#include <string>

#include "SDK/core/OrvekQmDispatch.h"
#include "platform/base/CodePage.h"

namespace qm::zdrive {
namespace {

// The interface member of IZDrive (or a base) with that name and kind.
const DispMember* FindMember(const std::string& name, WORD kind) {
    for (const DispInterfaceInfo* info = sdk::OrvekQmDispatchOf<IZDrive>(); info != nullptr; info = info->base)
        for (const DispMember& member : info->members)
            if (member.kind == kind && ToUtf8(member.name) == name) return &member;
    return nullptr;
}

// Every descriptor forwards to the hidden typed property of its name, whose
// type fits the member's table, and its public VARIANT property is one below.
TEST(ZDriveMembersTest, DescriptorsNameTheirHiddenPropertiesByDispid) {
    for (const MemberDescriptor& d : MemberDescriptors()) {
        const std::string name = d.info.Name;
        SCOPED_TRACE(name);
        const DispMember* hidden = FindMember("_" + name, DISPATCH_PROPERTYGET);
        ASSERT_NE(hidden, nullptr);
        EXPECT_EQ(hidden->dispid, d.info.DispId);
        const DispMember* visible = FindMember(name, DISPATCH_PROPERTYGET);
        ASSERT_NE(visible, nullptr);
        EXPECT_EQ(visible->dispid, d.info.DispId - 1);
        EXPECT_EQ(visible->result, VT_VARIANT);

        EXPECT_EQ((d.longRange != nullptr) + (d.doubleRange != nullptr) + (d.items != nullptr), 1);
        EXPECT_EQ(hidden->result, d.doubleRange ? VT_R8 : VT_I4);
        // A member whose put is forwarded needs a hidden put to forward to.
        if (d.info.Flags & QelParamFlags::ForwardPut) {
            EXPECT_NE(FindMember("_" + name, DISPATCH_PROPERTYPUT), nullptr);
        }
        EXPECT_EQ(d.info.Unit, nullptr);
        EXPECT_EQ(d.info.Format, nullptr);
        EXPECT_EQ(d.info.Offset, 0.0);
        EXPECT_EQ(d.info.Scale, 1.0);
    }
}

// Enumeration defaults are values of their own tables, and range defaults
// lie within their ranges.
TEST(ZDriveMembersTest, DefaultsLieWithinTheirTables) {
    for (const MemberDescriptor& d : MemberDescriptors()) {
        SCOPED_TRACE(d.info.Name);
        if (d.longRange != nullptr) {
            EXPECT_LE(d.longRange->Lower, d.longRange->Default);
            EXPECT_GE(d.longRange->Upper, d.longRange->Default);
        }
        if (d.items) {
            const QelEnumItem* end = d.items;
            while (end->Text != nullptr) ++end;
            bool listed = false;
            for (const QelEnumItem* item = d.items; item != end; ++item) listed = listed || item->Value == end->Value;
            EXPECT_TRUE(listed) << end->Value;
        }
    }
}

}  // namespace
}  // namespace qm::zdrive

#pragma once
// The static descriptors from which an accessory builds its parameter
// members: one QelParamInfo per member, followed by the member's range
// (QelRangeInfo) or enumeration table (QelEnumItem array). Declaring a member
// is a row of data:
//
//   const QelParamInfo kSpeedInfo = {"Speed", nullptr, 0.0, 1.0, nullptr, 0xC5, 0x18000, nullptr};
//   const QelEnumItem kSpeedItems[] = {{-1, "Status Unknown"}, ..., {1, nullptr}};
//   CQelParMemTypedEnum<EnumSpeed> m_speed{this, kSpeedInfo, kSpeedItems};
#include "platform/base/Types.h"

struct QelParamInfo {
    const char* Name;         // the property name ("Value", "LowerLimit", ...)
    const char* Unit;         // appended to displayed values; null: none
    double Offset;            // display value = raw * Scale + Offset
    double Scale;
    const char* Format;       // printf format of floating-point display; null: none
    int32_t DispId;           // the owner's hidden typed property; the public one is DispId - 1
    uint32_t Flags;           // initial flag word (QelParamFlags)
    const char* Description;  // null: none
};

// Default, lower bound, upper bound and step of a range member.
template <class T>
struct QelRangeInfo {
    T Default;
    T Lower;
    T Upper;
    T Step;
};

// One value/text pair of an enumeration member. A table ends with an item
// whose Text is null; that item's Value is the member's default value.
struct QelEnumItem {
    int32_t Value;
    const char* Text;
};

// The bits of a member's flag word. The lock bits come only from a
// descriptor; no method sets them.
namespace QelParamFlags {
inline constexpr uint32_t LimitRange = 0x1;
inline constexpr uint32_t LimitEnumeration = 0x2;
inline constexpr uint32_t LimitMask = 0x3;
inline constexpr uint32_t TypeFixed = 0x4;
inline constexpr uint32_t UnitFlag = 0x8;
inline constexpr uint32_t ReadOnly = 0x10;
inline constexpr uint32_t LockLimitation = 0x20;
inline constexpr uint32_t LockType = 0x40;
inline constexpr uint32_t LockMaximum = 0x80;
inline constexpr uint32_t LockMinimum = 0x100;
inline constexpr uint32_t LockStep = 0x200;
inline constexpr uint32_t LockEnumeration = 0x400;
inline constexpr uint32_t LockEnumerationToo = 0x400000;
inline constexpr uint32_t LockUnit = 0x800;
inline constexpr uint32_t LockScale = 0x1000;
inline constexpr uint32_t LockFormat = 0x2000;
inline constexpr uint32_t LockAll = 0x7FF0;  // 0x10-0x4000: Reset refuses when all are set
inline constexpr uint32_t ForwardPut = 0x8000;
inline constexpr uint32_t ForwardGet = 0x10000;
inline constexpr uint32_t Flagged = 0x200000;
}  // namespace QelParamFlags

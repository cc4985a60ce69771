#pragma once
// What the ORVEKQMLib type library declares beyond the C++ types: its block,
// the inheritance and attributes of each interface, each coclass with its
// default and source interface, and the enumerations and records with their
// GUIDs. The enumerations and records come from OrvekQmTypeList.h, as the
// C++ types do; OrvekQmTypeLibInfo.h builds the registered library from
// these tables.
#include <cstddef>
#include <span>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmTypes.h"

namespace qm::sdk {

struct TypeLibBlock {
    const char* name;
    GUID libid;
    WORD majorVersion;
    WORD minorVersion;
    LCID locale;
    const char* helpString;
};

// Every interface is dual (dual, OLE-automation, dispatchable).
struct TypeLibInterface {
    const char* name;
    IID iid;
    const char* base;
    bool hidden;
    const char* helpString;
};

// Pure dispatch interfaces through which the SDK fires its events.
struct TypeLibEventInterface {
    const char* name;
    IID iid;
    const char* helpString;
};

struct TypeLibCoClass {
    const char* name;
    CLSID clsid;
    const char* defaultInterface;
    const char* sourceInterface;  // nullptr: none
    const char* helpString;
};

struct TypeLibEnumMember {
    const char* name;
    int32_t value;
};

struct TypeLibEnum {
    const char* name;
    GUID guid;
    std::span<const TypeLibEnumMember> members;
};

enum class TypeLibFieldType { I4, R8, Bstr, Record };

struct TypeLibRecordField {
    const char* name;
    TypeLibFieldType type;
    const char* recordName;  // for TypeLibFieldType::Record
    size_t offset;           // in the C++ struct (pointers are 8 bytes here)
};

struct TypeLibRecord {
    const char* name;
    GUID guid;
    size_t size;
    std::span<const TypeLibRecordField> fields;
};

const TypeLibBlock& OrvekQmLibraryBlock();
std::span<const TypeLibInterface> OrvekQmInterfaces();
std::span<const TypeLibEventInterface> OrvekQmEventInterfaces();
std::span<const TypeLibCoClass> OrvekQmCoClasses();
// The enumerations with a GUID, then the error enumeration, which has none.
std::span<const TypeLibEnum> OrvekQmEnums();
const TypeLibEnum& OrvekQmErrorEnum();
std::span<const TypeLibRecord> OrvekQmRecords();

}  // namespace qm::sdk

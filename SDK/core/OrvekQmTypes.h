#pragma once
// Enumerations, records and error codes of the ORVEKQMLib type library.
// Every enumeration is a 32-bit signed value, as the library declares it;
// record fields of the library's `long` type are 32-bit (LONG).
#include "SDK/core/OrvekQmTypeList.h"
#include "platform/base/Types.h"
#include "platform/com/Bstr.h"
#include "platform/com/Guid.h"

#define QM_ORVEKQM_ENUM_CONSTANT(name, value) name = value,
#define QM_ORVEKQM_ENUM_DECLARE(E, guid) \
    enum E : int32_t { QM_ENUM_##E(QM_ORVEKQM_ENUM_CONSTANT) };
QM_ORVEKQM_ENUMS(QM_ORVEKQM_ENUM_DECLARE)

// The SDK's own failure codes as the library publishes them (device base
// 0xE00A0000). Objects other than the device return the same low word under
// 0xE0000000 (see ErrorResult.h).
enum Enum_OrvekQmError : int32_t { QM_ENUM_Enum_OrvekQmError(QM_ORVEKQM_ENUM_CONSTANT) };
#undef QM_ORVEKQM_ENUM_DECLARE
#undef QM_ORVEKQM_ENUM_CONSTANT

#define QM_ORVEKQM_RECORD_FIELD(R, type, name) type name;
#define QM_ORVEKQM_RECORD_DECLARE(R, guid) \
    struct R {                             \
        QM_RECORD_##R(QM_ORVEKQM_RECORD_FIELD, R) \
    };
QM_ORVEKQM_RECORDS(QM_ORVEKQM_RECORD_DECLARE)
#undef QM_ORVEKQM_RECORD_DECLARE

// Each record travels through IDispatch as VT_RECORD under its GUID.
#define QM_ORVEKQM_RECORD_GUID(R, guid)                     \
    template <>                                             \
    struct qm::RecordGuid<R> {                              \
        static constexpr GUID value = qm::MakeGuid(guid);   \
    };
QM_ORVEKQM_RECORDS(QM_ORVEKQM_RECORD_GUID)
#undef QM_ORVEKQM_RECORD_GUID
#undef QM_ORVEKQM_RECORD_FIELD

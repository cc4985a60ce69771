/*
 * Builds the description of the type library on the first call and returns the same object
 * afterwards. The Builder constructor walks the library tables, widens their texts and gathers
 * interface attributes, enumerations, records and classes, then fills m_info from these
 * collections. The result points to strings and IIDs that the Builder holds, so the Builder has to
 * live as long as the result is used; a function-local static sees to that.
 */
#include "SDK/core/OrvekQmTypeLibInfo.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "SDK/core/OrvekQmDispatch.h"
#include "SDK/core/OrvekQmLibrary.h"

namespace qm::sdk {
namespace {

constexpr WORD kDualFlags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;

// The tables' texts are ASCII.
std::u16string Wide(const char* text) { return std::u16string(text, text + std::strlen(text)); }

class Builder {
public:
    Builder() {
        for (const TypeLibInterface& i : OrvekQmInterfaces())
            m_attributes.push_back({i.iid, WORD(kDualFlags | (i.hidden ? TYPEFLAG_FHIDDEN : 0)), Keep(i.helpString)});
        for (const TypeLibEventInterface& i : OrvekQmEventInterfaces())
            m_attributes.push_back({i.iid, TYPEFLAG_FDISPATCHABLE, Keep(i.helpString)});

        for (const TypeLibEnum& e : OrvekQmEnums()) AddEnum(e);
        AddEnum(OrvekQmErrorEnum());

        // Growing a deque at its end leaves references to earlier elements valid, so the field
        // lists of finished records stay where they are.
        for (const TypeLibRecord& r : OrvekQmRecords()) {
            std::vector<TypeLibField>& fields = m_fields.emplace_back();
            for (const TypeLibRecordField& f : r.fields)
                fields.push_back({Keep(f.name), VarType(f.type), ULONG(f.offset),
                                  f.type == TypeLibFieldType::Record ? Keep(f.recordName) : nullptr});
            m_records.push_back({r.guid, Keep(r.name), ULONG(r.size), Alignment(r), fields});
        }

        // A class may have no source interface. Null is tested before the lookup because Iid
        // compares the name as a string_view, which must not be built from null.
        for (const TypeLibCoClass& c : OrvekQmCoClasses())
            m_coclasses.push_back({c.clsid, Keep(c.name), Iid(c.defaultInterface),
                                   c.sourceInterface != nullptr ? Iid(c.sourceInterface) : nullptr, Keep(c.helpString)});

        // This comes last: the collections are complete here, and a vector that grew afterwards
        // could move its elements.
        const TypeLibBlock& block = OrvekQmLibraryBlock();
        m_info.libid = block.libid;
        m_info.major = block.majorVersion;
        m_info.minor = block.minorVersion;
        m_info.name = Keep(block.name);
        m_info.doc = Keep(block.helpString);
        m_info.lcid = block.locale;
        m_info.types = kOrvekQmDispatchInfos;
        m_info.interfaceAttributes = m_attributes;
        m_info.enums = m_enums;
        m_info.records = m_records;
        m_info.coclasses = m_coclasses;
    }

    const TypeLibInfo& Info() const { return m_info; }

private:
    // Returns a wide copy with a stable address. A vector would move its strings when it grows,
    // and short ones keep their text inside the string object, so earlier pointers would dangle.
    // Null stays null.
    const OLECHAR* Keep(const char* text) {
        if (text == nullptr) return nullptr;
        return m_strings.emplace_back(Wide(text)).c_str();
    }
    void AddEnum(const TypeLibEnum& e) {
        std::vector<TypeLibConstant>& constants = m_constants.emplace_back();
        for (const TypeLibEnumMember& m : e.members) constants.push_back({Keep(m.name), LONG(m.value)});
        m_enums.push_back({e.guid, Keep(e.name), constants});
    }
    // The IID of the interface or event interface of that name.
    const IID* Iid(const char* name) {
        for (const TypeLibInterface& i : OrvekQmInterfaces())
            if (std::string_view(i.name) == name) return &m_iids.emplace_back(i.iid);
        for (const TypeLibEventInterface& i : OrvekQmEventInterfaces())
            if (std::string_view(i.name) == name) return &m_iids.emplace_back(i.iid);
        return nullptr;
    }
    static VARTYPE VarType(TypeLibFieldType type) {
        switch (type) {
            case TypeLibFieldType::I4: return VT_I4;
            case TypeLibFieldType::R8: return VT_R8;
            case TypeLibFieldType::Bstr: return VT_BSTR;
            case TypeLibFieldType::Record: return VT_USERDEFINED;
        }
        return VT_EMPTY;
    }
    // A record is aligned like its strictest field. For FilterBlockData on a 64-bit build, the
    // BSTR inside ElementData gives 8 and the LONGs of CompositionData give 4, so the result is 8.
    static WORD Alignment(const TypeLibRecord& record) {
        size_t alignment = 1;
        for (const TypeLibRecordField& f : record.fields) {
            switch (f.type) {
                case TypeLibFieldType::I4: alignment = std::max(alignment, alignof(LONG)); break;
                case TypeLibFieldType::R8: alignment = std::max(alignment, alignof(double)); break;
                case TypeLibFieldType::Bstr: alignment = std::max(alignment, alignof(BSTR)); break;
                case TypeLibFieldType::Record:
                    // The recursion ends because a record held by value cannot contain itself.
                    for (const TypeLibRecord& inner : OrvekQmRecords())
                        if (std::string_view(inner.name) == f.recordName)
                            alignment = std::max(alignment, size_t(Alignment(inner)));
                    break;
            }
        }
        return WORD(alignment);
    }

    std::deque<std::u16string> m_strings;
    std::deque<IID> m_iids;
    std::vector<TypeLibInterfaceAttributes> m_attributes;
    std::deque<std::vector<TypeLibConstant>> m_constants;
    std::vector<TypeLibEnumInfo> m_enums;
    std::deque<std::vector<TypeLibField>> m_fields;
    std::vector<TypeLibRecordInfo> m_records;
    std::vector<TypeLibCoClassInfo> m_coclasses;
    TypeLibInfo m_info{};
};

}  // namespace

const TypeLibInfo& OrvekQmTypeLibInfo() {
    static const Builder builder;
    return builder.Info();
}

}  // namespace qm::sdk

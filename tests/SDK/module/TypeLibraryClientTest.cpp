// The registered ORVEKQMLib library as an automation client browses it:
// loaded by its LIBID from the registry after the module registered itself,
// then walked through ITypeLib and ITypeInfo alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmLibrary.h"
#include "platform/base/Utf.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/TypeLib.h"

#include "tests/SDK/module/RegisteredModule.h"
namespace {

// Takes over the string: it is converted to UTF-8 and then freed, so the caller must not use it
// again. A null pointer becomes the text <null>, which keeps a missing name or help text apart
// from an empty one in a failure message; SysFreeString accepts null.
std::string Take(BSTR text) {
    std::string result = text != nullptr ? qm::utf::Utf16ToUtf8(text) : std::string("<null>");
    SysFreeString(text);
    return result;
}

// Without a member id this gives the name of the type itself, with one the name of that member.
// The outputs passed as null are the ones not wanted.
std::string NameOf(ITypeInfo* info, MEMBERID memid = MEMBERID_NIL) {
    BSTR name = nullptr;
    EXPECT_EQ(info->GetDocumentation(memid, &name, nullptr, nullptr, nullptr), S_OK);
    return Take(name);
}

std::string DocOf(ITypeInfo* info) {
    BSTR doc = nullptr;
    EXPECT_EQ(info->GetDocumentation(MEMBERID_NIL, nullptr, &doc, nullptr, nullptr), S_OK);
    return Take(doc);
}

// The attributes a client reads first, copied out of the library's block.
TYPEATTR AttrOf(ITypeInfo* info) {
    TYPEATTR* attr = nullptr;
    EXPECT_EQ(info->GetTypeAttr(&attr), S_OK);
    // On failure the callers get a zeroed block and can go on to their own checks instead of
    // reading through a null pointer.
    if (attr == nullptr) return {};
    // The copy is made before the block is handed back. Its plain values stay good afterwards, but
    // pointers inside it must not be followed.
    TYPEATTR copy = *attr;
    info->ReleaseTypeAttr(attr);
    return copy;
}

class RegisteredTypeLibrary : public ::testing::Test {
protected:
    // Registration comes first, because LoadRegTypeLib finds the library through the registry. The
    // types are then indexed by name for the tests.
    void SetUp() override {
        // A fatal failure inside Load would end Load alone; this wrapper makes it end SetUp as
        // well.
        ASSERT_NO_FATAL_FAILURE(m_module.Load());
        ASSERT_EQ(LoadRegTypeLib(LIBID_ORVEKQMLib, 1, 0, 1033, &lib), S_OK);
        for (UINT i = 0, n = lib->GetTypeInfoCount(); i < n; ++i) {
            ITypeInfo* info = nullptr;
            ASSERT_EQ(lib->GetTypeInfo(i, &info), S_OK);
            // A second type of the same name would replace the first, leaving the map smaller than
            // the library. The first test compares the two sizes to notice that.
            types[NameOf(info)] = info;
        }
    }
    void TearDown() override {
        // Still null when SetUp failed before the library was loaded.
        if (lib) lib->Release();
    }
    // Gives a borrowed pointer, or null for an unknown name, which callers check. It uses find
    // because indexing the map would add an empty entry and change the size that the first test
    // counts.
    ITypeInfo* Type(const std::string& name) {
        auto found = types.find(name);
        return found != types.end() ? found->second : nullptr;
    }
    // name = value of every constant of an enumeration, in order.
    std::vector<std::pair<std::string, LONG>> Constants(ITypeInfo* info) {
        std::vector<std::pair<std::string, LONG>> result;
        const TYPEATTR attr = AttrOf(info);
        for (UINT i = 0; i < attr.cVars; ++i) {
            VARDESC* var = nullptr;
            EXPECT_EQ(info->GetVarDesc(i, &var), S_OK);
            if (var == nullptr) break;
            // The kind is checked before the value is used: lpvarValue shares its storage with the
            // instance offset and holds a value for constants alone.
            EXPECT_EQ(var->varkind, VAR_CONST);
            EXPECT_EQ(var->lpvarValue->vt, VT_I4);
            BSTR name = nullptr;
            UINT count = 0;
            EXPECT_EQ(info->GetNames(var->memid, &name, 1, &count), S_OK);
            EXPECT_EQ(count, 1u);
            // Name and value are both copied out before the descriptor is released on the next
            // line.
            result.emplace_back(Take(name), var->lpvarValue->lVal);
            info->ReleaseVarDesc(var);
        }
        return result;
    }

    ITypeLib* lib = nullptr;
    std::map<std::string, ITypeInfo*> types;

private:
    // Being a member, the module is unloaded when the fixture is destroyed, which is after
    // TearDown has released the library.
    qm::test::RegisteredModule m_module;
};

TEST_F(RegisteredTypeLibrary, NamesItselfWithItsLocaleAndHoldsEveryType) {
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, LIBID_ORVEKQMLib);
    EXPECT_EQ(attr->lcid, 1033u);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    lib->ReleaseTLibAttr(attr);
    BSTR name = nullptr, doc = nullptr;
    // Index -1 asks for the library's own name and help text instead of those of one of its types.
    ASSERT_EQ(lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(Take(name), "ORVEKQMLib");
    EXPECT_EQ(Take(doc), "Orvek QM Series Microscope Control 1.0 Type Library");

    // 50 interfaces, 2 event interfaces, 27 enumerations, 4 records, 34 classes.
    std::map<TYPEKIND, int> kinds;
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        TYPEKIND kind{};
        ASSERT_EQ(lib->GetTypeInfoType(i, &kind), S_OK);
        ++kinds[kind];
    }
    // Ordinary and event interfaces are both of the dispatch kind, so 50 and 2 are counted
    // together. With the other three kinds the library comes to 52 + 27 + 4 + 34 = 117 types.
    EXPECT_EQ(kinds[TKIND_DISPATCH], 52);
    EXPECT_EQ(kinds[TKIND_ENUM], 27);
    EXPECT_EQ(kinds[TKIND_RECORD], 4);
    EXPECT_EQ(kinds[TKIND_COCLASS], 34);
    EXPECT_EQ(types.size(), lib->GetTypeInfoCount()) << "two types share a name";
}

TEST_F(RegisteredTypeLibrary, EnumerationsCarryTheirNamesAndValues) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, LONG>> constants;
    };
    // The lists are compared as vectors, so the order of the constants counts as well as their
    // values. The number in a name need not be its value: Transmission3 is 12.
    const Case cases[] = {
        {"EnumZDriveType", {{"ZDriveTypeUnknown", 0}, {"ZDriveTypeZKA_ZKB", 1}, {"ZDriveTypeModuleAF", 2}}},
        {"EnumTransmission",
         {{"TransmissionUnknown", -1}, {"Transmission0", 0}, {"Transmission1", 3}, {"Transmission2", 6},
          {"Transmission3", 12}, {"Transmission4", 25}, {"Transmission5", 50}, {"Transmission6", 100}}},
        {"EnumAperturePresets",
         {{"AperturePresetsUnknown", -1}, {"KeepingRadius", 0}, {"StoredRadius", 1}, {"ThreeQuartersOfIris", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ITypeInfo* info = Type(c.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(AttrOf(info).typekind, TKIND_ENUM);
        EXPECT_EQ(Constants(info), c.constants);
    }
    // Found by its GUID too.
    ITypeInfo* byGuid = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(qm::MakeGuid("3FCD39F1-30B9-4CC1-8DB3-1E9426369C0C"), &byGuid), S_OK);
    EXPECT_EQ(NameOf(byGuid), "EnumZDriveType");

    // The error enumeration has no GUID and the codes under the device base.
    ITypeInfo* errors = Type("Enum_OrvekQmError");
    ASSERT_NE(errors, nullptr);
    // A type without a GUID reports the all-zero one, so this enumeration can be found by name but
    // not through GetTypeInfoOfGuid.
    EXPECT_EQ(AttrOf(errors).guid, GUID{});
    auto constants = Constants(errors);
    // Asserted, not merely expected, because the next line reads an element by index.
    ASSERT_EQ(constants.size(), 31u);
    // The code has its top bit set, so it needs the cast to LONG and compares as a negative
    // number.
    EXPECT_EQ(constants[3], (std::pair<std::string, LONG>{"ORVEKQM_ERROR_BUSY", LONG(0xE00A04B3u)}));
}

TEST_F(RegisteredTypeLibrary, RecordsCarryTheirFieldsTypesAndOffsets) {
    ITypeInfo* objective = Type("ObjectiveData");
    ASSERT_NE(objective, nullptr);
    TYPEATTR attr = AttrOf(objective);
    EXPECT_EQ(attr.typekind, TKIND_RECORD);
    EXPECT_EQ(attr.guid, qm::MakeGuid("C111C5E4-A822-4E1D-B530-F67132324232"));
    EXPECT_EQ(attr.cbSizeInstance, 48u);
    ASSERT_EQ(attr.cVars, 8);
    VARDESC* var = nullptr;
    // Members are counted from 0, so this is the fourth field of the record.
    ASSERT_EQ(objective->GetVarDesc(3, &var), S_OK);
    EXPECT_EQ(NameOf(objective, var->memid), "Magnification");
    // The offset read next is meaningful for a per-instance variable; for a constant the same
    // storage would hold a pointer to its value.
    EXPECT_EQ(var->varkind, VAR_PERINSTANCE);
    EXPECT_EQ(var->oInst, 16u) << "after the alignment gap";
    EXPECT_EQ(var->elemdescVar.tdesc.vt, VT_R8);
    objective->ReleaseVarDesc(var);

    // A record inside a record names its type.
    ITypeInfo* block = Type("FilterBlockData");
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(AttrOf(block).cVars, 2);
    ASSERT_EQ(block->GetVarDesc(1, &var), S_OK);
    EXPECT_EQ(NameOf(block, var->memid), "Composition");
    ASSERT_EQ(var->elemdescVar.tdesc.vt, VT_USERDEFINED);
    ITypeInfo* inner = nullptr;
    // A type handle has meaning only within the type information that gave it, so it is resolved
    // through the outer record and not through the library.
    ASSERT_EQ(block->GetRefTypeInfo(var->elemdescVar.tdesc.hreftype, &inner), S_OK);
    EXPECT_EQ(NameOf(inner), "CompositionData");
    // The first field is an ElementData, so the second begins right after it, at an offset equal
    // to that record's size.
    EXPECT_EQ(var->oInst, AttrOf(Type("ElementData")).cbSizeInstance);
    block->ReleaseVarDesc(var);
}

TEST_F(RegisteredTypeLibrary, ClassesNameTheirDefaultAndSourceInterfaces) {
    struct Case {
        const char* name;
        CLSID clsid;
        const char* defaultInterface;
        const char* source;  // "" none
        const char* doc;
    };
    const Case cases[] = {
        {"OrvekQm", CLSID_OrvekQm, "IOrvekQm", "", "OrvekQm Class"},
        {"OrvekQmDevice", CLSID_OrvekQmDevice, "IOrvekQmDevice", "_IDeviceEvents",
         "Communications and port settings for Orvek Qm Microscopes."},
        {"OrvekQmDevices", CLSID_OrvekQmDevices, "IOrvekQmDevices", "_IDevicesEvents", "Orvek Qm Device Manager Class"},
        {"DbObjectiveDics", CLSID_DbObjectiveDics, "IDbObjectiveDics", "", "DbObjectiveDics Class"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ITypeInfo* info = Type(c.name);
        ASSERT_NE(info, nullptr);
        const TYPEATTR attr = AttrOf(info);
        EXPECT_EQ(attr.typekind, TKIND_COCLASS);
        EXPECT_EQ(attr.guid, c.clsid);
        EXPECT_NE(attr.wTypeFlags & TYPEFLAG_FCANCREATE, 0);
        EXPECT_EQ(DocOf(info), c.doc);
        // An empty source name marks a class that raises no events. Such a class lists one
        // interface, the others two.
        const bool hasSource = c.source[0] != 0;
        ASSERT_EQ(attr.cImplTypes, hasSource ? 2 : 1);
        for (UINT i = 0; i < attr.cImplTypes; ++i) {
            HREFTYPE href = 0;
            ITypeInfo* implemented = nullptr;
            INT flags = 0;
            // The handle leads to the interface's description, while its role, default or source,
            // is stored with the class under the same index.
            ASSERT_EQ(info->GetRefTypeOfImplType(i, &href), S_OK);
            ASSERT_EQ(info->GetRefTypeInfo(href, &implemented), S_OK);
            ASSERT_EQ(info->GetImplTypeFlags(i, &flags), S_OK);
            EXPECT_EQ(NameOf(implemented), i == 0 ? c.defaultInterface : c.source);
            // The event interface carries the default flag too, as the default among the sources;
            // the source flag is what sets it apart from the interface at index 0.
            EXPECT_EQ(flags, i == 0 ? IMPLTYPEFLAG_FDEFAULT : IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
        }
    }
}

TEST_F(RegisteredTypeLibrary, InterfacesCarryTheirFlagsHelpAndMembers) {
    struct Case {
        const char* name;
        bool dual;
        bool hidden;
        const char* doc;
    };
    // The expected flags follow the library and not the wording of the help: _IDeviceLink and
    // _IDeviceEvents are called hidden in their texts, yet do not carry the hidden flag.
    // IVolumeAccessory2 shows its help without the 2.
    const Case cases[] = {
        {"IScopeAccessory", true, false, "IScopeAccessory Interface"},
        {"_IDeviceLink", true, false, "A hidden interface to cache per-object data for use with IDevice."},
        {"_IElementBase", true, true, "Hidden IElementBase Interface"},
        {"_IElement", true, true, "Hidden IElement Interface"},
        {"_IDbElement", true, true, "Hidden IDbElement Interface"},
        {"IVolumeAccessory2", true, false, "IVolumeAccessory Interface"},
        {"_IDeviceEvents", false, false, "Hidden interface to send status events to listening clients."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ITypeInfo* info = Type(c.name);
        ASSERT_NE(info, nullptr);
        const TYPEATTR attr = AttrOf(info);
        EXPECT_EQ((attr.wTypeFlags & TYPEFLAG_FDUAL) != 0, c.dual);
        EXPECT_EQ((attr.wTypeFlags & TYPEFLAG_FHIDDEN) != 0, c.hidden);
        EXPECT_NE(attr.wTypeFlags & TYPEFLAG_FDISPATCHABLE, 0);
        EXPECT_EQ(DocOf(info), c.doc);
    }

    // The Z drive's members follow its bases', down to _IDeviceLink.
    ITypeInfo* zdrive = Type("IZDrive");
    ASSERT_NE(zdrive, nullptr);
    const TYPEATTR attr = AttrOf(zdrive);
    HREFTYPE href = 0;
    ITypeInfo* base = nullptr;
    // For an interface, implemented type 0 is the base it derives from.
    ASSERT_EQ(zdrive->GetRefTypeOfImplType(0, &href), S_OK);
    ASSERT_EQ(zdrive->GetRefTypeInfo(href, &base), S_OK);
    EXPECT_EQ(NameOf(base), "IPositionAccessory");
    // An interface's function count includes the inherited ones, so the derived one must have more
    // than its base.
    ASSERT_GT(attr.cFuncs, AttrOf(base).cFuncs);
    // Lists the function names in library order. Each descriptor is released once its name has
    // been copied.
    auto members = [](ITypeInfo* info) {
        std::vector<std::string> names;
        for (UINT i = 0; i < AttrOf(info).cFuncs; ++i) {
            FUNCDESC* func = nullptr;
            EXPECT_EQ(info->GetFuncDesc(i, &func), S_OK);
            if (func == nullptr) break;
            EXPECT_EQ(func->funckind, FUNC_DISPATCH);
            names.push_back(NameOf(info, func->memid));
            info->ReleaseFuncDesc(func);
        }
        return names;
    };
    const std::vector<std::string> own = members(zdrive);
    const std::vector<std::string> link = members(Type("_IDeviceLink"));
    // An empty list would count as the beginning of anything and let the next comparison pass
    // without checking a name.
    ASSERT_FALSE(link.empty());
    EXPECT_TRUE(std::equal(link.begin(), link.end(), own.begin())) << "the base's members come first";
    EXPECT_NE(std::find(own.begin(), own.end(), "_Device"), own.end());
    FUNCDESC* none = nullptr;
    // Indices run from 0 to cFuncs - 1, so cFuncs itself is the first one refused. Nothing is
    // handed out, so there is no descriptor to release.
    EXPECT_EQ(zdrive->GetFuncDesc(attr.cFuncs, &none), TYPE_E_ELEMENTNOTFOUND);
}

}  // namespace

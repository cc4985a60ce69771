// The database object against a fake device: the factory counts and what a
// failed count read gives, the model and type lists sized at each link, the
// catalogue names read once per link, and the unlink.
#include "SDK/accessories/Database.h"

#include <gtest/gtest.h>

#include "tests/SDK/accessories/ErrorDescription.h"
#include "tests/SDK/accessories/TurretTestSupport.h"

namespace qm::test {
namespace {

constexpr HRESULT kNoDevice = static_cast<HRESULT>(0xE00004B9u);
constexpr HRESULT kRefused = static_cast<HRESULT>(0xE00A04C2u);
// The same refusal after the database's ReportError, under the object base.
constexpr HRESULT kRefusedReported = static_cast<HRESULT>(0xE00004C2u);

class DatabaseTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterOrvekQmTypeLibrary();
        CComObject<CDatabase>::CreateInstance(&database);
        database->AddRef();
        device = MakeFakeNumberDevice();
    }
    void TearDown() override { database->Release(); }

    CComPtr<IDbObjectiveModels> Models() {
        CComPtr<IDbObjectiveModels> models;
        EXPECT_EQ(database->get_ObjectiveModels(&models), S_OK);
        return models;
    }
    CComPtr<IDbObjectiveTypes> Types() {
        CComPtr<IDbObjectiveTypes> types;
        EXPECT_EQ(database->get_ObjectiveTypes(&types), S_OK);
        return types;
    }
    template <class List>
    static LONG CountOf(List* list) {
        LONG count = -1;
        EXPECT_EQ(list->get_Count(&count), S_OK);
        return count;
    }
    int Reads(const std::string& command) {
        auto commands = device->Commands();
        return int(std::count(commands.begin(), commands.end(), "GetStringData " + command));
    }

    CComObject<CDatabase>* database = nullptr;
    CComPtr<FakeNumberDevice> device;
};

TEST_F(DatabaseTest, TheLinkSizesTheModelAndTypeLists) {
    // Before any link every index is there.
    EXPECT_EQ(CountOf(Models().p), 249);
    EXPECT_EQ(CountOf(Types().p), 249);

    // The simulator's counts, one entry less than the tables hold.
    ASSERT_EQ(database->put__Device(device), S_OK);
    EXPECT_EQ(CountOf(Models().p), 18);
    EXPECT_EQ(CountOf(Types().p), 11);
    CComPtr<IDbObjectiveModel> model;
    EXPECT_EQ(Models()->get_Item(19, &model), E_FAIL);

    // A count above the capacity is reported, the list stays at 249.
    device->Answer("rORN", "300");
    auto other = MakeFakeNumberDevice();
    other->Answer("rORN", "300");
    ASSERT_EQ(database->put__Device(other), S_OK);
    LONG models = 0;
    EXPECT_EQ(database->get_PresetObjectiveModels(&models), S_OK);
    EXPECT_EQ(models, 299);
    EXPECT_EQ(CountOf(Models().p), 249);
    database->put__Device(nullptr);
}

TEST_F(DatabaseTest, ACountReadFailureGivesItsResult) {
    LONG value = 0;
    EXPECT_EQ(database->get_PresetObjectives(&value), kNoDevice);
    EXPECT_EQ(database->get_PresetObjectives(nullptr), E_POINTER);
    ASSERT_EQ(database->put__Device(device), S_OK);
    device->Fail("rUMN", kRefused);
    device->Fail("rOSN", kRefused);
    value = 0;
    EXPECT_EQ(database->get_PresetExcitationFilters(&value), kRefused);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(database->get_PresetObjectiveTypes(&value), kRefusedReported);
    EXPECT_NE(ErrorDescription(), "<none>");
    LONG blocks = 0;
    EXPECT_EQ(database->get_PresetFilterBlocks(&blocks), S_OK);
    EXPECT_EQ(blocks, 80);

    // The type count cannot be read: the link fails there.
    auto other = MakeFakeNumberDevice();
    other->Fail("rOSN", kRefused);
    EXPECT_EQ(database->put__Device(other), kRefusedReported);
    database->put__Device(nullptr);
}

TEST_F(DatabaseTest, UnlinkingFailsAtTheModelCountAndKeepsTheLists) {
    device->Answer("rORN", "6");
    ASSERT_EQ(database->put__Device(device), S_OK);
    EXPECT_EQ(CountOf(Models().p), 5);
    EXPECT_EQ(database->put__Device(nullptr), kNoDevice);
    EXPECT_EQ(CountOf(Models().p), 5);
    // The model entries keep their device.
    CComPtr<IDbObjectiveModel> model;
    ASSERT_EQ(Models()->get_Item(1, &model), S_OK);
    device->Answer("rORR1", "001:Plan");
    CComBSTR name;
    EXPECT_EQ(model->get_Name(&name), S_OK);
    EXPECT_EQ(std::u16string(name.m_str), u"Plan");
}

TEST_F(DatabaseTest, CatalogueNamesAreReadOncePerLink) {
    ASSERT_EQ(database->put__Device(device), S_OK);
    CComPtr<IDbObjectiveModel> model;
    ASSERT_EQ(Models()->get_Item(10, &model), S_OK);
    CComPtr<IDbObjectiveType> type;
    ASSERT_EQ(Types()->get_Item(2, &type), S_OK);

    // Three characters or fewer name nothing; the next get reads again.
    device->Answer("rORRA", "010");
    CComBSTR name;
    EXPECT_EQ(model->get_Name(&name), S_OK);
    EXPECT_EQ(name.Length(), 0u);
    device->Answer("rORRA", "010:Plan Apo");
    name.Empty();
    EXPECT_EQ(model->get_Name(&name), S_OK);
    EXPECT_EQ(std::u16string(name.m_str), u"Plan Apo");
    name.Empty();
    EXPECT_EQ(model->get_Name(&name), S_OK);
    EXPECT_EQ(Reads("rORRA"), 2);

    // The type's reply is its whole name; a failed read writes no result.
    device->Fail("rOSR2", kRefused);
    BSTR untouched = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(type->get_Name(&untouched), kRefusedReported);
    EXPECT_EQ(untouched, reinterpret_cast<BSTR>(0x1));
    type.Release();
    ASSERT_EQ(Types()->get_Item(3, &type), S_OK);
    device->Answer("rOSR3", "Oil");
    name.Empty();
    EXPECT_EQ(type->get_Name(&name), S_OK);
    EXPECT_EQ(std::u16string(name.m_str), u"Oil");

    // A new link forgets the names.
    ASSERT_EQ(database->put__Device(nullptr), kNoDevice);
    ASSERT_EQ(database->put__Device(device), S_OK);
    name.Empty();
    EXPECT_EQ(model->get_Name(&name), S_OK);
    EXPECT_EQ(Reads("rORRA"), 3);
    database->put__Device(nullptr);

    CComPtr<IDbObjectiveModel> unlinked;
    CComObject<CDbObjectiveModel>* free = nullptr;
    CComObject<CDbObjectiveModel>::CreateInstance(&free);
    unlinked = free;
    name.Empty();
    EXPECT_EQ(unlinked->get_Name(&name), kNoDevice);
    EXPECT_EQ(unlinked->get_Name(nullptr), E_POINTER);
}

TEST_F(DatabaseTest, TheDicPositionsAreNamedWithoutADevice) {
    CComPtr<IDbObjectiveDics> dics;
    ASSERT_EQ(database->get_ObjectiveDics(&dics), S_OK);
    const char16_t* names[] = {u"A", u"B"};
    for (LONG i = 1; i <= 2; ++i) {
        CComPtr<IDbObjectiveDic> dic;
        ASSERT_EQ(dics->get_Item(i, &dic), S_OK);
        CComBSTR name;
        EXPECT_EQ(dic->get_Name(&name), S_OK);
        EXPECT_EQ(std::u16string(name.m_str), names[i - 1]);
    }
    CComPtr<IDbObjectiveDic> third;
    EXPECT_EQ(dics->get_Item(3, &third), E_FAIL);
    EXPECT_EQ(database->get_ObjectiveDics(nullptr), E_POINTER);
}

}  // namespace
}  // namespace qm::test

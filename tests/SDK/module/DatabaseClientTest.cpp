// A client program reading the controller's objective and filter database
// through the root object's Database, and defining, renaming and removing
// its custom entries: one set of cases run on the simulator and on an
// emulated controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/SDK/module/PlayedSession.h"

namespace qm::test {
namespace {

// Runs one set of COM cases against a simulator session or an emulated controller, chosen by the
// test parameter. The fixture starts the session and fetches the five entry lists before a case
// begins; small helpers read counts, names and entries, and two templates hold the checks that
// lists of the same shape share. Custom entries use codes 241 to 249 and Add picks the code, so
// the cases that add entries need a database with no custom entries at the start. Where a
// controller is present, cases also compare the SDK's answers with the emulated model and its
// command log.
constexpr HRESULT kNotCustom = static_cast<HRESULT>(0xE0000515u);
// Add's answer once the nine custom codes are taken.
constexpr HRESULT kDatabaseFull = static_cast<HRESULT>(0xE0000516u);
// Add's answer for a filter block with ElementPosition 0. Filters have no such rule: they are
// added below with position 0.
constexpr HRESULT kBadPosition = static_cast<HRESULT>(0xE0000518u);

// A null BSTR is a valid empty string in COM, but building a u16string from a null pointer is
// undefined, so it is mapped here. The text is copied and the BSTR stays the caller's.
std::u16string Text(BSTR text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

template <class Entry>
std::u16string NameOf(Entry* entry) {
    // CComBSTR frees the string on return; the caller gets a copy. A failed read also gives an
    // empty text, but the S_OK check has then already failed the test, so it can't pass for an
    // unnamed entry.
    CComBSTR name;
    EXPECT_EQ(entry->get_Name(&name), S_OK);
    return Text(name);
}

class DatabaseClient : public testing::TestWithParam<Played> {
protected:
    // The fatal checks keep the test body from running on null lists: GoogleTest skips the body
    // after a fatal failure in SetUp.
    void SetUp() override {
        ASSERT_TRUE(session.Start());
        // Without this, a session that came up on the other device would still run, with the wrong
        // expected values.
        ASSERT_EQ(session.IsSimulation(), GetParam() == Played::Simulator);
        ASSERT_EQ(session.Root()->get_Database(&database), S_OK);
        ASSERT_EQ(database->get_Objectives(&objectives), S_OK);
        ASSERT_EQ(database->get_FilterBlocks(&blocks), S_OK);
        ASSERT_EQ(database->get_ExcitationFilters(&excitation), S_OK);
        ASSERT_EQ(database->get_BarrierFilters(&barrier), S_OK);
        ASSERT_EQ(database->get_DichroicMirrors(&dichroic), S_OK);
    }
    bool OnSimulator() const { return GetParam() == Played::Simulator; }

    // What the controller reports as its factory entries: the simulator's
    // fixed counts, the emulated controller's tables.
    LONG FactoryEntries() const { return OnSimulator() ? 80 : 240; }
    // Serves both as the reported preset count and as the length of the model list, so this number
    // plus one is the first index that must fail.
    LONG FactoryModels() const { return OnSimulator() ? 18 : 30; }
    LONG FactoryTypes() const { return OnSimulator() ? 11 : 30; }

    // Declared first, so it is destroyed last: the database and list pointers below are released
    // while the session still stands.
    PlayedSession session{GetParam(), 1};
    CComPtr<IDatabase> database;
    CComPtr<IDbObjectives> objectives;
    CComPtr<IDbFilterBlocks> blocks;
    CComPtr<IDbExcitationFilters> excitation;
    CComPtr<IDbBarrierFilters> barrier;
    CComPtr<IDbDichroicMirrors> dichroic;
};

template <class List>
LONG CountOf(List* list) {
    // Starts at a count no list can have, so a getter that returns S_OK without writing is
    // noticed.
    LONG count = -1;
    EXPECT_EQ(list->get_Count(&count), S_OK);
    return count;
}

// Item comes first because it must be spelled out, while List is deduced. Deduction doesn't look
// through CComPtr's conversion, so callers pass list.p here unless they already hold a raw
// pointer. A failure is recorded but not fatal and the result may then be null; callers that chain
// a call onto it count on the index being valid.
template <class Item, class List>
CComPtr<Item> ItemAt(List* list, LONG index) {
    CComPtr<Item> item;
    EXPECT_EQ(list->get_Item(index, &item), S_OK);
    return item;
}

TEST_P(DatabaseClient, ReportsTheFactoryCounts) {
    struct Count {
        const char* name;
        // Holding the getter as a member pointer lets one loop run the seven properties, which
        // share this signature.
        HRESULT (STDMETHODCALLTYPE IDatabase::*get)(LONG*);
        LONG expected;
    };
    const Count counts[] = {
        {"objectives", &IDatabase::get_PresetObjectives, FactoryEntries()},
        {"excitation filters", &IDatabase::get_PresetExcitationFilters, FactoryEntries()},
        {"barrier filters", &IDatabase::get_PresetBarrierFilters, FactoryEntries()},
        {"dichroic mirrors", &IDatabase::get_PresetDichroicMirrors, FactoryEntries()},
        {"filter blocks", &IDatabase::get_PresetFilterBlocks, FactoryEntries()},
        {"objective models", &IDatabase::get_PresetObjectiveModels, FactoryModels()},
        {"objective types", &IDatabase::get_PresetObjectiveTypes, FactoryTypes()},
    };
    for (const Count& c : counts) {
        SCOPED_TRACE(c.name);
        LONG value = -1;
        // CComPtr has no ->* operator, so the raw pointer is used; the parentheses are needed
        // because a call binds tighter than ->*.
        EXPECT_EQ((database.p->*c.get)(&value), S_OK);
        EXPECT_EQ(value, c.expected);
    }
    // A null result pointer is answered with an error instead of being written through.
    EXPECT_EQ(database->get_PresetObjectives(nullptr), E_POINTER);
}

TEST_P(DatabaseClient, ReadsTheCatalogues) {
    CComPtr<IDbObjectiveModels> models;
    ASSERT_EQ(database->get_ObjectiveModels(&models), S_OK);
    CComPtr<IDbObjectiveTypes> types;
    ASSERT_EQ(database->get_ObjectiveTypes(&types), S_OK);
    CComPtr<IDbObjectiveDics> dics;
    ASSERT_EQ(database->get_ObjectiveDics(&dics), S_OK);

    // The link set the model and type counts from the controller.
    EXPECT_EQ(CountOf(models.p), FactoryModels());
    EXPECT_EQ(CountOf(types.p), FactoryTypes());
    EXPECT_EQ(CountOf(dics.p), 2);
    CComPtr<IDbObjectiveModel> model;
    // Indexes start at 1, so this is the first one past the end: 19 on the simulator, 31 on the
    // emulated controller.
    EXPECT_EQ(models->get_Item(FactoryModels() + 1, &model), E_FAIL);
    CComPtr<IDbObjectiveType> type;
    EXPECT_EQ(types->get_Item(FactoryTypes() + 1, &type), E_FAIL);

    // Index 10 is read by its code character.
    ASSERT_EQ(models->get_Item(10, &model), S_OK);
    ASSERT_EQ(types->get_Item(10, &type), S_OK);
    if (OnSimulator()) {
        // The simulator has no catalogue texts.
        EXPECT_EQ(NameOf(model.p), u"");
        EXPECT_EQ(NameOf(type.p), u"");
    } else {
        EXPECT_EQ(NameOf(model.p), u"ORR entry 10");
        EXPECT_EQ(NameOf(type.p), u"OSR entry 10");
        const auto reads = session.controller->CommandTexts();
        // Index 10 goes out as the one character A, which makes the whole command rORRA. An exact
        // match count of 1 shows the name was fetched a single time.
        EXPECT_EQ(std::count(reads.begin(), reads.end(), "rORRA"), 1);
        // Read once per link.
        EXPECT_EQ(NameOf(model.p), u"ORR entry 10");
        // The earlier list is a copy taken before the second name read, so the log has to be
        // fetched again to show whether that read sent another command.
        const auto again = session.controller->CommandTexts();
        EXPECT_EQ(std::count(again.begin(), again.end(), "rORRA"), 1);
    }

    CComPtr<IDbObjectiveDic> dic;
    ASSERT_EQ(dics->get_Item(1, &dic), S_OK);
    EXPECT_EQ(NameOf(dic.p), u"A");
    // Taking the address of a CComPtr hands out its raw slot. Without this release the next
    // get_Item would overwrite the first entry and leak its reference.
    dic.Release();
    ASSERT_EQ(dics->get_Item(2, &dic), S_OK);
    EXPECT_EQ(NameOf(dic.p), u"B");
}

// Each code list holds every code 1 to 249; an entry reads its own name.
template <class List, class Item>
void ReadsEntries(List* list, bool onSimulator, const char16_t* controllerName) {
    // The length is the code range and not the factory count: 249 on both devices, although they
    // report 80 and 240 factory entries.
    EXPECT_EQ(CountOf(list), 249);
    // A fatal failure leaves only this helper; the calling test goes on with its next list.
    CComPtr<Item> entry = ItemAt<Item>(list, 5);
    ASSERT_TRUE(entry);
    LONG code = 0;
    EXPECT_EQ(entry->get_Code(&code), S_OK);
    EXPECT_EQ(code, 5);
    LONG canModify = -1;
    EXPECT_EQ(entry->get_CanModify(&canModify), S_OK);
    EXPECT_EQ(canModify, 0);
    // The simulator makes the name from the code, the same way in each list, while the
    // controller's text differs by list and is passed in.
    EXPECT_EQ(NameOf(entry.p), onSimulator ? u"Element5" : controllerName);
    CComPtr<Item> none;
    // 0 and 250 are the nearest codes on either side of the valid range 1 to 249.
    EXPECT_EQ(list->get_Item(0, &none), E_FAIL);
    EXPECT_EQ(list->get_Item(250, &none), E_FAIL);
    // A factory entry keeps its name.
    EXPECT_EQ(entry->put_Name(CComBSTR(u"Mine")), kNotCustom);
}

TEST_P(DatabaseClient, ReadsTheEntriesOfEachList) {
    {
        // The braces end the trace's life with each list, so a failure shows one list's label and
        // not those of the lists before it.
        SCOPED_TRACE("objectives");
        ReadsEntries<IDbObjectives, IDbObjective>(objectives, OnSimulator(), u"OQR entry 5");
    }
    {
        SCOPED_TRACE("filter blocks");
        ReadsEntries<IDbFilterBlocks, IDbFilterBlock>(blocks, OnSimulator(), u"IMR entry 5");
    }
    {
        SCOPED_TRACE("excitation filters");
        ReadsEntries<IDbExcitationFilters, IDbExcitationFilter>(excitation, OnSimulator(), u"UMR entry 5");
    }
    {
        SCOPED_TRACE("barrier filters");
        ReadsEntries<IDbBarrierFilters, IDbBarrierFilter>(barrier, OnSimulator(), u"VMR entry 5");
    }
    {
        SCOPED_TRACE("dichroic mirrors");
        ReadsEntries<IDbDichroicMirrors, IDbDichroicMirror>(dichroic, OnSimulator(), u"MMR entry 5");
    }

    // Where the entries sit: the objective of code 2 on nosepiece position 2,
    // block 3 in cassette position 3, and its excitation filter with it.
    LONG position = -1;
    EXPECT_EQ(ItemAt<IDbObjective>(objectives.p, 2)->get_Position(&position), S_OK);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(ItemAt<IDbFilterBlock>(blocks.p, 3)->get_Position(&position), S_OK);
    EXPECT_EQ(position, 3);
    // Code 200 sits in no cassette position. The variable still holds 3 from the call before, so
    // reading -1 also shows that the getter wrote its answer.
    EXPECT_EQ(ItemAt<IDbFilterBlock>(blocks.p, 200)->get_Position(&position), S_OK);
    EXPECT_EQ(position, -1);
    if (!OnSimulator()) {
        // The emulated block 3 holds excitation filter 3.
        EXPECT_EQ(ItemAt<IDbExcitationFilter>(excitation.p, 3)->get_Position(&position), S_OK);
        EXPECT_EQ(position, 3);
    }
    EXPECT_EQ(ItemAt<IDbExcitationFilter>(excitation.p, 230)->get_Position(&position), S_OK);
    EXPECT_EQ(position, -1);

    // The factory optical data of an objective comes from the controller.
    ObjectiveData data{};
    // The result is kept and judged later because the description has to be freed on both devices.
    // The record starts zeroed, and SysFreeString accepts null, so freeing is valid even if
    // nothing was filled in.
    const HRESULT hr = ItemAt<IDbObjective>(objectives.p, 1)->get_ObjectiveData(&data);
    SysFreeString(data.Description);
    if (!OnSimulator()) {
        EXPECT_EQ(hr, S_OK);
        EXPECT_DOUBLE_EQ(data.Magnification, 10.0);
    }
}

// A program reading the whole catalogue (the set-up control does) gets a
// record for every entry; one the controller holds no optical data for
// reads as empty.
TEST_P(DatabaseClient, EveryObjectiveEntryHasItsRecord) {
    // A magnification above 0 is what marks an entry as having data. A custom objective with a
    // magnification would count too, so the expected 149, codes 1 to 149, also relies on no custom
    // objective being defined.
    LONG withData = 0;
    for (LONG code = 1; code <= 249; ++code) {
        ObjectiveData data{};
        ASSERT_EQ(ItemAt<IDbObjective>(objectives.p, code)->get_ObjectiveData(&data), S_OK) << "code " << code;
        // The caller owns the description of each record, so it is freed inside the loop, before
        // the next record is read.
        SysFreeString(data.Description);
        if (data.Magnification > 0) ++withData;
    }
    // The simulator keeps no factory data; for the emulated controller's
    // firmware the SDK blanks the factory codes from 150 on.
    EXPECT_EQ(withData, OnSimulator() ? 0 : 149);
}

// Defines all nine custom entries of a filter list, renames one, removes one
// and finds it free again; codes outside 241 to 249 are refused.
template <class List, class Item>
void DefinesRenamesAndRemoves(List* list, emulator::EmulatedDevice* controller, char letter) {
    LONG index = 0;
    // Add chooses the code and reports it through index; from an empty range, nine calls must give
    // 241 to 249 in rising order.
    for (LONG code = 241; code <= 249; ++code) {
        CComBSTR name(("Custom " + std::to_string(code)).c_str());
        // The record only borrows the BSTR, so name has to outlive the Add call.
        ElementData data{0, name};
        ASSERT_EQ(list->Add(&data, &index), S_OK);
        EXPECT_EQ(index, code);
    }
    CComBSTR oneTooMany(u"Spare one");
    ElementData more{0, oneTooMany};
    EXPECT_EQ(list->Add(&more, &index), kDatabaseFull);
    // The range is full at this point, yet the answer is E_POINTER and not kDatabaseFull: the null
    // record is noticed first.
    EXPECT_EQ(list->Add(nullptr, &index), E_POINTER);

    CComPtr<Item> entry = ItemAt<Item>(list, 242);
    EXPECT_EQ(NameOf(entry.p), u"Custom 242");
    LONG canModify = 0;
    EXPECT_EQ(entry->get_CanModify(&canModify), S_OK);
    EXPECT_EQ(canModify, 1);
    ASSERT_EQ(entry->put_Name(CComBSTR(u"Renamed")), S_OK);
    EXPECT_EQ(NameOf(entry.p), u"Renamed");
    // The model is checked only when a controller was passed in; without one, the SDK's own
    // answers are the whole check.
    if (controller != nullptr) {
        controller->WithModel([&](emulator::ControllerModel& m) {
            // The model numbers custom entries from 1, the code minus 240, so 242 is number 2 here
            // and 243 is number 3 below.
            EXPECT_EQ(m.Turrets().CustomName(letter, 2), "Renamed");
        });
    }

    // Removes from the middle, so the next Add has to find a gap with taken codes on both sides.
    ASSERT_EQ(list->Remove(243), S_OK);
    EXPECT_EQ(NameOf(ItemAt<Item>(list, 243).p), u"");
    if (controller != nullptr) {
        controller->WithModel([&](emulator::ControllerModel& m) { EXPECT_EQ(m.Turrets().CustomName(letter, 3), ""); });
    }
    // The same record that was refused as one too many now fits, and lands in 243, the only free
    // code.
    ASSERT_EQ(list->Add(&more, &index), S_OK);
    EXPECT_EQ(index, 243);
    EXPECT_EQ(NameOf(ItemAt<Item>(list, 243).p), u"Spare one");

    // Covers no code at all, a factory code, and the codes just below and just above the custom
    // range.
    for (LONG outside : {0L, 5L, 240L, 250L}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(list->Remove(outside), kNotCustom);
    }
    EXPECT_EQ(NameOf(ItemAt<Item>(list, 241).p), u"Custom 241");
}

// Each list starts again at 241 although the one before it has just been filled, so the lists must
// not share custom codes. The letter picks the matching names in the controller model.
TEST_P(DatabaseClient, DefinesRenamesAndRemovesCustomFilters) {
    {
        SCOPED_TRACE("excitation filters");
        DefinesRenamesAndRemoves<IDbExcitationFilters, IDbExcitationFilter>(excitation, session.controller, 'U');
    }
    {
        SCOPED_TRACE("barrier filters");
        DefinesRenamesAndRemoves<IDbBarrierFilters, IDbBarrierFilter>(barrier, session.controller, 'V');
    }
    {
        SCOPED_TRACE("dichroic mirrors");
        DefinesRenamesAndRemoves<IDbDichroicMirrors, IDbDichroicMirror>(dichroic, session.controller, 'M');
    }
}

TEST_P(DatabaseClient, DefinesRenamesAndRemovesCustomObjectives) {
    // The values go in field order: no description, model 3, type 2, magnification 40.0, and
    // numerical aperture 0.75 after the 0.6. With no description here, the name is set in a
    // separate put_Name call.
    ObjectiveData data{nullptr, 3, 2, 40.0, 0.6, 0.75, 1, 1};
    LONG index = 0;
    ASSERT_EQ(objectives->Add(&data, &index), S_OK);
    EXPECT_EQ(index, 241);
    // This pointer is kept across the later Remove. It stands for code 241 and not for a snapshot
    // of it, so reading through it afterwards shows the entry emptied.
    CComPtr<IDbObjective> entry = ItemAt<IDbObjective>(objectives.p, 241);
    ASSERT_EQ(entry->put_Name(CComBSTR(u"Plan 40x")), S_OK);

    ObjectiveData read{};
    ASSERT_EQ(entry->get_ObjectiveData(&read), S_OK);
    SysFreeString(read.Description);
    EXPECT_EQ(read.ObjectiveModel, 3);
    EXPECT_EQ(read.ObjectiveType, 2);
    EXPECT_DOUBLE_EQ(read.Magnification, 40.0);
    EXPECT_DOUBLE_EQ(read.NumericalAperture, 0.75);
    EXPECT_EQ(NameOf(entry.p), u"Plan 40x");
    ASSERT_EQ(entry->put_Name(CComBSTR(u"Plan 40x oil")), S_OK);
    EXPECT_EQ(NameOf(entry.p), u"Plan 40x oil");

    // 241 is already taken, so eight more calls fill the range and the one after the loop is
    // refused.
    for (LONG code = 242; code <= 249; ++code) {
        ASSERT_EQ(objectives->Add(&data, &index), S_OK);
        EXPECT_EQ(index, code);
    }
    EXPECT_EQ(objectives->Add(&data, &index), kDatabaseFull);

    // Removing frees the entry: no data, no name, and Add takes it again.
    ASSERT_EQ(objectives->Remove(241), S_OK);
    // Clears the old values and the description pointer that was just freed, so neither can be
    // mistaken for what the next read returns.
    read = ObjectiveData{};
    ASSERT_EQ(entry->get_ObjectiveData(&read), S_OK);
    SysFreeString(read.Description);
    EXPECT_EQ(read.ObjectiveModel, 0);
    EXPECT_EQ(read.ObjectiveType, 0);
    EXPECT_EQ(NameOf(entry.p), u"");
    ObjectiveData other{nullptr, 4, 1, 20.0, 1.2, 0.4, 0, 2};
    ASSERT_EQ(objectives->Add(&other, &index), S_OK);
    EXPECT_EQ(index, 241);

    EXPECT_EQ(objectives->Remove(240), kNotCustom);
    EXPECT_EQ(objectives->Remove(250), kNotCustom);
    // All nine codes are taken again by now, so E_POINTER shows that the missing index pointer is
    // noticed before the full database.
    EXPECT_EQ(objectives->Add(&data, nullptr), E_POINTER);
}

TEST_P(DatabaseClient, DefinesRenamesAndRemovesCustomFilterBlocks) {
    LONG index = 0;
    // A database block is defined in a cassette position; none is no place.
    CComBSTR nowhereName(u"Nowhere"), gfp(u"GFP cube"), tritc(u"TRITC cube");
    FilterBlockData nowhere{{0, nowhereName}, {5, 7, 9}};
    EXPECT_EQ(blocks->Add(&nowhere, &index), kBadPosition);

    FilterBlockData data{{2, gfp}, {5, 7, 9}};
    // Getting 241 also shows that the refused Add above used up no code.
    ASSERT_EQ(blocks->Add(&data, &index), S_OK);
    EXPECT_EQ(index, 241);
    CComPtr<IDbFilterBlock> entry = ItemAt<IDbFilterBlock>(blocks.p, 241);
    FilterBlockData read{};
    ASSERT_EQ(entry->get_FilterBlockData(&read), S_OK);
    EXPECT_EQ(read.Element.ElementPosition, 2);
    EXPECT_EQ(Text(read.Element.ElementName), u"GFP cube");
    // The name inside the nested element is the caller's to free, just like an objective's
    // description.
    SysFreeString(read.Element.ElementName);
    // The composition is initialised as excitation, dichroic, barrier, so 5, 7, 9 puts the 7 in
    // the dichroic mirror and the 9 in the barrier filter.
    EXPECT_EQ(read.Composition.ExcitationFilterCode, 5);
    EXPECT_EQ(read.Composition.DichroicMirrorCode, 7);
    EXPECT_EQ(read.Composition.BarrierFilterCode, 9);
    ASSERT_EQ(entry->put_Name(CComBSTR(u"GFP")), S_OK);
    EXPECT_EQ(NameOf(entry.p), u"GFP");

    ASSERT_EQ(blocks->Remove(241), S_OK);
    EXPECT_EQ(NameOf(entry.p), u"");
    // Starts at -1 so the zeros expected below must have been written by the getter.
    CompositionData composition{-1, -1, -1};
    ASSERT_EQ(entry->get_Composition(&composition), S_OK);
    EXPECT_EQ(composition.ExcitationFilterCode, 0);
    EXPECT_EQ(composition.DichroicMirrorCode, 0);
    EXPECT_EQ(composition.BarrierFilterCode, 0);
    FilterBlockData again{{3, tritc}, {4, 6, 8}};
    ASSERT_EQ(blocks->Add(&again, &index), S_OK);
    EXPECT_EQ(index, 241);

    EXPECT_EQ(blocks->Remove(240), kNotCustom);
    EXPECT_EQ(blocks->Remove(250), kNotCustom);
}

// Reads a controller can refuse; the simulator answers every read.
class DatabaseControllerClient : public DatabaseClient {};

TEST_P(DatabaseControllerClient, AddNeverTakesAnEntryItCouldNotRead) {
    // Each refused command is the read of code 241 in one list. With that read failing, Add can't
    // tell whether the entry is free, so it must move on to 242; taking 241 could overwrite an
    // entry the controller already holds.
    session.controller->ScriptCommand("rUMR241", emulator::Exchange::Refuse('2'));
    session.controller->ScriptCommand("rOMR241", emulator::Exchange::Refuse('2'));
    session.controller->ScriptCommand("rIMR241", emulator::Exchange::Refuse('2'));

    LONG index = 0;
    CComBSTR filterName(u"Filter"), blockName(u"Block");
    ElementData filter{0, filterName};
    ASSERT_EQ(excitation->Add(&filter, &index), S_OK);
    EXPECT_EQ(index, 242);
    ObjectiveData objective{nullptr, 3, 2, 40.0, 0.6, 0.75, 1, 1};
    ASSERT_EQ(objectives->Add(&objective, &index), S_OK);
    EXPECT_EQ(index, 242);
    FilterBlockData block{{1, blockName}, {1, 2, 3}};
    ASSERT_EQ(blocks->Add(&block, &index), S_OK);
    EXPECT_EQ(index, 242);

    // Looks at the controller itself: number 1 must have stayed untouched in the filter and block
    // tables, and the names must have landed in number 2.
    session.controller->WithModel([](emulator::ControllerModel& m) {
        EXPECT_EQ(m.Turrets().CustomName('U', 1), "");
        EXPECT_EQ(m.Turrets().CustomName('U', 2), "Filter");
        EXPECT_EQ(m.Turrets().CustomName('I', 1), "");
        EXPECT_EQ(m.Turrets().CustomName('I', 2), "Block");
        EXPECT_EQ(m.Turrets().CustomComposition(1), (std::array<int, 3>{0, 0, 0}));
    });
}

TEST_P(DatabaseControllerClient, RemoveFreesTheEntryOnTheController) {
    LONG index = 0;
    ObjectiveData objective{nullptr, 3, 2, 40.0, 0.6, 0.75, 1, 1};
    ASSERT_EQ(objectives->Add(&objective, &index), S_OK);
    ASSERT_EQ(ItemAt<IDbObjective>(objectives.p, 241)->put_Name(CComBSTR(u"Plan")), S_OK);
    CComBSTR blockName(u"Block");
    FilterBlockData block{{1, blockName}, {1, 2, 3}};
    ASSERT_EQ(blocks->Add(&block, &index), S_OK);
    std::string definedCode;
    // Kept from before the removal, because the check afterwards only asks that the objective's
    // code changed, not what it became.
    session.controller->WithModel([&](emulator::ControllerModel& m) { definedCode = m.Turrets().CustomObjectiveCode(1); });

    ASSERT_EQ(objectives->Remove(241), S_OK);
    ASSERT_EQ(blocks->Remove(241), S_OK);
    // Reading back through the SDK would not show whether the removal reached the device, so the
    // names and the composition are checked in the model.
    session.controller->WithModel([&](emulator::ControllerModel& m) {
        EXPECT_NE(m.Turrets().CustomObjectiveCode(1), definedCode);
        EXPECT_EQ(m.Turrets().CustomName('O', 1), "");
        EXPECT_EQ(m.Turrets().CustomName('I', 1), "");
        EXPECT_EQ(m.Turrets().CustomComposition(1), (std::array<int, 3>{0, 0, 0}));
    });
}

// This derived suite runs only its own cases, and only on the emulator, so they can use
// session.controller without a null check.
INSTANTIATE_TEST_SUITE_P(OnController, DatabaseControllerClient, testing::Values(Played::Emulator),
                         [](const testing::TestParamInfo<Played>& info) { return PlayedName(info.param); });

// The name generator puts the device into each case's name, so a failure tells which of the two
// runs it came from.
INSTANTIATE_TEST_SUITE_P(OnBoth, DatabaseClient, testing::Values(Played::Simulator, Played::Emulator),
                         [](const testing::TestParamInfo<Played>& info) { return PlayedName(info.param); });

}  // namespace
}  // namespace qm::test

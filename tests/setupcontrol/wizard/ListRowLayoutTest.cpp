// The list rows of the objective and filter cube pages: built from their
// fields, cut back into them, with numbers as the pages write them and with
// names too long for their columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/wizard/ListRowLayout.h"
#include "setupcontrol/wizard/ObjectiveTexts.h"
#include "tests/setupcontrol/core/SetupAppFixture.h"

namespace qm::test {
namespace {

std::vector<std::u16string> CutAll(const CListRowLayout& layout, const std::u16string& row) {
    std::vector<std::u16string> fields;
    for (int i = 0; i < layout.Columns(); ++i) fields.push_back(layout.Cut(row, i));
    return fields;
}

using ListRowLayoutTest = SetupAppFixture;

TEST_F(ListRowLayoutTest, ObjectiveRowsKeepTheirColumnsAndCutBack) {
    struct Case {
        double magnification, workingDistance, numericalAperture;
        std::u16string series, name, dic;
        std::u16string row;  // the whole row, 79 characters
        std::vector<std::u16string> cut;
    };
    const Case cases[] = {
        {2.5,
         8.8,
         0.075,
         u"Plan Apo",
         u"PA 2.5x",
         u"N",
         u"Plan Apo            Dry        2.5x    8.80    0.075   PA 2.5x                N",
         {u"Plan Apo", u"Dry", u"2.5x", u"8.80", u"0.075", u"PA 2.5x", u"N"}},
        {10,
         0.16,
         0.3,
         u"Plan Fluor",
         u"PF 10x",
         u"",
         u"Plan Fluor          Dry        10x     0.16    0.300   PF 10x                  ",
         {u"Plan Fluor", u"Dry", u"10x", u"0.16", u"0.300", u"PF 10x", u""}},
        // A text longer than its column runs to the next column and is cut there; cut back it keeps its width.
        {100,
         0.2,
         1.45,
         u"ABCDEFGHIJKLMNOPQRSTUVW",
         u"NAME LONGER THAN TWENTY",
         u"L",
         u"ABCDEFGHIJKLMNOPQRSTDry        100x    0.20    1.450   NAME LONGER THAN TWENTYL",
         {u"ABCDEFGHIJKLMNO", u"Dry", u"100x", u"0.20", u"1.450", u"NAME LONGER THAN TWE", u"L"}},
        // Full-width names count one character each.
        {40,
         0.6,
         0.95,
         u"プランアポ",
         u"対物レンズ四十倍",
         u"",
         u"プランアポ               Dry        40x     0.60    0.950   対物レンズ四十倍                ",
         {u"プランアポ", u"Dry", u"40x", u"0.60", u"0.950", u"対物レンズ四十倍", u""}},
    };
    const CListRowLayout& layout = CListRowLayout::Objective();
    for (const Case& c : cases) {
        const std::u16string row =
            layout.Build({c.series, u"Dry", MagnificationText(c.magnification), WorkingDistanceText(c.workingDistance),
                          NumericalApertureText(c.numericalAperture), c.name, c.dic});
        EXPECT_EQ(row.size(), 79u);
        EXPECT_EQ(row, c.row) << std::string(c.name.begin(), c.name.end());
        EXPECT_EQ(CutAll(layout, row), c.cut);
    }
}

TEST_F(ListRowLayoutTest, DashRowsFillEachColumnToItsWidth) {
    EXPECT_EQ(CListRowLayout::Objective().Dashes(),
              u"---------------     --------   ------- ------- ------- --------------------   -");
    EXPECT_EQ(CListRowLayout::FilterBlock().Dashes(),
              u"----------          ----------          ----------          ----------");
}

TEST_F(ListRowLayoutTest, FilterBlockRowsCutTheBarrierAtTenAndCutBackAtTen) {
    const CListRowLayout& layout = CListRowLayout::FilterBlock();
    const std::u16string row = layout.Build({u"B-2A", u"EX450-490", u"DM505", u"BA520-LONGER"});
    EXPECT_EQ(row, u"B-2A                EX450-490           DM505               BA520-LONG");
    EXPECT_EQ(CutAll(layout, row), (std::vector<std::u16string>{u"B-2A", u"EX450-490", u"DM505", u"BA520-LONG"}));
    // A short or empty text gives empty fields rather than reading past it.
    EXPECT_EQ(CutAll(layout, u"(Optional"), (std::vector<std::u16string>{u"(Optional", u"", u"", u""}));
}

}  // namespace
}  // namespace qm::test

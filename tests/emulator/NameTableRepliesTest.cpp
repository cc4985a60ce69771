/*
 * Sends name-table, table-size and version commands to one emulated controller and compares each
 * whole answer, line end included. The same model serves the rows in turn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/emulator/ControllerModel.h"

namespace {

using qm::emulator::ControllerModel;

TEST(NameTableRepliesTest, EntriesSizesAndVersions) {
    struct Case {
        const char* command;
        std::string reply;
    };
    // The index is a decimal number with blanks before it or, for ORR, a single character on which
    // A counts as 10 and U as 30, the last of the 31 entries rORN reports. V, lower case, a
    // missing index and trailing text are refused.
    const Case cases[] = {
        {"rOQR  7", "aOQR007:OQR entry 7\r\n"},
        {"rOQR240", "aOQR240:OQR entry 240\r\n"},
        {"rOQR250", "nOQR2\r\n"},
        {"rOQR 7x", "nOQR2\r\n"},
        {"rOQR", "nOQR2\r\n"},
        {"rOMR  1", "aOMR001:" + ControllerModel::TableEntryText("rOMR", 1) + "\r\n"},
        {"rIIR  2", "aIIR002:100220143022\r\n"},
        {"rORRA", "aORR010:ORR entry 10\r\n"},
        {"rORRU", "aORR030:ORR entry 30\r\n"},
        {"rORRV", "nORR2\r\n"},
        {"rORRa", "nORR2\r\n"},
        {"rOSRA", "aOSROSR entry 10\r\n"},  // the type text alone
        {"rORN", "aORN31\r\n"},
        {"rOMN", "aOMN240\r\n"},
        {"rUMN", "aUMN240\r\n"},
        {"rVEN1", "aVEN1:V3.20\r\n"},
        {"rVER", "aVERV3.20\r\n"},
    };
    ControllerModel model(1, "1411111000000000");
    model.SetVersionText("V3.20");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(model.Answer(c.command), std::vector<std::string>{c.reply});
    }
    EXPECT_EQ(ControllerModel::TableEntryText("rOMR", 240).size(), 13u);
}

}  // namespace

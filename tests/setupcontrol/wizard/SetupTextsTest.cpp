// Every status and error id the control and its wizard can show has a text
// in both string tables: an id without one paints an empty area.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/InfoControl.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/DlgSetupBase.h"
#include "setupcontrol/wizard/WizardIds.h"
#include "tests/setupcontrol/core/SetupAppFixture.h"

namespace qm::test {
namespace {

class SetupTextsTest : public SetupAppFixture {};

// The errors the exchanges, the files and the frame report, and the busy texts.
std::set<UINT> ReportedIds() {
    return {static_cast<UINT>(kInfoLoadErrorId), static_cast<UINT>(kSetupReceiveError),
            static_cast<UINT>(kSetupSdkAccessError), static_cast<UINT>(kSetupSendError),
            IDS_FILE_ACCESS_ERROR, IDS_FILE_OPENING_ERROR, IDS_XML_FORMAT_ERROR, IDS_CONNECT_ERROR,
            IDS_THREAD_CREATE_ERROR, IDS_SAME_ACCESSORIES, IDS_AUTO_FOCUS_REFUSED, IDS_BUSY_READING,
            IDS_BUSY_SENDING};
}

TEST_F(SetupTextsTest, EveryStatusAndErrorIdHasATextInBothLanguages) {
    std::set<UINT> ids = ReportedIds();
    // The guidance each page shows, for every controller type.
    for (int type = 0; type <= 7; ++type) {
        SetControllerType(type);
        for (int pageId = IDD_SETUP_COMPOSE; pageId <= IDD_SETUP_LAMP; ++pageId) {
            const std::unique_ptr<CDlgSetupBase> page(CDlgMainControl::NewPage(pageId));
            ASSERT_NE(page, nullptr) << pageId;
            if (const UINT guidance = page->GetGuidanceId(); guidance != 0) ids.insert(guidance);
        }
    }
    const auto tables = SetupStringTables();
    ASSERT_EQ(tables.size(), 2u);
    for (const auto& table : tables) {
        for (const UINT id : ids) {
            bool found = false;
            for (const auto& entry : table.entries)
                if (entry.id == id && !std::u16string_view(entry.text).empty()) found = true;
            EXPECT_TRUE(found) << "language " << std::hex << table.language << std::dec << ", id " << id;
        }
    }
}

}  // namespace
}  // namespace qm::test

// The bridge's answer to whether the water demo's pack is present: only a
// pack installed in the user store that still passes the check counts.
#include "game/main/StoreBridge.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Message.h"
#include "engine/core/MessageCategory.h"
#include "support/GameMessageLog.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Varno::StoreBridge;

// The script path starts with the pack's own folder, which is what lets this description pass the
// check. kOutside differs from it in that path alone, so a refusal there can only come from where
// the script lies.
std::string const kSound = "<?xml version=\"1.0\"?>\n<ArchiveDescription><Files><SQLScripts>"
                           "<Script path=\"/Packs/Water-Demo-Content/water_demo.sql\"/>"
                           "</SQLScripts></Files></ArchiveDescription>\n";
std::string const kOutside = "<?xml version=\"1.0\"?>\n<ArchiveDescription><Files><SQLScripts>"
                             "<Script path=\"/Varno/Data/reset.sql\"/>"
                             "</SQLScripts></Files></ArchiveDescription>\n";

TEST(StoreBridgeTest, ThePackQueryIsAnsweredWithWhetherASoundPackIsInstalled)
{
    struct Row {
        char const* why;
        char const* folder; // below the user store; null: nothing there
        std::string description; // empty: no description file
        int exists;
        char const* logged; // empty: nothing logged
    };
    // Only the first row expects 1. The downloaded pack and the other pack carry the same good
    // description as the installed one, so the folder alone decides there; the two refused packs
    // lie in the right folder, so the description decides.
    std::vector<Row> const rows = {
        {"installed", "Packs/Water-Demo-Content", kSound, 1, ""},
        {"missing", nullptr, "", 0, ""},
        {"only downloaded, not installed", "Downloads/Water-Demo-Content", kSound, 0, ""},
        {"another pack installed", "Packs/Other-Content", kSound, 0, ""},
        {"refused: its script lies outside", "Packs/Water-Demo-Content", kOutside, 0,
         "the installed pack Water-Demo-Content is not used: "},
        {"refused: no description", "Packs/Water-Demo-Content", "", 0, "has no ArchiveDescription.xml"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        TestSupport::TempDir dir;
        if (row.folder != nullptr) {
            std::string const folder = std::string(row.folder) + "/";
            dir.write(folder + "water_demo.sql", "SELECT 1;\n");
            if (!row.description.empty())
                dir.write(folder + "ArchiveDescription.xml", row.description);
        }
        // The bridge must be alive when the query is sent, since it is the one that answers. The
        // folder is new for each row, so no pack carries over from the row before.
        StoreBridge bridge(dir.path());
        TestSupport::GameMessageLog messages;
        TestSupport::LogCapture log;
        Tavrin::BroadcastManager::getInstancePtr()->messageTx(
            Tavrin::Message(Tavrin::MessageCategory(16), StoreBridge::SM_PACK_QUERY));

        // The answer is read straight after messageTx, with no frame run in between, so the bridge
        // has to reply within the call. A wrong count stops the test here, before lists[0] is
        // read.
        ASSERT_EQ(std::vector<int>{StoreBridge::SM_PACK_ANSWER}, messages.ids);
        Tavrin::Property const* exists = messages.lists[0].getValueForKey("exists");
        ASSERT_NE(nullptr, exists);
        EXPECT_EQ(row.exists, exists->asInt());
        if (*row.logged != '\0') {
            EXPECT_TRUE(log.contains(row.logged)) << row.logged;
        }
    }
}

} // namespace

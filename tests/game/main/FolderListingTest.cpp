// The platform's folder listings: folders below "/Content" read from the
// content folder, subfolders first, then the files of the asked extension,
// and an empty answer for folders it cannot or must not read.
#include "game/main/FolderListing.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Message.h"
#include "support/GameMessageLog.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FolderListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files are written out of name order, so a sorted answer has to come from the listing
        // itself.
        mContent.write("Varno/Levels/LP_ONE/first_drops.png", "png");
        mContent.write("Varno/Levels/LP_ONE/first_drops.xml", "xml");
        mContent.write("Varno/Levels/LP_ONE/a_level.png", "png");
        mContent.write("Varno/Levels/LP_ONE/Later/x.png", "png");
        mContent.write("Varno/Levels/LP_ONE/.hidden/y.png", "png");
        // The name contains ".png" but ends in ".txt", so a search for the extension anywhere in
        // the name would wrongly list it.
        mContent.write("Varno/Levels/LP_ONE/picture.png.txt", "text");
    }

    // What the listing answers to a request, as its entries; empty for count 0.
    std::vector<std::string> ask(std::string const& dir, std::string const& extension)
    {
        // The log must exist before the request goes out, because the reply is sent while
        // messageTx runs and is read right after it.
        TestSupport::GameMessageLog replies;
        Tavrin::Message request(16, FolderListing::LM_LIST_FOLDER);
        request.mProperties.setValueForKey("dir", Tavrin::Property(dir));
        request.mProperties.setValueForKey("extension", Tavrin::Property(extension));
        Tavrin::BroadcastManager::getInstancePtr()->messageTx(request);
        std::vector<std::string> entries;
        Tavrin::PropertyList const* reply = replies.last(FolderListing::LM_FOLDER_LISTING);
        EXPECT_NE(nullptr, reply);
        // EXPECT_NE does not leave the function, and ASSERT cannot be used in one that returns a
        // value, so the null reply is handled by hand.
        if (reply == nullptr)
            return entries;
        // The reply holds "count" and then one entry under each of the keys "0", "1" and so on up
        // to count - 1.
        int const count = reply->getValueForKey("count")->asInt();
        for (int i = 0; i < count; ++i)
            entries.push_back(reply->getValueForKey(std::to_string(i))->asString());
        return entries;
    }

    // Declared before the listing, which is built from this folder's path; members are constructed
    // in the order of declaration.
    TestSupport::TempDir mContent;
    FolderListing mListing{mContent.path()};
};

TEST_F(FolderListingTest, ListsSubfoldersThenFilesOfTheExtensionByName)
{
    // Folders are listed whatever the extension, dot folders included, and come before the files
    // even where a file's name would sort between them.
    EXPECT_EQ((std::vector<std::string>{".hidden", "Later", "a_level.png", "first_drops.png"}),
              ask("/Content/Varno/Levels/LP_ONE", "png"));
    EXPECT_EQ((std::vector<std::string>{"LP_ONE"}), ask("/Content/Varno/Levels", "png"));
    EXPECT_EQ((std::vector<std::string>{".hidden", "Later", "first_drops.xml"}), ask("/Content/Varno/Levels/LP_ONE", "xml"));
}

TEST_F(FolderListingTest, FoldersOutsideTheContentOrMissingGetAnEmptyListing)
{
    // "/ContentX/Varno" shares its first letters with the content root, so the prefix must end at
    // a whole path part. The two paths with ".." start correctly but climb out again.
    for (std::string const dir : {"/Content/Varno/Levels/none", "/Content/../etc", "/Content/Varno/../..", "/Other/Varno",
                                  "/ContentX/Varno", ""}) {
        SCOPED_TRACE(dir);
        TestSupport::LogCapture log;
        EXPECT_TRUE(ask(dir, "png").empty());
        // Each refusal still gets its reply, checked inside ask, and logs exactly one entry at
        // warning level or above.
        EXPECT_EQ(1u, log.countAtLeast(Tavrin::Logger::LOG_WARNING));
    }
}

TEST_F(FolderListingTest, OtherMessagesPassOn)
{
    TestSupport::GameMessageLog seen;
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(Tavrin::Message(16, FolderListing::LM_FOLDER_LISTING));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(Tavrin::Message(16, 5));
    // The listing takes only requests: its own reply type and an unrelated number both still reach
    // another listener, in order.
    EXPECT_EQ((std::vector<int>{FolderListing::LM_FOLDER_LISTING, 5}), seen.ids);
}

} // namespace

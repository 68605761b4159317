/*
 * Checks how platform flags turn into file name tags such as "-HD", and how those tags are put
 * into and taken out of names. The flags are a stored word that the caller combines from the
 * separate fields, and the tag list is worked out from that word alone. The file also covers the
 * list of ignored extensions and the shared instance.
 */
#include "engine/core/PlatformManager.h"

#include <gtest/gtest.h>

using Tavrin::PlatformManager;

namespace {

// The words the game's start-up writes on this platform.
PlatformManager startupPlatform()
{
    PlatformManager pm;
    pm.mDisplayClass = 4096;
    pm.mPlatformWord4 = 32;
    pm.setGraphicsLevel(1024);
    pm.mRenderScale = 2.0f;
    // The fields have to be set first, because this is a one-time combination that doesn't follow
    // later changes. Here 4096, 32 and 1024 make 5152; the other 8192 of the expected 13344 comes
    // from the two words left at their constructor values.
    pm.mPlatformFlags = pm.mPlatformWord1 | pm.mDisplayClass | pm.mPlatformWord3 |
                        pm.mPlatformWord4 | pm.getGraphicsLevel();
    return pm;
}

} // namespace

TEST(PlatformManager, TagOrderFollowsFlags)
{
    struct Row { unsigned int flags; std::vector<std::string> tags; };
    // The list runs from the most specific tag to the plain name. Bit 0x1000 gives "-HD", bit
    // 0x4000 gives "-Tab" and also "-HD", and only both together (0x5000) put "-TabHD" in front.
    std::vector<Row> rows = {
        {0, {""}},
        {0x1000, {"-HD", ""}},
        {0x4000, {"-Tab", "-HD", ""}},
        {0x5000, {"-TabHD", "-Tab", "-HD", ""}},
    };
    for (Row const& r : rows) {
        PlatformManager pm;
        pm.mPlatformFlags = r.flags;
        EXPECT_EQ(r.tags, pm.getPrioritizedPlatformTags()) << r.flags;
    }
}

TEST(PlatformManager, StartupValuesGiveHdThenPlain)
{
    PlatformManager pm = startupPlatform();
    EXPECT_EQ(13344u, pm.mPlatformFlags);
    EXPECT_EQ((std::vector<std::string>{"-HD", ""}), pm.getPrioritizedPlatformTags());
}

TEST(PlatformManager, ConstructorDefaultsGivePlainNameOnly)
{
    PlatformManager pm;
    EXPECT_EQ(2048u, pm.mDisplayClass);
    // Six is the length of "-TabHD", the longest of the tags.
    EXPECT_EQ(6, pm.mMaxTagLength);
    EXPECT_EQ((std::vector<std::string>{""}), pm.getPrioritizedPlatformTags());
}

TEST(PlatformManager, StripRemovesTagBeforeExtension)
{
    PlatformManager pm;
    // Everything from the tag up to the last dot is dropped, so "a-HD/b.png" loses "-HD/b". The
    // tag must start near that dot: it is 5 characters before it in "a-HD.b.c", but 13 in
    // "a-HD.bcdefghij.c", which stays as it is.
    std::vector<std::pair<std::string, std::string>> rows = {
        {"/Varno/Textures/menu-HD.png", "/Varno/Textures/menu.png"},
        {"x-TabHD.imagelist", "x.imagelist"},
        {"x-Tab.png", "x.png"},
        {"menu.png", "menu.png"},
        {"menu", "menu"},
        {"ab-HD.png", "ab.png"},
        {"a-HDb.png", "a.png"},
        {"a-HD/b.png", "a.png"},
        {"a-HD.b.c", "a.c"},
        {"a-HD.bcdefghij.c", "a-HD.bcdefghij.c"},
    };
    for (auto const& r : rows)
        EXPECT_EQ(r.second, pm.stripPlatformSpecificFilename(r.first)) << r.first;
}

TEST(PlatformManager, IgnoredExtensionsCompareWholeExtensionCaseSensitively)
{
    PlatformManager pm;
    EXPECT_TRUE(pm.extensionShouldBeIgnored("voice.raw"));
    EXPECT_FALSE(pm.extensionShouldBeIgnored("voice.RAW"));
    EXPECT_FALSE(pm.extensionShouldBeIgnored("voice.raw.bak"));
    EXPECT_FALSE(pm.extensionShouldBeIgnored("raw"));
    // Takes a file name and registers its extension, so other files ending in ".pcm" are ignored
    // too.
    pm.addIgnoreExtension("clip.pcm");
    EXPECT_TRUE(pm.extensionShouldBeIgnored("other.pcm"));
}

TEST(PlatformManager, PlatformSpecificNameInsertsCurrentTag)
{
    PlatformManager pm = startupPlatform();
    EXPECT_EQ("menu-HD.png", pm.getPlatformSpecificFilename("menu.png"));
    // Without an extension the tag goes at the end.
    EXPECT_EQ("readme-HD", pm.getPlatformSpecificFilename("readme"));
}

TEST(PlatformManager, InstanceIsCreatedOnceWithDefaults)
{
    PlatformManager* first = PlatformManager::getInstancePtr();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, PlatformManager::getInstancePtr());
}

// An object's motor sounds, seen through the media calls they start.
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/sound/SoundManager.h"
#include "game/objects/InteractiveObject.h"
#include "game/objects/ObjectTestSupport.h"
#include "support/ChannelTableScope.h"
#include "support/FileSearchFront.h"
#include "support/MediaCallLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ObjectTests;
using Varno::InteractiveObject;

namespace {

// The motor-stop sound is 111 bytes long, so a play of it shows by its length.
class InteractiveObjectSoundTest : public testing::Test {
protected:
    // The search front makes the name /fx/stop.raw lead into the temporary directory, so the file
    // is written there before the sound is added under that name.
    void SetUp() override
    {
        mSound.reset(new TestSupport::ChannelTableScope());
        mPrefix.reset(new TestSupport::FileSearchFront(mDir.path()));
        mDir.write("/fx/stop.raw", std::string(111, 's'));
        Tavrin::SoundManager::getInstancePtr()->addSound(InteractiveObject::SOUND_GROUP_MOTOR_STOP, "/fx/stop.raw",
                                                         false, 1.0f, false, false, false);
    }
    // The channel table goes first, while the search front, the media log and the directory still
    // stand.
    void TearDown() override
    {
        mSound.reset();
        mPrefix.reset();
    }

    // Counts the plays of the stop sound so far; plays of any other length are passed over.
    size_t stops() const
    {
        size_t count = 0;
        for (TestSupport::MediaCallLog::Call const& call : mMedia.named("PlayBuffer"))
            count += call.length == 111 ? 1 : 0;
        return count;
    }

    // Declared first and so destroyed last, after the search front that was given its path.
    TestSupport::TempDir mDir;
    TestSupport::MediaCallLog mMedia;
    std::unique_ptr<TestSupport::FileSearchFront> mPrefix;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
};

} // namespace

// The path is 1 unit long and the speed 1 unit per second. After 50 updates, 0.83 seconds, the
// object is still on its way; after 70 it has arrived and the sound has played once. Another 60
// updates at the end must not play it again.
TEST_F(InteractiveObjectSoundTest, Motor_StopsAtAnOpenPathsEndWithOneSound)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    complete(object, props({{"PathIsGlobal", "1"}, {"PathPos0", "0 0"}, {"PathPos1", "1 0"}, {"MotorOn", "1"}}));
    for (int i = 0; i < 50; ++i)
        object.update(1.0f / 60.0f);
    EXPECT_EQ(0u, stops());
    for (int i = 0; i < 20; ++i)
        object.update(1.0f / 60.0f);
    EXPECT_EQ(1u, stops());
    EXPECT_NEAR(1.0f, object.getWorldPosition().x, 1e-5f);
    for (int i = 0; i < 60; ++i)
        object.update(1.0f / 60.0f);
    EXPECT_EQ(1u, stops());
}

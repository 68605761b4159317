/*
 * Checks the achievement message at both ends. A new message has a fixed category and id and no
 * properties; the sender then fills its property list, and a receiver reads the values back under
 * the same key constants.
 */
#include "engine/core/BroadcastManager.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/Message_AchievementUnlocked.h"

#include <gtest/gtest.h>

#include <string>

using Tavrin::Message_AchievementUnlocked;

namespace {

class AchievementListener : public Tavrin::MessageReceiver {
public:
    AchievementListener() : MessageReceiver(16) {}
    bool messageRx(Tavrin::Message const& message) override
    {
        // The list is const here, so reading a key can't insert it.
        Tavrin::PropertyList const& p = message.mProperties;
        mIdentifier = p[Message_AchievementUnlocked::kPropAchievementIdentifier].asString();
        mPercent = p[Message_AchievementUnlocked::kPropAchievementPercent].asFloat();
        // Returning true ends the delivery at this listener.
        return true;
    }
    std::string mIdentifier;
    // Starts at a value the test never sends, so the 50 checked later must come from the message.
    float mPercent = -1.0f;
};

} // namespace

TEST(Message_AchievementUnlocked, IsCategorySixteenIdZeroWithEmptyPayload)
{
    Message_AchievementUnlocked const message;
    EXPECT_EQ(16u, message.mCategory);
    EXPECT_EQ(0, message.mId);
    EXPECT_TRUE(message.mProperties.getEntries().empty());
    // Wrapping one side in std::string compares the characters; two bare char pointers would
    // compare addresses.
    EXPECT_EQ(std::string("ach_identifier"), Message_AchievementUnlocked::kPropAchievementIdentifier);
    EXPECT_EQ(std::string("ach_percent"), Message_AchievementUnlocked::kPropAchievementPercent);
}

TEST(Message_AchievementUnlocked, PayloadTravelsUnderItsKeys)
{
    AchievementListener listener;
    Message_AchievementUnlocked message;
    message.mProperties.setValueForKey(Message_AchievementUnlocked::kPropAchievementIdentifier,
                                       Tavrin::Property("first_drop"));
    message.mProperties.setValueForKey(Message_AchievementUnlocked::kPropAchievementPercent,
                                       Tavrin::Property(50.0f));
    // Delivery happens inside this call, so the payload must be complete before it and the
    // listener can be checked right after it.
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
    EXPECT_EQ("first_drop", listener.mIdentifier);
    EXPECT_EQ(50.0f, listener.mPercent);
}

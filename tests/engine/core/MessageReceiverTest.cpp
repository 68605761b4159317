/*
 * Checks how receivers join, leave and share the one BroadcastManager. A receiver registers itself
 * when constructed, and messageTx offers a message to the matching ones in order of registration
 * until one returns true. Since the manager outlives each test, receivers have to be destroyed at
 * the end of a test, or they would take messages meant for the next.
 */
#include "engine/core/BroadcastManager.h"
#include "engine/core/MessageReceiver.h"

#include <gtest/gtest.h>

#include <memory>

using Tavrin::BroadcastManager;
using Tavrin::Message;
using Tavrin::MessageReceiver;

namespace {

class Counter : public MessageReceiver {
public:
    explicit Counter(Tavrin::MessageCategory mask, bool handles = false)
        : MessageReceiver(mask), mHandles(handles) {}
    bool messageRx(Message const&) override
    {
        ++mCount;
        return mHandles;
    }
    int mCount = 0;
    bool mHandles;
};

void send(Tavrin::MessageCategory category)
{
    BroadcastManager::getInstancePtr()->messageTx(Message(category, 0));
}

} // namespace

TEST(MessageReceiver, BaseIgnoresMessagesAndLetsDeliveryGoOn)
{
    MessageReceiver plain(16);
    EXPECT_FALSE(plain.messageRx(Message(16, 0)));
    // Registered after plain, so it counts the message only if plain lets it pass.
    Counter after(16);
    send(16);
    EXPECT_EQ(1, after.mCount);
}

TEST(MessageReceiver, IsRegisteredOnConstructionAndUnregisteredOnDestruction)
{
    std::unique_ptr<Counter> handler(new Counter(16, true));
    Counter later(16);
    send(16);
    EXPECT_EQ(1, handler->mCount);
    EXPECT_EQ(0, later.mCount); // stopped by the handler registered first
    handler.reset();
    send(16);
    EXPECT_EQ(1, later.mCount);
}

TEST(MessageReceiver, MaskChangedAfterConstructionIsUsed)
{
    Counter r(8);
    send(16);
    // The first message missed mask 8. The second arrives because the mask is read at delivery and
    // not remembered from registration.
    r.mMask = 16;
    send(16);
    EXPECT_EQ(1, r.mCount);
}

TEST(MessageReceiver, CopyIsRegisteredOnItsOwn)
{
    Counter original(16);
    std::unique_ptr<Counter> copy(new Counter(original));
    send(16);
    EXPECT_EQ(1, original.mCount);
    EXPECT_EQ(1, copy->mCount);
    copy.reset();
    // Destroying the copy must remove only the copy's registration, so the original goes on to
    // count 2.
    send(16);
    EXPECT_EQ(2, original.mCount);
}

TEST(MessageReceiver, AssignmentTakesTheMaskAndKeepsBothRegistered)
{
    Counter a(16);
    Counter b(8);
    b = a;
    EXPECT_EQ(16u, b.mMask);
    send(16);
    EXPECT_EQ(1, a.mCount);
    EXPECT_EQ(1, b.mCount);
}

/*
 * Checks how messages travel from the broadcast manager to its receivers: in registration order,
 * filtered by category mask, until one answers that it handled the message. Receivers register
 * when constructed and leave when destroyed, so the local recorders of one test are gone before
 * the next begins, although the manager itself is shared. The later cases change the receiver list
 * or send again while a delivery is running. A shared log of name and id, such as A1, shows who
 * was called and in which order.
 */
#include "engine/core/BroadcastManager.h"
#include "engine/core/MessageReceiver.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using Tavrin::BroadcastManager;
using Tavrin::Message;
using Tavrin::MessageCategory;
using Tavrin::MessageReceiver;

namespace {

// Logs "<name><id>" for each message it is given and runs an optional action
// before answering.
class Recorder : public MessageReceiver {
public:
    // The log is held by reference, so it has to outlive the recorder; the tests declare it first
    // for that reason.
    Recorder(std::string name, std::vector<std::string>& log, MessageCategory mask = 16,
             bool handles = false)
        : MessageReceiver(mask), mName(std::move(name)), mLog(log), mHandles(handles)
    {
    }

    bool messageRx(Message const& message) override
    {
        mLog.push_back(mName + std::to_string(message.mId));
        // Copied out first: the action may delete this receiver.
        bool const handles = mHandles;
        if (mAction) {
            // The action is copied for the same reason as the answer: deleting the receiver would
            // destroy mAction while it is still running.
            std::function<void(Message const&)> const action = mAction;
            action(message);
        }
        return handles;
    }

    std::string mName;
    std::vector<std::string>& mLog;
    bool mHandles;
    std::function<void(Message const&)> mAction;
};

void send(MessageCategory category, int id)
{
    BroadcastManager::getInstancePtr()->messageTx(Message(category, id));
}

typedef std::vector<std::string> Log;

} // namespace

TEST(BroadcastManager, InstanceIsCreatedOnceAndHeldInTheStatic)
{
    BroadcastManager* const first = BroadcastManager::getInstancePtr();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, BroadcastManager::getInstancePtr());
    EXPECT_EQ(first, BroadcastManager::mInstancePtr);
}

TEST(BroadcastManager, DeliveryFollowsRegistrationOrderAndStopsAtTheHandler)
{
    struct Row { bool aHandles; bool bHandles; Log expected; };
    // C would handle the message too, but it is last, so its answer cuts nothing off. In the last
    // row B answers true and C is not reached.
    std::vector<Row> const rows = {
        {false, false, {"A1", "B1", "C1"}},
        {true, false, {"A1"}},
        {false, true, {"A1", "B1"}},
    };
    for (Row const& row : rows) {
        Log log;
        Recorder a("A", log, 16, row.aHandles);
        Recorder b("B", log, 16, row.bHandles);
        Recorder c("C", log, 16, true);
        send(16, 1);
        EXPECT_EQ(row.expected, log) << row.aHandles << row.bHandles;
    }
}

TEST(BroadcastManager, ReceiverSeesOnlyCategoriesSharingABitWithItsMask)
{
    struct Row { MessageCategory mask; MessageCategory category; bool delivered; };
    // Delivery needs mask & category to be nonzero. 17 & 16 is 16, so that row is delivered; 63
    // covers bits 1 to 32, so 64 and 0xC0 (64 + 128) miss it. A zero on either side matches
    // nothing.
    std::vector<Row> rows = {
        {16, 16, true}, {8, 16, false}, {0, 16, false}, {16, 0, false},
        {17, 16, true}, {16, 0xFFFFFFFFu, true}, {63, 64, false}, {63, 0xC0, false},
    };
    // Adds the six single bits 1, 2, 4, 8, 16 and 32 that make up the mask 63.
    for (MessageCategory bit = 1; bit <= 32; bit <<= 1)
        rows.push_back({63, bit, true});
    for (Row const& row : rows) {
        Log log;
        Recorder r("R", log, row.mask);
        send(row.category, 0);
        EXPECT_EQ(row.delivered, log.size() == 1) << "mask " << row.mask << " category " << row.category;
    }
}

TEST(BroadcastManager, HandlerOutsideTheMaskDoesNotStopDelivery)
{
    Log log;
    Recorder skipped("S", log, 8, true);
    // S comes first and would answer true, but its mask 8 does not match 16, so it is not asked
    // and R still gets the message.
    Recorder reached("R", log, 16);
    send(16, 3);
    EXPECT_EQ(Log({"R3"}), log);
}

TEST(BroadcastManager, MessageWithoutMatchingReceiverIsDroppedSilently)
{
    TestSupport::LogCapture capture;
    Log log;
    Recorder r("R", log, 8);
    send(16, 1);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(capture.mLines.empty());
}

TEST(BroadcastManager, DestroyedReceiverIsSkippedLater)
{
    Log log;
    Recorder a("A", log);
    std::unique_ptr<Recorder> b(new Recorder("B", log));
    Recorder c("C", log);
    b.reset();
    send(16, 1);
    EXPECT_EQ(Log({"A1", "C1"}), log);
}

TEST(BroadcastManager, RemovingAnUnknownOrAlreadyRemovedPointerChangesNothing)
{
    Log log;
    Recorder a("A", log);
    Recorder b("B", log);
    Recorder outsider("X", log);
    BroadcastManager* const manager = BroadcastManager::getInstancePtr();
    // The first call takes out the registration made by the constructor; the second finds nothing
    // left to remove.
    manager->_removeReceiver(&outsider);
    manager->_removeReceiver(&outsider); // its destructor will try a third time
    int unrelated = 0;
    // This address is not a receiver at all, so removal may compare the pointer but must not look
    // through it.
    manager->_removeReceiver(reinterpret_cast<MessageReceiver*>(&unrelated));
    manager->_removeReceiver(nullptr);
    send(16, 1);
    EXPECT_EQ(Log({"A1", "B1"}), log);
}

TEST(BroadcastManager, DuplicateRegistrationDeliversTwiceAndRemovalTakesTheFirst)
{
    Log log;
    Recorder a("A", log);
    Recorder b("B", log);
    BroadcastManager* const manager = BroadcastManager::getInstancePtr();
    // The constructor has already registered a. One explicit removal below balances this extra
    // entry, and the destructor takes the other; a leftover entry would point at a dead object in
    // the shared manager.
    manager->_addReceiver(&a); // list: A, B, A
    send(16, 1);
    EXPECT_EQ(Log({"A1", "B1", "A1"}), log);
    log.clear();
    manager->_removeReceiver(&a); // list: B, A
    send(16, 2);
    EXPECT_EQ(Log({"B2", "A2"}), log);
}

TEST(BroadcastManager, ReceiverDestroyedDuringDeliveryIsNotCalled)
{
    Log log;
    Recorder a("A", log);
    std::unique_ptr<Recorder> b(new Recorder("B", log));
    Recorder c("C", log);
    // B is destroyed while A is being called, before its own turn. Delivery must pass over the gap
    // and still reach C, and the second message must find the list in order.
    a.mAction = [&b](Message const&) { b.reset(); };
    send(16, 1);
    EXPECT_EQ(Log({"A1", "C1"}), log);
    log.clear();
    send(16, 2);
    EXPECT_EQ(Log({"A2", "C2"}), log);
}

TEST(BroadcastManager, ReceiverMayDestroyItselfDuringDelivery)
{
    Log log;
    // A raw pointer is used because the receiver deletes itself inside its action; an owning
    // pointer would delete it a second time.
    Recorder* self = new Recorder("S", log);
    Recorder after("T", log);
    self->mAction = [self](Message const&) { delete self; };
    send(16, 1);
    EXPECT_EQ(Log({"S1", "T1"}), log);
    log.clear();
    send(16, 2);
    EXPECT_EQ(Log({"T2"}), log);
}

TEST(BroadcastManager, DestroyingAnAlreadyCalledReceiverDoesNotDisturbTheRest)
{
    Log log;
    std::unique_ptr<Recorder> a(new Recorder("A", log));
    Recorder b("B", log);
    Recorder c("C", log);
    // A stands before the current position when it goes. If the list simply closed up under a
    // running index, C would slide into B's place and be skipped.
    b.mAction = [&a](Message const&) { a.reset(); };
    send(16, 1);
    EXPECT_EQ(Log({"A1", "B1", "C1"}), log);
}

TEST(BroadcastManager, ReceiverCreatedDuringDeliveryHearsFromTheNextMessage)
{
    Log log;
    std::unique_ptr<Recorder> late;
    Recorder a("A", log);
    a.mAction = [&](Message const&) {
        // The check keeps the second message from replacing L, so the same receiver that missed
        // message 1 is the one that hears message 2.
        if (!late)
            late.reset(new Recorder("L", log));
    };
    Recorder b("B", log);
    send(16, 1);
    EXPECT_EQ(Log({"A1", "B1"}), log);
    log.clear();
    send(16, 2);
    EXPECT_EQ(Log({"A2", "B2", "L2"}), log);
}

TEST(BroadcastManager, MessageSentFromAReceiverIsDeliveredBeforeTheOuterGoesOn)
{
    Log log;
    Recorder a("A", log);
    Recorder b("B", log);
    a.mAction = [](Message const& m) {
        // The id check stops message 2 from sending again without end. The nested message runs
        // through A and B completely, and then the outer one continues at B, giving A1, A2, B2,
        // B1.
        if (m.mId == 1)
            send(16, 2);
    };
    send(16, 1);
    EXPECT_EQ(Log({"A1", "A2", "B2", "B1"}), log);
}

TEST(BroadcastManager, ReceiverDestroyedInsideANestedDeliveryIsSkippedByTheOuterToo)
{
    Log log;
    Recorder a("A", log);
    Recorder b("B", log);
    std::unique_ptr<Recorder> c(new Recorder("C", log));
    a.mAction = [](Message const& m) {
        if (m.mId == 1)
            send(16, 2);
    };
    b.mAction = [&c](Message const& m) {
        // C is destroyed during the nested message 2, while the outer message 1 is still waiting
        // inside A. Neither delivery may call C afterwards, so the log ends with B1.
        if (m.mId == 2)
            c.reset();
    };
    send(16, 1);
    EXPECT_EQ(Log({"A1", "A2", "B2", "B1"}), log);
}

TEST(BroadcastManager, PayloadReachesTheReceiver)
{
    Log log;
    Recorder r("R", log);
    std::string seen;
    // The property is read inside the action, during delivery, and kept in a local string for the
    // check afterwards.
    r.mAction = [&seen](Message const& m) { seen = m.mProperties["level"].asString(); };
    Message message(16, 5);
    message.mProperties.setValueForKey("level", Tavrin::Property("1-4"));
    BroadcastManager::getInstancePtr()->messageTx(message);
    EXPECT_EQ("1-4", seen);
}

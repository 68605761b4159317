/*
 * Exercises plain and member callbacks, which reach their handler through one untyped pointer to a
 * parameter record. The handlers here cast that pointer back to TestCallbackParameters, count the
 * call and write into the record, so a test sees from its own record who ran and how often.
 * PendingService adds the delayed case, in which shared pointers decide how long a callback lives.
 * Receivers are bound by plain address, so they must live until the last invoke.
 */
#include "engine/core/Callback.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/SharedPtr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Receiver;

// What a service hands its callback; the handler writes back who saw it.
struct TestCallbackParameters {
    int calls = 0;
    int value = 0;
    Receiver* seenBy = nullptr;
    char const* seenAs = nullptr;
};

class Receiver {
public:
    virtual ~Receiver() {}

    // Virtual so that a test can bind the base method and see which class answers. mLastValue is
    // set here and not in the override, which tells the two apart.
    virtual void _onDone(void* parameters)
    {
        TestCallbackParameters* record = static_cast<TestCallbackParameters*>(parameters);
        ++record->calls;
        record->seenBy = this;
        record->seenAs = "Receiver";
        mLastValue = record->value;
    }

    void _doubleValue(void* parameters)
    {
        TestCallbackParameters* record = static_cast<TestCallbackParameters*>(parameters);
        ++record->calls;
        record->value *= 2;
    }

    // No test passes -1 as a value, so finding it here means the base handler did not run.
    int mLastValue = -1;
};

class DerivedReceiver : public Receiver {
public:
    void _onDone(void* parameters) override
    {
        TestCallbackParameters* record = static_cast<TestCallbackParameters*>(parameters);
        ++record->calls;
        record->seenBy = this;
        record->seenAs = "DerivedReceiver";
    }
};

void freeHandler(void* parameters)
{
    TestCallbackParameters* record = static_cast<TestCallbackParameters*>(parameters);
    ++record->calls;
    record->value += 100;
}

// A member callback that reports its own deletion, to see it freed whole.
class TrackedMemberCallback : public Tavrin::MemberCallback<Receiver> {
public:
    TrackedMemberCallback(Receiver* receiver, int* deletions)
        : Tavrin::MemberCallback<Receiver>(receiver, &Receiver::_onDone), mDeletions(deletions)
    {
    }
    ~TrackedMemberCallback() override { ++*mDeletions; }

private:
    // Counter owned by the test; it has to outlive the callback, whose destructor increments it.
    int* mDeletions;
};

// A stand-in for a service that keeps a request pending and completes it later.
class PendingService {
public:
    // Storing a copy of the shared pointer keeps the callback alive after the requester has let go
    // of its own.
    void request(Tavrin::SharedPtr<Tavrin::Callback> callback) { mPending.push_back(callback); }

    // Gives each callback a fresh record, so calls are counted separately and then summed in
    // mLastCalls. The references go after the loop, when clear() lets the callbacks be destroyed.
    void completeAll(int value)
    {
        for (Tavrin::SharedPtr<Tavrin::Callback> const& callback : mPending) {
            TestCallbackParameters record;
            record.value = value;
            callback->invoke(&record);
            mLastCalls += record.calls;
        }
        mPending.clear();
    }

    std::vector<Tavrin::SharedPtr<Tavrin::Callback>> mPending;
    int mLastCalls = 0;
};

} // namespace

TEST(Callback, FreeFunctionReceivesTheRecord)
{
    Tavrin::Callback callback(&freeHandler);
    TestCallbackParameters record;
    record.value = 5;
    callback.invoke(&record);
    EXPECT_EQ(1, record.calls);
    EXPECT_EQ(105, record.value);
}

TEST(Callback, NullFunctionDoesNothing)
{
    Tavrin::Callback defaulted;
    Tavrin::Callback nulled(nullptr);
    TestCallbackParameters record;
    defaulted.invoke(&record);
    nulled.invoke(&record);
    // With no function set the record is not touched, so even a null one is accepted.
    nulled.invoke(nullptr);
    EXPECT_EQ(0, record.calls);
}

TEST(MemberCallback, InvokesOnTheBoundObjectOnlyWhenObjectAndMethodAreSet)
{
    struct Row {
        char const* name;
        bool withObject;
        bool withMethod;
        int expectedCalls;
    };
    std::vector<Row> rows = {
        {"object and method", true, true, 1},
        {"null object", false, true, 0},
        {"null method", true, false, 0},
        {"neither", false, false, 0},
    };
    for (Row const& row : rows) {
        Receiver receiver;
        Tavrin::MemberCallback<Receiver> callback(row.withObject ? &receiver : nullptr,
                                                  row.withMethod ? &Receiver::_onDone : nullptr);
        TestCallbackParameters record;
        record.value = 9;
        callback.invoke(&record);
        EXPECT_EQ(row.expectedCalls, record.calls) << row.name;
        // Without a call the record keeps its null seenBy and the receiver its initial -1.
        EXPECT_EQ(row.expectedCalls == 1 ? &receiver : nullptr, record.seenBy) << row.name;
        EXPECT_EQ(row.expectedCalls == 1 ? 9 : -1, receiver.mLastValue) << row.name;
    }
}

TEST(MemberCallback, HandlerCanWriteResultsIntoTheRecord)
{
    Receiver receiver;
    Tavrin::MemberCallback<Receiver> callback(&receiver, &Receiver::_doubleValue);
    TestCallbackParameters record;
    record.value = 21;
    callback.invoke(&record);
    EXPECT_EQ(42, record.value);
}

TEST(MemberCallback, VirtualHandlerRunsTheOverrideOfTheDynamicClass)
{
    DerivedReceiver derived;
    // A pointer to a virtual member function dispatches on the object, so naming the Receiver
    // method still runs the derived one.
    Tavrin::MemberCallback<Receiver> callback(&derived, &Receiver::_onDone);
    TestCallbackParameters record;
    callback.invoke(&record);
    EXPECT_EQ(1, record.calls);
    EXPECT_STREQ("DerivedReceiver", record.seenAs);
    EXPECT_EQ(&derived, record.seenBy);
    // The base handler never ran.
    EXPECT_EQ(-1, derived.mLastValue);
}

TEST(MemberCallback, InvokeThroughBasePointerReachesTheMember)
{
    Receiver receiver;
    Tavrin::MemberCallback<Receiver> bound(&receiver, &Receiver::_onDone);
    Tavrin::Callback* base = &bound;
    TestCallbackParameters record;
    record.value = 3;
    base->invoke(&record);
    EXPECT_EQ(1, record.calls);
    EXPECT_EQ(3, receiver.mLastValue);
}

TEST(MemberCallback, CastToBaseOutlivesTypedPointerAndIsDeletedWhole)
{
    Receiver receiver;
    int deletions = 0;
    Tavrin::SharedPtr<Tavrin::Callback> callback;
    {
        Tavrin::SharedPtr<TrackedMemberCallback> typed(new TrackedMemberCallback(&receiver, &deletions));
        callback = Tavrin::static_pointer_cast<Tavrin::Callback>(typed);
        // Both pointers share one count across the cast: two here, one once typed leaves its
        // block.
        EXPECT_EQ(2, callback.getCount());
    }
    EXPECT_EQ(0, deletions);
    EXPECT_EQ(1, callback.getCount());

    TestCallbackParameters record;
    record.value = 11;
    callback->invoke(&record);
    EXPECT_EQ(&receiver, record.seenBy);
    EXPECT_EQ(11, receiver.mLastValue);

    // The last reference has the base type; the counter shows that the derived destructor still
    // ran.
    callback = Tavrin::SharedPtr<Tavrin::Callback>();
    EXPECT_EQ(1, deletions);
}

TEST(MemberCallback, PendingRequestKeepsCallbackUntilTheServiceDropsIt)
{
    Receiver receiver;
    int deletions = 0;
    PendingService service;
    {
        Tavrin::SharedPtr<TrackedMemberCallback> typed(new TrackedMemberCallback(&receiver, &deletions));
        service.request(Tavrin::static_pointer_cast<Tavrin::Callback>(typed));
    }
    service.request(Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&freeHandler)));
    EXPECT_EQ(0, deletions);

    service.completeAll(8);
    // Each of the two pending callbacks counts one call, hence 2; the tracked one alone reports
    // its deletion.
    EXPECT_EQ(2, service.mLastCalls);
    EXPECT_EQ(8, receiver.mLastValue);
    EXPECT_EQ(1, deletions);
}

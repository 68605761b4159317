/*
 * Checks a reference-counted pointer by wrapping objects whose destructors raise counters kept in
 * the test body. Tests copy, assign, cast or drop pointers and then compare getCount and those
 * counters, so a lost, late or doubled deletion shows as a wrong number. The counters are declared
 * before the pointers that depend on them, because destructors still write to them while the test
 * body unwinds. The cast tests at the end repeat the method with pointers of two related types
 * that share one count.
 */
#include "engine/core/SharedPtr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Counts its own deletions in a counter the test owns.
class Tracked {
public:
    Tracked(int* deletions, int value = 0) : mValue(value), mDeletions(deletions) {}
    // Must stay virtual: a TrackedChild held through a Tracked pointer is destroyed through this
    // destructor, and the derived one would otherwise not be reached.
    virtual ~Tracked() { ++*mDeletions; }

    int mValue;
    // An owner stored inside an owned object, so destroying one link also releases its share of
    // the next.
    Tavrin::SharedPtr<Tracked> mNext;

private:
    // Borrowed from the test; the int has to outlive the object because the destructor writes
    // through it.
    int* mDeletions;
};

// Destroying one of these raises both counters, its own first and then the base's, so 1 and 1
// together mean the whole object went exactly once.
class TrackedChild : public Tracked {
public:
    TrackedChild(int* deletions, int* childDeletions) : Tracked(deletions), mChildDeletions(childDeletions) {}
    ~TrackedChild() override { ++*mChildDeletions; }

    // Exists only in the derived part, so reading 7 through a downcast pointer shows that it
    // reaches the complete object.
    int mChildValue = 7;

private:
    int* mChildDeletions;
};

typedef Tavrin::SharedPtr<Tracked> TrackedPtr;

} // namespace

TEST(SharedPtr, WrappingStartsCountAtOneAndEmptyHasNone)
{
    int deletions = 0;
    TrackedPtr owner(new Tracked(&deletions, 5));
    EXPECT_FALSE(owner.isNull());
    EXPECT_EQ(1, owner.getCount());
    EXPECT_EQ(5, owner->mValue);
    EXPECT_EQ(5, (*owner).mValue);

    TrackedPtr empty;
    // Wrapping a null pointer must give the same state as default construction: the count is 0,
    // not 1.
    TrackedPtr wrappedNull(nullptr);
    EXPECT_TRUE(empty.isNull());
    EXPECT_TRUE(wrappedNull.isNull());
    EXPECT_EQ(nullptr, empty.get());
    EXPECT_EQ(0, empty.getCount());
    EXPECT_EQ(0, wrappedNull.getCount());
}

TEST(SharedPtr, CopiesShareOneCountAndLastOwnerDeletes)
{
    int deletions = 0;
    {
        TrackedPtr first(new Tracked(&deletions));
        {
            TrackedPtr second(first);
            TrackedPtr third = second;
            // Three owners are alive here; leaving the inner scope takes away two of them, so the
            // count falls from 3 to 1 without a deletion.
            EXPECT_EQ(3, first.getCount());
            EXPECT_EQ(3, third.getCount());
            EXPECT_EQ(first.get(), third.get());
        }
        EXPECT_EQ(1, first.getCount());
        EXPECT_EQ(0, deletions);
    }
    EXPECT_EQ(1, deletions);
}

TEST(SharedPtr, AssignmentReleasesOldObjectAndJoinsNewOne)
{
    int oldDeletions = 0;
    int newDeletions = 0;
    TrackedPtr target(new Tracked(&oldDeletions, 1));
    TrackedPtr source(new Tracked(&newDeletions, 2));

    // target was the only owner of the object with value 1, so that object dies inside this
    // statement, while the count on the other one rises from 1 to 2.
    target = source;
    EXPECT_EQ(1, oldDeletions);
    EXPECT_EQ(0, newDeletions);
    EXPECT_EQ(2, target->mValue);
    EXPECT_EQ(2, source.getCount());

    // An old object with other owners survives the assignment.
    int sharedDeletions = 0;
    TrackedPtr shared(new Tracked(&sharedDeletions));
    TrackedPtr other = shared;
    // Leaves the first object with one owner (2 to 1) and becomes the third owner of the second,
    // after source and target.
    other = source;
    EXPECT_EQ(0, sharedDeletions);
    EXPECT_EQ(1, shared.getCount());
    EXPECT_EQ(3, source.getCount());
}

TEST(SharedPtr, AssigningOverTheSameObjectLeavesCountUnchanged)
{
    int deletions = 0;
    TrackedPtr first(new Tracked(&deletions));
    TrackedPtr second = first;

    struct Row {
        char const* name;
        std::function<void()> assign;
    };
    // The rows run in sequence on the same two pointers, so each assignment has to leave the count
    // at 2 for the next row to start from the same state.
    std::vector<Row> rows = {
        {"self", [&] { TrackedPtr& alias = first; first = alias; }},
        {"other owner", [&] { first = second; }},
        {"other owner reversed", [&] { second = first; }},
    };
    for (Row const& row : rows) {
        row.assign();
        EXPECT_EQ(2, first.getCount()) << row.name;
        EXPECT_EQ(0, deletions) << row.name;
        EXPECT_EQ(first.get(), second.get()) << row.name;
    }
}

TEST(SharedPtr, AssigningEmptyOverLastOwnerDeletesAtOnce)
{
    int deletions = 0;
    TrackedPtr owner(new Tracked(&deletions));
    // The count drops from 1 to 0 here, so the deletion is due in this statement and not at the
    // end of the scope.
    owner = TrackedPtr();
    EXPECT_EQ(1, deletions);
    EXPECT_TRUE(owner.isNull());
    EXPECT_EQ(0, owner.getCount());
}

TEST(SharedPtr, AssigningEmptyOverOneOfTwoOwnersKeepsObject)
{
    int deletions = 0;
    TrackedPtr first(new Tracked(&deletions));
    TrackedPtr second = first;
    // Only one of two shares is given up, so the object lives until second is emptied as well.
    first = TrackedPtr();
    EXPECT_EQ(0, deletions);
    EXPECT_EQ(1, second.getCount());
    second = TrackedPtr();
    EXPECT_EQ(1, deletions);
}

TEST(SharedPtr, EmptyPointersCopyAssignCastAndDieWithoutCounter)
{
    TrackedPtr empty;
    TrackedPtr copy(empty);
    TrackedPtr assigned;
    assigned = empty;
    // Self-assignment of an empty pointer has no count to raise or lower, and must cope with that.
    assigned = assigned;
    Tavrin::SharedPtr<TrackedChild> cast = Tavrin::static_pointer_cast<TrackedChild>(empty);
    for (TrackedPtr const* pointer : {&empty, &copy, &assigned}) {
        EXPECT_TRUE(pointer->isNull());
        EXPECT_EQ(0, pointer->getCount());
    }
    EXPECT_TRUE(cast.isNull());
    EXPECT_EQ(0, cast.getCount());
}

TEST(SharedPtr, AssigningAnEmptyPointerFromAnOwnerJoinsIt)
{
    int deletions = 0;
    TrackedPtr owner(new Tracked(&deletions));
    TrackedPtr empty;
    // The left side has nothing to release; it only adds a share, taking the count from 1 to 2.
    empty = owner;
    EXPECT_EQ(2, owner.getCount());
    EXPECT_EQ(owner.get(), empty.get());
}

TEST(SharedPtr, StepAlongAChainWhoseNextLivesInTheReleasedLink)
{
    // head is the only owner of the first link, which is the only owner of the
    // second: stepping to the next link must not lose the second one.
    int firstDeletions = 0;
    int secondDeletions = 0;
    TrackedPtr head(new Tracked(&firstDeletions, 1));
    // The temporary is gone after this statement, which leaves mNext as the sole owner of the
    // second link.
    head->mNext = TrackedPtr(new Tracked(&secondDeletions, 2));

    // The right side is a reference into the object that the left side is about to release. The
    // second link's share has to be taken before the first link is dropped: its count goes 1, 2,
    // then back to 1 when the first link dies together with its mNext.
    head = head->mNext;
    EXPECT_EQ(1, firstDeletions);
    EXPECT_EQ(0, secondDeletions);
    ASSERT_FALSE(head.isNull());
    EXPECT_EQ(2, head->mValue);
    EXPECT_EQ(1, head.getCount());

    head = TrackedPtr();
    EXPECT_EQ(1, secondDeletions);
}

TEST(SharedPtr, PolymorphicObjectIsDeletedAsItsDynamicClass)
{
    int deletions = 0;
    int childDeletions = 0;
    {
        TrackedPtr base(new TrackedChild(&deletions, &childDeletions));
    }
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(1, childDeletions);
}

TEST(SharedPtr, HoldsTypesWithoutAnyCountOfTheirOwn)
{
    // Neither a vector nor an int has room for a count, so the count has to be kept outside the
    // object.
    Tavrin::SharedPtr<std::vector<std::string>> names(new std::vector<std::string>{"a", "b"});
    Tavrin::SharedPtr<std::vector<std::string>> copy = names;
    copy->push_back("c");
    EXPECT_EQ(3u, names->size());
    EXPECT_EQ(2, names.getCount());

    Tavrin::SharedPtr<int> number(new int(41));
    ++*number;
    EXPECT_EQ(42, *number);
    EXPECT_EQ(1, number.getCount());
}

TEST(StaticPointerCast, SharesTheCountWithItsSource)
{
    int deletions = 0;
    int childDeletions = 0;
    Tavrin::SharedPtr<TrackedChild> child(new TrackedChild(&deletions, &childDeletions));
    // The cast has to join the existing count. Wrapping the raw pointer afresh would start a
    // second count at 1, and the object would be deleted twice.
    TrackedPtr base = Tavrin::static_pointer_cast<Tracked>(child);
    EXPECT_EQ(2, child.getCount());
    EXPECT_EQ(2, base.getCount());
    EXPECT_EQ(static_cast<Tracked*>(child.get()), base.get());

    // Back down to the class the caller knows the object has.
    Tavrin::SharedPtr<TrackedChild> again = Tavrin::static_pointer_cast<TrackedChild>(base);
    EXPECT_EQ(3, child.getCount());
    EXPECT_EQ(7, again->mChildValue);

    // Copies of either kind count on the same integer.
    TrackedPtr baseCopy = base;
    // The four owners are child, base, again and baseCopy, two of each pointer type.
    EXPECT_EQ(4, again.getCount());
}

TEST(StaticPointerCast, EitherDestructionOrderDeletesOnce)
{
    struct Row {
        char const* name;
        bool sourceFirst;
    };
    std::vector<Row> rows = {{"source first", true}, {"result first", false}};
    for (Row const& row : rows) {
        int deletions = 0;
        int childDeletions = 0;
        Tavrin::SharedPtr<TrackedChild> source(new TrackedChild(&deletions, &childDeletions));
        TrackedPtr result = Tavrin::static_pointer_cast<Tracked>(source);

        // Gives up one of the two shares, chosen by the row; the survivor must then report a count
        // of 1 with nothing deleted.
        if (row.sourceFirst)
            source = Tavrin::SharedPtr<TrackedChild>();
        else
            result = TrackedPtr();
        EXPECT_EQ(0, deletions) << row.name;
        EXPECT_EQ(1, row.sourceFirst ? result.getCount() : source.getCount()) << row.name;

        if (row.sourceFirst)
            result = TrackedPtr();
        else
            source = Tavrin::SharedPtr<TrackedChild>();
        // The last share went through a different pointer type in each row, yet both counters must
        // read 1 either way.
        EXPECT_EQ(1, deletions) << row.name;
        EXPECT_EQ(1, childDeletions) << row.name;
    }
}

TEST(StaticPointerCast, AssigningOverTheSourceFromItsCastKeepsCount)
{
    // The cast and its source hold the same object, so assignment between two
    // such owners of one type changes nothing.
    int deletions = 0;
    int childDeletions = 0;
    Tavrin::SharedPtr<TrackedChild> child(new TrackedChild(&deletions, &childDeletions));
    TrackedPtr base = Tavrin::static_pointer_cast<Tracked>(child);
    TrackedPtr baseAgain = Tavrin::static_pointer_cast<Tracked>(child);
    // Releasing and rejoining the same object cancel out, so child, base and baseAgain still make
    // three.
    base = baseAgain;
    EXPECT_EQ(3, child.getCount());
    EXPECT_EQ(0, deletions);
}

/*
 * Checks the keyed list of Property values: lookup, insertion, removal, walking and copying.
 * Values are stored by copy, and getValueForKey returns the address of the stored entry, or null
 * for a missing key. Indexing behaves differently by constness: on a mutable list it inserts a
 * missing key, while on a const list it returns an empty string and logs. Code that only wants to
 * ask whether a key exists should therefore use keyExists or getValueForKey.
 */
#include "engine/core/PropertyList.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tavrin::Property;
using Tavrin::PropertyList;

TEST(PropertyList, MissingKeyIsNullAndAbsent)
{
    PropertyList list;
    PropertyList const& constList = list;
    EXPECT_EQ(nullptr, list.getValueForKey("a"));
    EXPECT_EQ(nullptr, constList.getValueForKey("a"));
    EXPECT_FALSE(list.keyExists("a"));
    // The failed lookups above must not have inserted anything.
    EXPECT_EQ(0u, list.getEntries().size());
}

TEST(PropertyList, SetStoresACopyUnderTheKey)
{
    PropertyList list;
    Property value(12);
    list.setValueForKey("count", value);
    // Changes only the local value; the list must still answer 12.
    value.setValue(99);
    ASSERT_TRUE(list.keyExists("count"));
    ASSERT_NE(nullptr, list.getValueForKey("count"));
    EXPECT_EQ(12, list.getValueForKey("count")->asInt());
    EXPECT_EQ(Property::TYPE_INT, list.getValueForKey("count")->getType());
}

TEST(PropertyList, SettingAKeyTwiceKeepsOneEntryWithTheSecondValue)
{
    PropertyList list;
    list.setValueForKey("k", Property(1));
    // The second value has another type, so type and text are both replaced and not just the text.
    list.setValueForKey("k", Property(std::string("second")));
    EXPECT_EQ(1u, list.getEntries().size());
    EXPECT_EQ(Property::TYPE_STRING, list["k"].getType());
    EXPECT_EQ("second", list["k"].asString());
}

TEST(PropertyList, KeysDifferingInCaseAreSeparate)
{
    PropertyList list;
    list.setValueForKey("Name", Property("upper"));
    list.setValueForKey("name", Property("lower"));
    EXPECT_EQ(2u, list.getEntries().size());
    EXPECT_EQ("upper", list.getValueForKey("Name")->asString());
    EXPECT_EQ("lower", list.getValueForKey("name")->asString());
    EXPECT_FALSE(list.keyExists("NAME"));
}

TEST(PropertyList, IndexingAnAbsentKeyInsertsAnEmptyString)
{
    PropertyList list;
    // This reference points at the new entry itself, which has the type and text of a default
    // Property.
    Property& p = list["fresh"];
    EXPECT_TRUE(list.keyExists("fresh"));
    EXPECT_EQ(Property::TYPE_STRING, p.getType());
    EXPECT_EQ("", p.asString());

    // The key exists by now, so indexing finds the same entry, and the new value shows up through
    // getValueForKey.
    list["fresh"].setValue(3.5f);
    EXPECT_EQ(3.5f, list.getValueForKey("fresh")->asFloat());
}

TEST(PropertyList, ModifyingThroughTheReturnedAddressChangesTheEntry)
{
    PropertyList list;
    list.setValueForKey("x", Property(1));
    list.getValueForKey("x")->setValue(2);
    EXPECT_EQ(2, list["x"].asInt());
}

TEST(PropertyList, RemoveErasesOnlyThatKeyAndIgnoresMissingOnes)
{
    PropertyList list;
    list.setValueForKey("a", Property(1));
    list.setValueForKey("b", Property(2));
    list.removeValueForKey("a");
    EXPECT_FALSE(list.keyExists("a"));
    EXPECT_EQ(nullptr, list.getValueForKey("a"));
    // The key is already gone, so removing it again has to do nothing, just as for a key that
    // never existed.
    list.removeValueForKey("a");
    list.removeValueForKey("zzz");
    EXPECT_EQ(1u, list.getEntries().size());
    EXPECT_EQ(2, list.getValueForKey("b")->asInt());
}

TEST(PropertyList, WalkIsInAscendingByteOrder)
{
    PropertyList list;
    // The keys go in unsorted, so the order of the walk comes from the list. Each value repeats
    // its key, which lets the loop check that the pairs stay together. 'B' (0x42) sorts before 'a'
    // (0x61), and "a0" before "ab" because '0' is 0x30.
    for (char const* key : {"b", "a", "B", "ab", "", "\xe9t\xe9", "z", "a0"})
        list.setValueForKey(key, Property(key));
    std::vector<std::string> seen;
    for (PropertyList::Map::value_type const& entry : list) {
        seen.push_back(entry.first);
        EXPECT_EQ(entry.first, entry.second.asString());
    }
    // Bytes compare unsigned: the accented key sorts after 'z'.
    std::vector<std::string> const expected = {"", "B", "a", "a0", "ab", "b", "z", "\xe9t\xe9"};
    EXPECT_EQ(expected, seen);
}

TEST(PropertyList, CopiesAreIndependent)
{
    PropertyList original;
    original.setValueForKey("a", Property(1));
    PropertyList copy(original);
    // Changing a shared key and adding a new one cover both ways in which a copy could still reach
    // into the original.
    copy["a"].setValue(2);
    copy.setValueForKey("b", Property(3));
    EXPECT_EQ(1, original["a"].asInt());
    EXPECT_FALSE(original.keyExists("b"));
    EXPECT_EQ(2, copy["a"].asInt());
}

TEST(PropertyList, AssignmentReplacesAllEntries)
{
    PropertyList source;
    source.setValueForKey("keep", Property(Tavrin::Vector2(1, 2)));
    PropertyList target;
    target.setValueForKey("old", Property(9));
    // This key is in both lists with different types, so the assignment has to replace the value
    // and not merge the lists.
    target.setValueForKey("keep", Property(0));
    target = source;
    EXPECT_FALSE(target.keyExists("old"));
    EXPECT_EQ(1u, target.getEntries().size());
    EXPECT_EQ(Property::TYPE_VECTOR2, target["keep"].getType());
    EXPECT_EQ("1 2", target["keep"].asString());
    // A change to the source after the assignment must not show in the target.
    source["keep"].setValue(5);
    EXPECT_EQ("1 2", target["keep"].asString());
}

TEST(PropertyList, ConstIndexOfPresentKeyReturnsIt)
{
    PropertyList list;
    list.setValueForKey("w", Property(640));
    PropertyList const& constList = list;
    EXPECT_EQ(640, constList["w"].asInt());
    // Equal addresses show that the const index gives the stored entry and not a copy.
    EXPECT_EQ(list.getValueForKey("w"), &constList["w"]);
}

TEST(PropertyList, ConstIndexOfAbsentKeyGivesEmptyStringAndADiagnostic)
{
    TestSupport::LogCapture capture;
    PropertyList list;
    list.setValueForKey("present", Property(1));
    PropertyList const& constList = list;
    // A const list can't insert, so the reference returned here is to an empty Property that is
    // not an entry of the list.
    Property const& p = constList["absent"];
    EXPECT_EQ(Property::TYPE_STRING, p.getType());
    EXPECT_EQ("", p.asString());
    EXPECT_EQ(0, p.asInt());
    EXPECT_FALSE(list.keyExists("absent"));
    // The logged message has to name the missing key.
    EXPECT_TRUE(capture.contains("absent"));
}

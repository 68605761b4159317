// The editor's edits of a World's object list: a deleted object leaves every
// list and every holder of it, and an object moves to either end of the list.
#include "WorldTestSupport.h"

#include "game/objects/Door.h"
#include "game/objects/Fan.h"
#include "game/objects/Generator.h"
#include "game/objects/Spout.h"
#include "game/objects/WaterBalloon.h"

#include <algorithm>

using namespace WorldTests;
using Varno::InteractiveObject;

namespace {

// Name, property names and values are pasted unescaped into single-quoted attributes, so an
// apostrophe, ampersand or angle bracket in them would break the XML. The objects share grid cell
// 10,10, because these tests never look at positions.
std::string objectXml(std::string const& name, std::vector<std::pair<std::string, std::string>> const& properties)
{
    std::string xml = "<Object name='" + name + "'><GridLocation value='10,10'/><Properties>";
    for (auto const& p : properties)
        xml += "<Property name='" + p.first + "' value='" + p.second + "'/>";
    return xml + "</Properties></Object>";
}

} // namespace

class WorldEditingTest : public WorldFixture {
protected:
    // Returns the first match in list order, or nullptr. The pointer is good only until the world
    // deletes that object.
    InteractiveObject* named(std::string const& name) const
    {
        for (InteractiveObject* object : world->getObjects()) {
            if (name == object->getName())
                return object;
        }
        return nullptr;
    }
    bool listed(InteractiveObject* object) const
    {
        auto const& objects = world->getObjects();
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    }
    // Returns copies of the names, so the result can be compared whatever happens to the objects
    // later.
    std::vector<std::string> order() const
    {
        std::vector<std::string> names;
        for (InteractiveObject* object : world->getObjects())
            names.push_back(object->getName());
        return names;
    }

    std::unique_ptr<Varno::World> world;
};

// Covers three kinds of link: a fan's drain, a generator's door and a balloon's spout. Each link
// is made by the level loader from a property naming the other object, then broken by deleting the
// object named.
TEST_F(WorldEditingTest, DeleteObject_EveryHolderLetsGoOfTheDeletedObject)
{
    writeLevel("linked", filled(40, 30, '.'),
               "<Objects>" + objectXml("drain", {{"Type", "spout"}, {"SpoutType", "drain"}}) +
                   objectXml("fan", {{"Type", "fan"}, {"ConnectedSpout", "drain"}}) +
                   objectXml("door", {{"Type", "door"}}) +
                   objectXml("gen", {{"Type", "generator"}, {"ConnectedDoor0", "door"}}) +
                   objectXml("tap", {{"Type", "spout"}}) +
                   objectXml("balloon", {{"Type", "waterballoon"}, {"ConnectedSpout", "tap"}}) + "</Objects>");
    world = load("linked");
    ASSERT_EQ(1, done.count);
    // A missing object and one of the wrong type both give null here, since dynamic_cast passes
    // null through. The ASSERT_TRUE below stops the test before such a pointer is used.
    auto* fan = dynamic_cast<Varno::Fan*>(named("fan"));
    auto* gen = dynamic_cast<Varno::Generator*>(named("gen"));
    auto* balloon = dynamic_cast<Varno::WaterBalloon*>(named("balloon"));
    InteractiveObject* drain = named("drain");
    InteractiveObject* door = named("door");
    InteractiveObject* tap = named("tap");
    ASSERT_TRUE(fan && gen && balloon && drain && door && tap);
    // The links must be there beforehand, or the null and empty checks after the deletes would
    // pass without proving anything.
    ASSERT_EQ(static_cast<InteractiveObject*>(fan->getDrain()), drain);
    ASSERT_EQ(gen->getDoors().size(), 1u);
    ASSERT_EQ(static_cast<InteractiveObject*>(balloon->getAttachedSpout()), tap);

    // From here on door, then drain and tap, point to deleted objects, so the checks go through
    // the holders.
    EXPECT_TRUE(world->deleteObject(door));
    EXPECT_TRUE(gen->getDoors().empty());
    EXPECT_TRUE(world->deleteObject(drain));
    EXPECT_EQ(fan->getDrain(), nullptr);
    EXPECT_TRUE(world->deleteObject(tap));
    EXPECT_EQ(balloon->getAttachedSpout(), nullptr);
    // Both drain and tap were spouts, so the list is empty only if each of them left it.
    EXPECT_TRUE(world->getObjectLists().spouts().empty());
    EXPECT_EQ(order(), (std::vector<std::string>{"fan", "gen", "balloon"}));
    // The world goes on stepping and drawing its holders without them.
    for (int i = 0; i < 3; ++i) {
        world->preUpdate(1.0f / 60.0f);
        world->update(1.0f / 60.0f);
        world->postUpdate(1.0f / 60.0f);
    }
}

TEST_F(WorldEditingTest, DeleteObject_TellsTheOthersAndDeletesOnlyWhatItLists)
{
    world = load("none");
    // The objects write to this local when they die, and the fixture's world outlives the test
    // body. The reset at the end therefore has to come while the vector still exists.
    std::vector<std::string> deaths;
    auto* a = new TestObject(Vector2(0, 0), false, &deaths, "a");
    auto* b = new TestObject(Vector2(3, 0), false, &deaths, "b");
    world->addObject(a);
    world->addObject(b);
    // Puts b in a second list besides the main one, to show that deletion clears both.
    world->listObject(Varno::WorldObjects::OL_STAR_SEEDS, b);

    EXPECT_TRUE(world->deleteObject(b));
    EXPECT_EQ(deaths, std::vector<std::string>{"b"});
    // Compares the pointer value alone; b itself is already gone.
    EXPECT_EQ(a->destroyed, std::vector<InteractiveObject*>{b});
    EXPECT_TRUE(world->getObjectLists().starSeeds().empty());

    // It lives on the stack and was never added, so the world must refuse it rather than delete
    // it.
    TestObject stranger(Vector2(0, 0), false);
    EXPECT_FALSE(world->deleteObject(&stranger));
    EXPECT_FALSE(world->deleteObject(nullptr));
    EXPECT_EQ(world->getObjects().size(), 1u);
    // Still one: the two refused calls told a nothing.
    EXPECT_EQ(a->destroyed.size(), 1u);
    // The survivor is the world's to delete, once.
    world.reset();
    EXPECT_EQ(deaths, (std::vector<std::string>{"b", "a"}));
}

// Starting from a b c d, moving b to the end gives a c d b, and moving d to the start gives d a c
// b.
TEST_F(WorldEditingTest, MoveObject_PutsItFirstOrLastAndKeepsTheRestInOrder)
{
    world = load("none");
    for (char const* name : {"a", "b", "c", "d"}) {
        auto* object = new TestObject(Vector2(0, 0), false);
        object->setName(name);
        world->addObject(object);
    }
    EXPECT_TRUE(world->moveObjectToEnd(named("b")));
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "c", "d", "b"}));
    EXPECT_TRUE(world->moveObjectToStart(named("d")));
    EXPECT_EQ(order(), (std::vector<std::string>{"d", "a", "c", "b"}));
    // Moving an object to the place it already has still returns true and changes nothing; false
    // is kept for objects the world doesn't list and for null.
    EXPECT_TRUE(world->moveObjectToStart(named("d")));
    EXPECT_TRUE(world->moveObjectToEnd(named("b")));
    EXPECT_EQ(order(), (std::vector<std::string>{"d", "a", "c", "b"}));

    TestObject stranger(Vector2(0, 0), false);
    EXPECT_FALSE(world->moveObjectToEnd(&stranger));
    EXPECT_FALSE(world->moveObjectToStart(nullptr));
    EXPECT_EQ(world->getObjects().size(), 4u);
}

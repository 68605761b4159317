// Every object kind the World's factory makes, and each of their variants a
// level can ask for, is met in at least one shipped level, and so is every
// collectible of the seed database: every shipped level is loaded through a
// real World and what it holds is gathered.
#include "game/objects/Collectible.h"
#include "game/objects/Fan.h"
#include "game/objects/Pipe.h"
#include "game/objects/Spout.h"
#include "game/objects/StarSeed.h"
#include "game/objects/Switch.h"
#include "game/objects/TemperatureBall.h"
#include "game/objects/TemperatureRay.h"
#include "game/world/World.h"
#include "WorldTestSupport.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

using namespace WorldTests;
using Varno::InteractiveObject;

namespace {

// Both tests work the same way: everyShippedObject() loads the built levels one at a time and
// hands each object to a visitor, the visitor adds names to a set, and the test looks up the names
// it wants there. The set grows across levels, so a name counts as met wherever it turns up.
class ShippedKindCoverageTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // A fatal failure in the base SetUp() returns only from that function, so it has to be
        // asked for here before going on.
        if (HasFatalFailure())
            return;
        mBuilt = std::string(VARNO_CONTENT_BUILD_DIR);
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(2, mBuilt);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp(), and by the same string that was added as the
        // prefix.
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->removeSearchPrefix(mBuilt);
        WorldFixture::TearDown();
    }

    // Loads every shipped level, handing each of its objects to the visitor.
    template <class Visit>
    void everyShippedObject(Visit visit)
    {
        namespace fs = std::filesystem;
        int levels = 0;
        // The walk uses real disk paths, while the World is given a path below the search prefix,
        // so the name is rebuilt from the last folder and the file: LP_ONE/first_drops.png becomes
        // /Varno/Levels/LP_ONE/first_drops.png. This holds for levels exactly one folder below
        // Levels; a deeper one would lose its upper folders.
        for (auto const& entry : fs::recursive_directory_iterator(mBuilt + "/Varno/Levels")) {
            if (entry.path().extension() != ".png")
                continue;
            std::string const relative = "/Varno/Levels/" + entry.path().parent_path().filename().string() + "/" +
                                         entry.path().filename().string();
            // A fresh counter for each level, so that the count of 1 below speaks of this load
            // alone.
            done = DoneCounter();
            // The World lives for one turn of the loop and its objects are reached through plain
            // pointers, so a visitor must copy what it wants to keep and not hold on to the
            // object.
            std::unique_ptr<Varno::World> world(new Varno::World(0.8f, 90));
            world->loadLevel(relative, done.callback());
            // A failure here leaves this function but not the test that called it, which then goes
            // on with what was gathered so far.
            ASSERT_EQ(1, done.count) << relative;
            ++levels;
            for (InteractiveObject* o : world->getObjects())
                visit(o);
        }
        // Without this, a folder with no level pictures would pass through the loop unnoticed.
        EXPECT_GT(levels, 0);
    }

    // What one object shows of its kind and variants, by name.
    static void gather(InteractiveObject* o, std::set<std::string>& met)
    {
        // These names must match the test's wanted list letter for letter. A type without an entry
        // adds no kind name, so a new kind needs a line both here and in that list.
        static std::map<int, char const*> const kinds = {
            {InteractiveObject::OT_ALGAE_HIDER, "algae hider"},   {InteractiveObject::OT_PLAIN, "plain object"},
            {InteractiveObject::OT_BOMB, "bomb"},                 {InteractiveObject::OT_COLLECTIBLE, "collectible"},
            {InteractiveObject::OT_DOOR, "door"},                 {InteractiveObject::OT_FAN, "fan"},
            {InteractiveObject::OT_FLOATER, "floater"},           {InteractiveObject::OT_FLUID_CONVERTER, "fluid converter"},
            {InteractiveObject::OT_GENERATOR, "generator"},       {InteractiveObject::OT_ICY_HOT, "icy-hot"},
            {InteractiveObject::OT_PORTAL, "portal"},             {InteractiveObject::OT_SPOUT, "spout"},
            {InteractiveObject::OT_STAR_SEED, "star seed"},       {InteractiveObject::OT_SWITCH, "switch"},
            {InteractiveObject::OT_TEMPERATURE_BALL, "temperature ball"},
            {InteractiveObject::OT_TEMPERATURE_RAY, "temperature ray"},
            {InteractiveObject::OT_WATER_BALLOON, "water balloon"}, {InteractiveObject::OT_MIRROR, "mirror"},
            {InteractiveObject::OT_MIRROR_STOPPER, "mirror stopper"}, {InteractiveObject::OT_GRATE, "grate"},
            {InteractiveObject::OT_PIPE, "pipe"},                 {InteractiveObject::OT_PUFFWICK_VACUUM, "puffwick vacuum"},
        };
        auto kind = kinds.find(o->getObjectType());
        if (kind != kinds.end())
            met.insert(kind->second);
        // Variants are added beside the kind's name, and the checks do not exclude one another: a
        // sponge seed that takes black ooze adds "star seed", "poison star seed" and "sponge star
        // seed".
        if (auto const* spout = dynamic_cast<Varno::Spout const*>(o)) {
            if (spout->getConverter() != nullptr)
                met.insert("spout linked to a converter");
            // The converter is looked for one link on, at the spouts this one forwards to; a
            // converter of the forwarder's own is covered by the check above.
            if (spout->getSpoutType() == Varno::Spout::ST_FORWARDER)
                for (Varno::Spout const* target : spout->getConnectedSpouts())
                    if (target->getConverter() != nullptr)
                        met.insert("forwarder feeding a converter's spout");
        }
        if (auto const* star = dynamic_cast<Varno::StarSeed const*>(o)) {
            if (star->getAllowedFluid() == GC::FLUID_TYPE_BLACK_OOZE)
                met.insert("poison star seed");
            if (star->getStarType() == Varno::StarSeed::ST_TELEPORT)
                met.insert("teleport star seed");
            if (star->isSponge())
                met.insert("sponge star seed");
        }
        if (auto const* ray = dynamic_cast<Varno::TemperatureRay const*>(o)) {
            if (ray->getTemperatureType() == Varno::TemperatureRay::TT_COLD)
                met.insert("cold temperature ray");
            if (ray->getBeamType() == Varno::TemperatureRay::BT_TOUCH)
                met.insert("touch temperature ray");
        }
        if (auto const* sw = dynamic_cast<Varno::Switch const*>(o)) {
            if (sw->getSwitchMode() == Varno::Switch::SM_MOMENTARY)
                met.insert("momentary switch");
        }
        if (auto const* pipe = dynamic_cast<Varno::Pipe const*>(o)) {
            if (pipe->getPipeType() == Varno::Pipe::PT_SMOOTH)
                met.insert("smooth pipe");
        }
        if (auto const* fan = dynamic_cast<Varno::Fan const*>(o)) {
            if (fan->getDrain() != nullptr)
                met.insert("fan linked to a drain");
        }
    }

    // Search prefix, root of the level walk and folder of the seed database in one; it must not
    // change between SetUp() and TearDown().
    std::string mBuilt;
};

} // namespace

TEST_F(ShippedKindCoverageTest, EveryKindAndVariantIsInAShippedLevel)
{
    std::set<std::string> met;
    everyShippedObject([&](InteractiveObject* o) { gather(o, met); });
    // The plain object is what a level makes of a kind it does not name, or of a
    // definition with none; the track pieces the editor lays are such objects.
    for (char const* wanted :
         {"algae hider", "bomb", "collectible", "door", "fan", "floater", "fluid converter", "generator", "icy-hot",
          "portal", "spout", "star seed", "switch", "temperature ball", "temperature ray", "water balloon", "mirror",
          "mirror stopper", "grate", "pipe", "puffwick vacuum", "spout linked to a converter",
          "forwarder feeding a converter's spout", "poison star seed", "teleport star seed", "sponge star seed",
          "cold temperature ray", "touch temperature ray", "momentary switch", "smooth pipe", "fan linked to a drain"})
        EXPECT_EQ(1u, met.count(wanted)) << "no shipped level holds: " << wanted;
}

// The comparison runs one way, from the database to the levels: a placed collectible that has no
// row there is not reported.
TEST_F(ShippedKindCoverageTest, EveryCollectibleOfTheSeedLiesInAShippedLevel)
{
    std::set<std::string> placed;
    everyShippedObject([&](InteractiveObject* o) {
        // The set holds strings of its own, so the names outlast the World they came from.
        if (auto const* found = dynamic_cast<Varno::Collectible const*>(o))
            placed.insert(found->getBaseName());
    });
    std::vector<std::string> const seeded =
        TestSupport::TestDatabase::rows(mBuilt + "/Varno/Data/varno.db", "SELECT BaseName FROM CollectibleInfo");
    // With no rows the loop below would check nothing and the test would pass.
    EXPECT_FALSE(seeded.empty());
    for (std::string const& name : seeded)
        EXPECT_EQ(1u, placed.count(name)) << "no shipped level holds the collectible " << name;
}

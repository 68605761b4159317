// What the World does as each level object finishes loading: the room it
// cuts in the dirt, the fluids it can give, the lists it joins, the algae a
// hider places and the solid under an object that asks for it.
#include "WorldTestSupport.h"

#include "game/objects/AlgaeHider.h"

#include <map>

using namespace WorldTests;
using Varno::GridCell;
using Varno::InteractiveObject;
using Varno::World;

namespace {

// Builds one Object element as the level file spells it. The position goes out as two numbers with
// a space between, so (1, 0) becomes "1.000000 0.000000". Names and values are pasted in
// unescaped, so an apostrophe in one would end its attribute early.
std::string objectXml(std::string const& name, Vector2 const& at, std::map<std::string, std::string> const& properties)
{
    std::string xml = "<Object name='" + name + "'><AbsoluteLocation value='" + std::to_string(at.x) + " " +
                      std::to_string(at.y) + "'/><Properties>";
    // A map gives its properties in key order and holds a name once, so a test can neither set the
    // order in the file nor repeat a property.
    for (auto const& p : properties)
        xml += "<Property name='" + p.first + "' value='" + p.second + "'/>";
    return xml + "</Properties></Object>";
}

// An algae hider of side 2 * half; its count comes from the level's properties.
class HiderObject : public Varno::AlgaeHider {
public:
    HiderObject(Vector2 const& position, float half) : AlgaeHider(position, 0.0f, Vector2(1.0f, 1.0f))
    {
        // The corners are local to the object and run clockwise from the lower left; half = 3
        // gives a 6 by 6 square.
        setLocalShapes({{Vector2(-half, -half), Vector2(-half, half), Vector2(half, half), Vector2(half, -half)}});
    }
};

} // namespace

// Loads one object into a level that starts with no empty cell, so an empty cell found afterwards
// was made by the load itself. Both helpers that look at the result rest on this.
class WorldLoadCutTest : public WorldFixture {
protected:
    // Dirt everywhere but a rock column at x in [2, 3.6).
    std::unique_ptr<World> loadWith(std::string const& objects)
    {
        std::vector<std::string> rows = filled(50, 40, 'd');
        for (std::string& row : rows)
            row.replace(27, 2, "rr");
        // The terrain is the same at each call, so the name "lv" can be reused even though a level
        // image read once is kept; the objects are what changes.
        writeLevel("lv", rows, "<Objects>" + objects + "</Objects>");
        return load("lv");
    }
    // Every dirt cell whose centre lies within r of p is gone and the rock
    // stays; dirt from two cells beyond stays too. (The collision pass may
    // smooth the rim in between.)
    void expectHole(World const& world, Vector2 const& p, float r)
    {
        int holes = 0;
        // Two cells of margin: with cells of 0.8, a radius of 4 gives 5.6 and a radius of 3 gives
        // 4.6. Cells between r and this distance are left unchecked.
        float const keep = r + 2.0f * world.getGrid()->getAbsCellSize().x;
        for (int y = 0; y < world.getGrid()->getRows(); ++y) {
            for (int x = 0; x < world.getGrid()->getColumns(); ++x) {
                GridCell c;
                c.x = x;
                c.y = y;
                Vector2 const d = world.getGrid()->getCellPos(c) - p;
                float const d2 = d.x * d.x + d.y * d.y;
                int const m = material(world, x, y);
                // Rock is tested before the distance, because the column has to survive inside the
                // hole as well: the star seed's hole, centred at x = 1 with radius 4, reaches to x
                // = 5.
                if (x == 27 || x == 28) {
                    // A failed ASSERT leaves this helper at the first wrong cell instead of
                    // reporting hundreds of them; the calling test still goes on to its next row.
                    ASSERT_EQ(GC::MATERIAL_ROCK, m) << x << "," << y;
                } else if (d2 < r * r) {
                    ASSERT_EQ(GC::MATERIAL_EMPTY, m) << x << "," << y;
                    ++holes;
                } else if (d2 >= keep * keep) {
                    ASSERT_EQ(GC::MATERIAL_DIRT, m) << x << "," << y;
                }
            }
        }
        // Without this, a centre off the grid, with no cell inside the radius, could pass.
        EXPECT_GT(holes, 0);
    }
    int emptyCells(World const& world)
    {
        int n = 0;
        for (int y = 0; y < world.getGrid()->getRows(); ++y)
            for (int x = 0; x < world.getGrid()->getColumns(); ++x)
                n += material(world, x, y) == GC::MATERIAL_EMPTY ? 1 : 0;
        return n;
    }
};

TEST_F(WorldLoadCutTest, Cuts_StarSeedsDrainsAndFlipSwitchesFindRoomInTheDirtOnly)
{
    Varno::registerObjectType("starseed", testObjectOfType(InteractiveObject::OT_STAR_SEED));
    struct Row {
        char const* what;
        std::map<std::string, std::string> properties;
        Vector2 at;
        Vector2 holeCentre;
        float radius;
    };
    // The offset to the hole turns with the object, and a positive angle turns it
    // counter-clockwise. The drain's 1.6 up becomes 1.6 to the right at -90 degrees, from (-6, 0)
    // to (-4.4, 0). The flip switch's 4 up becomes 4 to the left at 90 degrees, from (-3, 0) to
    // (-7, 0).
    std::vector<Row> const rows = {
        // Next to the rock column: the rock stays.
        {"star seed", {{"Type", "starseed"}}, Vector2(1, 0), Vector2(1, 0), 4.0f},
        // A plain object has the cell size (0.8) as its scale: 2 x 0.8 up.
        {"drain", {{"Filename", "/Varno/Objects/basic_drain.hs"}}, Vector2(-6, 0), Vector2(-6, 1.6f), 4.0f},
        {"drain turned", {{"Filename", "/Varno/Objects/basic_drain.hs"}, {"Angle", "-90"}}, Vector2(-6, 0),
         Vector2(-4.4f, 0), 4.0f},
        {"broken pipe", {{"Filename", "/Varno/Objects/broken_pipe_tolvar.hs"}}, Vector2(-6, 0), Vector2(-6, 1.6f),
         4.0f},
        // A switch too has the cell size as its scale: 5 x 0.8 up.
        {"flip switch", {{"Type", "Switch"}, {"SwitchType", "flip"}}, Vector2(-8, -4), Vector2(-8, 0), 3.0f},
        {"flip switch turned", {{"Type", "Switch"}, {"SwitchType", "flip"}, {"Angle", "90"}}, Vector2(-3, 0),
         Vector2(-7, 0), 3.0f},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        auto world = loadWith(objectXml("o", row.at, row.properties));
        ASSERT_EQ(1u, world->getObjects().size());
        expectHole(*world, row.holeCentre, row.radius);
    }
}

TEST_F(WorldLoadCutTest, Cuts_NoneForADrainWithoutItsHoleAMomentarySwitchOrAPlainObject)
{
    // The first row is the drain that does cut in the test above, so NoCutHole alone makes the
    // difference. Counting over the whole grid also catches a hole cut away from the object.
    std::vector<std::map<std::string, std::string>> const rows = {
        {{"Filename", "/Varno/Objects/basic_drain.hs"}, {"NoCutHole", "1"}},
        {{"Type", "Switch"}, {"SwitchType", "momentary"}},
        {{"Filename", "/Varno/Objects/crate.hs"}},
    };
    for (auto const& row : rows) {
        auto world = loadWith(objectXml("o", Vector2(-6, 0), row));
        EXPECT_EQ(0, emptyCells(*world));
    }
}

TEST_F(WorldLoadCutTest, Spouts_FlagTheFluidsATouchOrEndlessOpenSpoutWithAFreeMouthCanGive)
{
    struct Row {
        std::map<std::string, std::string> properties;
        int fluid;
        bool touch;
        bool endless;
    };
    // The two water open spouts differ only in NumberParticles: -1 counts as endless, 40 does not.
    // The steam spout leaves the property out and counts as endless too. The mixed spellings of
    // the open spout show that case does not matter.
    std::vector<Row> const rows = {
        {{{"SpoutType", "TouchSpout"}, {"FluidType", "blackooze"}}, GC::FLUID_TYPE_BLACK_OOZE, true, false},
        {{{"SpoutType", "OpenSpout"}, {"FluidType", "steam"}}, GC::FLUID_TYPE_STEAM, false, true},
        {{{"SpoutType", "openspout"}, {"FluidType", "water"}, {"NumberParticles", "-1"}}, GC::FLUID_TYPE_WATER, false, true},
        {{{"SpoutType", "openspout"}, {"FluidType", "water"}, {"NumberParticles", "40"}}, GC::FLUID_TYPE_WATER, false, false},
        {{{"SpoutType", "drain"}, {"FluidType", "water"}}, GC::FLUID_TYPE_WATER, false, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.properties.begin()->second);
        std::map<std::string, std::string> properties = row.properties;
        properties["Type"] = "spout";
        auto world = loadWith(objectXml("s", Vector2(0, 0), properties));
        // Fluids other than the spout's own are asked for as well, so a flag set for the wrong
        // fluid fails.
        for (int fluid = 0; fluid < 3; ++fluid) {
            bool const mine = fluid == row.fluid;
            EXPECT_EQ(mine && row.touch, world->hasTouchSpoutFluidType(fluid)) << fluid;
            EXPECT_EQ(mine && row.endless, world->hasEndlessSpoutFluidType(fluid)) << fluid;
        }
    }
}

TEST_F(WorldLoadCutTest, IcyHots_OnlyAColdIcicleJoinsTheIcyHotList)
{
    // Objects keep the order of the file, which is what lets the checks below find a, b and c by
    // index. "Cold" with a capital still has to count as cold.
    auto world = loadWith(objectXml("a", Vector2(-8, 0), {{"Type", "icyhot"}, {"TemperatureType", "Cold"},
                                                          {"ObjectType", "icicle"}}) +
                          objectXml("b", Vector2(-4, 0), {{"Type", "icyhot"}, {"TemperatureType", "hot"},
                                                          {"ObjectType", "icicle"}}) +
                          objectXml("c", Vector2(0, 0), {{"Type", "icyhot"}, {"TemperatureType", "cold"},
                                                         {"ObjectType", "rock"}}));
    ASSERT_EQ(3u, world->getObjects().size());
    EXPECT_TRUE(world->getObjectLists().isListed(Varno::WorldObjects::OL_ICY_HOTS, world->getObjects()[0]));
    EXPECT_FALSE(world->getObjectLists().isListed(Varno::WorldObjects::OL_ICY_HOTS, world->getObjects()[1]));
    EXPECT_FALSE(world->getObjectLists().isListed(Varno::WorldObjects::OL_ICY_HOTS, world->getObjects()[2]));
}

TEST_F(WorldLoadCutTest, AlgaeHider_ShowsOneCellFewerThanItsCountInsideOrNearIt)
{
    struct Row {
        float half;
        int count;
    };
    // A box with room for more than the count; one too small, so the rest come from nearby.
    std::vector<Row> const rows = {{3.0f, 6}, {0.5f, 6}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.half);
        HiderObject* hider = nullptr;
        // The factory holds references to hider and row, which last for one pass of the loop, so
        // each pass registers its own before it loads. The World owns the object made here; hider
        // may be read only while that World lives.
        Varno::registerObjectType("hider", [&](World&, Vector2 const& p, float, Vector2 const&) {
            hider = new HiderObject(p, row.half);
            return static_cast<InteractiveObject*>(hider);
        });
        // Hides the table of the same name; the loop around it is already bound to the table and
        // is not affected.
        std::vector<std::string> rows = filled(50, 40, '.');
        writeLevel("open", rows, "<Objects>" + objectXml("h", Vector2(-5.2f, 0.4f),
                                                           {{"Type", "hider"}, {"AlgaeCount", std::to_string(row.count)}}) + "</Objects>");
        auto world = load("open");
        ASSERT_NE(nullptr, hider);
        // The hider keeps its full count of 6 cells, while the World shows 5 dots.
        EXPECT_EQ(size_t(row.count), hider->getAlgaeCells().size());
        EXPECT_EQ(size_t(row.count - 1), world->getAlgaeDots().size());
        for (auto const& entry : world->getAlgaeDots()) {
            EXPECT_EQ(GC::MATERIAL_ALGAE, material(*world, entry.first.x, entry.first.y));
            Vector2 const d = entry.second.pos - Vector2(-5.2f, 0.4f);
            // The small box reaches 0.5 to each side, so this leaves room for cells outside it but
            // still ties them to the hider.
            EXPECT_LT(d.length(), 4.0f);
        }
    }
}

TEST_F(WorldLoadCutTest, ClearMaterialGrid_MakesTheCellsUnderAPlainObjectSolid)
{
    Varno::registerObjectType("box", testObjectOfType(InteractiveObject::OT_PLAIN));
    // The object stands on the rock column, so its centre is not over dirt.
    auto world = loadWith(objectXml("o", Vector2(2.4f, 0), {{"Type", "box"}, {"ClearMaterialGrid", "1"}}));
    ASSERT_EQ(1u, world->getObjects().size());
    InteractiveObject* object = world->getObjects()[0];
    int solid = 0;
    for (int y = 0; y < world->getGrid()->getRows(); ++y) {
        for (int x = 0; x < world->getGrid()->getColumns(); ++x) {
            GridCell c;
            c.x = x;
            c.y = y;
            int shape = -1;
            bool const under = object->contains(world->getGrid()->getCellPos(c), shape);
            // Counts the cell centres under the object, whatever their material, so that the test
            // cannot pass with nothing under it.
            solid += under ? 1 : 0;
            if (under) {
                EXPECT_EQ(GC::MATERIAL_SOLID, material(*world, x, y));
            }
        }
    }
    EXPECT_GT(solid, 0);
}

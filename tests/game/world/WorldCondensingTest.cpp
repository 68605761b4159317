// The icy-hot, the grate and the algae hider in a real World: steam rising
// into an icy-hot comes down as water with a frost puff for each particle
// taken in; a grate holds back only its fluids; an algae hider holds the
// algae cells the World placed for it and gives them all back.
#include "WorldTestSupport.h"

#include "game/objects/AlgaeHider.h"
#include "game/objects/Grate.h"
#include "game/objects/IcyHot.h"

using namespace WorldTests;
using Varno::World;

namespace {

// The cell is "column,row". Names and values go in as they are between single quotes, so none of
// them may hold a quote or a markup character.
std::string objectXml(std::string const& name, std::string const& cell,
                      std::vector<std::pair<std::string, std::string>> const& properties)
{
    std::string xml = "<Object name='" + name + "'><GridLocation value='" + cell + "'/><Properties>";
    for (auto const& p : properties)
        xml += "<Property name='" + p.first + "' value='" + p.second + "'/>";
    return xml + "</Properties></Object>";
}

// A definition of one box shape, half-width w and half-height h, in cells.
std::string boxDefinition(float w, float h)
{
    // The four corners follow one another round the outline, so no two edges cross. Each is an
    // offset from the object's own position: w = 20 and h = 2 give a box 40 wide and 4 high.
    auto point = [](float x, float y) { return "<Point pos='" + std::to_string(x) + " " + std::to_string(y) + "'/>"; };
    return "<InteractiveObject><Shapes><Shape>" + point(-w, -h) + point(-w, h) + point(w, h) + point(w, -h) +
           "</Shape></Shapes></InteractiveObject>";
}

int liveCount(World& world, int fluid) { return world.getFluids()->getParticlesForFluid(fluid)->getLiveCount(); }

// Searches by dynamic type, in the World's own order, and gives null when there is no such object,
// so callers assert on the result before using it.
template <class T>
T* first(World& world)
{
    for (Varno::InteractiveObject* object : world.getObjects()) {
        if (auto* found = dynamic_cast<T*>(object))
            return found;
    }
    return nullptr;
}

class WorldCondensingTest : public WorldFixture {
protected:
    // Runs whole frames, preUpdate and postUpdate included, where the collectible tests run update
    // alone.
    void steps(World& world, int n)
    {
        for (int i = 0; i < n; ++i) {
            world.preUpdate(1.0f / 60.0f);
            world.update(1.0f / 60.0f);
            world.postUpdate(1.0f / 60.0f);
        }
    }
};

} // namespace

TEST_F(WorldCondensingTest, IcyHot_SteamRisingIntoItComesDownAsAsMuchWater)
{
    content.write("Varno/Objects/icy.hs", boxDefinition(20.0f, 2.0f));
    // A closed rock box, steam on its floor, the icy-hot under its ceiling.
    std::vector<std::string> rows(40, std::string(90, 'r'));
    // Rows 3 to 35 are open between side walls four cells thick (4 + 82 + 4 = 90); the rows above
    // and below stay solid rock, so no particle can leave and the counts can be compared exactly.
    for (int y = 3; y < 36; ++y)
        rows[size_t(y)] = "rrrr" + std::string(82, '.') + "rrrr";
    // Steam fills rows 28 to 35 and columns 35 to 54, right above the floor and centred under the
    // icy-hot at column 45.
    for (int y = 28; y < 36; ++y) {
        for (int x = 35; x < 55; ++x)
            rows[size_t(y)][size_t(x)] = 'v';
    }
    writeLevel("condenser", rows,
               "<Objects>" +
                   objectXml("icy", "45,18",
                             {{"Type", "icyhot"}, {"Filename", "/Varno/Objects/icy.hs"}, {"TemperatureType", "cold"},
                              {"ParticlesPerSecond", "20"}, {"ParticleSpeed", "2"}, {"SpawnOffset0", "0 -3"}}) +
                   "</Objects>");
    std::unique_ptr<World> world = load("condenser");
    ASSERT_EQ(1, done.count);
    Varno::IcyHot* icyHot = first<Varno::IcyHot>(*world);
    ASSERT_NE(nullptr, icyHot);
    // Cold, but no icicle: not among the World's cooling icicles.
    EXPECT_TRUE(world->getObjectLists().icyHots().empty());
    // Taken before the first step, this is the amount of water that must come out in the end. The
    // lower bound keeps the test from passing on a level with hardly any steam.
    int const steam = liveCount(*world, GC::FLUID_TYPE_STEAM);
    ASSERT_GT(steam, 20);
    ASSERT_EQ(0, liveCount(*world, GC::FLUID_TYPE_WATER));

    // Counts steps, not particles: a step adds one when the queue grew and the top particles grew
    // with it. A step that takes one in and lets one out leaves the queue the same size and is not
    // counted, so the total is only checked to be above zero.
    int frost = 0;
    // Stops as soon as all the steam has become water, or after 1200 steps, which are 20 seconds.
    // At 20 particles a second that is time for about 400 to be poured out.
    for (int i = 0; i < 1200 && liveCount(*world, GC::FLUID_TYPE_WATER) < steam; ++i) {
        size_t const queued = icyHot->getQueuedCount();
        int const before = world->getStats().topParticles->getLiveCount();
        steps(*world, 1);
        // Each particle taken in this step puffs one frost particle.
        if (icyHot->getQueuedCount() > queued)
            frost += world->getStats().topParticles->getLiveCount() > before ? 1 : 0;
    }
    // Nothing is lost or made on the way: as much water as there was steam, no steam left over and
    // nothing still waiting in the queue.
    EXPECT_EQ(steam, liveCount(*world, GC::FLUID_TYPE_WATER));
    EXPECT_EQ(0, liveCount(*world, GC::FLUID_TYPE_STEAM));
    EXPECT_EQ(0u, icyHot->getQueuedCount());
    EXPECT_GT(frost, 0);
}

TEST_F(WorldCondensingTest, IcyHot_AColdIcicleCoolsTheLevelAndAnExplosionMeltsIt)
{
    // Two icicles that differ in temperature. Only the cold one may enter the list and the cooling
    // count; the hot one stays a plain object.
    writeLevel("icicle", filled(90, 40, '.'),
               "<Objects>" +
                   objectXml("icicle", "45,20", {{"Type", "icyhot"}, {"TemperatureType", "cold"}, {"ObjectType", "icicle"}}) +
                   objectXml("warm", "20,20", {{"Type", "icyhot"}, {"TemperatureType", "hot"}, {"ObjectType", "icicle"}}) +
                   "</Objects>");
    std::unique_ptr<World> world = load("icicle");
    ASSERT_EQ(1u, world->getObjectLists().icyHots().size());
    // Wrapped in a std::string so that the text is compared, not the address of a character array.
    EXPECT_EQ(std::string("icicle"), world->getObjectLists().icyHots()[0]->getName());
    EXPECT_EQ(1, world->coolingElementCount());
    // The blast is centred on the cold icicle, and the hot one, 25 columns away, is out of its
    // reach. The step that follows takes the melted icicle out of the lists, which leaves one
    // object in the World.
    services(*world).goExplosion(world->getObjectLists().icyHots()[0]->getWorldPosition(), 3.0f, 0.0f, false, false);
    steps(*world, 1);
    EXPECT_TRUE(world->getObjectLists().icyHots().empty());
    EXPECT_EQ(0, world->coolingElementCount());
    EXPECT_EQ(1u, world->getObjects().size());
}

TEST_F(WorldCondensingTest, Grate_HoldsBackOnlyItsFluids)
{
    // Half-width 44 makes the grate 88 cells wide, exactly the open columns 1 to 88 between the
    // two walls, so water cannot slip round its ends.
    content.write("Varno/Objects/shelf.hs", boxDefinition(44.0f, 1.0f));
    struct Row {
        char const* fluids;
        char fluid;
        int type;
        bool heldBack;
    };
    // No list at all, a list that names the fluid, and a list that names another one. Only the
    // second may stop the water.
    std::vector<Row> const rows = {
        {"", 'w', GC::FLUID_TYPE_WATER, false},
        {"water", 'w', GC::FLUID_TYPE_WATER, true},
        {"steam", 'w', GC::FLUID_TYPE_WATER, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.fluids) + " " + row.fluid);
        // Fluid above a grate that spans the box at row 20.
        std::vector<std::string> cells(40, std::string(90, '.'));
        for (int y = 0; y < 40; ++y)
            cells[size_t(y)][0] = cells[size_t(y)][89] = 'r';
        // A lid on row 0 and a floor on rows 38 and 39 keep the particles inside to be counted.
        for (int y : {0, 38, 39})
            cells[size_t(y)] = std::string(90, 'r');
        for (int y = 8; y < 14; ++y) {
            for (int x = 35; x < 55; ++x)
                cells[size_t(y)][size_t(x)] = row.fluid;
        }
        std::vector<std::pair<std::string, std::string>> properties = {{"Type", "grate"},
                                                                       {"Filename", "/Varno/Objects/shelf.hs"}};
        // For the first row the property is left out altogether, not written with an empty value.
        if (*row.fluids != '\0')
            properties.push_back({"CollideFluids", row.fluids});
        writeLevel("sieve", cells, "<Objects>" + objectXml("grate", "45,20", properties) + "</Objects>");
        std::unique_ptr<World> world = load("sieve");
        ASSERT_NE(nullptr, first<Varno::Grate>(*world));
        float const grateY = world->getGrid()->getCellPos(Varno::GridCell{45, 20}).y;
        // Four seconds, time for the water from rows 8 to 13 to fall past row 20 or come to rest
        // on the grate.
        steps(*world, 240);
        Tavrin::FluidParticleSet* set = world->getFluids()->getParticlesForFluid(row.type);
        int above = 0;
        int below = 0;
        // The highest index is itself a valid slot, hence the <=. Slots below it may be empty or
        // hold a dead particle, and both are skipped.
        for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
            Tavrin::FluidParticle const* p = set->getParticle(i);
            if (p == nullptr || !p->alive)
                continue;
            // Row numbers grow downwards; so does the world's y shrink.
            (p->pos.y > grateY ? above : below) += 1;
        }
        // Without this, a level that lost its water would pass either branch with zero on both
        // sides.
        ASSERT_GT(above + below, 10);
        if (row.heldBack) {
            EXPECT_EQ(0, below);
        } else {
            EXPECT_EQ(0, above);
        }
    }
}

TEST_F(WorldCondensingTest, AlgaeHider_HoldsTheAlgaeCellsTheWorldPlacedAndGivesThemAllBack)
{
    // The patch is 6 by 6 cells, room for 36, so the 12 asked for fit into it.
    content.write("Varno/Objects/patch.hs", boxDefinition(3.0f, 3.0f));
    writeLevel("algae", filled(90, 40, '.'),
               "<Objects>" +
                   objectXml("hider", "45,20",
                             {{"Type", "algaehider"}, {"Filename", "/Varno/Objects/patch.hs"}, {"AlgaeCount", "12"}}) +
                   "</Objects>");
    std::unique_ptr<World> world = load("algae");
    Varno::AlgaeHider* hider = first<Varno::AlgaeHider>(*world);
    ASSERT_NE(nullptr, hider);
    // A copy, because removeAll empties the hider's own list and the cells are compared with the
    // removed ones afterwards.
    std::vector<Varno::GridCell> const cells = hider->getAlgaeCells();
    EXPECT_EQ(12u, cells.size());
    // Every cell it holds but the one that filled it shows algae in the World.
    size_t shown = 0;
    // A cell counts only when it has exactly one algae dot and its grid material is algae as well.
    // With 12 cells held, 11 must pass, and the World may have no dots beyond those 11.
    for (Varno::GridCell const& c : cells)
        shown += world->getAlgaeDots().count(c) == 1 && material(*world, c.x, c.y) == GC::MATERIAL_ALGAE ? 1 : 0;
    EXPECT_EQ(cells.size() - 1, shown);
    EXPECT_EQ(shown, world->getAlgaeDots().size());

    std::vector<Varno::GridCell> removed;
    // Collects the cell of each removal in call order. The callback keeps the sink's address, so
    // the sink is declared outside the callback and lives to the end of the test.
    struct Sink {
        std::vector<Varno::GridCell>* cells;
        void onCell(void* p) { cells->push_back(static_cast<Varno::AlgaeHider::AlgaeCallbackParameters*>(p)->cell); }
    } sink{&removed};
    Tavrin::SharedPtr<Tavrin::Callback> world_callback;
    hider->setAlgaeCallback(
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Sink>(&sink, &Sink::onCell)));
    hider->removeAll();
    EXPECT_TRUE(hider->getAlgaeCells().empty());
    // The cells come back last placed first, so the expected list is the copy read from its end.
    EXPECT_EQ(std::vector<Varno::GridCell>(cells.rbegin(), cells.rend()), removed);
}

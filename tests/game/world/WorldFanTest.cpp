// Fans in a real World: made from the level file and linked to their drain,
// heard by the World's fan sounds, forgetting a drain that is destroyed, and
// their wind seen in the drawn frame: water blown along the floor.
#include "WorldTestSupport.h"

#include "engine/core/PlatformManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "game/objects/Fan.h"
#include "game/objects/Spout.h"
#include "support/SolidTexture.h"

#include <filesystem>

using namespace WorldTests;
using Varno::Fan;
using Varno::World;

namespace {

typedef TestSupport::GLContext::Pixel Pixel;

std::string objectXml(std::string const& name, std::string const& cell,
                      std::vector<std::pair<std::string, std::string>> const& properties)
{
    std::string xml = "<Object name='" + name + "'><GridLocation value='" + cell + "'/><Properties>";
    for (auto const& p : properties)
        xml += "<Property name='" + p.first + "' value='" + p.second + "'/>";
    return xml + "</Properties></Object>";
}

// A fan at the left of a rock box, blowing right along its floor.
std::string fanXml(bool on)
{
    return objectXml("fan", "4,33",
                     {{"Type", "fan"}, {"VacuumMaxD", "40"}, {"VacuumMinAngle", "-12"}, {"VacuumMaxAngle", "12"},
                      {"VacuumForce", "40"}, {"VacuumMaxForce", "120"}, {"VacuumBlows", "1"},
                      {"VacuumOn", on ? "1" : "0"}});
}

// 90 x 40 cells: rock walls and floor, a block of water against the left wall.
std::vector<std::string> boxWithWater()
{
    std::vector<std::string> rows(40, std::string(90, '.'));
    for (int y = 0; y < 40; ++y)
        rows[size_t(y)][0] = rows[size_t(y)][89] = 'r';
    for (int y : {0, 1, 36, 37, 38, 39})
        rows[size_t(y)] = std::string(90, 'r');
    for (int y = 24; y < 36; ++y) {
        for (int x = 6; x < 30; ++x)
            rows[size_t(y)][size_t(x)] = 'w';
    }
    return rows;
}

class WorldFanTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        copyBuiltContent({"Textures", "Curves"});
        mSavedScreen = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
        for (GC::FluidDescription& row : GC::FluidDescriptions)
            row.colorTexture = TestSupport::SolidTexture::make(Tavrin::Color::White);
    }
    void TearDown() override
    {
        world.reset();
        for (GC::FluidDescription& row : GC::FluidDescriptions)
            row.colorTexture = Tavrin::SharedPtr<Tavrin::Texture>();
        Tavrin::ScreenCoord::sScreenSize = mSavedScreen;
        WorldFixture::TearDown();
    }

    Fan* fan() const
    {
        for (Varno::InteractiveObject* object : world->getObjects()) {
            if (auto* f = dynamic_cast<Fan*>(object))
                return f;
        }
        return nullptr;
    }

    void steps(int n)
    {
        for (int i = 0; i < n; ++i) {
            world->preUpdate(1.0f / 60.0f);
            world->update(1.0f / 60.0f);
            world->postUpdate(1.0f / 60.0f);
        }
    }

    void draw()
    {
        Tavrin::GraphicsGL::setViewport(0, 0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
        Tavrin::SpriteBatch::setCameraProjectionMatrix(mCameraPos, mCameraSize);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        world->draw(&batch, mCameraPos, mCameraSize, World::DRAW_FLUIDS);
        batch.flush();
        ASSERT_EQ(0u, Tavrin::GraphicsGL::checkForError());
    }

    Pixel at(Vector2 const& p)
    {
        float const x = (p.x - (mCameraPos.x - mCameraSize.x / 2)) / mCameraSize.x * TestSupport::GLContext::WIDTH;
        float const y = (p.y - (mCameraPos.y - mCameraSize.y / 2)) / mCameraSize.y * TestSupport::GLContext::HEIGHT;
        return gl().readPixel(int(std::floor(x)), int(std::floor(y)));
    }
    Vector2 cell(int x, int y) const { return world->getGrid()->getCellPos(Varno::GridCell{x, y}); }

    // The share of water pixels on the floor row between two columns.
    float waterShare(int fromColumn, int toColumn)
    {
        int water = 0;
        int total = 0;
        for (int x = fromColumn; x <= toColumn; ++x) {
            for (int y = 33; y <= 35; ++y) {
                Pixel const p = at(cell(x, y));
                water += p[2] > 60 ? 1 : 0;
                ++total;
            }
        }
        return float(water) / float(total);
    }

    std::unique_ptr<World> world;
    Tavrin::SpriteBatch batch;
    Vector2 mCameraPos = Vector2(0, 0);
    Vector2 mCameraSize = Vector2(80.0f * 16.0f / 9.0f, 80.0f);
    Vector2 mSavedScreen;
};

} // namespace

TEST_F(WorldFanTest, Load_AFanFollowsTheDrainItNamesAndForgetsItWhenTheDrainIsDestroyed)
{
    writeLevel("fans", filled(90, 40, '.'),
               "<Objects>" +
                   objectXml("drain", "60,20",
                             {{"Type", "spout"}, {"SpoutType", "drain"}, {"VacuumMaxD", "6"}, {"VacuumOn", "1"}}) +
                   objectXml("fan", "30,20", {{"Type", "fan"}, {"ConnectedSpout", "drain"}, {"VacuumMaxD", "6"}}) +
                   "</Objects>");
    world = load("fans");
    ASSERT_EQ(1, done.count);
    Fan* f = fan();
    ASSERT_NE(nullptr, f);
    ASSERT_NE(nullptr, f->getDrain());
    EXPECT_EQ(std::string("drain"), f->getDrain()->getName());
    steps(2);
    EXPECT_TRUE(f->isFanOn());
    // The drain's sound runs for the fan: from-drain 1.
    EXPECT_GE(world->getStats().fanCount(1), 1);

    f->getDrain()->setRemove(true);
    steps(2);
    EXPECT_EQ(nullptr, f->getDrain());
    // Its own vacuum is off, so it stops, and keeps stepping without the drain.
    EXPECT_FALSE(f->isFanOn());
    steps(10);
}

// The drain's sound is held by the drain's own start and by the fan's; once
// the drain is gone the fan's stop is counted under the drain, where its
// start was, so the plain fans' count stays at 0 and a plain fan started
// later is heard.
TEST_F(WorldFanTest, Drain_ARunningFanThatLosesItsDrainStopsUnderTheDrainsCount)
{
    writeLevel("fans", filled(90, 40, '.'),
               "<Objects>" +
                   objectXml("drain", "60,20",
                             {{"Type", "spout"}, {"SpoutType", "drain"}, {"VacuumMaxD", "6"}, {"VacuumOn", "1"}}) +
                   objectXml("fan", "30,20", {{"Type", "fan"}, {"ConnectedSpout", "drain"}, {"VacuumMaxD", "6"}}) +
                   objectXml("plain", "10,10", {{"Type", "fan"}, {"VacuumMaxD", "6"}, {"VacuumOn", "0"}}) +
                   "</Objects>");
    world = load("fans");
    ASSERT_EQ(1, done.count);
    Fan* drained = nullptr;
    Fan* plain = nullptr;
    for (Varno::InteractiveObject* object : world->getObjects()) {
        if (auto* f = dynamic_cast<Fan*>(object))
            (f->getDrain() != nullptr ? drained : plain) = f;
    }
    ASSERT_NE(nullptr, drained);
    ASSERT_NE(nullptr, plain);
    steps(2);
    ASSERT_TRUE(drained->isFanOn());
    EXPECT_EQ(0, world->getStats().fanCount(0));
    EXPECT_EQ(2, world->getStats().fanCount(1));

    drained->getDrain()->setRemove(true);
    steps(2);
    ASSERT_EQ(nullptr, drained->getDrain());
    EXPECT_FALSE(drained->isFanOn());
    EXPECT_EQ(0, world->getStats().fanCount(0));
    EXPECT_EQ(1, world->getStats().fanCount(1));

    plain->setMotorOn(true);
    steps(2);
    EXPECT_TRUE(plain->isFanOn());
    EXPECT_EQ(1, world->getStats().fanCount(0));
}

TEST_F(WorldFanTest, Load_AFanOnItsOwnIsHeardAsABlowingFan)
{
    writeLevel("fan", filled(90, 40, '.'), "<Objects>" + fanXml(true) + "</Objects>");
    world = load("fan");
    Fan* f = fan();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(nullptr, f->getDrain());
    EXPECT_EQ(0, world->getStats().fanCount(0));
    steps(1);
    EXPECT_EQ(1, world->getStats().fanCount(0));
    f->setMotorOn(false);
    steps(1);
    EXPECT_EQ(0, world->getStats().fanCount(0));
}

TEST_F(WorldFanTest, Wind_TheDrawnWaterLiesWhereTheFanBlowsIt)
{
    struct Run {
        bool on;
        float farShare;
        float nearShare;
        float meanX;
    };
    Run runs[2] = {{false, 0.0f, 0.0f, 0.0f}, {true, 0.0f, 0.0f, 0.0f}};
    for (Run& run : runs) {
        SCOPED_TRACE(run.on ? "on" : "off");
        writeLevel("wind", boxWithWater(), "<Objects>" + fanXml(run.on) + "</Objects>");
        world = load("wind");
        ASSERT_TRUE(world->hasLevel());
        // A second: long enough to blow the block across, too short for it to flow there.
        steps(60);
        draw();
        if (HasFatalFailure())
            return;
        // The far third of the floor, which the water reaches only blown.
        run.farShare = waterShare(60, 88);
        run.nearShare = waterShare(5, 30);
        Tavrin::FluidParticleSet* water = world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER);
        float sum = 0.0f;
        int n = 0;
        for (int32_t i = 0; i <= water->getHighestIndex(); ++i) {
            if (water->getParticle(i)->alive) {
                sum += water->getParticle(i)->pos.x;
                ++n;
            }
        }
        ASSERT_GT(n, 0);
        run.meanX = sum / float(n);
        world.reset();
    }
    // Still: the water has spread from the wall but not to the far floor.
    EXPECT_GT(runs[0].nearShare, 0.9f);
    EXPECT_LT(runs[0].farShare, 0.05f);
    // Blowing: gone from before the fan, lying on the far floor.
    EXPECT_LT(runs[1].nearShare, 0.6f);
    EXPECT_GT(runs[1].farShare, 0.3f);
    EXPECT_GT(runs[1].meanX, runs[0].meanX + 10.0f);
}

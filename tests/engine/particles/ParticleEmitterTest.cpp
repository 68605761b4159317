/*
 * Checks how a particle emitter reads its XML description, turns elapsed time into spawn events,
 * launches particles from zones under a scene node and draws them. Most tests write a small
 * description to a temp folder, load it, adjust public fields or node transforms, call update with
 * a chosen dt and then read the live slots of the particle set. One update spawns first, then
 * steps the particles, then adds gravity for the next step, so after the launching update oldPos
 * is the launch point and pos - oldPos is the launch movement. Lifetimes are picked against the
 * total time stepped, because a long frame also ages the particles it has just launched. The last
 * two tests follow the particles on into a sprite batch and look at the queued vertices.
 */
#include "engine/particles/ParticleEmitter.h"

#include "engine/core/FileManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/graphics/Node.h"
#include "engine/graphics/SpriteBatch.h"
#include "support/FileSearchFront.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TextureFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using Tavrin::Color;
using Tavrin::FileManager;
using Tavrin::Node;
using Tavrin::Particle;
using Tavrin::ParticleEmitter;
using Tavrin::SharedPtr;
using Tavrin::Vector2;

namespace {

float const PI = 3.14159265f;

// Remembers each bool a loaded callback receives.
struct LoadListener {
    // The loader passes its answer as a pointer to a bool. Every call appends, so comparing the
    // whole vector checks the value and also that the callback ran exactly once.
    void onLoaded(void* p) { answers.push_back(*static_cast<bool*>(p)); }
    SharedPtr<Tavrin::Callback> callback()
    {
        // The callback keeps a plain pointer to this listener, so the listener has to outlive any
        // load that may still answer through it.
        return Tavrin::static_pointer_cast<Tavrin::Callback>(SharedPtr<Tavrin::MemberCallback<LoadListener>>(
            new Tavrin::MemberCallback<LoadListener>(this, &LoadListener::onLoaded)));
    }
    std::vector<bool> answers;
};

// Walks every slot by index, since dead slots may lie between live ones. The result points into
// the set itself: a later update changes what the pointers show, and a slot may by then hold
// another particle. Copy a particle to keep its state.
std::vector<Particle const*> live(ParticleEmitter const& emitter)
{
    std::vector<Particle const*> out;
    Tavrin::ParticleSet const& set = emitter.getParticleSet();
    for (unsigned i = 0; i < set.getCapacity(); ++i) {
        Particle const* p = set.getParticle(int32_t(i));
        if (p->alive)
            out.push_back(p);
    }
    return out;
}

// The launch angle of a particle in degrees, 0 to 360, from its first displacement.
float launchDegrees(Particle const& p)
{
    // Only meaningful right after the update that launched the particle, before forces or further
    // steps change the movement. A particle without speed has d = (0, 0) and gives 0 degrees.
    Vector2 const d = p.pos - p.oldPos;
    float degrees = std::atan2(d.y, d.x) * 180.0f / PI;
    // atan2 gives -180 to 180, so a launch at -45 degrees comes out as 315. The small margin keeps
    // a launch along +x, which rounding may turn into -0.001, near 0 instead of sending it to
    // almost 360.
    if (degrees < -0.01f)
        degrees += 360.0f;
    return degrees;
}

// The distance a particle moved in its first step.
float stepLength(Particle const& p)
{
    // A speed in a description is the distance covered per step, whatever dt is: a speed of 2
    // moves a particle 2 units, less the damping, in a frame of 0.002 s as in one of 20 s. The
    // checks therefore compare this length with the speed range directly.
    return (p.pos - p.oldPos).length();
}

// The smallest and largest value a field takes over the particles.
std::pair<float, float> spread(std::vector<Particle const*> const& particles, std::function<float(Particle const&)> field)
{
    // Starts inverted so that the first particle replaces both ends. An empty list returns (1e30,
    // -1e30), so callers make sure beforehand that there are particles.
    std::pair<float, float> out(1e30f, -1e30f);
    for (Particle const* p : particles) {
        out.first = std::min(out.first, field(*p));
        out.second = std::max(out.second, field(*p));
    }
    return out;
}

} // namespace

// A temp content folder behind the file manager, for descriptions without textures.
class ParticleEmitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        files = FileManager::getInstancePtr();
        // The front is built on the temp folder's path, so paths such as "/fx/test.emitter" reach
        // the files the tests write there.
        front.reset(new TestSupport::FileSearchFront(content.path(), {"-HD", ""}));
        // Restarts rand from one seed before each test, so the values drawn from it repeat from
        // run to run. The checks that draws reach both parts of a range need this repeatability.
        std::srand(7);
    }
    void TearDown() override
    {
        // Releases the front while the folder it was built on still exists.
        front.reset();
    }

    // Writes an emitter file whose root holds the given attributes and children, and loads it.
    std::unique_ptr<ParticleEmitter> load(std::string const& attributes, std::string const& children,
                                          int maxParticles = 0)
    {
        // Each call overwrites the same file, so a test can load row after row. The attributes and
        // children go in unescaped and must already be valid XML, unless the row is about bad
        // text.
        content.write("/fx/test.emitter", "<Emitter " + attributes + ">" + children + "</Emitter>");
        std::unique_ptr<ParticleEmitter> emitter(new ParticleEmitter(maxParticles));
        // The tests read the emitter as soon as this returns, so they count on the load having
        // finished inside the call. The shared listener collects the answers of all loads in one
        // test.
        emitter->loadFromXML("/fx/test.emitter", listener.callback());
        return emitter;
    }

    // Declared before the front so that it is destroyed after it, even if TearDown did not run.
    TestSupport::TempDir content;
    FileManager* files = nullptr;
    std::unique_ptr<TestSupport::FileSearchFront> front;
    LoadListener listener;
};

// Pins the state before any description is read. An emit count of -1 stands for no limit, and the
// last case shows that being active with free slots is not enough: without a rate, 10 s of
// updating spawns nothing.
TEST_F(ParticleEmitterTest, NewEmitterIsInactiveUnlimitedAndEmpty)
{
    ParticleEmitter emitter(0);
    EXPECT_FALSE(emitter.mActive);
    EXPECT_EQ(-1, emitter.mEmitCount);
    EXPECT_FLOAT_EQ(1.0f, emitter.mGravityScale);
    EXPECT_FALSE(emitter.mScreenSpace);
    EXPECT_TRUE(emitter.mZones.empty());
    EXPECT_EQ(0u, emitter.getParticleSet().getCapacity());

    ParticleEmitter negative(-5);
    EXPECT_EQ(0u, negative.getParticleSet().getCapacity()) << "a negative size is taken as none";

    ParticleEmitter switchedOn(4);
    switchedOn.mActive = true;
    switchedOn.update(10.0f);
    EXPECT_EQ(0, switchedOn.getParticleSet().getLiveCount()) << "no rate read, no spawn events";
}

TEST_F(ParticleEmitterTest, ReadsEveryElementOfADescription)
{
    // Every range gets limits that no other element shares, or shares only partly, so a value read
    // into the wrong field falls outside its checks. The Unknown element has to be passed over
    // without upsetting the rest.
    auto e = load("name=\"Sparks\" maxParticles=\"12\" active=\"1\"",
                  "<EmitterZones>"
                  "  <EmitterZone position=\"3 4\" radius=\"2.5\" rect=\"6 8\" ringparticles=\"5\" ringradius=\"1.5\"/>"
                  "  <EmitterZone/>"
                  "</EmitterZones>"
                  "<Gravity force=\"0 -9.5\"/>"
                  "<Particles number=\"7\">"
                  "  <Size min=\"2 3\" max=\"4 5\"/>"
                  "  <StartSize min=\"0.5 0.25\"/>"
                  "  <Directions><Direction min=\"90\" max=\"180\"/><Direction min=\"-45\"/><Direction max=\"9\"/></Directions>"
                  "  <Speed min=\"1\" max=\"2\"/>"
                  "  <ScreenSpeed min=\"3\" max=\"4\"/>"
                  "  <ParticlesPerSecond min=\"20\"/>"
                  "  <Mass min=\"2\" max=\"3\"/>"
                  "  <Angle min=\"10\" max=\"20\"/>"
                  "  <Omega min=\"-1\" max=\"1\"/>"
                  "  <LifeTime min=\"0.5\" max=\"1.5\"/>"
                  "  <FadeTime min=\"0.2\" max=\"0.3\"/>"
                  "  <Apex start=\"0.1\" end=\"0.4\"/>"
                  "  <SizeSlerp start=\"1\" end=\"0\"/>"
                  "  <Unknown min=\"99\"/>"
                  "</Particles>");
    ASSERT_EQ(std::vector<bool>{true}, listener.answers);
    EXPECT_STREQ("Sparks", e->getName());
    EXPECT_EQ(12u, e->getParticleSet().getCapacity());
    EXPECT_TRUE(e->mActive);

    ASSERT_EQ(2u, e->mZones.size());
    EXPECT_EQ(Vector2(3, 4), e->mZones[0].position);
    EXPECT_FLOAT_EQ(2.5f, e->mZones[0].radius);
    EXPECT_EQ(Vector2(6, 8), e->mZones[0].rect);
    EXPECT_EQ(5, e->mZones[0].ringParticles);
    EXPECT_FLOAT_EQ(1.5f, e->mZones[0].ringRadius);
    EXPECT_EQ(Vector2(0, 0), e->mZones[1].position) << "attributes default";
    EXPECT_EQ(1, e->mZones[1].ringParticles);
    EXPECT_EQ(7, e->mEmitCount);

    // From here on every spawn event launches one particle from the node.
    e->mZones.clear();

    // 20 per second: the first interval, 0.05 s, is drawn on reading. Each
    // particle is looked at after its first step, as it was launched.
    std::set<Particle const*> seen;
    // Holds copies, because the next step overwrites pos and oldPos and the launch could no longer
    // be measured. The set above is keyed by slot address, which works only while no slot is
    // reused: the last launch comes at about 0.35 s, before the first particle, living at least
    // 0.5 s, can die.
    std::vector<Particle> fresh;
    auto collect = [&]() {
        for (Particle const* p : live(*e))
            if (seen.insert(p).second)
                fresh.push_back(*p);
    };
    // 0.049 s stays just under the 0.05 s interval and the next 0.002 s passes it, so the first
    // event has to fall in the second update.
    e->update(0.049f);
    EXPECT_EQ(7, e->mEmitCount);
    e->update(0.002f);
    EXPECT_EQ(6, e->mEmitCount);
    collect();
    // Six events are left and each 0.05 s brings about one. Ten rounds leave spare time, so
    // rounding in the timer cannot lose one, and they also show that emission stops at seven.
    for (int i = 0; i < 10; ++i) {
        e->update(0.05f);
        collect();
    }
    EXPECT_EQ(0, e->mEmitCount);
    ASSERT_EQ(7u, fresh.size()) << "seven events";

    // Damping takes its share off the very first step, so the expected lengths are the speeds
    // times this factor.
    float const keep = 1.0f - e->getParticleSet().getDamping();
    std::vector<Particle const*> particles;
    // The pointers refer to elements of fresh, which must not grow from here on, or they would
    // dangle.
    for (Particle const& p : fresh) {
        particles.push_back(&p);
        EXPECT_GE(p.mass, 2.0f);
        EXPECT_LE(p.mass, 3.0f);
        // One step turned the start angle by the spin.
        EXPECT_GE(p.angle, 10.0f - 1.0f);
        EXPECT_LE(p.angle, 20.0f + 1.0f);
        EXPECT_GE(p.omega, -1.0f);
        EXPECT_LE(p.omega, 1.0f);
        EXPECT_GE(p.lifeTime, 0.5f);
        EXPECT_LE(p.lifeTime, 1.5f);
        EXPECT_GE(p.fadeOutTime, 0.2f);
        EXPECT_LE(p.fadeOutTime, 0.3f);
        EXPECT_TRUE(p.size.x >= 2.0f && p.size.x <= 4.0f && p.size.y >= 3.0f && p.size.y <= 5.0f);
        EXPECT_TRUE(p.growToSize.x >= 2.0f && p.growToSize.x <= 4.0f && p.growToSize.y >= 3.0f && p.growToSize.y <= 5.0f)
            << "Size sets the grow-to range too";
        // Tests for exact equality, since a range whose max is missing collapses to its min and
        // leaves nothing to draw.
        EXPECT_EQ(Vector2(0.5f, 0.25f), p.startSize) << "max defaults to min";
        EXPECT_FLOAT_EQ(0.1f, p.apexStart);
        EXPECT_FLOAT_EQ(0.4f, p.apexEnd);
        EXPECT_TRUE(p.sizeSlerpStart);
        EXPECT_FALSE(p.sizeSlerpEnd);
        EXPECT_TRUE(p.useForce);
        EXPECT_EQ(Vector2(0, -9.5f), p.force) << "the gravity force, added for the next step";
        EXPECT_GE(stepLength(p), 1.0f * keep - 1e-4f);
        EXPECT_LE(stepLength(p), 2.0f * keep + 1e-4f);
        float const degrees = launchDegrees(p);
        // Allowed are 90 to 180 from the first Direction and 315, which is -45, from the second.
        // Were the third one read as 0 to 9 degrees, its launches would fail here.
        EXPECT_TRUE((degrees >= 90.0f - 1e-2f && degrees <= 180.0f + 1e-2f) || std::fabs(degrees - 315.0f) < 1e-2f)
            << degrees << ": degrees in the file; a Direction without min is skipped";
    }
    // The draws reach the upper halves of the ranges, so each max was read.
    EXPECT_GT(spread(particles, [](Particle const& p) { return p.mass; }).second, 2.5f);
    EXPECT_GT(spread(particles, [](Particle const& p) { return p.lifeTime; }).second, 1.0f);
    EXPECT_GT(spread(particles, [](Particle const& p) { return p.fadeOutTime; }).second, 0.25f);
    EXPECT_GT(spread(particles, [](Particle const& p) { return p.size.y; }).second, 4.0f);
    EXPECT_GT(spread(particles, [](Particle const& p) { return p.growToSize.x; }).second, 3.0f);
    EXPECT_GT(spread(particles, [](Particle const& p) { return p.angle; }).second, 15.0f);
    EXPECT_GT(spread(particles, stepLength).second, 1.5f * keep);
    // Only the -45 Direction can give more than 300, and only the 90 to 180 one can give less than
    // 180, so the two checks together prove that both were drawn from.
    EXPECT_GT(spread(particles, launchDegrees).second, 300.0f) << "both direction ranges are drawn from";
    EXPECT_LT(spread(particles, launchDegrees).first, 180.0f);
}

TEST_F(ParticleEmitterTest, ScreenSpaceLaunchesWithTheScreenSpeedRange)
{
    // The two speed ranges do not overlap, so the length of a first step tells which one was used.
    // Twenty draws are enough to look for values on both sides of 3.5.
    auto e = load("maxParticles=\"40\" active=\"1\"",
                  "<Particles number=\"20\"><ParticlesPerSecond min=\"1\"/><LifeTime min=\"100\"/>"
                  "<Speed min=\"1\" max=\"2\"/><ScreenSpeed min=\"3\" max=\"4\"/></Particles>");
    e->mScreenSpace = true;
    // One frame of 20 s at one event per second releases all 20 events at once. The 40 slots
    // matter, since a frame runs no more events than there are slots, and the lifetime of 100 s
    // survives the long step.
    e->update(20.0f);
    std::vector<Particle const*> particles = live(*e);
    ASSERT_EQ(20u, particles.size());
    float const keep = 1.0f - e->getParticleSet().getDamping();
    std::pair<float, float> const speeds = spread(particles, stepLength);
    EXPECT_GE(speeds.first, 3.0f * keep - 1e-4f);
    EXPECT_LE(speeds.second, 4.0f * keep + 1e-4f);
    EXPECT_LT(speeds.first, 3.5f);
    EXPECT_GT(speeds.second, 3.5f);
}

TEST_F(ParticleEmitterTest, RangeElementsFollowTheirOrderAndDefaults)
{
    struct Row {
        std::string why;
        std::string particles;
        std::function<void(Particle const&)> check;
    };
    // Each row adds its elements to a description that launches a single particle, and check looks
    // at that particle after its first step. Values show what the reader did with order, missing
    // attributes and bad text, because the last element that sets a range decides it.
    std::vector<Row> const rows = {
        {"a Size after GrowToSize replaces the grow-to range",
         "<GrowToSize min=\"9 9\"/><Size min=\"2 2\"/>",
         [](Particle const& p) { EXPECT_EQ(Vector2(2, 2), p.growToSize); }},
        {"a GrowToSize after Size wins",
         "<Size min=\"2 2\"/><GrowToSize min=\"9 9\" max=\"10 10\"/>",
         [](Particle const& p) {
             EXPECT_TRUE(p.growToSize.x >= 9.0f && p.growToSize.x <= 10.0f) << p.growToSize.x;
             EXPECT_TRUE(p.growToSize.y >= 9.0f && p.growToSize.y <= 10.0f) << p.growToSize.y;
             EXPECT_EQ(Vector2(2, 2), p.size);
         }},
        {"without min the element is ignored",
         "<Speed max=\"5\"/><Mass max=\"4\"/><Apex end=\"3\"/><SizeSlerp end=\"1\"/>",
         [](Particle const& p) {
             // For Speed and Mass the required attribute is min, for Apex and SizeSlerp it is
             // start. A lone max or end leaves the default in place: no speed, mass 1, apex end 0
             // and no slerp at the end.
             EXPECT_EQ(p.oldPos, p.pos) << "no speed";
             EXPECT_FLOAT_EQ(1.0f, p.mass);
             EXPECT_FLOAT_EQ(0.0f, p.apexEnd);
             EXPECT_FALSE(p.sizeSlerpEnd);
         }},
        {"a later element of the same name overwrites",
         "<LifeTime min=\"1\" max=\"2\"/><LifeTime min=\"3\"/>",
         [](Particle const& p) { EXPECT_FLOAT_EQ(3.0f, p.lifeTime); }},
        {"end defaults to start",
         "<Apex start=\"0.7\"/><SizeSlerp start=\"2\"/>",
         [](Particle const& p) {
             EXPECT_FLOAT_EQ(0.7f, p.apexEnd);
             // The slerp flags are numbers in the file and switches in the particle: a start of 2
             // counts as on, and the missing end takes it over.
             EXPECT_TRUE(p.sizeSlerpEnd);
         }},
        {"text that does not parse gives 0",
         "<Angle min=\"steep\"/><Size min=\"big\"/>",
         [](Particle const& p) {
             EXPECT_FLOAT_EQ(0.0f, p.angle);
             EXPECT_EQ(Vector2(0, 0), p.size);
         }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        auto e = load("maxParticles=\"1\" active=\"1\"",
                      "<Particles number=\"1\"><ParticlesPerSecond min=\"1\"/>" + row.particles + "</Particles>");
        // One second at one event per second launches the particle. Rows without a LifeTime still
        // find it alive, since a lifetime of 0 never runs out.
        e->update(1.0f);
        std::vector<Particle const*> particles = live(*e);
        ASSERT_EQ(1u, particles.size());
        row.check(*particles[0]);
    }
}

TEST_F(ParticleEmitterTest, ActiveIsReadAsAnInteger)
{
    struct Row {
        std::string text;
        bool active;
    };
    // The text is converted to a number and anything but 0 switches the emitter on. The word
    // "true" and the empty text hold no number, give 0 and leave it off.
    std::vector<Row> const rows = {{"1", true}, {"3", true}, {"0", false}, {"true", false}, {"", false}};
    for (Row const& row : rows) {
        auto e = load("active=\"" + row.text + "\"", "");
        EXPECT_EQ(row.active, e->mActive) << "active=\"" << row.text << "\"";
    }
}

TEST_F(ParticleEmitterTest, RootAttributesSizeTheSetAndNameTheNode)
{
    // The third argument goes to the constructor, and the description then says nothing about the
    // size.
    auto keeps = load("", "", 4);
    EXPECT_EQ(4u, keeps->getParticleSet().getCapacity()) << "without maxParticles the constructor's size stays";

    TestSupport::LogCapture log;
    auto negative = load("maxParticles=\"-3\"", "");
    EXPECT_EQ(0u, negative->getParticleSet().getCapacity()) << "a negative size is refused";
    EXPECT_TRUE(log.contains("maxParticles -3"));

    auto named = load("name=\"" + std::string(60, 'x') + "\"", "");
    // Names are cut, not refused: 60 characters come back as 47.
    EXPECT_EQ(std::string(47, 'x'), named->getName());
}

TEST_F(ParticleEmitterTest, OversizedCountsAreRefusedBeforeAllocating)
{
    struct Row {
        std::string attributes;
        std::string zone;
        size_t slots;
        int ring;
        std::string logged;
    };
    // The row with 4096 expects exactly this many slots, so the limit itself is still accepted and
    // 4097 is the first value refused. The same limit holds for the particles of a ring.
    int const most = ParticleEmitter::MAX_PARTICLES;
    // A refused maxParticles leaves the 0 slots given to the constructor, and a refused
    // ringparticles leaves the default ring of 1. A bad zone value does not drop the zone or touch
    // the size of the set.
    std::vector<Row> const rows = {
        {"maxParticles=\"2000000000\"", "", 0, 1, "maxParticles 2000000000 ignored"},
        {"maxParticles=\"4097\"", "", 0, 1, "maxParticles 4097 ignored"},
        {"maxParticles=\"4096\"", "", size_t(most), 1, ""},
        {"maxParticles=\"8\"", "ringparticles=\"2000000000\"", 8, 1, "ringparticles 2000000000 ignored"},
        {"maxParticles=\"8\"", "ringparticles=\"4097\"", 8, 1, "ringparticles 4097 ignored"},
        {"maxParticles=\"8\"", "ringparticles=\"4096\"", 8, most, ""},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.attributes + " " + row.zone);
        // Created anew for every row and before the load, so it holds only the messages of that
        // row.
        TestSupport::LogCapture log;
        auto e = load(row.attributes, "<EmitterZones><EmitterZone " + row.zone + "/></EmitterZones>");
        EXPECT_EQ(row.slots, e->getParticleSet().getCapacity());
        ASSERT_EQ(1u, e->mZones.size());
        EXPECT_EQ(row.ring, e->mZones[0].ringParticles);
        // Accepted values must also stay quiet: nothing may be logged at level 3 or above.
        if (row.logged.empty())
            EXPECT_EQ(0u, log.countAtLeast(3));
        else
            EXPECT_TRUE(log.contains(row.logged));
    }
}

TEST_F(ParticleEmitterTest, RunawayRatesReleaseNoMoreEventsThanTheSetHoldsSlots)
{
    struct Row {
        std::string rate;
        float dt;
        int events;
    };
    // Five slots: a frame never runs more than five spawn events, whatever is due.
    std::vector<Row> const rows = {
        {"1e30", 1.0f, 5}, {"3e38", 10.0f, 5}, {"1000000", 1.0f, 5}, {"4", 1.0f, 4}, {"2", 0.5f, 1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.rate);
        auto e = load("maxParticles=\"5\" active=\"1\"", "<Particles number=\"1000000\"><ParticlesPerSecond min=\"" +
                                                           row.rate + "\"/><LifeTime min=\"100\"/></Particles>");
        e->update(row.dt);
        // The large number keeps the emit count from running out, so the difference counts events
        // directly.
        EXPECT_EQ(1000000 - row.events, e->mEmitCount);
        EXPECT_EQ(row.events, e->getParticleSet().getLiveCount());
        e->update(row.dt);
        // Events are counted even when their particles find no slot. With rate "4" the second
        // frame has one free slot left, yet the count still drops by four, to 999992.
        EXPECT_EQ(1000000 - 2 * row.events, e->mEmitCount)
            << "the next frame runs as many again: no backlog carried, and the timer still counts";
    }
}

TEST_F(ParticleEmitterTest, FailedReadsAndForeignRootsLoadNothing)
{
    struct Row {
        std::string why;
        std::string path;
        std::string text;
        bool answer;
    };
    // The answer tells whether the file could be read, not whether it held an emitter. So a
    // foreign root and broken XML both answer true, yet neither may leave any of its attributes
    // behind: the emitter stays inactive and unlimited.
    std::vector<Row> const rows = {
        {"missing file", "/fx/missing.emitter", "", false},
        {"other root", "/fx/other.emitter", "<Sprayer active=\"1\"><Particles number=\"3\"/></Sprayer>", true},
        {"not XML", "/fx/broken.emitter", "<Emitter active=\"1\"", true},
    };
    for (Row const& row : rows) {
        if (!row.text.empty())
            content.write(row.path, row.text);
        // A listener of its own per row, so that the comparison below sees a single answer.
        LoadListener heard;
        ParticleEmitter emitter(0);
        emitter.loadFromXML(row.path, heard.callback());
        EXPECT_EQ(std::vector<bool>{row.answer}, heard.answers) << row.why;
        EXPECT_FALSE(emitter.mActive) << row.why;
        EXPECT_EQ(-1, emitter.mEmitCount) << row.why;
    }

    ParticleEmitter quiet(0);
    quiet.loadFromXML("/fx/missing.emitter", SharedPtr<Tavrin::Callback>());
    EXPECT_FALSE(quiet.mActive) << "an empty callback is allowed";
}

TEST_F(ParticleEmitterTest, WithoutARateNothingIsEverEmitted)
{
    // Covers both a missing rate and a rate of 0, which has no finite interval. Ten seconds of
    // updates with free slots and an active emitter must still launch nothing.
    for (std::string const& particles : {std::string(""), std::string("<ParticlesPerSecond min=\"0\"/>")}) {
        auto e = load("maxParticles=\"10\" active=\"1\"", "<Particles>" + particles + "<LifeTime min=\"5\"/></Particles>");
        for (int i = 0; i < 20; ++i)
            e->update(0.5f);
        EXPECT_EQ(0, e->getParticleSet().getLiveCount()) << particles;
    }
}

TEST_F(ParticleEmitterTest, InactiveOrExhaustedEmitterDoesNotEmit)
{
    auto e = load("maxParticles=\"10\"", "<Particles><ParticlesPerSecond min=\"1\"/><LifeTime min=\"50\"/></Particles>");
    e->update(3.0f);
    EXPECT_EQ(0, e->getParticleSet().getLiveCount()) << "inactive";
    // Switching the emitter on removes the first obstacle, and the count of 0, set by hand, is
    // then the only thing that holds emission back.
    e->mActive = true;
    e->mEmitCount = 0;
    e->update(3.0f);
    EXPECT_EQ(0, e->getParticleSet().getLiveCount()) << "nothing left to emit";
}

TEST_F(ParticleEmitterTest, NumberAllowsExactlyThatManySpawnEvents)
{
    // The number limits spawn events, not particles: three events of a ring of two make six
    // particles. The 40 slots and the lifetime of 100 s keep a full set or dying particles from
    // blurring the count.
    auto e = load("maxParticles=\"40\" active=\"1\"",
                  "<EmitterZones><EmitterZone ringparticles=\"2\"/></EmitterZones>"
                  "<Particles number=\"3\"><ParticlesPerSecond min=\"1\"/><LifeTime min=\"100\"/></Particles>");
    e->update(1.0f);
    EXPECT_EQ(2, e->mEmitCount);
    EXPECT_EQ(2, e->getParticleSet().getLiveCount()) << "one spawn event of a ring of two";
    for (int i = 0; i < 10; ++i)
        e->update(1.0f);
    EXPECT_EQ(6, e->getParticleSet().getLiveCount()) << "three events, then emission stops";
    EXPECT_EQ(0, e->mEmitCount);
    EXPECT_TRUE(e->mActive) << "the emitter stays switched on";

    // Raising the count again restarts emission without a reload. With a count of 1, one more ring
    // brings the live particles from 6 to 8.
    e->mEmitCount = 1;
    e->update(1.0f);
    EXPECT_EQ(8, e->getParticleSet().getLiveCount()) << "an owner may allow more";
}

TEST_F(ParticleEmitterTest, LongFrameReleasesSeveralEventsAndCarriesTheRemainder)
{
    auto e = load("maxParticles=\"20\" active=\"1\"",
                  "<Particles><ParticlesPerSecond min=\"10\"/><LifeTime min=\"100\"/></Particles>");
    // The interval is 0.1 s, so 0.35 s holds three whole intervals and leaves 0.05 s. The later
    // sums, 0.09 and 0.11, keep clear of 0.1 on both sides, so float rounding cannot decide the
    // result.
    e->update(0.35f);
    EXPECT_EQ(3, e->getParticleSet().getLiveCount());
    // 0.05 s carried over: 0.04 s more is not enough, 0.02 s after that is.
    e->update(0.04f);
    EXPECT_EQ(3, e->getParticleSet().getLiveCount());
    e->update(0.02f);
    EXPECT_EQ(4, e->getParticleSet().getLiveCount()) << "0.05 + 0.04 + 0.02 passed the interval";
}

TEST_F(ParticleEmitterTest, UnlimitedEmitterKeepsCountingNothingDown)
{
    auto e = load("maxParticles=\"5\" active=\"1\"",
                  "<Particles><ParticlesPerSecond min=\"1\"/><LifeTime min=\"100\"/></Particles>");
    for (int i = 0; i < 4; ++i)
        e->update(1.0f);
    EXPECT_EQ(4, e->getParticleSet().getLiveCount());
    // -1 is a mark for no limit, so events must not lower it. Four events would otherwise have
    // left -5.
    EXPECT_EQ(-1, e->mEmitCount);
}

TEST_F(ParticleEmitterTest, FullSetSkipsParticlesAndEmissionGoesOn)
{
    auto e = load("maxParticles=\"3\" active=\"1\"",
                  "<EmitterZones><EmitterZone ringparticles=\"2\"/></EmitterZones>"
                  "<Particles><ParticlesPerSecond min=\"1\"/><LifeTime min=\"2.5\"/></Particles>");
    // Two particles start in each event, and one stays without a slot in the second. After two
    // seconds the first pair has 0.5 s left and the third particle 1.5 s.
    e->update(1.0f);
    e->update(1.0f);
    EXPECT_EQ(3, e->getParticleSet().getLiveCount()) << "the fourth particle did not fit";
    // Spawning comes before the step, so this event still meets a full set and is lost. The step
    // then ends the first pair, and only the third particle remains, with 0.5 s left.
    e->update(1.0f);
    EXPECT_EQ(1, e->getParticleSet().getLiveCount()) << "nothing fitted before the first pair ran out in the step";
    e->update(1.0f);
    // New particles start with 2.5 s and lose 1 s in their first step, so 1.5 s left marks those
    // launched in this last frame.
    int fresh = 0;
    for (Particle const* p : live(*e))
        fresh += std::fabs(p->lifeLeft - 1.5f) < 1e-4f ? 1 : 0;
    EXPECT_EQ(2, fresh) << "emission went on into the freed slots";
    EXPECT_EQ(-1, e->mEmitCount);
}

TEST_F(ParticleEmitterTest, ParticlesWithoutLifeTimeNeverDieAndDrawInvisible)
{
    auto e = load("maxParticles=\"3\" active=\"1\"", "<Particles><ParticlesPerSecond min=\"1\"/></Particles>");
    for (int i = 0; i < 10; ++i)
        e->update(1.0f);
    // Ten events meet three slots that never become free again, because a lifetime of 0 is not
    // treated as already over.
    ASSERT_EQ(3, e->getParticleSet().getLiveCount()) << "the set fills once and stays full";
    Particle const& p = *e->getParticleSet().getParticle(0);
    EXPECT_FLOAT_EQ(0.0f, p.lifeLeft);
    // Such particles are alive but fully transparent, as their remaining life of 0 puts them at
    // the very end of the fade.
    EXPECT_EQ(0, e->getParticleSet()._getParticleColor(&p, Color::White).a) << "the end-fade factor is 0";
}

TEST_F(ParticleEmitterTest, ParticleIsFilledFromTheRangesAndScaledByTheNode)
{
    struct Row {
        std::string why;
        std::string particles;
        Vector2 scale;
        Vector2 size, startSize, growToSize;
        float mass, angle, lifeTime, fadeOutTime, apexStart, apexEnd;
        bool sizeSlerpStart, sizeSlerpEnd;
        // Launched along +x: the first step's length (less the damping).
        float speed;
    };
    // Sizes are multiplied per axis by the node's scale: (2, 4) under (2, 0.5) becomes (4, 2), and
    // (6, 8) becomes (12, 4). The speed is not scaled, so the second row still moves 3 units along
    // x although the x scale is 2.
    std::vector<Row> const rows = {
        {"a rate alone gives the defaults", "", Vector2(1, 1), Vector2(1, 1), Vector2(1, 1), Vector2(1, 1), 1.0f, 0.0f,
         0.0f, 0.5f, 0.0f, 0.0f, false, false, 0.0f},
        {"every range of one value, sizes scaled by the node's world scale",
         "<Speed min=\"3\"/><Size min=\"2 4\"/><StartSize min=\"1 1\"/><GrowToSize min=\"6 8\"/><Mass min=\"2\"/>"
         "<Angle min=\"30\"/><Omega min=\"0\"/><LifeTime min=\"5\"/><FadeTime min=\"0.75\"/>"
         "<Apex start=\"1\" end=\"2\"/><SizeSlerp start=\"0\" end=\"1\"/>",
         Vector2(2, 0.5f), Vector2(4, 2), Vector2(2, 0.5f), Vector2(12, 4), 2.0f, 30.0f, 5.0f, 0.75f, 1.0f, 2.0f, false,
         true, 3.0f},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        auto e = load("maxParticles=\"4\" active=\"1\"",
                      "<Particles number=\"1\"><ParticlesPerSecond min=\"1\"/>" + row.particles + "</Particles>");
        // Set before the update, since the scale is applied to the sizes when the particle is
        // launched.
        e->setLocalScale(row.scale);
        e->update(1.0f);
        std::vector<Particle const*> particles = live(*e);
        ASSERT_EQ(1u, particles.size());
        Particle const& p = *particles[0];
        EXPECT_FLOAT_EQ(row.mass, p.mass);
        EXPECT_FLOAT_EQ(1.0f / row.mass, p.invMass);
        EXPECT_FLOAT_EQ(row.angle, p.angle);
        EXPECT_FLOAT_EQ(0.0f, p.omega);
        EXPECT_EQ(row.size, p.size);
        EXPECT_EQ(row.startSize, p.startSize);
        EXPECT_EQ(row.growToSize, p.growToSize);
        EXPECT_FLOAT_EQ(row.lifeTime, p.lifeTime);
        EXPECT_FLOAT_EQ(row.fadeOutTime, p.fadeOutTime);
        EXPECT_FLOAT_EQ(row.apexStart, p.apexStart);
        EXPECT_FLOAT_EQ(row.apexEnd, p.apexEnd);
        EXPECT_EQ(row.sizeSlerpStart, p.sizeSlerpStart);
        EXPECT_EQ(row.sizeSlerpEnd, p.sizeSlerpEnd);
        EXPECT_FALSE(p.useForce) << "no Gravity element";
        EXPECT_EQ(Vector2(0, 0), p.force);
        EXPECT_FLOAT_EQ(0.0f, p.fadeInTime);
        EXPECT_EQ(Vector2(0, 0), p.offset);
        EXPECT_EQ(-1, p.textureIndex) << "no texture listed, none chosen";
        EXPECT_EQ(Vector2(0, 0), p.oldPos) << "the step started at the node";
        // The damping takes a ten-thousandth off the step, so a speed of 3 ends at 2.9997. Without
        // a Directions element the launch goes along +x, which leaves y at 0.
        EXPECT_NEAR(row.speed * (1.0f - 1e-4f), p.pos.x, 1e-4f);
        EXPECT_NEAR(0.0f, p.pos.y, 1e-5f);
    }
}

TEST_F(ParticleEmitterTest, ScreenSpaceUsesTheScreenSpeed)
{
    auto e = load("maxParticles=\"4\" active=\"1\"",
                  "<Particles><ParticlesPerSecond min=\"1\"/><Speed min=\"1\"/><ScreenSpeed min=\"10\"/>"
                  "<LifeTime min=\"5\"/></Particles>");
    e->mScreenSpace = true;
    e->update(1.0f);
    ASSERT_EQ(1u, live(*e).size());
    // The two speeds differ by a factor of ten, so a length near 10 can only come from
    // ScreenSpeed.
    EXPECT_NEAR(10.0f, (live(*e)[0]->pos - live(*e)[0]->oldPos).x, 1e-2f);
}

TEST_F(ParticleEmitterTest, RingOfEightLeavesOnePointFortyFiveDegreesApartTurnedByBaseAndNode)
{
    auto e = load("maxParticles=\"8\" active=\"1\"",
                  "<EmitterZones><EmitterZone position=\"5 0\" ringparticles=\"8\" ringradius=\"0\"/></EmitterZones>"
                  "<Particles number=\"1\"><ParticlesPerSecond min=\"1\"/><Speed min=\"2\"/><LifeTime min=\"5\"/>"
                  "<Directions><Direction min=\"10\"/></Directions></Particles>");
    Node parent;
    // The node gets a plain pointer, and the unique_ptr remains the owner of the emitter.
    parent.addChild(e.get());
    parent.setLocalPosition(Vector2(100, 50));
    // Node angles are in radians, while the directions in the file are in degrees. This quarter
    // turn adds 90 to the base direction of 10.
    parent.setLocalAngle(PI / 2);
    e->update(1.0f);
    std::vector<Particle const*> particles = live(*e);
    ASSERT_EQ(8u, particles.size());
    std::vector<float> angles;
    for (Particle const* p : particles) {
        // The zone offset is not turned, only scaled: P + position x S.
        EXPECT_NEAR(105.0f, p->oldPos.x, 1e-3f);
        EXPECT_NEAR(50.0f, p->oldPos.y, 1e-3f);
        EXPECT_NEAR(2.0f, (p->pos - p->oldPos).length(), 1e-3f);
        angles.push_back(launchDegrees(*p));
    }
    std::sort(angles.begin(), angles.end());
    // Unsorted, the ring runs 100, 145 and so on to 325, then 370 and 415, which launchDegrees
    // gives as 10 and 55. Those two sort to the front, so ring member i sits at index i + 2,
    // wrapped at eight, and members 6 and 7 need 360 taken off.
    for (size_t i = 0; i < angles.size(); ++i)
        EXPECT_NEAR(10.0f + 90.0f + 45.0f * float(i) - (i >= 6 ? 360.0f : 0.0f),
                    angles[(i + 2) % angles.size()], 1e-2f)
            << "the base direction 10 plus the node's quarter turn, then every 45 degrees";
}

TEST_F(ParticleEmitterTest, RingRadiusSpreadsTheStartPoints)
{
    // A ring of four on radius 3, under a node scaled (2, 1): on the ellipse, not turned by the direction.
    auto ring = load("maxParticles=\"4\" active=\"1\"",
                     "<EmitterZones><EmitterZone ringparticles=\"4\" ringradius=\"3\"/></EmitterZones>"
                     "<Particles number=\"1\"><ParticlesPerSecond min=\"1\"/><LifeTime min=\"5\"/>"
                     "<Directions><Direction min=\"45\"/></Directions></Particles>");
    ring->setLocalScale(Vector2(2, 1));
    ring->update(1.0f);
    std::vector<Vector2> starts;
    for (Particle const* p : live(*ring))
        starts.push_back(p->oldPos);
    ASSERT_EQ(4u, starts.size());
    // Each expected point is searched for among all starts, so the test does not depend on which
    // slot a ring member got. The scale of 2 stretches the radius of 3 to 6 along x only, and the
    // 45 degree direction must not turn the points.
    for (Vector2 const& expected : {Vector2(6, 0), Vector2(0, 3), Vector2(-6, 0), Vector2(0, -3)}) {
        bool found = false;
        for (Vector2 const& s : starts)
            found = found || (std::fabs(s.x - expected.x) < 1e-3f && std::fabs(s.y - expected.y) < 1e-3f);
        EXPECT_TRUE(found) << expected.x << ", " << expected.y;
    }

    // A single particle starts the ring radius out along its launch direction.
    auto single = load("maxParticles=\"4\" active=\"1\"",
                       "<EmitterZones><EmitterZone ringradius=\"3\"/></EmitterZones>"
                       "<Particles number=\"1\"><ParticlesPerSecond min=\"1\"/><Speed min=\"1\"/><LifeTime min=\"5\"/>"
                       "<Directions><Direction min=\"90\"/></Directions></Particles>");
    single->update(1.0f);
    ASSERT_EQ(1u, live(*single).size());
    EXPECT_NEAR(0.0f, live(*single)[0]->oldPos.x, 1e-3f);
    // In contrast to the ring, the single particle's start does follow the direction: at 90
    // degrees it lies 3 units up the y axis.
    EXPECT_NEAR(3.0f, live(*single)[0]->oldPos.y, 1e-3f);
}

TEST_F(ParticleEmitterTest, ZonesFollowTheNodeAndStayInsideTheirBounds)
{
    // The set needs 200 slots because all 200 events fall in one frame, and the lifetime has to
    // exceed the 200 s that this frame also ages them.
    auto e = load("maxParticles=\"200\" active=\"1\"",
                  "<EmitterZones><EmitterZone position=\"10 5\" radius=\"2\" rect=\"4 6\"/></EmitterZones>"
                  "<Particles number=\"200\"><ParticlesPerSecond min=\"1\"/><LifeTime min=\"500\"/></Particles>");
    Node parent;
    parent.addChild(e.get());
    parent.setLocalPosition(Vector2(100, 50));
    parent.setLocalScale(Vector2(2, 3));
    e->update(200.0f);
    std::vector<Particle const*> particles = live(*e);
    ASSERT_EQ(200u, particles.size());
    float minX = 1e9f, maxX = -1e9f;
    for (Particle const* p : particles) {
        // Centre (120, 65); radius 2 and half the box, both scaled by (2, 3).
        Vector2 const d = p->oldPos - Vector2(120, 65);
        // The centre comes from the parent's position plus the scaled zone position: 100 + 10 x 2
        // and 50 + 5 x 3. The limits are then 8 in x and 15 in y, reached only if the radius and
        // the box offsets add up in the same direction.
        EXPECT_LE(std::fabs(d.x), (2.0f + 2.0f) * 2.0f + 1e-3f);
        EXPECT_LE(std::fabs(d.y), (2.0f + 3.0f) * 3.0f + 1e-3f);
        minX = std::min(minX, d.x);
        maxX = std::max(maxX, d.x);
    }
    EXPECT_LT(minX, -3.0f) << "spread over the zone, not all at its centre";
    EXPECT_GT(maxX, 3.0f);
}

TEST_F(ParticleEmitterTest, WithoutZonesParticlesStartAtTheNodesWorldPosition)
{
    auto e = load("maxParticles=\"2\" active=\"1\"",
                  "<Particles number=\"1\"><ParticlesPerSecond min=\"1\"/><LifeTime min=\"5\"/></Particles>");
    Node parent;
    parent.addChild(e.get());
    parent.setLocalPosition(Vector2(-20, 7));
    e->setLocalPosition(Vector2(1, 1));
    e->update(1.0f);
    ASSERT_EQ(1u, live(*e).size());
    // Parent and own position add up, (-20, 7) + (1, 1), so the launch point is the world position
    // and not the local one.
    EXPECT_EQ(Vector2(-19, 8), live(*e)[0]->oldPos);
}

TEST_F(ParticleEmitterTest, GravityIsAForceDividedByMassAndScaledByTheMultiplier)
{
    struct Row {
        std::string why;
        std::string mass;
        float scale;
        float expectedDrop;
    };
    float const dt = 0.5f;
    // A force acts over one step as force / mass x dt x dt. With dt 0.5 that is -8 x 0.25 = -2 for
    // mass 1 and -1 for mass 2, while mass 0 does not move at all.
    std::vector<Row> const rows = {
        {"mass 1", "1", 1.0f, -8.0f * dt * dt},
        {"mass 2 falls half as fast", "2", 1.0f, -4.0f * dt * dt},
        {"mass 0 ignores gravity", "0", 1.0f, 0.0f},
        {"a negated multiplier pulls the other way", "1", -1.0f, 8.0f * dt * dt},
    };
    for (Row const& row : rows) {
        auto e = load("maxParticles=\"2\" active=\"1\"",
                      "<Gravity force=\"0 -8\"/><Particles number=\"1\"><ParticlesPerSecond min=\"2\"/>"
                      "<Mass min=\"" + row.mass + "\"/><LifeTime min=\"50\"/></Particles>");
        // Has to be set before the first update, which already stores the scaled force in the
        // particle.
        e->mGravityScale = row.scale;
        e->update(dt);
        ASSERT_EQ(1u, live(*e).size()) << row.why;
        Particle const& p = *live(*e)[0];
        EXPECT_TRUE(p.useForce) << row.why;
        // Even the particle of mass 0 carries the force; it is the division by mass that leaves it
        // in place.
        EXPECT_EQ(Vector2(0, -8) * row.scale, p.force) << row.why << ": added after the step, for the next";
        // The first step ran before any force was stored, and without a speed the particle stood
        // still. The whole drop therefore comes from this second step.
        e->update(dt);
        EXPECT_NEAR(row.expectedDrop, p.pos.y, 1e-5f) << row.why;
    }
}

TEST_F(ParticleEmitterTest, DeletingTheEmitterUnlinksItFromItsParent)
{
    Node parent;
    Node sibling;
    parent.addChild(&sibling);
    // Created with new so that it can be deleted while its parent and sibling still exist.
    auto* emitter = new ParticleEmitter(0);
    parent.addChild(emitter);
    delete emitter;
    // Looks at both the parent's first child and the sibling's next link, so a leftover pointer
    // shows up whichever side of the sibling the emitter was linked on.
    EXPECT_EQ(&sibling, parent.mFirstChild);
    EXPECT_EQ(nullptr, sibling.mNextSibling);
}

// Descriptions with textures, drawn through a sprite batch.
class ParticleEmitterDrawTest : public TestSupport::TextureFixture {};

TEST_F(ParticleEmitterDrawTest, TexturesAreFetchedAndParticlesDrawnOnLayer100InWhite)
{
    writePng("/fx/a.png", 2, 2, picture(2, 2));
    writePng("/fx/b.png", 2, 2, picture(2, 2, 5));
    writeText("/fx/t.emitter",
              "<Emitter maxParticles=\"6\" active=\"1\">"
              "<Textures><Texture path=\"/fx/a.png\"/><Texture/><Texture path=\"/fx/b.png\"/></Textures>"
              "<Particles number=\"6\"><ParticlesPerSecond min=\"1\"/><LifeTime min=\"100\"/>"
              "<FadeTime min=\"0\"/><Size min=\"4 4\"/></Particles></Emitter>");
    // This fixture is not the one above with its seed, so the test sets its own. Both textures
    // must turn up among only six picks, which a changing sequence could not promise.
    std::srand(3);
    ParticleEmitter emitter(0);
    emitter.loadFromXML("/fx/t.emitter", none());
    emitter.update(6.0f);
    ASSERT_EQ(6, emitter.getParticleSet().getLiveCount());
    // Indices count only the textures that were listed with a path, so b.png gets index 1 although
    // it is the third element.
    for (Particle const* p : live(emitter))
        EXPECT_TRUE(p->textureIndex == 0 || p->textureIndex == 1) << "a Texture without path is skipped";

    Tavrin::SpriteBatch batch;
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    emitter.draw(&batch);
    ASSERT_EQ(1u, batch.getLayers().size());
    ASSERT_EQ(1u, batch.getLayers().count(ParticleEmitter::DRAW_LAYER));
    uint32_t const a = uint32_t(textures->getTexture("/fx/a.png")->getGLName());
    uint32_t const b = uint32_t(textures->getTexture("/fx/b.png")->getGLName());
    ASSERT_NE(a, b);
    std::set<uint32_t> drawnWith;
    size_t verts = 0;
    // The queue is read after draw and before flush. Vertices are summed over all actions, so the
    // check does not depend on how the batch groups the particles.
    for (Tavrin::SpriteBatch::DrawAction const* action : batch.getLayers().at(ParticleEmitter::DRAW_LAYER)) {
        verts += action->verts.size();
        drawnWith.insert(action->textureName);
        for (Tavrin::PositionTextureColorVert const& v : action->verts)
            EXPECT_EQ(Color(255, 255, 255, 255), Color(v.r, v.g, v.b, v.a));
    }
    // Each particle is drawn as two separate triangles, which makes six vertices.
    EXPECT_EQ(6u * 6u, verts);
    EXPECT_EQ((std::set<uint32_t>{a, b}), drawnWith) << "both listed textures, and nothing else";
    batch.flush();

    // Drawing without a batch must simply return, even though the emitter holds live, textured
    // particles.
    emitter.draw(nullptr);
}

TEST_F(ParticleEmitterDrawTest, ParticlesOfAnEmitterWithoutTexturesAreNotDrawn)
{
    writeText("/fx/bare.emitter",
              "<Emitter maxParticles=\"2\" active=\"1\"><Particles><ParticlesPerSecond min=\"1\"/>"
              "<LifeTime min=\"100\"/></Particles></Emitter>");
    ParticleEmitter emitter(0);
    emitter.loadFromXML("/fx/bare.emitter", none());
    emitter.update(2.0f);
    // Makes sure that there is something to draw, or the count of 0 below would prove nothing.
    ASSERT_EQ(2, emitter.getParticleSet().getLiveCount());
    Tavrin::SpriteBatch batch;
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    emitter.draw(&batch);
    size_t verts = 0;
    // Sums over whatever layers exist, so the test passes whether or not an empty layer was
    // created.
    for (auto const& layer : batch.getLayers())
        for (Tavrin::SpriteBatch::DrawAction const* action : layer.second)
            verts += action->verts.size();
    EXPECT_EQ(0u, verts);
    batch.flush();
}

// The floater: its keys, the body it builds from its definition file, what a
// broken file gets, its lift from the fluid under it and its steady pose.
#include "ObjectTestSupport.h"

#include "engine/particles/ParticleSet.h"
#include "game/fluids/Fluids.h"
#include "game/objects/Floater.h"
#include "support/FileSearchScope.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace ObjectTests;
using Varno::Floater;
using Varno::InteractiveObject;

namespace {

// A square of side 2, clockwise, with a mesh round its centre (index 4).
std::string squareDefinition(std::string const& extraUV = "", std::string const& extraVert = "",
                             std::string const& defaults = "")
{
    // The points are numbered 0 to 3 in the order written and have one UV each; the fifth UV
    // belongs to the centre vertex 4, which is no point of the shape. The nine indices return to
    // the centre between corners: 0 4 1 4 2 4 3 4 0. Extra text goes at the end of its list, so
    // the first added UV becomes number 5 and the first added index the tenth.
    return "<InteractiveObject><Shapes><Shape>"
           "<Point pos='-1 -1'/><Point pos='-1 1'/><Point pos='1 1'/><Point pos='1 -1'/>"
           "</Shape></Shapes>"
           "<UVs><UV pos='0 1'/><UV pos='0 0'/><UV pos='1 0'/><UV pos='1 1'/><UV pos='0.5 0.5'/>" +
           extraUV +
           "</UVs>"
           "<VertIndices><Vert index='0'/><Vert index='4'/><Vert index='1'/><Vert index='4'/><Vert index='2'/>"
           "<Vert index='4'/><Vert index='3'/><Vert index='4'/><Vert index='0'/>" +
           extraVert + "</VertIndices><DefaultProperties>" + defaults +
           "</DefaultProperties></InteractiveObject>";
}

// Loads floaters through real files: a definition is written to a temporary directory and read
// back by init. The floaters are the last member and so are destroyed first, while the completion
// record and the directory still exist.
class FloaterTest : public ::testing::Test {
protected:
    // The scope is built on the temporary directory, so the "/floater_N.hs" path that make writes
    // there is also the one init can open.
    void SetUp() override { search.reset(new TestSupport::FileSearchScope(dir.path())); }
    void TearDown() override { search.reset(); }

    // Gives a loaded floater that the fixture keeps. Rows are the level's properties, and the
    // position and scale go to the constructor, so a test can check world coordinates without
    // touching the definition.
    Floater& make(std::string const& definition, std::vector<std::pair<std::string, std::string>> const& rows,
                  Vector2 const& at = Vector2(0.0f, 0.0f), Vector2 const& scale = Vector2(1.0f, 1.0f))
    {
        // The current count serves as the file number, so a second floater in one test does not
        // overwrite the first one's definition.
        dir.write("/floater_" + std::to_string(floaters.size()) + ".hs", definition);
        floaters.emplace_back(new Floater(at, 0.0f, scale));
        Floater& floater = *floaters.back();
        // The vector has grown by one since the file was written, hence the minus one: the first
        // call writes file 0 at size 0, then loads 1 - 1 = 0.
        floater.init("/floater_" + std::to_string(floaters.size() - 1) + ".hs", props(rows), done.callback());
        return floater;
    }

    TestSupport::TempDir dir;
    std::unique_ptr<TestSupport::FileSearchScope> search;
    Completion done;
    // Held by pointer, so the references make has handed out stay valid when a later call makes
    // the vector grow.
    std::vector<std::unique_ptr<Floater>> floaters;
};

} // namespace

TEST_F(FloaterTest, Properties_EachKeySetsItsValueAndAnAbsentKeyKeepsTheDefault)
{
    Floater& plain = make(squareDefinition(), {});
    // The completion is recorded by the time make returns, so the tests can read the body at once
    // without waiting.
    ASSERT_EQ(1u, done.objects.size());
    EXPECT_EQ(InteractiveObject::OT_FLOATER, plain.getObjectType());
    EXPECT_FLOAT_EQ(2.0f, plain.getGravityScale());
    EXPECT_FLOAT_EQ(1.0f, plain.getPointMass());
    EXPECT_FLOAT_EQ(1000.0f, plain.getEdgeSpringK());
    EXPECT_FLOAT_EQ(1.0f, plain.getEdgeSpringDamping());
    EXPECT_FLOAT_EQ(1000.0f, plain.getShapeMatchingK());
    EXPECT_FLOAT_EQ(1.0f, plain.getShapeMatchingDamping());
    EXPECT_FLOAT_EQ(1.3f, plain.getBuoyancyFactorMin());
    EXPECT_FLOAT_EQ(80.0f, plain.getBuoyancyScalar());
    EXPECT_FLOAT_EQ(0.5f, plain.getCollisionFrictionFluid());
    EXPECT_FLOAT_EQ(0.2f, plain.getCollisionElasticityFluid());
    EXPECT_FLOAT_EQ(0.5f, plain.getFriction());
    EXPECT_FLOAT_EQ(0.2f, plain.getBounce());

    // The values differ from one another and from the defaults, so a key wired to the wrong member
    // shows up as a wrong number.
    Floater& set = make(squareDefinition(), {{"PointMass", "3"},
                                             {"EdgeSpringK", "11"},
                                             {"EdgeSpringDamping", "12"},
                                             {"ShapeMatchingK", "13"},
                                             {"ShapeMatchingDamping", "14"},
                                             {"BuoyancyFactorMin", "15"},
                                             {"CollisionFrictionFluid", "16"},
                                             {"CollisionElasticityFluid", "17"},
                                             {"CollisionFrictionWorld", "18"},
                                             {"CollisionElasticityWorld", "19"},
                                             {"BuoyancyScalar", "20"}});
    EXPECT_FLOAT_EQ(3.0f, set.getPointMass());
    // The mass has to reach the point masses of the body, not only the floater's own copy of the
    // property.
    EXPECT_FLOAT_EQ(3.0f, set.getBody()->getParticle(0)->mass);
    EXPECT_FLOAT_EQ(11.0f, set.getEdgeSpringK());
    // No internal springs are given here, so the last spring is an edge and takes its stiffness
    // from EdgeSpringK.
    EXPECT_FLOAT_EQ(11.0f, set.getSprings().back().k);
    EXPECT_FLOAT_EQ(12.0f, set.getEdgeSpringDamping());
    EXPECT_FLOAT_EQ(13.0f, set.getShapeMatchingK());
    EXPECT_FLOAT_EQ(14.0f, set.getShapeMatchingDamping());
    EXPECT_FLOAT_EQ(15.0f, set.getBuoyancyFactorMin());
    EXPECT_FLOAT_EQ(16.0f, set.getCollisionFrictionFluid());
    EXPECT_FLOAT_EQ(17.0f, set.getCollisionElasticityFluid());
    EXPECT_FLOAT_EQ(18.0f, set.getFriction());
    EXPECT_FLOAT_EQ(19.0f, set.getBounce());
    EXPECT_FLOAT_EQ(20.0f, set.getBuoyancyScalar());
}

TEST_F(FloaterTest, Body_InternalSpringsComeFirstThenTheEdgeRingThatWrapsToTheFirstPoint)
{
    // Spring 2 is missing, so spring 3 is never read.
    Floater& floater = make(squareDefinition(), {{"InternalSpring0", "0 2 50 0.5"},
                                                 {"InternalSpring1", "1 3 60 0.25"},
                                                 {"InternalSpring3", "0 1 70 0"}},
                            Vector2(5, 5), Vector2(2, 3));
    ASSERT_EQ(4, floater.getBodySize());
    std::vector<Floater::InternalSpring> const& springs = floater.getSprings();
    // Two internal springs and four edges, one for each side of the square. Had the search gone on
    // past the missing key there would be seven.
    ASSERT_EQ(6u, springs.size());
    EXPECT_EQ(0, springs[0].indexA);
    EXPECT_EQ(2, springs[0].indexB);
    EXPECT_FLOAT_EQ(50.0f, springs[0].k);
    EXPECT_FLOAT_EQ(0.5f, springs[0].damping);
    EXPECT_FLOAT_EQ(60.0f, springs[1].k);
    // Edges start at index 2 and join point i to i + 1, so the fourth edge, at index 5, closes the
    // ring from point 3 to point 0.
    EXPECT_EQ(3, springs[5].indexA);
    EXPECT_EQ(0, springs[5].indexB);
    // Rest lengths at the world scale (2, 3): the diagonal of a 4 x 6 box, then the sides.
    EXPECT_NEAR(std::sqrt(52.0f), springs[0].restLength, 1e-4);
    // Edge 0-1 runs up the left side, 2 x 3 = 6 long; edge 1-2 runs along the top, 2 x 2 = 4.
    // Swapped scale axes would swap these two.
    EXPECT_NEAR(6.0f, springs[2].restLength, 1e-4);
    EXPECT_NEAR(4.0f, springs[3].restLength, 1e-4);
    // The point masses stand on the world polygon.
    EXPECT_NEAR(3.0f, floater.getBody()->getParticle(0)->pos.x, 1e-5);
    EXPECT_NEAR(2.0f, floater.getBody()->getParticle(0)->pos.y, 1e-5);
    // One draw vertex for each mesh index, with the centre repeated, not one for each distinct
    // vertex.
    EXPECT_EQ(9u, floater.getDrawVertices().size());
}

TEST_F(FloaterTest, Load_SpringsAndMeshVerticesOutsideTheListsAreRefusedAndLogged)
{
    // The capture has to exist before the first make, since the messages are written while the
    // file loads.
    TestSupport::LogCapture log;
    // Spring 1 names index 4, which has a UV but no point mass: springs are checked against the
    // four body points. A refused row does not end the reading as a missing key does, so rows 2
    // and 3 are still looked at and logged.
    Floater& springs = make(squareDefinition(), {{"InternalSpring0", "0 2 50 1"},
                                                 {"InternalSpring1", "0 4 50 1"},
                                                 {"InternalSpring2", "-1 2 50 1"},
                                                 {"InternalSpring3", "1 two"}});
    // The good one and the four edges; the rest refused.
    EXPECT_EQ(5u, springs.getSprings().size());
    EXPECT_TRUE(log.contains("spring 0-4"));
    EXPECT_TRUE(log.contains("spring -1-2"));
    EXPECT_TRUE(log.contains("InternalSpring3 '1 two' is not four numbers"));

    // Vertex 5 has no texture coordinate: the whole mesh goes, the body stays.
    Floater& mesh = make(squareDefinition("", "<Vert index='5'/>"), {});
    EXPECT_TRUE(mesh.getVertIndices().empty());
    EXPECT_TRUE(mesh.getDrawVertices().empty());
    EXPECT_EQ(4, mesh.getBodySize());
    EXPECT_TRUE(log.contains("mesh vertex 5"));
    // A negative index must be caught as well as one past the end, or it would read before the
    // start of the list.
    Floater& negative = make(squareDefinition("", "<Vert index='-2'/>"), {});
    EXPECT_TRUE(negative.getVertIndices().empty());

    // A UV for vertex 5 makes it a legal centre vertex.
    Floater& centre = make(squareDefinition("<UV pos='0.5 0.5'/>", "<Vert index='5'/>"), {});
    // The nine usual indices and the added one: the same index 5 that emptied the mesh above is
    // now kept.
    EXPECT_EQ(10u, centre.getVertIndices().size());
}

// With the default factor of 1.3 and scalar of 80, two contacts give (2 - 1.3) x 80 = 56, while a
// single contact stays below 1.3 and gives nothing.
TEST_F(FloaterTest, Buoyancy_OneContactFromBelowLiftsNothingTwoLiftAtFiftySix)
{
    Varno::Fluids fluids(100, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50)));
    float const dt = 1.0f / 60.0f;
    float const mass = GC::FluidDescriptions[GC::FLUID_TYPE_WATER].particleMass;
    struct Row {
        int contacts;
        float lift;
    };
    for (Row const& row : std::vector<Row>{{1, 0.0f}, {2, 56.0f}}) {
        SCOPED_TRACE(row.contacts);
        // Gravity is switched off so that the velocity read after the update comes from the lift
        // alone.
        Floater& floater = make(squareDefinition(), {{"GravityScale", "0"}});
        for (int i = 0; i < row.contacts; ++i) {
            // Just inside the bottom edge: the push is negligible, the count full.
            Vector2 const at(-0.5f + float(i) * 0.5f, -1.0f + 1e-4f);
            Varno::ParticleDescription particle;
            particle.fluidType = GC::FLUID_TYPE_WATER;
            particle.particleIndex = fluids.addParticle(GC::FLUID_TYPE_WATER, mass, at, at, 0.0f);
            // Starts as true, so the check below proves that the call itself sets it to false.
            bool remove = true;
            floater.particleHasCollided(&fluids, particle, 0, remove);
            EXPECT_FALSE(remove);
        }
        // A contact at the bottom edge adds 1, so the accumulator equals the number of contacts
        // until an update uses it up.
        EXPECT_NEAR(float(row.contacts), floater.getBuoyancyAccumulator(), 1e-5);
        floater.update(dt);
        // The update spends the sum and clears it; otherwise contacts of earlier frames would go
        // on lifting the body.
        EXPECT_FLOAT_EQ(0.0f, floater.getBuoyancyAccumulator());
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(row.lift * dt, floater.getBody()->getParticle(i)->vel.y, 0.02f);
    }
}

TEST_F(FloaterTest, Contact_AParticleOnTopCountsAThirdAndIsPushedOutOfTheBody)
{
    Varno::Fluids fluids(10, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50)));
    // No update runs in this test, so the accumulator and the positions show the contact alone,
    // without gravity or springs.
    Floater& floater = make(squareDefinition(), {});
    // The point is 0.1 below the top edge at y = 1 and halfway along it, so that edge is the
    // nearest way out.
    Vector2 const at(0.0f, 0.9f);
    Varno::ParticleDescription particle;
    particle.fluidType = GC::FLUID_TYPE_WATER;
    particle.particleIndex = fluids.addParticle(GC::FLUID_TYPE_WATER, 1.0f, at, at, 0.0f);
    bool remove = true;
    floater.particleHasCollided(&fluids, particle, 0, remove);
    EXPECT_NEAR(0.33f, floater.getBuoyancyAccumulator(), 1e-6);
    // Particle mass 1 against the edge's 2: it takes two thirds of the 0.1.
    Tavrin::FluidParticle const* p = fluids.getParticlesForFluid(GC::FLUID_TYPE_WATER)->getParticle(particle.particleIndex);
    EXPECT_NEAR(0.9f + 0.1f * 2.0f / 3.0f, p->pos.y, 1e-4);
    // The edge takes the last third of 0.1, about 0.0333, and shares it equally because the
    // contact is at its middle. Points 1 and 2, the ends of the top edge, each sink by 0.0167 to
    // about 0.9833.
    EXPECT_NEAR(1.0f - 0.1f / 3.0f * 0.5f, floater.getBody()->getParticle(1)->pos.y, 1e-4);
    EXPECT_NEAR(1.0f - 0.1f / 3.0f * 0.5f, floater.getBody()->getParticle(2)->pos.y, 1e-4);

    // A floater marked for deletion takes no contacts.
    floater.setRemove(true);
    // The same contact again would bring the sum to 0.66 if it were counted.
    floater.particleHasCollided(&fluids, particle, 0, remove);
    EXPECT_NEAR(0.33f, floater.getBuoyancyAccumulator(), 1e-6);
}

TEST_F(FloaterTest, Pose_ABodyAtRestInItsShapeStaysAndTheNodeFollowsATurnedRing)
{
    Floater& floater = make(squareDefinition(), {{"GravityScale", "0"}}, Vector2(2, 1));
    for (int i = 0; i < 60; ++i)
        floater.update(1.0f / 60.0f);
    // Point 0 started at (2, 1) + (-1, -1) = (1, 0) and must still be there after a second of
    // updates.
    EXPECT_NEAR(1.0f, floater.getBody()->getParticle(0)->pos.x, 1e-4);
    EXPECT_NEAR(0.0f, floater.getBody()->getParticle(0)->pos.y, 1e-4);

    // Every point mass turned a quarter about (2, 1): the node turns with them.
    for (int i = 0; i < 4; ++i) {
        Tavrin::Particle& p = *floater.getBody()->getParticle(i);
        // The offset (x, y) becomes (-y, x), a quarter turn counter-clockwise: point 0 goes from
        // (-1, -1) to (1, -1) about the centre and lands at (3, 0).
        Vector2 const r = p.pos - Vector2(2, 1);
        p.pos = Vector2(2, 1) + Vector2(-r.y, r.x);
        p.oldPos = p.pos;
    }
    // Passing false takes the pose from the point masses: the node's angle and position are worked
    // out from where the ring now stands.
    floater._updateGlobalShape(false);
    EXPECT_NEAR(1.5707963f, floater.getLocalAngle(), 1e-4);
    EXPECT_NEAR(2.0f, floater.getWorldPosition().x, 1e-5);
    EXPECT_NEAR(floater.getBody()->getParticle(0)->pos.x, floater.getShapes()[0][0].x, 1e-6);
    // The ring was turned but not bent, so the rest shape laid over it meets the point masses and
    // shape matching has nothing to pull.
    EXPECT_NEAR(floater.getBody()->getParticle(0)->pos.x, floater.getShapeTargets()[0].x, 1e-4);
    EXPECT_NEAR(floater.getBody()->getParticle(0)->pos.y, floater.getShapeTargets()[0].y, 1e-4);

    // A forced refresh snaps the point masses back onto the node's pose.
    floater.setLocalPosition(Vector2(10, 10));
    // Passing true goes the other way, from node to point masses. The old position is moved too,
    // so the jump leaves no difference between the two positions.
    floater._updateGlobalShape(true);
    EXPECT_EQ(floater.getShapes()[0][2], floater.getBody()->getParticle(2)->pos);
    EXPECT_EQ(floater.getBody()->getParticle(2)->pos, floater.getBody()->getParticle(2)->oldPos);
}

TEST_F(FloaterTest, Objects_StarSeedsAndCollectiblesAreTheOnlyOnesPassedThrough)
{
    Floater& floater = make(squareDefinition(), {});
    struct Row {
        int32_t type;
        bool collides;
    };
    std::vector<Row> const rows = {{InteractiveObject::OT_STAR_SEED, false},  {InteractiveObject::OT_COLLECTIBLE, false},
                                   {InteractiveObject::OT_PLAIN, true},       {InteractiveObject::OT_FLOATER, true},
                                   {InteractiveObject::OT_WATER_BALLOON, true}, {InteractiveObject::OT_SPOUT, true}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.type);
        // A floater in everything but its type number, so a different answer can only come from
        // the type. It is never loaded, as the decision needs no body.
        struct Typed : Floater {
            Typed(int32_t type) : Floater(Vector2(0, 0), 0.0f, Vector2(1, 1)) { setObjectType(type); }
        } typed(row.type);
        EXPECT_EQ(row.collides, floater.shouldCollideWithInteractiveObject(&typed));
    }
}

// The algae hider: its cap on cells, its count's default, the cells it gives
// back, and particles passing its shape untouched.
#include "game/fluids/Fluids.h"
#include "game/objects/AlgaeHider.h"
#include "game/objects/ObjectTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ObjectTests;
using Varno::AlgaeHider;
using Varno::GridCell;

namespace {

GridCell cell(int x, int y)
{
    GridCell c;
    c.x = x;
    c.y = y;
    return c;
}

// Gathers the hider's callbacks. The untyped argument is cast to AlgaeCallbackParameters without a
// check, so onCell may only be bound as an algae callback. Each call adds to both lists, which
// keeps them parallel and in call order.
struct Removed {
    void onCell(void* p)
    {
        auto const* r = static_cast<AlgaeHider::AlgaeCallbackParameters const*>(p);
        hiders.push_back(r->hider);
        cells.push_back(r->cell);
    }
    std::vector<AlgaeHider*> hiders;
    std::vector<GridCell> cells;
};

// The rows travel through props and complete, so AlgaeCount is read as an object property instead
// of being set on the hider.
std::unique_ptr<AlgaeHider> hider(std::vector<std::pair<std::string, std::string>> const& rows)
{
    std::unique_ptr<AlgaeHider> h(new AlgaeHider(Vector2(0, 0), 0.0f, Vector2(1, 1)));
    complete(*h, props(rows));
    return h;
}

} // namespace

// The answer tells whether there is still room after the call, not whether the cell was kept. With
// a count of 3 the third cell is stored and already answers false; the fourth answers false and is
// dropped.
TEST(AlgaeHiderTest, AddAlgae_HoldsAtMostItsCountAndSaysWhenItIsFull)
{
    struct Row {
        char const* what;
        std::vector<std::pair<std::string, std::string>> keys;
        std::vector<bool> answers;
        // Cells kept after all the calls. It can exceed the number of true answers: a count of 1
        // keeps one cell and never answers true.
        size_t held;
    };
    std::vector<Row> const rows = {
        {"count 3", {{"AlgaeCount", "3"}}, {true, true, false, false}, 3u},
        {"count 1", {{"AlgaeCount", "1"}}, {false, false}, 1u},
        {"count 0", {{"AlgaeCount", "0"}}, {false, false}, 0u},
        {"no count", {}, {false}, 0u},
        {"negative count", {{"AlgaeCount", "-4"}}, {false, false}, 0u},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        TestSupport::LogCapture log;
        std::unique_ptr<AlgaeHider> h = hider(row.keys);
        for (size_t i = 0; i < row.answers.size(); ++i)
            EXPECT_EQ(row.answers[i], h->addAlgae(cell(int(i), 2))) << i;
        ASSERT_EQ(row.held, h->getAlgaeCells().size());
        // The x of each cell is the number of its call, so this also checks that the first cells
        // are kept, in the order they were added.
        for (size_t i = 0; i < row.held; ++i)
            EXPECT_EQ(cell(int(i), 2), h->getAlgaeCells()[i]);
        // Only the negative count may be logged; a count of 0 and a missing one hold nothing in
        // silence.
        EXPECT_EQ(std::string(row.what) == "negative count", log.contains("AlgaeCount -4"));
    }
}

TEST(AlgaeHiderTest, RemoveAll_GivesEveryCellBackFromTheLast)
{
    // Declared before the hider and so destroyed after it, because the callback keeps a plain
    // pointer to this object.
    Removed removed;
    std::unique_ptr<AlgaeHider> h = hider({{"AlgaeCount", "4"}});
    h->setAlgaeCallback(
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Removed>(&removed, &Removed::onCell)));
    for (int i = 0; i < 3; ++i)
        h->addAlgae(cell(i, 7));
    h->removeAll();
    EXPECT_TRUE(h->getAlgaeCells().empty());
    EXPECT_EQ((std::vector<GridCell>{cell(2, 7), cell(1, 7), cell(0, 7)}), removed.cells);
    EXPECT_EQ(std::vector<AlgaeHider*>(3, h.get()), removed.hiders);
    // Empty, and room again for its count.
    h->removeAll();
    // An empty hider reports nothing, so the total stays at the three cells of the first call.
    EXPECT_EQ(3u, removed.cells.size());
    EXPECT_TRUE(h->addAlgae(cell(9, 9)));
}

TEST(AlgaeHiderTest, Particles_PassThroughItsShapeUntouched)
{
    class BoxedHider : public AlgaeHider {
    public:
        BoxedHider() : AlgaeHider(Vector2(0, 0), 0.0f, Vector2(1, 1))
        {
            // The box runs from -1 to 1 on both axes, which puts the particle at (0.2, 0.5) inside
            // it.
            setLocalShapes({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}});
        }
    } h;
    complete(h, props({{"AlgaeCount", "2"}}));
    Varno::Fluids fluids(8, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50)));
    Varno::ParticleDescription d;
    d.fluidType = GC::FLUID_TYPE_WATER;
    // Position and old position differ in y, 0.5 against 0.8, so a bounce that rewrote either of
    // them would show below.
    d.particleIndex = fluids.addParticle(GC::FLUID_TYPE_WATER, 1.0f, Vector2(0.2f, 0.5f), Vector2(0.2f, 0.8f), 0.0f);
    bool remove = false;
    h.particleHasCollided(&fluids, d, 0, remove);
    EXPECT_FALSE(remove);
    Tavrin::FluidParticle const* p = fluids.getParticlesForFluid(GC::FLUID_TYPE_WATER)->getParticle(d.particleIndex);
    EXPECT_FLOAT_EQ(0.5f, p->pos.y);
    EXPECT_FLOAT_EQ(0.8f, p->oldPos.y);
}

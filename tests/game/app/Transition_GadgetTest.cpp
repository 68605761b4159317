// The orb gadget transition's phases and quads, and the game's transition
// factory behind the engine's.
#include "game/app/Transition_Gadget.h"

#include "engine/core/PropertyList.h"
#include "engine/core/ScreenCoord.h"
#include "engine/screens/Transition_Fade.h"
#include "engine/screens/TransitionLoader.h"
#include "game/app/CustomTransitionLoader.h"
#include "support/GLTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;
using Varno::Transition_Gadget;

// The layout depends on the shared static screen size, so each test fixes it at 1280 by 720 and
// puts the old one back. The expected positions below follow from these two numbers.
class Transition_GadgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSavedSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280, 720);
    }
    void TearDown() override { Tavrin::ScreenCoord::sScreenSize = mSavedSize; }

    std::vector<unsigned int> phases(Transition_Gadget& gadget, std::vector<float> const& steps)
    {
        std::vector<unsigned int> out;
        for (float step : steps)
            out.push_back(gadget.update(step));
        return out;
    }

    Vector2 mSavedSize;
};

TEST_F(Transition_GadgetTest, PhasesFollowTheElapsedTime)
{
    struct Case {
        char const* name;
        float pause;
        std::vector<float> steps;
        std::vector<unsigned int> phases;
    };
    // With a length of 1 s, phase 1 covers the time before 0.5 s, 2 is the step that reaches it, 3
    // the second half and 4 the end. The pause of 0.5 s lengthens phase 3, so 4 comes at step 12,
    // 1.5 s in. Steps of 0.125 are exact in binary, so the sums hit 0.5 and 1.0 without rounding.
    std::vector<Case> const cases = {
        {"eighths of a second", -1.0f, std::vector<float>(8, 0.125f), {1, 1, 1, 2, 3, 3, 3, 4}},
        {"with a pause of 0.5 s", 0.5f, std::vector<float>(12, 0.125f), {1, 1, 1, 2, 3, 3, 3, 3, 3, 3, 3, 4}},
        // The covered phase is reported once, even when one step passes the end.
        {"one jump past the end", -1.0f, {2.0f, 0.1f, 0.1f}, {2, 4, 4}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Transition_Gadget gadget;
        if (c.pause < 0.0f) {
            gadget.setup(1.0f);
        } else {
            PropertyList options;
            options.setValueForKey("pauseLength", Property(c.pause));
            gadget.setup(1.0f, options);
        }
        EXPECT_EQ(c.phases, phases(gadget, c.steps));
    }
}

TEST_F(Transition_GadgetTest, WithoutOptionsItHasNoQuadsAndTheSweepStartsBelowTheScreen)
{
    Transition_Gadget gadget;
    gadget.setup(1.0f);
    EXPECT_TRUE(gadget.quads().empty());
    EXPECT_FALSE(gadget.isOpen());
    // The middle of the width, and one and a half screen heights down: 1.5 * 720 = 1080. After the
    // full second the same distance is negative, which puts it above the screen.
    EXPECT_EQ(Vector2(640, 1080), gadget.currentPosition());
    phases(gadget, std::vector<float>(8, 0.125f));
    EXPECT_EQ(Vector2(640, -1080), gadget.currentPosition());
}

class Transition_GadgetQuadsTest : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        TestSupport::GLTest::SetUp();
        mSavedSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280, 720);
    }
    void TearDown() override { Tavrin::ScreenCoord::sScreenSize = mSavedSize; }

    typedef std::tuple<int, float, float, float, float, bool, std::string> Row;

    // Layer, centre, size, top flag and texture, sorted so the map's address order does not matter.
    static std::vector<Row> rows(Transition_Gadget const& gadget)
    {
        std::vector<Row> out;
        for (Transition_Gadget::QuadView const& q : gadget.quads())
            out.emplace_back(q.layer, q.position.x, q.position.y, q.size.x, q.size.y, q.top, q.textureName);
        std::sort(out.begin(), out.end());
        return out;
    }

    Vector2 mSavedSize;
};

TEST_F(Transition_GadgetQuadsTest, ElevenQuadsAtTheirCentresSizesAndLayers)
{
    Transition_Gadget gadget;
    // Even an empty property list builds the quads, while the setup without one leaves none.
    gadget.setup(1.0f, PropertyList());
    float const W = 1280.0f;
    float const up = 36.0f;
    float const low = 684.0f;
    std::string const t = "/Varno/Textures/";
    // The arm is 249.6 wide and the outer piece 384, and both ratios give a height of 52.8. The
    // lists are compared for exact equality, so the factors are multiplied as floats in a fixed
    // order; regrouping them could change the last bit and fail the test.
    Vector2 const arm(0.195f * W, 0.195f * W * 0.21153846f);
    Vector2 const outer(0.3f * W, 0.3f * W * 0.1375f);
    // One icon, an orb in two halves, four arms and four outer pieces make eleven. The outer
    // pieces on the right use the left-hand texture with a negative width, which mirrors it.
    std::vector<Row> expected = {
        Row(4, 0.5f * W, up, 0.05f * W, 0.05f * W * 1.1904762f, true, t + "ui_orb_icon_secret.png"),
        Row(3, 0.5f * W, up, 0.14f * W, 0.14f * W, true, t + "ui_orb_top.png"),
        Row(2, 0.5f * W, low, 0.14f * W, 0.14f * W, false, t + "ui_orb_bottom.png"),
        Row(1, 0.35f * W, up, arm.x, arm.y, true, t + "ui_orb_arm.png"),
        Row(1, 0.65f * W, up, arm.x, arm.y, true, t + "ui_orb_arm.png"),
        Row(1, 0.35f * W, low, arm.x, arm.y, false, t + "ui_orb_arm.png"),
        Row(1, 0.65f * W, low, arm.x, arm.y, false, t + "ui_orb_arm.png"),
        Row(0, 0.15f * W, up, outer.x, outer.y, true, t + "ui_orb_arm_top_2_left.png"),
        Row(0, 0.15f * W, low, outer.x, outer.y, false, t + "ui_orb_arm_bottom_2_left.png"),
        Row(0, 0.85f * W, up, -outer.x, outer.y, true, t + "ui_orb_arm_top_2_left.png"),
        Row(0, 0.85f * W, low, -outer.x, outer.y, false, t + "ui_orb_arm_bottom_2_left.png"),
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, rows(gadget));
    gadget.draw();
}

TEST_F(Transition_GadgetQuadsTest, OnlyOpenOneMovesTheQuads)
{
    struct Case {
        int open;
        bool moves;
    };
    for (Case const c : {Case{2, false}, Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.open);
        Transition_Gadget gadget;
        PropertyList options;
        options.setValueForKey("Open", Property(c.open));
        gadget.setup(1.0f, options);
        EXPECT_EQ(c.open == 1, gadget.isOpen());
        std::vector<Row> const start = rows(gadget);
        // Kept in the gadget's own order, so index i is the same quad before and after the step.
        // Sorted rows would not do, because the move changes their sort keys.
        std::vector<Transition_Gadget::QuadView> const before = gadget.quads();
        gadget.update(0.25f);
        std::vector<Transition_Gadget::QuadView> const after = gadget.quads();
        ASSERT_EQ(11u, after.size());
        if (!c.moves) {
            for (float step : {0.25f, 0.25f, 0.25f, 0.25f})
                gadget.update(step);
            EXPECT_EQ(start, rows(gadget));
            continue;
        }
        // Open, both rows start at mid-height; the lower half rises with the
        // sweep (halfway through the covering half: 1.5 H up), the upper half mirrors it.
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_FLOAT_EQ(360.0f, before[i].position.y);
            // The quads start at 360 and move 1080, to 1440 and -720, so both groups are off the
            // 720-high screen.
            EXPECT_FLOAT_EQ(after[i].top ? 360.0f + 1080.0f : 360.0f - 1080.0f, after[i].position.y);
            EXPECT_FLOAT_EQ(before[i].position.x, after[i].position.x);
        }
    }
}

TEST(CustomTransitionLoaderTest, MakesTheGadgetForSixOnlyBehindTheEngine)
{
    // init appends to a static list, so the list is copied here and put back at the end; otherwise
    // the extra factory would stay for later tests.
    std::vector<Tavrin::SharedPtr<Tavrin::Callback>> const saved = Tavrin::TransitionLoader::mTransitionFunctions;
    Varno::CustomTransitionLoader::init();
    EXPECT_EQ(saved.size() + 1, Tavrin::TransitionLoader::mTransitionFunctions.size());

    // Number 6 goes to the game's factory and 1 still gives the engine's own fade; 7 belongs to
    // neither and gives null.
    std::unique_ptr<Tavrin::Transition> six(Tavrin::TransitionLoader::createTransition(6));
    EXPECT_NE(nullptr, dynamic_cast<Transition_Gadget*>(six.get()));
    std::unique_ptr<Tavrin::Transition> one(Tavrin::TransitionLoader::createTransition(1));
    EXPECT_NE(nullptr, dynamic_cast<Tavrin::Transition_Fade*>(one.get()));
    EXPECT_EQ(nullptr, Tavrin::TransitionLoader::createTransition(7));

    // Asked directly, the factory clears whatever the record held.
    Varno::CustomTransitionLoader factory;
    // The record only borrows the fade, which is still owned by the unique_ptr above. The factory
    // may therefore overwrite the pointer but must not delete it.
    Tavrin::TransitionLoader::TransitionCallbackParameters record = {5, one.get()};
    factory.transitionFromName(&record);
    EXPECT_EQ(nullptr, record.transition);
    Tavrin::TransitionLoader::mTransitionFunctions = saved;
}

} // namespace

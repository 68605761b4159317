// Every shipped level, loaded by the World and seen through the game's camera
// as the in-game screen places it for a level that fits the view: no goal,
// star seed, fluid source or object the player touches stands under the
// HUD's buttons (the three star circles at the top left, Retry and Pause at
// the top right), where a touch would hit the button instead and the HUD
// would hide what the level shows.
#include "game/objects/InteractiveObject.h"
#include "game/objects/Spout.h"
#include "game/world/World.h"
#include "support/FileText.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace WorldTests;

namespace {

// The in-game layout's design size, in which SN_Game.xml places its widgets.
constexpr float SCREEN_W = 1280.0f;
constexpr float SCREEN_H = 720.0f;
// Level heights within this much of the view never scroll (kScrollSlack).
constexpr float SCROLL_SLACK = 5.0f;

struct Rect {
    float x0, y0, x1, y1;
    bool overlaps(Rect const& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

struct HudButton {
    char const* name;
    int id;
};

// The widgets a level must keep clear of.
std::vector<HudButton> const kButtons = {
    {"the first star circle", 100}, {"the second star circle", 101}, {"the third star circle", 102},
    {"Pause", 200},                 {"Retry", 210},
};

class ShippedHudClearanceTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        copyBuiltContent({"Levels", "Objects"});
    }

    // Each widget's box on the screen, by id: its "pos" names its centre
    // (the last two numbers, in pixels), its "size" its width and height.
    static std::map<int, Rect> hudBoxes()
    {
        std::map<int, Rect> boxes;
        std::string const text =
            TestSupport::readWholeFile(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Data/SN_Game.xml");
        std::regex const widget(R"re(<Widget\s+id="(\d+)"[^>]*?\spos="([^"]*)"[^>]*?\ssize="([^"]*)")re");
        for (std::sregex_iterator it(text.begin(), text.end(), widget), end; it != end; ++it) {
            float p[4] = {};
            float s[4] = {};
            std::istringstream pos((*it)[2].str());
            std::istringstream size((*it)[3].str());
            pos >> p[0] >> p[1] >> p[2] >> p[3];
            size >> s[0] >> s[1] >> s[2] >> s[3];
            boxes[std::stoi((*it)[1].str())] =
                Rect{p[2] - s[2] * 0.5f, p[3] - s[3] * 0.5f, p[2] + s[2] * 0.5f, p[3] + s[3] * 0.5f};
        }
        return boxes;
    }

    // What the level holds that must be seen and reached, by name.
    static char const* kind(Varno::InteractiveObject* o)
    {
        switch (o->getObjectType()) {
        case Varno::InteractiveObject::OT_PORTAL:
        case Varno::InteractiveObject::OT_DOOR:
            return "goal";
        case Varno::InteractiveObject::OT_STAR_SEED:
            return "star seed";
        case Varno::InteractiveObject::OT_SPOUT: {
            auto* spout = dynamic_cast<Varno::Spout*>(o);
            // Drains and the goal's intakes take fluid; every other spout gives it.
            if (spout != nullptr && spout->getSpoutType() != Varno::Spout::ST_DRAIN && spout->getGenerators().empty())
                return o->isInteractive() ? "touched source" : "source";
            break;
        }
        default:
            break;
        }
        return o->isInteractive() ? "touched object" : nullptr;
    }
};

} // namespace

TEST_F(ShippedHudClearanceTest, NoGoalSeedSourceOrTouchedObjectStandsUnderTheHudsButtons)
{
    std::map<int, Rect> const boxes = hudBoxes();
    for (HudButton const& button : kButtons)
        ASSERT_EQ(1u, boxes.count(button.id)) << button.name;

    std::vector<std::string> const levels = shippedLevelSources();
    ASSERT_FALSE(levels.empty());
    for (std::string const& level : levels) {
        SCOPED_TRACE(level);
        done = DoneCounter();
        std::unique_ptr<Varno::World> world(new Varno::World(0.8f, 90));
        world->loadLevel("/Varno/Levels/" + level + ".png", done.callback());
        ASSERT_EQ(1, done.count);
        ASSERT_TRUE(world->hasLevel());

        // The camera as the screen sets it: as wide as the level, the
        // screen's shape, its foot on the level's foot.
        Tavrin::AABB const& bounds = world->getBounds();
        float const w = bounds.max.x - bounds.min.x;
        float const h = w * SCREEN_H / SCREEN_W;
        ASSERT_LT((bounds.max.y - bounds.min.y) - h, SCROLL_SLACK) << "the level scrolls; its view is not fixed";
        float const top = bounds.min.y + h;
        auto onScreen = [&](Tavrin::AABB const& box) {
            return Rect{(box.min.x - bounds.min.x) / w * SCREEN_W, (top - box.max.y) / h * SCREEN_H,
                        (box.max.x - bounds.min.x) / w * SCREEN_W, (top - box.min.y) / h * SCREEN_H};
        };

        for (Varno::InteractiveObject* object : world->getObjects()) {
            char const* what = kind(object);
            if (what == nullptr)
                continue;
            Rect const r = onScreen(object->getWorldAABB());
            for (HudButton const& button : kButtons) {
                EXPECT_FALSE(r.overlaps(boxes.at(button.id)))
                    << what << " '" << object->getName() << "' stands under " << button.name << " (" << r.x0
                    << ", " << r.y0 << " to " << r.x1 << ", " << r.y1 << ")";
            }
        }
        // The fluid the level starts with is a source too.
        for (int fluid = 0; fluid < 3; ++fluid) {
            Tavrin::FluidParticleSet const* set = world->getFluids()->getParticlesForFluid(fluid);
            int under = 0;
            char const* which = nullptr;
            for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
                Tavrin::FluidParticle const* p = set->getParticle(i);
                if (p == nullptr || !p->alive)
                    continue;
                Tavrin::AABB const dot(p->pos, p->pos);
                for (HudButton const& button : kButtons) {
                    if (onScreen(dot).overlaps(boxes.at(button.id))) {
                        ++under;
                        which = button.name;
                    }
                }
            }
            EXPECT_EQ(0, under) << under << " drops of fluid " << fluid << " start under the HUD, as under " << which;
        }
    }
}

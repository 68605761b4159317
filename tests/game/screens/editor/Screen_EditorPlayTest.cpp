// A level the editor wrote plays as the shipped one: the same cut wins it,
// the links it wrote drive the same machines.
#include "EditorFixture.h"

#include "game/objects/StarSeed.h"
#include "game/world/GameState.h"
#include "support/LevelPlaying.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/StringHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace EditorTests;

namespace {

struct Outcome {
    int wonAt = -1;
    int stars = 0;
    int lossReason = 0;
};

class Screen_EditorPlayTest : public EditorFixture {
protected:
    // One second of play, the level's winning cut from cell to cell, then play until decided.
    Outcome play(std::string const& image, std::string const& objectFile, Varno::GridCell from, Varno::GridCell to)
    {
        Outcome outcome;
        int loaded = 0;
        struct Done {
            int* count;
            void onDone(void*) { ++*count; }
        } done{&loaded};
        std::unique_ptr<Varno::World> world(new Varno::World(0.8f, 90));
        Tavrin::SharedPtr<Tavrin::Callback> callback(new Tavrin::MemberCallback<Done>(&done, &Done::onDone));
        if (objectFile.empty())
            world->loadLevel(image, callback);
        else
            world->loadLevel(image, objectFile, callback);
        EXPECT_EQ(1, loaded);
        Varno::GameState* rules = world->getGameState();
        if (!world->hasLevel() || rules == nullptr) {
            ADD_FAILURE() << "no level";
            return outcome;
        }
        for (int i = 0; i < 60; ++i)
            TestSupport::stepWorld(*world);
        TestSupport::strokeWorld(*world, world->getGrid()->getCellPos(from), world->getGrid()->getCellPos(to),
                                 [&] { TestSupport::stepWorld(*world); });
        outcome.wonAt = TestSupport::playUntilDecided(*world, *rules, 3600);
        // Seeds the water reaches as the goal fills hatch a little after the win.
        for (int i = 0; i < 120; ++i)
            TestSupport::stepWorld(*world);
        outcome.stars = rules->getNumSecondaryGoalSuccesses(Varno::StarSeed::ST_NORMAL);
        outcome.lossReason = rules->getLossReason();
        return outcome;
    }
};

TEST_F(Screen_EditorPlayTest, ALevelWrittenByTheEditorIsWonByTheShippedLevelsCut)
{
    struct Case {
        char const* level;
        Varno::GridCell from;
        Varno::GridCell to;
    };
    // The switch that lifts a gate, the bombs that open the rock, the ray whose beam thaws the ice.
    for (Case const& c : {Case{"LP_TWO/floodgate", {62, 29}, {62, 37}}, Case{"LP_TWO/blast_chain", {84, 24}, {106, 24}},
                          Case{"LP_TWO/mirror_thaw", {25, 90}, {35, 90}}}) {
        SCOPED_TRACE(c.level);
        std::string const image = std::string("/Varno/Levels/") + c.level + ".png";
        open(image, "", {"LP_TWO"});
        ASSERT_TRUE(editor->saveToUserStore());
        editor.reset();
        std::string const written = content.path() + "/Varno/Levels/" + Tavrin::StringHelper::removePath(c.level) + ".xml";
        Outcome const shipped = play(image, "", c.from, c.to);
        Outcome const edited = play(image, written, c.from, c.to);
        ASSERT_GE(shipped.wonAt, 0) << "the shipped level, loss reason " << shipped.lossReason;
        ASSERT_GE(edited.wonAt, 0) << "the written level, loss reason " << edited.lossReason;
        EXPECT_EQ(shipped.stars, edited.stars) << "won at step " << shipped.wonAt << " and " << edited.wonAt;
        EXPECT_LE(std::abs(shipped.wonAt - edited.wonAt), shipped.wonAt / 10 + 10)
            << "won at step " << shipped.wonAt << " and " << edited.wonAt;
    }
}

} // namespace

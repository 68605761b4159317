/*
 * Checks how a transition id becomes a transition object. createTransition passes a record holding
 * the id to the callbacks in the static list mTransitionFunctions, in order, until one of them
 * fills in a transition. The tests swap or extend that list with factories that log each request,
 * and look at the result and at who was asked. The engine's own factory is also called directly,
 * and the transitions it makes are stepped through time to compare the phases they report. Made
 * transitions belong to the caller, so the tests hold them in unique_ptr.
 */
#include "engine/screens/TransitionLoader.h"

#include "ScreenTestKit.h"
#include "engine/core/PropertyList.h"
#include "engine/core/ScreenCoord.h"
#include "engine/screens/Transition_Block.h"
#include "engine/screens/Transition_Fade.h"
#include "engine/screens/Transition_Iris.h"
#include "engine/screens/Transition_Slide.h"
#include "engine/screens/Transition_Widget_Slide.h"
#include "engine/screens/Transition_Wipe.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

using Tavrin::TransitionLoader;
using namespace ScreenTestKit;

namespace {

// Copies the static factory list before each test and puts it back afterwards, so tests may
// replace or extend it freely. The callbacks they add are bound to factories local to the test
// body, and TearDown takes them out of the list before the next test runs.
class TransitionLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { mSaved = TransitionLoader::mTransitionFunctions; }
    void TearDown() override { TransitionLoader::mTransitionFunctions = mSaved; }

    std::vector<Tavrin::SharedPtr<Tavrin::Callback>> mSaved;
    EventLog mLog;
};

TEST_F(TransitionLoaderTest, AtStart_TheEngineFactoryIsTheOnlyOne)
{
    ASSERT_EQ(1u, TransitionLoader::mTransitionFunctions.size());
    // Ids the engine does not know leave the record empty, even a filled one.
    ScriptedTransition filled("filled", {}, &mLog);
    // The record starts with a transition already in it, which shows that the engine's factory
    // writes null for an unknown id instead of leaving the field alone.
    for (unsigned int id : {6u, 7u, 1000u}) {
        TransitionLoader::TransitionCallbackParameters record = {id, &filled};
        TransitionLoader::mTransitionFunctions[0]->invoke(&record);
        EXPECT_EQ(nullptr, record.transition) << id;
        EXPECT_EQ(nullptr, TransitionLoader::createTransition(id)) << id;
    }
}

// Id 6 is unknown to the engine's factory, so the request moves on to the game's. For 42 neither
// has an answer and the result is null.
TEST_F(TransitionLoaderTest, GameFactoryAppendedAfterTheEngines_MakesItsOwnIdOnly)
{
    TestTransitionFactory game("game", &mLog);
    game.know(6, "custom", {1});
    TransitionLoader::mTransitionFunctions.push_back(game.callback());

    std::unique_ptr<Tavrin::Transition> made(TransitionLoader::createTransition(6));
    ASSERT_NE(nullptr, made.get());
    EXPECT_EQ("custom", static_cast<ScriptedTransition*>(made.get())->mLabel);
    EXPECT_EQ(nullptr, TransitionLoader::createTransition(42));
}

// Both factories know 9, only the second knows 10 and neither knows 11, which covers a win by the
// first, a fall through to the second and a miss. The engine's factory is left out of the list, so
// every request shows up in the log.
TEST_F(TransitionLoaderTest, Factories_AreAskedInRegistrationOrderAndTheFirstTransitionWins)
{
    TestTransitionFactory first("first", &mLog);
    first.know(9, "fromFirst", {1});
    TestTransitionFactory second("second", &mLog);
    second.know(9, "fromSecond", {1});
    second.know(10, "onlySecond", {1});
    TransitionLoader::mTransitionFunctions = {first.callback(), second.callback()};

    struct Row {
        unsigned int id;
        char const* label; // null: no transition
        std::vector<std::string> asked;
    };
    std::vector<Row> rows = {
        {9, "fromFirst", {"first:asked 9"}},
        {10, "onlySecond", {"first:asked 10", "second:asked 10"}},
        {11, nullptr, {"first:asked 11", "second:asked 11"}},
    };
    for (Row const& row : rows) {
        // Also drops the "deleted" line that the previous row's transition wrote when it went out
        // of scope.
        mLog.clear();
        std::unique_ptr<Tavrin::Transition> made(TransitionLoader::createTransition(row.id));
        std::vector<std::string> asked;
        // Keeps only the requests, so that other events in the shared log do not affect the
        // comparison.
        for (std::string const& line : mLog) {
            if (line.find(":asked") != std::string::npos)
                asked.push_back(line);
        }
        EXPECT_EQ(row.asked, asked) << row.id;
        if (row.label == nullptr) {
            EXPECT_EQ(nullptr, made.get()) << row.id;
        } else {
            ASSERT_NE(nullptr, made.get()) << row.id;
            // The cast is valid because only the two test factories are registered here, and they
            // make nothing but ScriptedTransition.
            EXPECT_EQ(row.label, static_cast<ScriptedTransition*>(made.get())->mLabel) << row.id;
        }
    }
}

// The list grows while createTransition is walking it. The first call is expected to return null
// although the added factory knows id 3, so factories added during a request are not asked in that
// same request; the second call reaches them.
TEST_F(TransitionLoaderTest, FactoryThatRegistersAnotherWhileAsked_IsSafeAndTheNewOneJoinsLater)
{
    TestTransitionFactory first("first", &mLog);
    TestTransitionFactory late("late", &mLog);
    late.know(3, "fromLate", {1});
    TransitionLoader::mTransitionFunctions = {first.callback()};
    first.mOnAsked = [&] {
        // Sixteen additions to a list of one will most likely make the vector move its storage
        // during the walk, which a single addition might not.
        for (int i = 0; i < 16; ++i)
            TransitionLoader::mTransitionFunctions.push_back(late.callback());
        first.mOnAsked = nullptr;
    };
    EXPECT_EQ(nullptr, TransitionLoader::createTransition(3));
    std::unique_ptr<Tavrin::Transition> made(TransitionLoader::createTransition(3));
    EXPECT_NE(nullptr, made.get());
}

TEST_F(TransitionLoaderTest, EngineFactory_MakesTheTransitionOfEachId)
{
    struct Row {
        unsigned int id;
        std::string kind; // empty: no transition yet
    };
    std::vector<Row> rows = {{0, "wipe"}, {1, "fade"}, {2, "block"}, {3, "slide"}, {4, "iris"}, {5, "widget slide"}};
    for (Row const& row : rows) {
        // Straight through the engine's factory, as screens that run their own do.
        TransitionLoader::TransitionCallbackParameters record = {row.id, nullptr};
        TransitionLoader::transitionFromNameDefault(&record);
        std::unique_ptr<Tavrin::Transition> direct(record.transition);
        std::unique_ptr<Tavrin::Transition> listed(TransitionLoader::createTransition(row.id));
        // Both routes have to give the same class. The raw pointers are only borrowed; direct and
        // listed still own the objects.
        for (Tavrin::Transition* made : {direct.get(), listed.get()}) {
            // A null pointer fails every cast and leaves this empty, while a transition of some
            // unlisted class becomes "other", so the two failures read differently.
            std::string kind;
            if (dynamic_cast<Tavrin::Transition_Wipe*>(made) != nullptr)
                kind = "wipe";
            else if (dynamic_cast<Tavrin::Transition_Fade*>(made) != nullptr)
                kind = "fade";
            else if (dynamic_cast<Tavrin::Transition_Block*>(made) != nullptr)
                kind = "block";
            else if (dynamic_cast<Tavrin::Transition_Slide*>(made) != nullptr)
                kind = "slide";
            else if (dynamic_cast<Tavrin::Transition_Iris*>(made) != nullptr)
                kind = "iris";
            else if (dynamic_cast<Tavrin::Transition_Widget_Slide*>(made) != nullptr)
                kind = "widget slide";
            else if (made != nullptr)
                kind = "other";
            EXPECT_EQ(row.kind, kind) << row.id;
        }
    }
}

// Every engine transition shares one timing: covering, one covered frame, the
// covered report, revealing (held through the pause), done.
TEST_F(TransitionLoaderTest, EngineTransitions_ReportTheSamePhasesForTheSameTimes)
{
    // The fixture saves only the factory list, so this test keeps the screen size itself and puts
    // it back at the end.
    Tavrin::Vector2 const savedScreen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::ScreenCoord::sScreenSize = Tavrin::Vector2(1280.0f, 720.0f);
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        char const* name;
        float duration;
        float pause;
        std::vector<float> steps;
        std::vector<unsigned int> phases;
    };
    // The update that reaches half the duration still reports 1, the next one 2, and later ones 3
    // until duration plus pause is reached, then 4. In "uneven steps" the time runs 0.25, 0.5,
    // 0.6, 0.8, 1.05, giving 1, 1, 2, 3, 4. In "one long step" 0.9 is well past half but still
    // gives 1, then 0.95 gives 2 and 1.05 goes straight to 4. A NaN duration is expected to act
    // like zero.
    std::vector<Row> rows = {
        {"uneven steps", 1.0f, 0.0f, {0.25f, 0.25f, 0.1f, 0.2f, 0.25f}, {1, 1, 2, 3, 4}},
        {"with a pause", 1.0f, 0.5f, {0.5f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 3, 4, 4}},
        {"one long step", 1.0f, 0.0f, {0.9f, 0.05f, 0.1f}, {1, 2, 4}},
        {"zero duration", 0.0f, 0.0f, {0.0f, 0.0f, 0.0f}, {1, 2, 4}},
        {"zero duration, paused", 0.0f, 0.3f, {0.1f, 0.1f, 0.05f, 0.1f}, {1, 2, 3, 4}},
        {"unusable duration", nan, 0.0f, {0.02f, 0.02f, 0.02f}, {1, 2, 4}},
    };
    for (unsigned int id : {0u, 1u, 2u, 5u}) {
        for (Row const& row : rows) {
            // A new transition for each row, because elapsed time builds up inside it from one
            // update to the next.
            std::unique_ptr<Tavrin::Transition> made(TransitionLoader::createTransition(id));
            ASSERT_NE(nullptr, made.get()) << id;
            Tavrin::PropertyList options;
            options.setValueForKey(Tavrin::Transition::tk_pauseLength, Tavrin::Property(row.pause));
            made->setup(row.duration, options);
            std::vector<unsigned int> phases;
            for (float dt : row.steps)
                phases.push_back(made->update(dt));
            EXPECT_EQ(row.phases, phases) << "id " << id << ", " << row.name;
        }
    }
    Tavrin::ScreenCoord::sScreenSize = savedScreen;
}

} // namespace

#include "engine/screens/TransitionLoader.h"

#include "ScreenTestKit.h"

#include <gtest/gtest.h>

#include <memory>

using Tavrin::TransitionLoader;
using namespace ScreenTestKit;

namespace {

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
    for (unsigned int id : {6u, 7u, 1000u}) {
        TransitionLoader::TransitionCallbackParameters record = {id, &filled};
        TransitionLoader::mTransitionFunctions[0]->invoke(&record);
        EXPECT_EQ(nullptr, record.transition) << id;
        EXPECT_EQ(nullptr, TransitionLoader::createTransition(id)) << id;
    }
}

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
        mLog.clear();
        std::unique_ptr<Tavrin::Transition> made(TransitionLoader::createTransition(row.id));
        std::vector<std::string> asked;
        for (std::string const& line : mLog) {
            if (line.find(":asked") != std::string::npos)
                asked.push_back(line);
        }
        EXPECT_EQ(row.asked, asked) << row.id;
        if (row.label == nullptr) {
            EXPECT_EQ(nullptr, made.get()) << row.id;
        } else {
            ASSERT_NE(nullptr, made.get()) << row.id;
            EXPECT_EQ(row.label, static_cast<ScriptedTransition*>(made.get())->mLabel) << row.id;
        }
    }
}

TEST_F(TransitionLoaderTest, FactoryThatRegistersAnotherWhileAsked_IsSafeAndTheNewOneJoinsLater)
{
    TestTransitionFactory first("first", &mLog);
    TestTransitionFactory late("late", &mLog);
    late.know(3, "fromLate", {1});
    TransitionLoader::mTransitionFunctions = {first.callback()};
    first.mOnAsked = [&] {
        for (int i = 0; i < 16; ++i)
            TransitionLoader::mTransitionFunctions.push_back(late.callback());
        first.mOnAsked = nullptr;
    };
    EXPECT_EQ(nullptr, TransitionLoader::createTransition(3));
    std::unique_ptr<Tavrin::Transition> made(TransitionLoader::createTransition(3));
    EXPECT_NE(nullptr, made.get());
}

} // namespace

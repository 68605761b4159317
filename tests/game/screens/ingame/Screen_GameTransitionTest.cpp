// The hand-over page on the content the build assembles: two drawn frames,
// the unload with its one message 105, and afterwards a screen that stays and
// answers nothing; the overlay emptied on entry.
#include "game/screens/ingame/Screen_GameTransition.h"

#include "engine/animation/CharacterManager.h"
#include "engine/core/PropertyList.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "game/app/ScreenTypes.h"
#include "support/ChannelTableScope.h"
#include "support/GameMessageLog.h"
#include "support/StandInLoader.h"
#include "tests/game/screens/ingame/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using Varno::Screen_GameTransition;

// The unload test loads these three first and expects each one gone from loadedAtlases after the
// page's third update.
char const* const kAtlases[] = {"/Varno/Textures/objects.imagelist", "/Varno/Textures/particles.imagelist",
                                "/Varno/Textures/gnomes.imagelist"};

class Screen_GameTransitionTest : public OverlayTest::OverlayFixture {
protected:
    void SetUp() override
    {
        OverlayTest::OverlayFixture::SetUp();
        // A fatal assertion inside the base SetUp merely returns from that function, so without
        // this check the rest would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // Held by pointer rather than as a plain member, so that the scope opens after the base
        // SetUp and closes before the base TearDown.
        mSound.reset(new TestSupport::ChannelTableScope());
        // The layer count is static and outlives the test, so the old value is kept here for
        // TearDown to put back.
        mLayers = ScreenManager::mLayerCount;
        ScreenManager::mLayerCount = 2;
        ScreenManager::deleteAllScreens();
        ScreenManager::addScreenLoader(50, mLoader);
    }

    // GoogleTest calls this even when SetUp stopped at a fatal failure. The screens go first,
    // while their loader and the sound scope still exist, and the base fixture is torn down last.
    void TearDown() override
    {
        ScreenManager::deleteAllScreens();
        ScreenManager::removeScreenLoader(mLoader);
        ScreenManager::update(0.0f);
        // The character manager is shared between tests, and the cases that unload nothing leave
        // their hero behind, so it is removed here.
        Tavrin::CharacterManager::getInstancePtr()->destroySkeletonActorWithID(Screen_GameTransition::HERO_CHARACTER);
        mSound.reset();
        ScreenManager::mLayerCount = mLayers;
        OverlayTest::OverlayFixture::TearDown();
    }

    // Pushed alone, as its senders push it, entered and updated once.
    Screen_GameTransition* push(Tavrin::PropertyList const& parameters)
    {
        // Lets one test push several times: each page starts on an empty stack, with its step
        // counter at the beginning.
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(Varno::ST_GAME_TRANSITION, parameters);
        ScreenManager::commitScreenChanges();
        // This update already counts for the page, so callers receive it at step 1 and the unload
        // is due two updates later.
        ScreenManager::update(0.0f);
        // Gives null when the top screen is missing or of another type, so callers assert on the
        // result before using it.
        return dynamic_cast<Screen_GameTransition*>(ScreenManager::peekTop());
    }

    // The parameters that ask for the unload. The value has to be exactly 1; the cases further
    // down show that 0 and 2 do nothing.
    static Tavrin::PropertyList unloading()
    {
        Tavrin::PropertyList parameters;
        parameters.setValueForKey("UnloadCharacters", Tavrin::Property(1));
        return parameters;
    }

    // Whether the frame drawn now shows anything over the black clear.
    bool drawsSomething()
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ScreenManager::draw(ScreenManager::DRAW_ALL);
        TestSupport::GLContext::Pixel const corner = gl().readPixel(20, 20);
        // Judges by one pixel, adding up its three colour channels: 10+10+10 = 30 still counts as
        // black, 11+10+10 = 31 as drawn.
        return corner[0] + corner[1] + corner[2] > 30;
    }

    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
    // Stays 1 if SetUp returns early, and TearDown then writes that 1 as the layer count.
    unsigned int mLayers = 1;
    Tavrin::SharedPtr<Tavrin::Callback> mLoader = Tavrin::SharedPtr<Tavrin::Callback>(
        new Tavrin::Callback(&TestSupport::loadOrStandIn<Varno::ST_GAME_TRANSITION, Screen_GameTransition>));
};

TEST_F(Screen_GameTransitionTest, DrawsTwoFramesThenUnloadsOnceWithOneMessageAndStaysQuiet)
{
    // Created through the constant but looked up below as the literal 1000, so the test also pins
    // the constant's value.
    Tavrin::CharacterManager::getInstancePtr()->createSkeletonActorWithID(Screen_GameTransition::HERO_CHARACTER);
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    for (char const* atlas : kAtlases)
        textures->loadTextureAtlas(atlas, Tavrin::SharedPtr<Tavrin::Callback>());
    // Confirms that the atlases are really there, otherwise their absence after the unload would
    // prove nothing.
    for (char const* atlas : kAtlases)
        ASSERT_EQ(1u, textures->loadedAtlases.count(atlas)) << atlas;
    // A marker to recognise the old sound manager by: if it survived the unload untouched, this
    // path would still be readable afterwards.
    Tavrin::SoundManager::getInstancePtr()->mBasePath = "before/";

    TestSupport::GameMessageLog messages;
    Screen_GameTransition* page = push(unloading());
    ASSERT_NE(nullptr, page);
    ASSERT_EQ(529u, page->getName());

    // Updates 1 and 2 (the push's own, then one more): the layout is drawn,
    // nothing is unloaded yet.
    for (int step = 1; step <= 2; ++step) {
        SCOPED_TRACE(step);
        // The push has already made update 1, so the first turn checks without updating and the
        // second makes update 2.
        if (step > 1)
            ScreenManager::update(0.04f);
        EXPECT_EQ(step, page->getStep());
        EXPECT_TRUE(drawsSomething());
        EXPECT_EQ(0u, messages.count(Screen_GameTransition::MSG_CHARACTERS_UNLOADED));
        EXPECT_NE(nullptr, Tavrin::CharacterManager::getInstancePtr()->getSkeletonActorWithID(1000));
    }
    // Update 3: the unload.
    ScreenManager::update(0.04f);
    EXPECT_EQ(3, page->getStep());
    EXPECT_EQ(1u, messages.count(Screen_GameTransition::MSG_CHARACTERS_UNLOADED));
    EXPECT_EQ(nullptr, Tavrin::CharacterManager::getInstancePtr()->getSkeletonActorWithID(1000));
    for (char const* atlas : kAtlases)
        EXPECT_EQ(0u, textures->loadedAtlases.count(atlas)) << atlas;
    EXPECT_EQ("", Tavrin::SoundManager::getInstancePtr()->mBasePath) << "a fresh sound manager";
    EXPECT_FALSE(drawsSomething());

    // Then it stays, draws nothing and reacts to nothing.
    ScreenManager::backButtonOnRemotePressed();
    ScreenManager::touchDown(0, Tavrin::Vector2(0.5f, 0.5f));
    ScreenManager::touchUp(0, Tavrin::Vector2(0.5f, 0.5f));
    for (int frame = 0; frame < 20; ++frame)
        ScreenManager::update(0.04f);
    // The same page object is still on top after the back key, a touch and twenty more updates, so
    // none of them closed or replaced it.
    EXPECT_EQ(page, ScreenManager::peekTop());
    EXPECT_EQ(nullptr, ScreenManager::getScreenAt(1));
    // Still one message in total, so the unload does not repeat while the page stays.
    EXPECT_EQ(1u, messages.count(Screen_GameTransition::MSG_CHARACTERS_UNLOADED));
    EXPECT_FALSE(drawsSomething());
}

TEST_F(Screen_GameTransitionTest, WithoutUnloadCharactersEqualToOneNothingIsUnloaded)
{
    // One setting of the parameter. When present is false the key is never set and value is
    // ignored.
    struct Case {
        char const* name;
        bool present;
        Tavrin::Property value;
    };
    // The absent row carries a 1, which would trigger the unload if it were passed on; its false
    // flag keeps it out of the parameters.
    std::vector<Case> const cases = {{"absent", false, Tavrin::Property(1)},
                                     {"zero", true, Tavrin::Property(0)},
                                     {"two", true, Tavrin::Property(2)}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Tavrin::CharacterManager::getInstancePtr()->createSkeletonActorWithID(1000);
        TestSupport::GameMessageLog messages;
        Tavrin::PropertyList parameters;
        if (c.present)
            parameters.setValueForKey("UnloadCharacters", c.value);
        Screen_GameTransition* page = push(parameters);
        ASSERT_NE(nullptr, page);
        for (int frame = 0; frame < 6; ++frame)
            ScreenManager::update(0.04f);
        // Seven updates have run, one in push and six here, yet the counter reads 3: it stops
        // there even when no unload was asked for.
        EXPECT_EQ(3, page->getStep()) << "counts to 3 and stops";
        EXPECT_EQ(0u, messages.count(Screen_GameTransition::MSG_CHARACTERS_UNLOADED));
        EXPECT_NE(nullptr, Tavrin::CharacterManager::getInstancePtr()->getSkeletonActorWithID(1000));
    }
}

TEST_F(Screen_GameTransitionTest, WithoutTheHeroTheUnloadStillRunsAndSaysSo)
{
    TestSupport::GameMessageLog messages;
    ASSERT_NE(nullptr, push(unloading()));
    // With the update in push this makes four, one more than the unload needs, so a message sent
    // twice would show in the count.
    for (int frame = 0; frame < 3; ++frame)
        ScreenManager::update(0.04f);
    EXPECT_EQ(1u, messages.count(Screen_GameTransition::MSG_CHARACTERS_UNLOADED));
}

TEST_F(Screen_GameTransitionTest, EnteringEmptiesTheOverlaysTemplatesAndQueue)
{
    overlay()->addTemplate("standard", OverlayTest::plainTemplate());
    overlay()->notify("one", "standard", 2.0f, 1);
    overlay()->notify("two", "standard", 2.0f, 2);
    ASSERT_NE(nullptr, overlay()->getTemplate("standard"));
    // A notification may be showing already or still be waiting, so both places are added up. With
    // one showing and one queued the sum is 2; anything above 0 gives the page something to clear.
    ASSERT_NE(0u, overlay()->getQueueSize() + (overlay()->getCurrentNotification() != nullptr ? 1u : 0u));

    ASSERT_NE(nullptr, push(unloading()));
    EXPECT_EQ(nullptr, overlay()->getTemplate("standard"));
    EXPECT_EQ(0u, overlay()->getQueueSize());
    EXPECT_EQ(nullptr, overlay()->getCurrentNotification());

    // An empty overlay stays empty.
    ASSERT_NE(nullptr, push(unloading()));
    EXPECT_EQ(0u, overlay()->getQueueSize());
    EXPECT_EQ(nullptr, overlay()->getCurrentNotification());
}

TEST_F(Screen_GameTransitionTest, UpdatesDuringAScreenTransitionDoNotCount)
{
    Screen_GameTransition* page = push(unloading());
    ASSERT_NE(nullptr, page);
    ASSERT_EQ(1, page->getStep());
    // A fade pushed over it keeps the manager transitioning for a while.
    ScreenManager::pushScreen(Varno::ST_DIALOGUE);
    // The two updates below advance 0.08 in all, and the assertion between them confirms that the
    // transition is still running.
    ScreenManager::commitScreenChanges(1, 1.0f);
    ScreenManager::update(0.04f);
    ASSERT_TRUE(ScreenManager::isTransitioning());
    ScreenManager::update(0.04f);
    // Still the step from push. Had the two updates counted, the page would stand at 3 and have
    // unloaded in the middle of the fade.
    EXPECT_EQ(1, page->getStep());
}

} // namespace

// Small screens, transitions, a screen loader and a transition factory that
// write what happens to them into one event log, and the reset of the screen
// manager's static state that every screen-flow test starts and ends with.
#pragma once

#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "engine/core/SharedPtr.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/Transition.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ScreenTestKit {

typedef std::vector<std::string> EventLog;

// "label:event" for every call it sees.
class RecordingScreen : public Tavrin::GameScreen {
public:
    RecordingScreen(unsigned int name, std::string const& label, EventLog* log);
    // The flags a real screen sets on itself, set by the tests from outside.
    using Tavrin::GameScreen::mHoldTransition;
    using Tavrin::GameScreen::mReadyForTransition;
    using Tavrin::GameScreen::mUpdateScreensBelow;
    using Tavrin::GameScreen::mWidgetManager;
    ~RecordingScreen() override;

    void enter() override;
    void exit() override;
    void recreateGraphicsContext() override;
    void beingStacked() override;
    void regainedTop() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void touchDown(int finger, Tavrin::Vector2 position) override;
    void touchMoved(int finger, Tavrin::Vector2 position, Tavrin::Vector2 previousPosition) override;
    void touchUp(int finger, Tavrin::Vector2 position) override;
    void touchLost(int finger) override;
    void scrollWheelUp() override;
    void scrollWheelDown() override;
    void backKeyPressed() override;
    void accelerometerChanged(float x, float y, float z) override;
    bool consumesInput() override;
    void notifyTransitionPhaseChange(unsigned int phase) override;

    void record(std::string const& event);

    std::string mLabel;
    EventLog* mLog;
    bool mConsumes = true;
    Tavrin::PropertyList mLoaded;
    // Run after the call is recorded; lets a test queue changes mid-flush.
    std::function<void()> mOnEnter;
    std::function<void()> mOnExit;
    std::function<void()> mOnPhase;
    std::function<void()> mOnDestroy;
};

// Reports a scripted phase per update (the last one repeats).
class ScriptedTransition : public Tavrin::Transition {
public:
    ScriptedTransition(std::string const& label, std::vector<unsigned int> const& phases, EventLog* log);
    ~ScriptedTransition() override;

    void setup(float duration) override;
    void setup(float duration, Tavrin::PropertyList const& options) override;
    unsigned int update(float elapsedSeconds) override;
    void draw() override;

    std::string mLabel;
    std::vector<unsigned int> mPhases;
    size_t mUpdates = 0;
    EventLog* mLog;
    std::function<void()> mOnDestroy;
};

// A screen loader that knows the names it was given; it logs every request.
class TestScreenLoader {
public:
    TestScreenLoader(std::string const& label, EventLog* log) : mLabel(label), mLog(log) {}

    void know(unsigned int name, std::string const& screenLabel) { mScreens[name] = screenLabel; }
    Tavrin::SharedPtr<Tavrin::Callback> callback();
    void _load(void* parameters);

    std::string mLabel;
    EventLog* mLog;
    std::map<unsigned int, std::string> mScreens;
    // Screens this loader made, in order; the manager owns them.
    std::vector<RecordingScreen*> mMade;
    std::function<void(RecordingScreen*)> mConfigure;
    std::function<void()> mOnAsked;
};

// A transition factory that knows the ids it was given.
class TestTransitionFactory {
public:
    TestTransitionFactory(std::string const& label, EventLog* log) : mLabel(label), mLog(log) {}

    void know(unsigned int id, std::string const& label, std::vector<unsigned int> const& phases)
    {
        mScripts[id] = std::make_pair(label, phases);
    }
    Tavrin::SharedPtr<Tavrin::Callback> callback();
    void _make(void* parameters);

    std::string mLabel;
    EventLog* mLog;
    std::map<unsigned int, std::pair<std::string, std::vector<unsigned int>>> mScripts;
    std::vector<ScriptedTransition*> mMade;
    std::function<void()> mOnAsked;
};

// Deletes whatever the manager holds and puts every static member back to
// its starting value; the transition factory list is restored by the caller.
void resetScreenManager();

} // namespace ScreenTestKit

// The recording screens, transitions, loader and factory of the screen-flow tests.
#include "ScreenTestKit.h"

#include "engine/screens/ScreenManager.h"
#include "engine/screens/TransitionLoader.h"

#include <algorithm>
#include <cstdio>

namespace ScreenTestKit {

namespace {

// Builds the text of one event from up to five numbers. Fingers, phases and ids arrive as doubles
// too, so every placeholder has to be %g: "lost %g" with 2 gives "lost 2". Arguments the format
// does not use are ignored, and snprintf cuts off whatever passes 127 characters.
std::string text(char const* format, double a, double b = 0, double c = 0, double d = 0, double e = 0)
{
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), format, a, b, c, d, e);
    return buffer;
}

} // namespace

RecordingScreen::RecordingScreen(unsigned int name, std::string const& label, EventLog* log)
    : GameScreen(name), mLabel(label), mLog(log)
{
}

// Logs first and runs the hook second, so anything the hook adds to the log follows "deleted". The
// log is written to here, so it has to outlive the screen.
RecordingScreen::~RecordingScreen()
{
    record("deleted");
    if (mOnDestroy)
        mOnDestroy();
}

void RecordingScreen::record(std::string const& event)
{
    mLog->push_back(mLabel + ":" + event);
}

void RecordingScreen::enter()
{
    record("enter");
    if (mOnEnter)
        mOnEnter();
}

void RecordingScreen::exit()
{
    record("exit");
    if (mOnExit)
        mOnExit();
}

void RecordingScreen::recreateGraphicsContext() { record("recreate"); }
void RecordingScreen::beingStacked() { record("stacked"); }
void RecordingScreen::regainedTop() { record("regainedTop"); }

// The elapsed time is not logged; only whether the screen was told it is on top makes a difference
// to the event.
void RecordingScreen::update(float, bool isTopScreen)
{
    record(isTopScreen ? "update top" : "update");
}

void RecordingScreen::draw(int layer) { record(text("draw %g", layer)); }

void RecordingScreen::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    record("load");
    // Keeps a copy, so a test can look at the values after the call; the event itself carries none
    // of them.
    mLoaded = parameters;
}

void RecordingScreen::touchDown(int finger, Tavrin::Vector2 p) { record(text("down %g %g,%g", finger, p.x, p.y)); }

void RecordingScreen::touchMoved(int finger, Tavrin::Vector2 p, Tavrin::Vector2 q)
{
    record(text("moved %g %g,%g from %g,%g", finger, p.x, p.y, q.x, q.y));
}

void RecordingScreen::touchUp(int finger, Tavrin::Vector2 p) { record(text("up %g %g,%g", finger, p.x, p.y)); }
void RecordingScreen::touchLost(int finger) { record(text("lost %g", finger)); }
void RecordingScreen::scrollWheelUp() { record("wheelUp"); }
void RecordingScreen::scrollWheelDown() { record("wheelDown"); }
void RecordingScreen::backKeyPressed() { record("back"); }
void RecordingScreen::accelerometerChanged(float x, float y, float z) { record(text("accel %g,%g,%g", x, y, z)); }
bool RecordingScreen::consumesInput() { return mConsumes; }

// The hook is not given the phase, but the log line written just before it holds the number.
void RecordingScreen::notifyTransitionPhaseChange(unsigned int phase)
{
    record(text("phase %g", phase));
    if (mOnPhase)
        mOnPhase();
}

ScriptedTransition::ScriptedTransition(std::string const& label, std::vector<unsigned int> const& phases,
                                       EventLog* log)
    : mLabel(label), mPhases(phases), mLog(log)
{
}

ScriptedTransition::~ScriptedTransition()
{
    mLog->push_back(mLabel + ":deleted");
    if (mOnDestroy)
        mOnDestroy();
}

// Logs the duration and goes no further; unlike the overload with options, it does not call the
// base class.
void ScriptedTransition::setup(float duration)
{
    mLog->push_back(mLabel + text(":setup %g", duration));
}

// Logs how many options came in, not the duration, then hands both to the base class.
void ScriptedTransition::setup(float duration, Tavrin::PropertyList const& options)
{
    mLog->push_back(mLabel + text(":setup options %g", double(options.getEntries().size())));
    Transition::setup(duration, options);
}

unsigned int ScriptedTransition::update(float)
{
    mLog->push_back(mLabel + ":update");
    // The index stops at the last entry, so phases {1, 2} give 1, 2, 2, 2. The empty case has to
    // be caught first, because size() - 1 would wrap around to a huge value; such a script reports
    // 4 from its first update.
    unsigned int phase = mPhases.empty() ? 4u : mPhases[std::min(mUpdates, mPhases.size() - 1)];
    ++mUpdates;
    return phase;
}

void ScriptedTransition::draw() { mLog->push_back(mLabel + ":draw"); }

// The callback is bound to this object by plain pointer, so the loader has to stay alive for as
// long as the callback can be invoked.
Tavrin::SharedPtr<Tavrin::Callback> TestScreenLoader::callback()
{
    return Tavrin::static_pointer_cast<Tavrin::Callback>(Tavrin::SharedPtr<Tavrin::MemberCallback<TestScreenLoader>>(
        new Tavrin::MemberCallback<TestScreenLoader>(this, &TestScreenLoader::_load)));
}

// The parameter has to be a ScreenLoaderCallbackParameters record, since the cast checks nothing.
// The request is logged and the hook run before the name is looked up, so unknown names are logged
// as well and a hook can still teach the loader the name being asked for.
void TestScreenLoader::_load(void* parameters)
{
    auto* record = static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(parameters);
    mLog->push_back(mLabel + text(":asked %g", record->name));
    if (mOnAsked)
        mOnAsked();
    auto it = mScreens.find(record->name);
    // An unknown name leaves the record's screen as it was.
    if (it == mScreens.end())
        return;
    RecordingScreen* screen = new RecordingScreen(record->name, it->second, mLog);
    // Runs before the screen is put in the record, so flags and hooks are set by the time the
    // caller gets it.
    if (mConfigure)
        mConfigure(screen);
    mMade.push_back(screen);
    record->screen = screen;
}

Tavrin::SharedPtr<Tavrin::Callback> TestTransitionFactory::callback()
{
    return Tavrin::static_pointer_cast<Tavrin::Callback>(
        Tavrin::SharedPtr<Tavrin::MemberCallback<TestTransitionFactory>>(
            new Tavrin::MemberCallback<TestTransitionFactory>(this, &TestTransitionFactory::_make)));
}

// Works like the screen loader's _load: log, hook, lookup, then fill the record. An unknown id
// leaves the record's transition untouched.
void TestTransitionFactory::_make(void* parameters)
{
    auto* record = static_cast<Tavrin::TransitionLoader::TransitionCallbackParameters*>(parameters);
    mLog->push_back(mLabel + text(":asked %g", record->name));
    if (mOnAsked)
        mOnAsked();
    auto it = mScripts.find(record->name);
    if (it == mScripts.end())
        return;
    // The script is a pair, with the label first and the phases second.
    ScriptedTransition* transition = new ScriptedTransition(it->second.first, it->second.second, mLog);
    mMade.push_back(transition);
    record->transition = transition;
}

void resetScreenManager()
{
    using Tavrin::ScreenManager;
    std::vector<Tavrin::GameScreen*> screens;
    // The stack is emptied before any screen is deleted. A destroy hook that reaches the manager
    // then finds no half-deleted screens in it, and changes it makes to the stack cannot disturb
    // this loop.
    screens.swap(ScreenManager::mScreenStack);
    for (Tavrin::GameScreen* screen : screens)
        delete screen;
    std::vector<Tavrin::Transition*> transitions;
    transitions.swap(ScreenManager::mTransitions);
    for (Tavrin::Transition* transition : transitions)
        delete transition;
    // Cleared after the deletions, so that entries queued by a destroy hook go too.
    ScreenManager::mPrepList.clear();
    ScreenManager::mFlushMethod = 0;
    ScreenManager::mBackKeyPressed = false;
    ScreenManager::mLoaderFunctions.clear();
    ScreenManager::mCurrentTransitionPhase = 5;
    ScreenManager::mLayerCount = 1;
    // Empty pointers let go of callbacks set by a test, which may be bound to objects that end
    // with it.
    ScreenManager::mPreUpdateCallback = Tavrin::SharedPtr<Tavrin::Callback>();
    ScreenManager::mPostUpdateCallback = Tavrin::SharedPtr<Tavrin::Callback>();
    ScreenManager::mPreDrawCallback = Tavrin::SharedPtr<Tavrin::Callback>();
    ScreenManager::mPostDrawCallback = Tavrin::SharedPtr<Tavrin::Callback>();
    ScreenManager::mTouchFirstResponderCallback = Tavrin::SharedPtr<Tavrin::Callback>();
}

} // namespace ScreenTestKit

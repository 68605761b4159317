// The hero's rides through the level's tubes: in at the start, out after a win,
// the rock ways where there is no tube, and the goal doors his animations open.
#include "game/screens/ingame/Screen_Game.h"

#include "engine/core/Logger.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationManager.h"
#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/Color.h"
#include "game/app/GameConstants.h"
#include "game/objects/Door.h"
#include "game/objects/Portal.h"
#include "game/world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Varno {

using Tavrin::Vector2;

// Takes the hero along a tube, or plays a rock animation where no tube fits, and leads on to what
// follows. _animateVarno picks the way and sets up the ride, _updateAnimatingVarno moves a tube
// ride on by each time step, and _animationEventCallback continues the steps that wait for an
// animation. Those steps save the armature name read back through _heroAnimation, and the finish
// event is matched against it; an empty saved name means nothing is awaited. Entrances lead to
// _landHero, exits to _pushLevelResultsScreen.
std::string Screen_Game::_heroAnimation() const
{
    if (mHero == nullptr)
        return std::string();
    std::string const armature = mHero->getCurrentArmatureAnimation();
    Tavrin::AnimationManager* animations = mHero->getAnimationManager();
    // One the skeleton lacks never ends: it counts as finished, there is nothing to wait for.
    if (!armature.empty() && (animations == nullptr || animations->getAnimation(armature) == nullptr)) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "Screen_Game: the hero cannot play \"%s\"; it counts as finished", armature.c_str());
        return std::string();
    }
    return armature;
}

// Turns the curve parameter t into a world position, reading the tube's transform afresh on each
// call. Callers also pass values outside 0 to 1, as an exit ride runs on past the end.
Vector2 Screen_Game::_tubePoint(float t) const
{
    return mTube != nullptr ? mTube->transformPoint(mTube->_interpPosition(t)) : Vector2();
}

// Without a hero or world an entrance does nothing, but an exit still goes to the results. A tube
// is preferred, and the rock objects are searched only when none qualifies.
void Screen_Game::_animateVarno(bool entrance, AnimateVarnoHeadPreference preference)
{
    mRideIsEntrance = entrance;
    if (mHero == nullptr || !mWorld) {
        if (!entrance)
            _pushLevelResultsScreen();
        return;
    }
    // Inside the tube: behind the objects' sprites.
    mWorld->setHeroLayer(HL_BEHIND_OBJECTS);
    Vector2 const p = mHero->getPosition();
    InteractiveObject* chosen = nullptr;
    bool forward = true;
    Vector2 chosenEnd;
    float best = 100000.0f;
    for (InteractiveObject* object : mWorld->getObjects()) {
        if (object->getObjectType() != InteractiveObject::OT_PIPE || std::strstr(object->getName(), "tube") == nullptr)
            continue;
        Vector2 const ends[2] = {object->transformPoint(object->_interpPosition(0.0f)),
                                 object->transformPoint(object->_interpPosition(1.0f))};
        for (int end = 0; end < 2; ++end) {
            float const distance = (p - ends[end]).length();
            // An end counts only on the right side of the hero: larger y for an entrance, smaller
            // y for an exit. With him at y 5, an end at y 9 can serve an entrance but not an exit.
            bool const side = entrance ? ends[end].y > p.y : ends[end].y < p.y;
            if (distance < best && side) {
                chosen = object;
                forward = end == 0;
                chosenEnd = ends[end];
                best = distance;
            }
        }
    }
    if (chosen != nullptr) {
        mRidingTube = true;
        mTube = chosen;
        // The chosen end is where an entrance arrives and where an exit starts, so the direction
        // flips between them. If end 1 is nearest, an entrance runs the parameter from 0 to 1 and
        // an exit from 1 down to 0.
        mRideForward = entrance ? !forward : forward;
        mHeadUp = std::rand() % 101 > 50;
        if (preference == AVHP_HEAD_UP)
            mHeadUp = true;
        else if (preference == AVHP_HEAD_DOWN)
            mHeadUp = false;
        mRideParam = 0.0f;
        float length = 0.0f;
        Vector2 previous = _tubePoint(0.0f);
        // Sums 500 short chords as the length in world units, so that the speed can be given in
        // parameter per second. A tube 100 units long gets 0.5 on entrance, which takes two
        // seconds, and 0.65 on exit.
        for (int i = 1; i <= 500; ++i) {
            Vector2 const next = _tubePoint(static_cast<float>(i) / 500.0f);
            length += (next - previous).length();
            previous = next;
        }
        // A tube of no length is left at once.
        mRideSpeed = length > 0.0f ? (entrance ? 50.0f : 65.0f) / length : 1000.0f;
        mHero->setPosition(chosenEnd);
        mHero->playAnimation(mHeadUp ? "TubeFallHeadUp" : "TubeFallHeadDown", 0.0f, Tavrin::APM_LOOP, 0, false);
        _scaleHero(RIDE_SCALE);
        return;
    }
    bool rock = false;
    for (InteractiveObject* object : mWorld->getObjects()) {
        if (object->getObjectType() != InteractiveObject::OT_PLAIN)
            continue;
        if (!entrance && std::strstr(object->getName(), "tube_bottom") != nullptr) {
            mHero->setPosition(object->getWorldPosition() + GC::TUBE_EXIT_OFFSET);
            mHero->playAnimation(mHeadUp ? "TubeExitRockHeadUp" : "TubeExitRockHeadDown", 0.0f, Tavrin::APM_ONCE, -1,
                                 false);
            // Read only after playAnimation, because this is the name the finish event will carry.
            // If it comes back empty, no event can be matched and the check at the end of this
            // method goes to the results instead.
            mRockExitAnimation = _heroAnimation();
            rock = true;
        } else if (entrance && std::strstr(object->getName(), "tube_top") != nullptr) {
            mHero->setPosition(object->getWorldPosition() + GC::TUBE_ENTER_OFFSET);
            mHero->playAnimation("TubeEnterRock", 0.0f, Tavrin::APM_ONCE, -1, false);
            mRockEnterAnimation = _heroAnimation();
            rock = true;
            // Nothing to wait for: he lands at once.
            if (mRockEnterAnimation.empty()) {
                mRidingTube = false;
                _landHero();
            }
        }
    }
    // A won level with no way out, or a rock exit with nothing to play, still
    // reaches its results, so the win is kept.
    if (!entrance && (!rock || mRockExitAnimation.empty()))
        _pushLevelResultsScreen();
}

// Multiplies the current scale, so undoing it takes the reciprocal factor. A factor below 1 marks
// him as scaled, and the call that restores him clears the mark again.
void Screen_Game::_scaleHero(float factor)
{
    Tavrin::Skeleton* skeleton = mHero != nullptr ? mHero->getSkeleton() : nullptr;
    // A skeleton still loading keeps its size, and then is not scaled back either.
    mRideScaled = factor < 1.0f && skeleton != nullptr;
    if (skeleton != nullptr)
        skeleton->setLocalScale(skeleton->getLocalScale() * factor);
}

// Uses mWorld and mHero unchecked; _updateAnimatingVarno tests both before calling. The scale is
// restored only if the ride really changed it, otherwise he would end up larger than he began.
void Screen_Game::_endEntranceRide()
{
    mRidingTube = false;
    mWorld->setHeroLayer(HL_FRONT_OF_OBJECTS);
    if (mRideScaled)
        _scaleHero(1.0f / RIDE_SCALE);
    _landHero();
}

// Places him at the first portal, or relative to (-1, -1) when there is none, and clears the tilt
// left by the ride. The saved landing name lets the finish event raise mIntroVoicePending.
void Screen_Game::_landHero()
{
    InteractiveObject* portal = _firstPortal();
    Vector2 const home = (portal != nullptr ? portal->getWorldPosition() : Vector2(-1.0f, -1.0f)) + GC::BODRICK_OFFSET;
    mHero->setPosition(home);
    mHero->setAngle(0.0f);
    mHero->playAnimationFromGroup(mHeadUp ? "TubeLandHeadUp" : "TubeLandHeadDown", Tavrin::APM_ONCE, -1, false);
    mLandAnimation = _heroAnimation();
}

void Screen_Game::_updateAnimatingVarno(float dt)
{
    if (!mRidingTube || mTube == nullptr || mHero == nullptr || !mWorld)
        return;
    // The World may have deleted the tube (an explosion): the ride ends where it is.
    std::vector<InteractiveObject*> const& objects = mWorld->getObjects();
    // Compares pointers only and must stay ahead of the _tubePoint calls, which would read through
    // a deleted tube.
    if (std::find(objects.begin(), objects.end(), mTube) == objects.end()) {
        mTube = nullptr;
        if (mRideIsEntrance) {
            _endEntranceRide();
        } else {
            mRidingTube = false;
            mWorld->setHeroLayer(HL_FRONT_OF_OBJECTS);
            _pushLevelResultsScreen();
        }
        return;
    }
    mRideParam += dt * mRideSpeed;
    float const a = mRideForward ? mRideParam : 1.0f - mRideParam;
    Vector2 const p1 = _tubePoint(a);
    Vector2 const p2 = _tubePoint(a + 0.01f);
    float const quarter = 1.5707963f;
    mHero->setPosition(p1);
    // The second sample lies at a higher parameter, so on a reverse ride it is behind him and the
    // quarter turn changes sign. On a tube running along +x the angle is +90 degrees forward and
    // -90 degrees in reverse, so he keeps the same end foremost.
    mHero->setAngle(std::atan2(p2.y - p1.y, p2.x - p1.x) + (mRideForward ? quarter : -quarter));
    if (mRideIsEntrance && mRideParam >= 1.0f) {
        _endEntranceRide();
    } else if (!mRideIsEntrance && mRideParam >= 1.5f) {
        mRidingTube = false;
        mWorld->setHeroLayer(HL_FRONT_OF_OBJECTS);
        _pushLevelResultsScreen();
    }
}

// A finish event takes the first branch whose saved name matches. Names of one-time steps are
// cleared before the next step starts, so a later finish of the same animation cannot run that
// step twice.
void Screen_Game::_animationEventCallback(void* record)
{
    auto const* event = static_cast<Tavrin::AnimationEventCallbackParameters const*>(record);
    if (event == nullptr || event->animation == nullptr || mHero == nullptr)
        return;
    std::string const name = event->animation->getName();
    if (event->type == Tavrin::AET_FINISHED) {
        mIdleTapPlaying = false;
        if (!mFailAnimation.empty() && name == mFailAnimation) {
            mFailAnimationDone = true;
        } else if (!mWinAnimation.empty() && name == mWinAnimation) {
            mWinAnimation.clear();
            // The head direction follows from the win animation, so the random choice never stands
            // after a win.
            _animateVarno(false, name == "win_4_dive" ? AVHP_HEAD_DOWN : AVHP_HEAD_UP);
        } else if (!mLandAnimation.empty() && name == mLandAnimation) {
            mLandAnimation.clear();
            mIntroVoicePending = true;
        } else if (!mTalkInAnimation.empty() && name == mTalkInAnimation) {
            // The talk-in hands over to a loop, which has no end of its own; _stopTalkAnimation
            // replaces it.
            mHero->playAnimation(mTalkLoopAnimation, 0.0f, Tavrin::APM_LOOP, 0, true);
        } else if (!mRockExitAnimation.empty() && name == mRockExitAnimation) {
            mRockExitAnimation.clear();
            mRidingTube = false;
            _pushLevelResultsScreen();
        } else if (!mRockEnterAnimation.empty() && name == mRockEnterAnimation) {
            mRockEnterAnimation.clear();
            mRidingTube = false;
            _landHero();
        }
    } else if (event->type == Tavrin::AET_MARKER && !mWinAnimation.empty() && name == mWinAnimation) {
        // The door-opening marker is number 1 in these two win animations and number 0 in the
        // others.
        int const marker = name == "win_1_thumbs_up" || name == "win_2_salute" ? 1 : 0;
        if (event->value == marker)
            _openGoalDoors();
    }
}

void Screen_Game::_openGoalDoors()
{
    if (auto* portal = dynamic_cast<Portal*>(_firstPortal()))
        portal->openAllDoors();
}

// Flashes only the first door, and does nothing if there is no portal or it has no doors.
void Screen_Game::_flashGoalDoor(int flashes, bool silent)
{
    auto* portal = dynamic_cast<Portal*>(_firstPortal());
    if (portal == nullptr || portal->getDoors().empty() || portal->getDoors().front() == nullptr)
        return;
    portal->getDoors().front()->flashAllLights(Tavrin::Color(255, 32, 32, 255), Tavrin::Color(128, 0, 0, 255), flashes,
                                               silent);
}

} // namespace Varno

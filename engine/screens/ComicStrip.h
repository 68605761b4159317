// A motion comic: full-screen picture panels side by side, each framed by a
// camera that glides from a start to an end framing, with timed sounds, an
// optional shake, and an optional transition hiding the change to the next.
#pragma once

#include "engine/core/Noncopyable.h"
#include "engine/core/PropertyList.h"
#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/Texture.h"

#include <string>
#include <vector>

namespace Tavrin {

class Camera;
class CameraController;
class Transition;

class ComicStrip : private Utilities::noncopyable_::noncopyable {
public:
    ComicStrip();
    ~ComicStrip();

    void addPanel(SharedPtr<Texture> const& texture, PropertyList const& options);
    void addPanel(SharedPtr<Texture> const& texture);

    // False, changing nothing, once every panel has been entered.
    bool advancePanel();
    // False when the touch was ignored (a transition runs).
    bool handleTouch();
    // True once every panel has been entered and the last glide is over.
    bool update(float dt);
    void draw(SpriteBatch& batch);

    int mCurrentIndex; // panels entered so far; the one on show is mCurrentIndex - 1
    int mPanelCount;
    float mPanelTime; // seconds since the panel on show was entered

    // One entry per panel.
    std::vector<Vector2> mPositions; // world centre of the panel
    std::vector<Vector2> mSizes;
    std::vector<SharedPtr<Texture>> mTextures;
    std::vector<Rect> mStartRects; // offset from the panel position, view width and height
    std::vector<Rect> mEndRects;
    std::vector<float> mPrePauses; // seconds
    std::vector<float> mDurations; // seconds
    std::vector<float> mPostPauses; // seconds
    std::vector<int> mTransitionIds; // -1: none
    std::vector<float> mTransitionLengths; // seconds
    std::vector<int> mCameraShakes; // 0: none; cleared once the shake has run
    std::vector<float> mCameraShakeDelays; // seconds
    std::vector<int> mSoundCounts;

    // Every panel's sounds, panel after panel.
    std::vector<int> mSoundIds;
    std::vector<float> mSoundDelays; // seconds after the panel is entered

    int mSoundCursor; // next sound of the panel on show
    int mSoundOffset; // the panel on show's first entry in the sound lists

    Camera* mCamera;                     // owned
    CameraController* mCameraController; // owned
    Transition* mTransition;             // owned; null while none runs

private:
    // The transition to run when the panel on show is done, or -1. The last
    // panel has no next panel to hide, so it never runs one.
    int _transitionIdOnShow() const;
    // False, with a logged line, when the engine's factory knows no such id.
    bool _startTransition(int id, float length);
    // Absent or unreadable: the fallback; negative: 0.
    float _readSeconds(PropertyList const& options, std::string const& key, float fallback) const;
    // Absent, unreadable, non-finite or without a positive width and height: the fallback.
    Rect _readFraming(PropertyList const& options, std::string const& key, Rect const& fallback) const;

    // Set once the running transition has reported the cover, so the next
    // panel is entered once.
    bool mTransitionCovered;
};

} // namespace Tavrin

// One named frame animation of a sprite: frames cut from one texture atlas,
// played at a fixed rate once, looping or back and forth, with timed markers.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/Color.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"

#include <map>
#include <string>
#include <vector>

struct _xmlNode;

namespace Tavrin {

class SpriteAnimation : private Utilities::noncopyable_::noncopyable {
public:
    enum PlaybackMode {
        PM_ONCE = 0,
        PM_LOOP = 1,
        PM_PINGPONG = 2,
    };

    struct AnimationFrame {
        Vector2 offset; // sprite position to frame centre, before the sprite's scale
        Vector2 size;   // drawn size before the sprite's scale
        float angle;    // radians, added to the sprite's angle
        Color color;    // multiplied with the sprite's tint
        // Its texture-coordinate rectangle selects the region of the atlas.
        SharedPtr<Texture> texture;
    };

    // A frame as the file gives it, kept until the atlas has loaded.
    struct FrameImport {
        std::string path; // texture base path followed by the frame name
        Vector2 offset;
        Vector2 scale;
        float angle; // radians
        Color color;
    };

    struct AnimationMarker {
        int id;
    };

    typedef std::map<float, AnimationMarker> MarkerMap;

    SpriteAnimation();
    // A ready one-frame animation showing the whole texture at that size; the
    // two middle vectors are not used.
    SpriteAnimation(std::string const& name, SharedPtr<Texture> texture, Vector2 const& unused1,
                    Vector2 const& unused2, Vector2 const& size);
    ~SpriteAnimation();

    // The frames exist only once the atlas has answered; the loaded callback
    // then receives a SpriteAnimation** pointing at this animation.
    void loadFromXML(_xmlNode* element, SharedPtr<Callback> loaded);
    void _loadedAtlas(void* parameters);

    // Returns the step's AnimationEventType (0 for none); a marker's id goes
    // to eventData.
    int update(float dt, int& eventData);

    void play();
    void play(float startTime);
    void play(float startTime, PlaybackMode mode, int loops);
    void pause();
    void stop();

    // Where and how the current frame is drawn for a node at that world
    // position, angle (radians) and scale. Writes nothing without frames.
    void projectCurrentFrame(Vector2 const& position, float angle, Vector2 const& scale, Vector2& outPosition,
                             float& outAngle, Vector2& outSize, Rect& outTextureRect, bool screenSpace);
    Vector2 getFrameSize();
    std::string const& getName() const { return mName; }
    // What the current frame is drawn from: the atlas, or the frame's own
    // texture when it is not a region of the atlas (a placeholder).
    SharedPtr<Texture> _drawTexture();

    void addMarkerEvent(float time, int id);
    void clearMarkerEvents();

    static PlaybackMode _parsePlaybackMode(std::string const& text);

    std::string mName;
    bool mPlaying;
    PlaybackMode mPlaybackMode;
    float mFPS;
    std::vector<AnimationFrame> mFrames;
    int mCurrentFrame;
    float mTime;      // seconds
    int mDirection;   // +1 forwards, -1 backwards in ping-pong
    float mSpeed;     // factor on the time step
    float mDuration;  // seconds; 0 when there is nothing to play through
    // Carried and reset, but playback does not consult them.
    int mLoopCount;
    int mLoopsLeft;
    SharedPtr<Texture> mTexture; // the atlas every frame is a region of
    MarkerMap mMarkers;          // by time in seconds
    MarkerMap::iterator mNextMarker;
    std::vector<FrameImport> mFrameImports;
    SharedPtr<Callback> mLoadedCallback;

private:
    // The frame shown at that time, within the frame list.
    int _frameAtTime(float time) const;
    int _clampFrame(float frame) const;
};

} // namespace Tavrin

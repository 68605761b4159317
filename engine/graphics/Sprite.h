// The engine's animated picture: a drawable node holding named frame
// animations, one of them current, which it steps, reports and draws.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/Color.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/DrawableNode.h"
#include "engine/graphics/SpriteAnimation.h"
#include "engine/graphics/Texture.h"

#include <map>
#include <string>

struct _xmlNode;

namespace Tavrin {

class SpriteBatch;

// Pending loads call back into this sprite, so it is never copied.
class Sprite : public DrawableNode, private Utilities::noncopyable_::noncopyable {
public:
    // What the animation event callback receives; valid only during the call.
    struct AnimationEventCallbackParameters {
        Sprite* sprite;
        SharedPtr<SpriteAnimation> animation; // the current animation
        int event;                            // an AnimationEventType
        int data;                             // the marker id for a marker, else -1
    };

    Sprite(std::string const& name, Vector2 position, float angle, Vector2 scale, int groupID);
    // One frame showing the whole texture at that size, current but not playing.
    Sprite(std::string const& name, SharedPtr<Texture> texture, Vector2 position, Vector2 size, float angle,
           std::string animationName, int groupID);
    // The same; the two extra vectors are not used.
    Sprite(std::string const& name, SharedPtr<Texture> texture, Vector2 position, Vector2 size, float angle,
           Vector2 unused1, Vector2 unused2, std::string animationName, int groupID);
    ~Sprite() override;

    // The loaded callback receives a Sprite** once every animation of the file
    // is built, also when the file is missing or unusable (then with none).
    void loadFromXML(std::string const& path, SharedPtr<Callback> loaded);
    void loadAnimationsFromXML(std::string const& path);

    // Replaces an animation of the same name; the first one stored becomes current.
    SharedPtr<SpriteAnimation> addAnimation(SharedPtr<SpriteAnimation> animation);
    SharedPtr<SpriteAnimation> getAnimation(std::string const& name);
    // Makes it current without stopping or rewinding anything.
    SharedPtr<SpriteAnimation> setAnimation(std::string const& name);
    SharedPtr<SpriteAnimation> playAnimation(std::string const& name, float startTime,
                                             SpriteAnimation::PlaybackMode mode, int loops);
    SharedPtr<SpriteAnimation> playAnimation(std::string const& name, float startTime);
    SharedPtr<SpriteAnimation> playAnimation(std::string const& name);
    // A removed current animation stays current until another is set.
    void removeAnimation(std::string const& name);

    SharedPtr<SpriteAnimation> const& getCurrentAnimation() const { return mCurrentAnimation; }
    bool isVisible() const { return mVisible; }
    void setVisible(bool visible) { mVisible = visible; }
    // Multiplied with every frame's colour when drawn.
    Color const& getTint() const { return mTint; }
    void setTint(Color const& tint) { mTint = tint; }
    // Receives an AnimationEventCallbackParameters* for each reported event.
    void setAnimationEventCallback(SharedPtr<Callback> const& callback) { mAnimationEventCallback = callback; }

    void update(float dt);
    void draw(SpriteBatch* batch) override;

    void _animationFileRead(void* parameters);
    void _loadAnimation(_xmlNode* element);
    void _animationLoaded(void* parameters);

    std::map<std::string, SharedPtr<SpriteAnimation>> mAnimations;
    SharedPtr<SpriteAnimation> mCurrentAnimation;
    int mPendingLoads;
    SharedPtr<Callback> mLoadedCallback;
    // Set directly by the sprite's owners.
    bool mVisible;
    bool mScreenSpace; // mirrors the frames' own angles, for y-down drawing
    Color mTint;
    SharedPtr<Callback> mAnimationEventCallback;

private:
    void _reportEvent(int event, int data);
    // Counts one load as done; the last one tells the loaded callback.
    void _finishLoad();
};

} // namespace Tavrin

// Animations built in memory for the sprite tests: a stand-in texture that
// needs no GL, and animations of a few such frames at a given rate.
#pragma once

#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/SpriteAnimation.h"
#include "engine/graphics/Texture.h"

#include <string>

namespace TestSupport {

// Holds a made-up GL name, so a sprite batch records quads for it.
class StandInTexture : public Tavrin::Texture {
public:
    StandInTexture(std::string const& name, int32_t glName, Tavrin::Vector2 minUV, Tavrin::Vector2 maxUV,
                   Tavrin::Vector2 size)
        : Texture(name, TT_TEXTURE2D)
    {
        mGLName = glName;
        mMinUV = minUV;
        mMaxUV = maxUV;
        mContentSize = size;
    }
};

inline Tavrin::SharedPtr<Tavrin::Texture> standInTexture(std::string const& name = "/stand-in.png",
                                                        int32_t glName = 7)
{
    return Tavrin::static_pointer_cast<Tavrin::Texture>(Tavrin::SharedPtr<StandInTexture>(new StandInTexture(
        name, glName, Tavrin::Vector2(0.0f, 0.0f), Tavrin::Vector2(1.0f, 1.0f), Tavrin::Vector2(2.0f, 2.0f))));
}

// count white 2x2 frames over one stand-in texture, timed as a loaded file is.
inline Tavrin::SharedPtr<Tavrin::SpriteAnimation> framedAnimation(std::string const& name, int count, float fps,
                                                                  Tavrin::SpriteAnimation::PlaybackMode mode)
{
    Tavrin::SharedPtr<Tavrin::SpriteAnimation> animation(new Tavrin::SpriteAnimation());
    animation->mName = name;
    animation->mTexture = standInTexture();
    for (int i = 0; i < count; ++i) {
        Tavrin::SpriteAnimation::AnimationFrame frame;
        frame.offset = Tavrin::Vector2(0.0f, 0.0f);
        frame.size = Tavrin::Vector2(2.0f, 2.0f);
        frame.angle = 0.0f;
        frame.color = Tavrin::Color::White;
        frame.texture = animation->mTexture;
        animation->mFrames.push_back(frame);
    }
    animation->mFPS = fps;
    animation->mDuration = float(count) / fps;
    animation->mPlaybackMode = mode;
    return animation;
}

} // namespace TestSupport

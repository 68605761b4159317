// Sprite files: every "Animation" element read through the file manager as a
// sprite loads them, then the one named "fuzz" played and its frame projected.
#include "FuzzFileSource.h"

#include "engine/core/Callback.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"

namespace {

void spriteLoaded(void*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource::instance().serve("/Sprites/fuzz.xml", data, size);
    Tavrin::Sprite sprite("fuzz", Tavrin::Vector2(0, 0), 0.0f, Tavrin::Vector2(1, 1), 0);
    sprite.loadFromXML("/Sprites/fuzz.xml", Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&spriteLoaded)));
    Tavrin::SharedPtr<Tavrin::SpriteAnimation> animation = sprite.playAnimation("fuzz", 0.05f);
    for (int i = 0; i < 5; ++i)
        sprite.update(0.3f);
    if (!animation.isNull()) {
        Tavrin::Vector2 position;
        Tavrin::Vector2 frameSize;
        Tavrin::Rect textureRect;
        float angle = 0.0f;
        animation->projectCurrentFrame(Tavrin::Vector2(1, 2), 0.5f, Tavrin::Vector2(2, 2), position, angle, frameSize,
                                       textureRect, true);
    }
    return 0;
}

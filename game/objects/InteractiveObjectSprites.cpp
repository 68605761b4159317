// A level object's sprites: adding and deleting them, looking them up by
// index, their size in the world, and the ones a touch plays.
#include "game/objects/InteractiveObject.h"

#include "engine/core/Logger.h"
#include "engine/graphics/Sprite.h"
#include "game/objects/InteractiveObjectInternal.h"

#include <algorithm>

namespace Varno {

using Tavrin::Vector2;
using namespace detail::objects;

// ---------------------------------------------------------------- sprites

void InteractiveObject::addSprite(Tavrin::Sprite* sprite, Vector2 const& position, float angle, Vector2 const& scale,
                                  bool foreground, DrawLayer layer)
{
    // A null sprite takes no slot, so the indices of the sprites added after it are one lower than
    // the caller's own count would suggest.
    if (sprite == nullptr)
        return;
    // The transform is local to the object. The order of calls fixes the sprite's index in its
    // list, which pumps and touch sprites refer to.
    sprite->setLocalPosition(position);
    sprite->setLocalAngle(angle);
    sprite->setLocalScale(scale);
    SpriteInfo info;
    info.sprite = sprite;
    info.layer = layer;
    (foreground ? mSprites : mBackgroundSprites).push_back(info);
    addChild(sprite);
}

// Deletes the sprites themselves, including those that _applyPumps hung below a pivot, since they
// stay in these lists. Clearing each list afterwards leaves no pointers to deleted sprites in it.
void InteractiveObject::removeAllSprites()
{
    for (std::vector<SpriteInfo>* list : {&mBackgroundSprites, &mSprites}) {
        for (size_t i = list->size(); i-- > 0;)
            delete (*list)[i].sprite; // the node unlinks itself from its parent
        list->clear();
    }
}

void InteractiveObject::_logBadSpriteIndex(int index, size_t size)
{
    // One warning per object, whichever list or method found the bad index; later ones stay
    // silent.
    if (mBadSpriteIndexLogged)
        return;
    mBadSpriteIndexLogged = true;
    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                           "InteractiveObject '%s': sprite index %d is outside its %d sprites; taken as none", getName(),
                           index, int(size));
}

// Covers the foreground list only. Callers must be ready for null, which is also the answer for
// index 0 of an object without sprites.
Tavrin::Sprite* InteractiveObject::getSpriteAt(int index)
{
    if (index < 0 || size_t(index) >= mSprites.size()) {
        _logBadSpriteIndex(index, mSprites.size());
        return nullptr;
    }
    return mSprites[size_t(index)].sprite;
}

Tavrin::Sprite* InteractiveObject::getBackgroundSpriteAt(int index)
{
    if (index < 0 || size_t(index) >= mBackgroundSprites.size()) {
        _logBadSpriteIndex(index, mBackgroundSprites.size());
        return nullptr;
    }
    return mBackgroundSprites[size_t(index)].sprite;
}

// An index out of range gives DL_BACK without a warning: the method is const and cannot set the
// logged flag.
InteractiveObject::DrawLayer InteractiveObject::getSpriteLayer(int index) const
{
    return index >= 0 && size_t(index) < mSprites.size() ? mSprites[size_t(index)].layer : DL_BACK;
}

// The index counts the pumps accepted in that list, not the sprites and not the entries of
// PumpIndices.
Tavrin::Node* InteractiveObject::getPumpPivot(int index, bool background) const
{
    std::vector<PumpInfo> const& list = background ? mBackgroundPumps : mPumps;
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].pivot : nullptr;
}

Vector2 InteractiveObject::getSpriteWorldSizeAt(int index)
{
    Tavrin::Sprite* sprite = nullptr;
    // The background list is asked first and hides the foreground one for the indices they share.
    // With three background and five foreground sprites, index 2 is a background sprite and index
    // 3 is the fourth foreground sprite.
    if (index >= 0 && size_t(index) < mBackgroundSprites.size())
        sprite = mBackgroundSprites[size_t(index)].sprite;
    else if (index >= 0 && size_t(index) < mSprites.size())
        sprite = mSprites[size_t(index)].sprite;
    if (sprite == nullptr) {
        // The larger list decides whether an index could be found at all, so its size is the one
        // reported.
        _logBadSpriteIndex(index, std::max(mSprites.size(), mBackgroundSprites.size()));
        return Vector2(0.0f, 0.0f);
    }
    // A frame of 64 by 32 at world scale (0.5, 2) gives a size of 32 by 64.
    Vector2 const frame = frameSize(sprite);
    Vector2 const scale = sprite->getWorldScale();
    return Vector2(frame.x * scale.x, frame.y * scale.y);
}

void InteractiveObject::_playTouchSprites(char const* animation)
{
    for (int index : mTouchSprites) {
        // The indices come straight from the properties, so they are checked here. Those that do
        // not fit the foreground list are passed over without a warning.
        if (index >= 0 && size_t(index) < mSprites.size())
            mSprites[size_t(index)].sprite->playAnimation(animation);
    }
}

} // namespace Varno

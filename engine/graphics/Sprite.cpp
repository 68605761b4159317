// Sprites: the sprite file's animations, playing them by name, forwarding
// their events and queueing the current frame into a sprite batch.
#include "engine/graphics/Sprite.h"

#include "engine/graphics/AnimationEventType.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "engine/core/XMLDocument.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/VertexColorBlendMode.h"

#include <libxml/tree.h>
#include <libxml/xmlstring.h>

namespace Tavrin {

namespace {

// The type is tested first because libxml2 also lists text and comments, such as the white space
// between elements, among the children.
bool isAnimationElement(xmlNode const* node)
{
    return node->type == XML_ELEMENT_NODE
           && xmlStrcmp(node->name, reinterpret_cast<xmlChar const*>("Animation")) == 0;
}

// tint / 255 * colour / 255 * 255, truncated; in integers so that a white
// tint gives the colour back exactly.
uint8_t modulate(uint8_t tint, uint8_t colour) { return uint8_t(unsigned(tint) * unsigned(colour) / 255u); }

} // namespace

Sprite::Sprite(std::string const& name, Vector2 position, float angle, Vector2 scale, int groupID)
    : DrawableNode(name, groupID), mPendingLoads(0), mVisible(true), mScreenSpace(false), mTint(Color::White)
{
    setLocalPosition(position);
    setLocalScale(scale);
    setLocalAngle(angle);
}

// The new animation is the first one stored, so addAnimation makes it current. Its playing flag
// starts out false, so update leaves it alone until something plays it.
Sprite::Sprite(std::string const& name, SharedPtr<Texture> texture, Vector2 position, Vector2 size, float angle,
               std::string animationName, int groupID)
    : Sprite(name, position, angle, Vector2(1.0f, 1.0f), groupID)
{
    addAnimation(SharedPtr<SpriteAnimation>(
        new SpriteAnimation(animationName, texture, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), size)));
}

Sprite::Sprite(std::string const& name, SharedPtr<Texture> texture, Vector2 position, Vector2 size, float angle,
               Vector2, Vector2, std::string animationName, int groupID)
    : Sprite(name, texture, position, size, angle, animationName, groupID)
{
}

Sprite::~Sprite() {}

void Sprite::loadFromXML(std::string const& path, SharedPtr<Callback> loaded)
{
    // The callback and the count are set before the read is requested, so an answer arriving
    // inside the call finds both ready. For a file with three animations the count goes from 2 to
    // 5; the three animations, the file read and this call each take one off, in whatever order
    // they end, and the one that reaches 0 reports.
    mLoadedCallback = loaded;
    // One count for this call and one for the file read, so a read that
    // completes later cannot be overtaken by the end of this call.
    mPendingLoads = 2;
    loadAnimationsFromXML(path);
    _finishLoad();
}

void Sprite::loadAnimationsFromXML(std::string const& path)
{
    // The callback is bound to this sprite's address, so the sprite has to stay alive until the
    // read has been answered.
    SharedPtr<Callback> read = static_pointer_cast<Callback>(
        SharedPtr<MemberCallback<Sprite>>(new MemberCallback<Sprite>(this, &Sprite::_animationFileRead)));
    FileManager::getInstancePtr()->readFile(path, read, PropertyList(), FileManager::PLATFORM_TAGGED_FIRST);
}

void Sprite::_animationFileRead(void* parameters)
{
    auto* record = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    if (record == nullptr || record->buffer == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Sprite '%s': sprite file '%s' not found; no animations", getName(),
                       record != nullptr ? record->path.c_str() : "");
    } else {
        XMLDocument document(record->buffer, record->length, "Sprite");
        // The buffer is released here, by the receiver of the read, and the record's pointer is
        // cleared so that it does not dangle. The document is still walked below, so its tree must
        // not depend on the buffer.
        delete[] record->buffer;
        record->buffer = nullptr;
        if (document.mRootNode == nullptr) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Sprite '%s': '%s' is not a \"Sprite\" document; no animations", getName(),
                           record->path.c_str());
        } else {
            xmlNode* root = document.mRootNode;
            int count = 0;
            // A first pass counts the animations so that all of them are pending before the first
            // can finish. Starting them in the same pass would let the count change under way.
            for (xmlNode* child = root->children; child != nullptr; child = child->next)
                count += isAnimationElement(child) ? 1 : 0;
            mPendingLoads += count;
            for (xmlNode* child = root->children; child != nullptr; child = child->next) {
                if (isAnimationElement(child))
                    _loadAnimation(child);
            }
        }
    }
    // The file read's own count.
    _finishLoad();
}

void Sprite::_loadAnimation(_xmlNode* element)
{
    SharedPtr<Callback> loaded = static_pointer_cast<Callback>(
        SharedPtr<MemberCallback<Sprite>>(new MemberCallback<Sprite>(this, &Sprite::_animationLoaded)));
    // Nothing owns the new animation while it loads. It comes back through _animationLoaded, which
    // puts it under a shared pointer, so its callback has to run for it to be kept.
    SpriteAnimation* animation = new SpriteAnimation();
    animation->loadFromXML(element, loaded);
}

void Sprite::_animationLoaded(void* parameters)
{
    // The argument is the address of a pointer to the animation, as SpriteAnimation passes it when
    // its frames are built.
    SpriteAnimation* animation = parameters != nullptr ? *static_cast<SpriteAnimation**>(parameters) : nullptr;
    if (animation != nullptr)
        addAnimation(SharedPtr<SpriteAnimation>(animation));
    // Counted down even when no animation came, so that one bad entry does not hold back the
    // sprite's loaded callback.
    _finishLoad();
}

void Sprite::_finishLoad()
{
    --mPendingLoads;
    if (mPendingLoads != 0 || mLoadedCallback.isNull())
        return;
    // The receiver gets the address of this local variable, which is good just for the length of
    // the call. It should copy the pointer, not keep the address.
    Sprite* self = this;
    mLoadedCallback->invoke(&self);
}

SharedPtr<SpriteAnimation> Sprite::addAnimation(SharedPtr<SpriteAnimation> animation)
{
    if (animation.isNull())
        return animation;
    // The name is read once, as the key; renaming an animation afterwards does not move it in the
    // map.
    mAnimations[animation->mName] = animation;
    // The size is tested after storing. Replacing the sole animation by one of the same name
    // leaves the size at 1, so the replacement becomes current too.
    if (mAnimations.size() == 1)
        mCurrentAnimation = animation;
    return animation;
}

SharedPtr<SpriteAnimation> Sprite::getAnimation(std::string const& name)
{
    // Looked up with find because operator[] would insert an empty entry for an unknown name,
    // which would also upset the size test in addAnimation.
    auto found = mAnimations.find(name);
    return found != mAnimations.end() ? found->second : SharedPtr<SpriteAnimation>();
}

SharedPtr<SpriteAnimation> Sprite::setAnimation(std::string const& name)
{
    SharedPtr<SpriteAnimation> animation = getAnimation(name);
    // An unknown name leaves the current animation as it was, and the null result lets
    // playAnimation give up without starting or reporting anything.
    if (animation.isNull()) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Sprite '%s' has no animation '%s'", getName(), name.c_str());
        return animation;
    }
    mCurrentAnimation = animation;
    return animation;
}

SharedPtr<SpriteAnimation> Sprite::playAnimation(std::string const& name, float startTime,
                                                 SpriteAnimation::PlaybackMode mode, int loops)
{
    SharedPtr<SpriteAnimation> animation = setAnimation(name);
    if (animation.isNull())
        return animation;
    animation->play(startTime, mode, loops);
    // Reported after play, so the receiver sees the animation already at its start time and may
    // switch to another one.
    _reportEvent(AET_PLAY, -1);
    return animation;
}

SharedPtr<SpriteAnimation> Sprite::playAnimation(std::string const& name, float startTime)
{
    SharedPtr<SpriteAnimation> animation = setAnimation(name);
    if (animation.isNull())
        return animation;
    animation->play(startTime);
    _reportEvent(AET_PLAY, -1);
    return animation;
}

SharedPtr<SpriteAnimation> Sprite::playAnimation(std::string const& name) { return playAnimation(name, 0.0f); }

void Sprite::removeAnimation(std::string const& name) { mAnimations.erase(name); }

void Sprite::update(float dt)
{
    if (mCurrentAnimation.isNull())
        return;
    // Stays -1 unless the animation reports a marker, which is the one case that writes an id
    // here.
    int data = -1;
    int const event = mCurrentAnimation->update(dt, data);
    if (event == AET_STOP || event == AET_LOOPED || event == AET_MARKER)
        _reportEvent(event, data);
}

void Sprite::draw(SpriteBatch* batch)
{
    // An animation without frames has to be turned away here, because the colour lookup below
    // falls back to frame 0.
    if (batch == nullptr || !mVisible || mCurrentAnimation.isNull() || mCurrentAnimation->mFrames.empty())
        return;
    Vector2 centre;
    float angle = 0.0f;
    Vector2 size;
    Rect textureRect;
    mCurrentAnimation->projectCurrentFrame(getWorldPosition(), getWorldAngle(), getWorldScale(), centre, angle, size,
                                           textureRect, mScreenSpace);
    std::vector<SpriteAnimation::AnimationFrame> const& frames = mCurrentAnimation->mFrames;
    // The cast turns a negative frame number into a huge one, so a single comparison sends both
    // too low and too high an index to frame 0.
    size_t const index = size_t(mCurrentAnimation->mCurrentFrame);
    Color const& frame = frames[index < frames.size() ? index : 0].color;
    // Each channel is scaled on its own, alpha included: a tint of 128 over a frame value of 200
    // gives 25600 / 255, truncated to 100.
    Color const colour(modulate(mTint.r, frame.r), modulate(mTint.g, frame.g), modulate(mTint.b, frame.b),
                       modulate(mTint.a, frame.a));
    batch->drawQuad(mLayer, mCurrentAnimation->_drawTexture(), centre, angle, size, textureRect, colour,
                    VCBM_MODULATE);
}

void Sprite::_reportEvent(int event, int data)
{
    if (mAnimationEventCallback.isNull())
        return;
    // The record holds its own share of the current animation, so that animation survives the call
    // even if the receiver sets or removes animations.
    AnimationEventCallbackParameters record = {this, mCurrentAnimation, event, data};
    // Held for the call: the receiver may replace the sprite's callback.
    SharedPtr<Callback> callback = mAnimationEventCallback;
    callback->invoke(&record);
}

} // namespace Tavrin

// Sprite frame animations: reading the "Animation" element, building the
// frames from the atlas, stepping time and marker events, projecting frames.
#include "engine/graphics/SpriteAnimation.h"

#include "engine/graphics/AnimationEventType.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/StringHelper.h"
#include "engine/core/XML.h"
#include "engine/graphics/Subtexture.h"
#include "engine/graphics/TextureManager.h"

#include <libxml/tree.h>
#include <libxml/xmlstring.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Tavrin {

namespace {

float const DEGREES_TO_RADIANS = 0.017453292f;
// Added to the angle of frames whose texture has flag bit 1 set.
float const QUARTER_TURN = 1.5707964f;
// How close below a whole frame number a start time may land and still
// count as that frame, so 3 frames of 1/8 s start on frame 3.
float const FRAME_SNAP = 0.001f;
// Frames one animation may hold, repeats included: a minute of frames at 60
// per second with room to spare, far below what one "repeat" could ask for.
size_t const MAX_FRAMES = 4096;
// Beyond these a value is damage, not design: a faster rate than any frame
// can show, a frame placed or scaled far off any screen (where the batch's
// vertices would turn infinite and take the whole draw with them).
float const MAX_FPS = 1000.0f;
// Compared with each component's magnitude as read from the file, before the sprite's own scale is
// applied.
float const MAX_OFFSET = 100000.0f;
float const MAX_SCALE = 1000.0f;

std::string textOr(xmlNode* node, char const* name)
{
    std::string text;
    XML::readAttribute(node, name, text);
    return text;
}

// A missing attribute, or one that is not a number, reads as 0.
float floatOr0(xmlNode* node, char const* name)
{
    float value = 0.0f;
    std::string text;
    // Only a result of 1 means a number was read; empty text gives EOF and other text 0. Trailing
    // characters are ignored, so "12x" reads as 12.
    if (XML::readAttribute(node, name, text) && std::sscanf(text.c_str(), "%f", &value) != 1)
        value = 0.0f;
    return value;
}

int intOr0(xmlNode* node, char const* name)
{
    int value = 0;
    std::string text;
    if (XML::readAttribute(node, name, text) && std::sscanf(text.c_str(), "%d", &value) != 1)
        value = 0;
    return value;
}

// False means the attribute is missing and value is untouched, so the caller's default stands. An
// attribute that is present replaces both components, with 0 for what cannot be read: "5" gives
// (5, 0).
bool readPair(xmlNode* node, char const* name, Vector2& value)
{
    std::string text;
    if (!XML::readAttribute(node, name, text))
        return false;
    float x = 0.0f, y = 0.0f;
    int const read = std::sscanf(text.c_str(), "%f %f", &x, &y);
    value = Vector2(read >= 1 ? x : 0.0f, read >= 2 ? y : 0.0f);
    return true;
}

// The product truncated, keeping its low 8 bits: factors above 1 wrap. A
// product no integer can hold gives 0 rather than an undefined conversion.
uint8_t scaledByte(uint8_t byte, float factor)
{
    double const product = double(byte) * double(factor);
    if (!std::isfinite(product) || std::fabs(product) >= 2147483648.0)
        return 0;
    // For example 255 * 0.5 = 127.5 gives 127, while 200 * 1.5 = 300 wraps to 44.
    return uint8_t(static_cast<long long>(product) & 0xFF);
}

bool withinMagnitude(Vector2 const& value, float limit)
{
    return std::isfinite(value.x) && std::isfinite(value.y) && std::fabs(value.x) <= limit && std::fabs(value.y) <= limit;
}

// A rate past the limit (an infinite one among them) would give frame
// indices no int holds; one that is not positive is dealt with once the
// frames are built.
float readFPS(xmlNode* element, std::string const& animation)
{
    float const fps = floatOr0(element, "fps");
    // The negated test also lets NaN through, which _loadedAtlas catches along with rates of 0 or
    // less.
    if (!(fps > MAX_FPS))
        return fps;
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SpriteAnimation '%s': fps \"%s\" is above %g; %g is used",
                   animation.c_str(), textOr(element, "fps").c_str(), double(MAX_FPS), double(MAX_FPS));
    return MAX_FPS;
}

// Any whole number from -1 (loop without end) up; text that is no number reads as 0.
int readLoopCount(xmlNode* element, std::string const& animation)
{
    std::string const text = textOr(element, "loopCount");
    char* end = nullptr;
    // strtoll reports an overflow through errno but does not clear it on success, so an old error
    // would be mistaken for one of this call.
    errno = 0;
    // Parsed wider than int so that a value such as 3000000000 is seen as too large instead of
    // being cut down to some other count.
    long long const count = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str())
        return 0;
    if (errno == 0 && count >= -1 && count <= std::numeric_limits<int>::max())
        return int(count);
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SpriteAnimation '%s': loopCount \"%s\" is not from -1 to %d; -1 is used",
                   animation.c_str(), text.c_str(), std::numeric_limits<int>::max());
    return -1;
}

void refusePair(char const* attribute, std::string const& animation, std::string const& frame, xmlNode* node,
                Vector2& value, Vector2 const& fallback)
{
    // The message quotes the attribute's own text, read again from the node, because the parsed
    // pair no longer shows what was written.
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SpriteAnimation '%s': frame '%s' %s \"%s\" is out of range; %g %g is used",
                   animation.c_str(), frame.c_str(), attribute, textOr(node, attribute).c_str(), double(fallback.x),
                   double(fallback.y));
    value = fallback;
}

bool isElement(xmlNode const* node, char const* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<xmlChar const*>(name)) == 0;
}

bool isRegionOf(Texture const& frame, SharedPtr<Texture> const& atlas)
{
    // The type has to be checked before the cast to Subtexture below. The atlas is then matched by
    // file name, not by address.
    if (atlas.isNull() || frame.mTextureType != Texture::TT_SUBTEXTURE)
        return false;
    return static_cast<Subtexture const&>(frame).parentFileName == atlas->getFileName();
}

} // namespace

SpriteAnimation::SpriteAnimation()
    : mName("NO_NAME"), mPlaying(false), mPlaybackMode(PM_LOOP), mFPS(1.0f), mCurrentFrame(0), mTime(0.0f),
      mDirection(1), mSpeed(1.0f), mDuration(0.0f), mLoopCount(-1), mLoopsLeft(-1)
{
    // Set in the body because the iterator must belong to this object's own map. With no markers,
    // end means that none is due.
    mNextMarker = mMarkers.end();
}

// The duration stays 0, so update returns early and the single frame holds even while playing. The
// two unnamed vectors have no effect.
SpriteAnimation::SpriteAnimation(std::string const& name, SharedPtr<Texture> texture, Vector2 const&,
                                 Vector2 const&, Vector2 const& size)
    : SpriteAnimation()
{
    mName = name;
    mTexture = texture;
    AnimationFrame frame;
    frame.offset = Vector2(0.0f, 0.0f);
    frame.size = size;
    frame.angle = 0.0f;
    frame.color = Color::White;
    frame.texture = texture;
    mFrames.push_back(frame);
}

SpriteAnimation::~SpriteAnimation() {}

// Loading takes two stages. This one reads the attributes and collects one import per frame; the
// textures, and with them the frame sizes, are filled in by _loadedAtlas once the atlas has been
// answered.
void SpriteAnimation::loadFromXML(_xmlNode* element, SharedPtr<Callback> loaded)
{
    mLoadedCallback = loaded;
    if (element == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "SpriteAnimation: no \"Animation\" element to load");
        return;
    }
    mName = textOr(element, "name");
    mPlaybackMode = _parsePlaybackMode(textOr(element, "playbackMode"));
    mFPS = readFPS(element, mName);
    mLoopCount = readLoopCount(element, mName);
    mLoopsLeft = mLoopCount;
    std::string const basePath = textOr(element, "textureBasePath");

    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (!isElement(child, "Frame"))
            continue;
        FrameImport import;
        import.path = basePath + textOr(child, "name");
        import.offset = Vector2(0.0f, 0.0f);
        // The range is tested just for an attribute that is present, as the default set beforehand
        // is within it. The same holds for the scale below.
        if (readPair(child, "offset", import.offset) && !withinMagnitude(import.offset, MAX_OFFSET))
            refusePair("offset", mName, import.path, child, import.offset, Vector2(0.0f, 0.0f));
        import.scale = Vector2(1.0f, 1.0f);
        if (readPair(child, "scale", import.scale) && !withinMagnitude(import.scale, MAX_SCALE))
            refusePair("scale", mName, import.path, child, import.scale, Vector2(1.0f, 1.0f));
        std::string text;
        // Degrees win when both angle attributes are present: angleDeg 90 becomes about 1.5708 and
        // angleRad is not read.
        if (XML::readAttribute(child, "angleDeg", text))
            import.angle = floatOr0(child, "angleDeg") * DEGREES_TO_RADIANS;
        else
            import.angle = floatOr0(child, "angleRad");
        // sscanf accepts words such as "nan" and "inf" as floats, so a successful read does not
        // yet mean a usable angle.
        if (!std::isfinite(import.angle)) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SpriteAnimation '%s': frame '%s' angle is not a number; 0 is used",
                           mName.c_str(), import.path.c_str());
            import.angle = 0.0f;
        }
        import.color = Color::White;
        if (XML::readAttribute(child, "color", text))
            import.color = Color::parseColorFromString(text);
        if (XML::readAttribute(child, "alphaPercent", text)) {
            // Applied to all four channels after the colour is parsed, and used as a plain factor:
            // 0.5 turns white into 127 in each channel, alpha too.
            float const factor = floatOr0(child, "alphaPercent");
            import.color = Color(scaledByte(import.color.r, factor), scaledByte(import.color.g, factor),
                                 scaledByte(import.color.b, factor), scaledByte(import.color.a, factor));
        }
        // Counts the extra copies: 0 or a missing attribute gives one frame, 2 gives three, and a
        // negative number gives none.
        int const repeat = intOr0(child, "repeat");
        // Compares with the room left so that repeat + 1 is never formed and cannot overflow. With
        // 4090 frames held there is room for 6, so repeat 5 fits and repeat 6 is skipped. The
        // subtraction cannot wrap, since this test keeps the list within the limit.
        if (repeat >= 0 && size_t(repeat) >= MAX_FRAMES - mFrameImports.size()) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR,
                           "SpriteAnimation '%s': frame '%s' repeated %d times would pass %zu frames; skipped", mName.c_str(),
                           import.path.c_str(), repeat, MAX_FRAMES);
            continue;
        }
        for (int copy = 0; copy <= repeat; ++copy)
            mFrameImports.push_back(import);
    }

    // Bound to this object's address, so the animation has to live until the atlas has been
    // answered.
    SharedPtr<Callback> atlasLoaded = static_pointer_cast<Callback>(SharedPtr<MemberCallback<SpriteAnimation>>(
        new MemberCallback<SpriteAnimation>(this, &SpriteAnimation::_loadedAtlas)));
    // Requested after the loop, so that even an answer given inside this call finds the imports
    // complete.
    TextureManager::getInstancePtr()->loadTextureAtlas(textOr(element, "atlas"), atlasLoaded);
}

void SpriteAnimation::_loadedAtlas(void* parameters)
{
    auto* record = static_cast<TextureManager::AtlasLoadedCallbackParameters*>(parameters);
    if (record != nullptr)
        mTexture = record->texture;
    if (mTexture.isNull())
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR,
                       "SpriteAnimation '%s': atlas '%s' could not be loaded; its frames show the placeholder",
                       mName.c_str(), record != nullptr ? record->atlasName.c_str() : "");

    TextureManager* textures = TextureManager::getInstancePtr();
    for (FrameImport const& import : mFrameImports) {
        SharedPtr<Texture> texture =
            textures->getTexture(import.path, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED_FIRST, false);
        // Checked per frame just when there is an atlas; without one the single message above
        // stands for all the frames.
        if (!mTexture.isNull() && !isRegionOf(*texture, mTexture))
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR,
                           "SpriteAnimation '%s': frame '%s' is not in atlas '%s'; it shows the placeholder",
                           mName.c_str(), import.path.c_str(), mTexture->getFileName().c_str());
        AnimationFrame frame;
        frame.offset = import.offset;
        // Flag bit 2 adds the texture's own offset. It goes in as stored, without the import's
        // scale, which affects the size alone.
        if ((texture->mFlags & 2u) != 0)
            frame.offset += texture->mOffset;
        frame.angle = import.angle;
        if ((texture->mFlags & 1u) != 0)
            frame.angle += QUARTER_TURN;
        frame.size = texture->mContentSize * import.scale;
        frame.color = import.color;
        frame.texture = texture;
        mFrames.push_back(frame);
    }

    // A rate that is not a positive number would make the length infinite or
    // negative: the animation holds its first frame instead.
    if (mFPS > 0.0f && std::isfinite(mFPS)) {
        // 12 frames at 24 per second last 0.5 s. With no frames the length is 0, which update
        // treats as nothing to play.
        mDuration = float(mFrames.size()) / mFPS;
    } else {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "SpriteAnimation '%s': fps %f is not a positive number; it shows its first frame",
                       mName.c_str(), double(mFPS));
        mDuration = 0.0f;
    }
    mFrameImports.clear();

    // Answered once only: the receiver takes ownership of this animation.
    SharedPtr<Callback> loaded = mLoadedCallback;
    // The member is emptied before the call and the local copy keeps the callback alive. Nothing
    // may touch this object after the call, because its new owner is free to delete it.
    mLoadedCallback = SharedPtr<Callback>();
    if (!loaded.isNull()) {
        SpriteAnimation* self = this;
        loaded->invoke(&self);
    }
}

int SpriteAnimation::update(float dt, int& eventData)
{
    if (mFrames.empty() || !mPlaying)
        return 0;
    // Nothing to play through (a still picture or a rate of 0): the frame holds
    // instead of looping on every step.
    if (!(mDuration > 0.0f) || !std::isfinite(mDuration))
        return 0;

    // Negative when either the direction or the speed is, but not both; playback then runs towards
    // 0.
    float const step = float(mDirection) * dt * mSpeed;
    float const x = mTime + step;
    float const duration = mDuration;
    float const frameTime = duration / float(mFrames.size());
    float const old = mTime;
    int event = 0;

    if (step == 0.0f) {
        // A step that moves nothing reaches no end: without this a zero step
        // at time 0 would count as wrapping backwards.
    } else if (x >= duration) {
        switch (mPlaybackMode) {
        case PM_LOOP:
            // The overshoot is carried over so that the loop keeps time: at a length of 0.5 s,
            // going from 0.45 by 0.1 lands on 0.05. The markers start again from the first.
            mTime = x - duration;
            mNextMarker = mMarkers.begin();
            event = AET_LOOPED;
            break;
        case PM_PINGPONG:
            // Going back one frame further keeps the last frame from showing twice. With 4 frames
            // at 8 per second, reaching 0.52 gives 0.5 - 0.02 - 0.125 = 0.355, which is frame 2.
            mTime = duration - (x - duration) - frameTime;
            mDirection = -1;
            event = AET_LOOPED;
            break;
        default:
            mTime = duration;
            // The time now rests on the end, so the next step starts from there and the stop is
            // not reported again.
            event = old < duration ? AET_STOP : 0;
            break;
        }
    } else if (x <= 0.0f) {
        switch (mPlaybackMode) {
        case PM_LOOP:
            mTime = x + duration;
            event = AET_LOOPED;
            break;
        case PM_PINGPONG:
            // The same turn at the low end: reaching -0.02 with frames of 0.125 s gives 0.145,
            // which is frame 1, so frame 0 is not repeated.
            mTime = frameTime - x;
            mDirection = 1;
            event = AET_LOOPED;
            break;
        default:
            mTime = 0.0f;
            event = old > 0.0f ? AET_STOP : 0;
            break;
        }
    } else {
        mTime = x;
    }

    // At most one marker is reported per step, and it takes the place of a loop or stop event from
    // the same step. Others already passed follow on later calls.
    if (mNextMarker != mMarkers.end() && mTime >= mNextMarker->first) {
        eventData = mNextMarker->second.id;
        ++mNextMarker;
        event = AET_MARKER;
    }
    mCurrentFrame = _frameAtTime(mTime);
    return event;
}

// Keeps the time, frame and next marker, so it resumes where pause left off.
void SpriteAnimation::play() { mPlaying = true; }

void SpriteAnimation::play(float startTime)
{
    mPlaying = true;
    mTime = startTime;
    // The first marker at or after the start, so one placed exactly at the start time still fires
    // while earlier ones are passed over.
    mNextMarker = mMarkers.lower_bound(startTime);
    float const p = startTime * mFPS;
    float const nearest = std::floor(p + 0.5f);
    // At p = 2.9996 the nearest whole number is 3 and close enough, giving frame 3; at 2.6 it is
    // 0.4 away, so p is truncated to frame 2.
    mCurrentFrame = _clampFrame(nearest - p <= FRAME_SNAP ? nearest : p);
}

void SpriteAnimation::play(float startTime, PlaybackMode mode, int loops)
{
    // Replaces the mode that was loaded, and it stays in force for later plays; stop does not
    // bring the old one back.
    mPlaybackMode = mode;
    mLoopsLeft = loops;
    play(startTime);
}

void SpriteAnimation::pause() { mPlaying = false; }

// Unlike pause this rewinds everything, including a direction turned round by ping-pong, and
// restores the loop count read from the file.
void SpriteAnimation::stop()
{
    mPlaying = false;
    mDirection = 1;
    mTime = 0.0f;
    mCurrentFrame = 0;
    mLoopsLeft = mLoopCount;
    mNextMarker = mMarkers.begin();
}

void SpriteAnimation::projectCurrentFrame(Vector2 const& position, float angle, Vector2 const& scale,
                                          Vector2& outPosition, float& outAngle, Vector2& outSize,
                                          Rect& outTextureRect, bool screenSpace)
{
    // The output arguments are left untouched here, so the caller has to initialise them or check
    // for frames first.
    if (mFrames.empty())
        return;
    AnimationFrame const& frame = mFrames[size_t(_clampFrame(float(mCurrentFrame)))];
    outSize = frame.size * scale;
    // Screen space has y downwards, so the frame's own turn is mirrored.
    outAngle = screenSpace ? angle - frame.angle : angle + frame.angle;
    // The offset is scaled and then turned by the node's angle, not the frame's: (10, 0) at scale
    // 2 and a quarter turn moves the centre by (0, 20).
    Vector2 const offset = frame.offset * scale;
    float const c = std::cos(angle);
    float const s = std::sin(angle);
    outPosition = position + Vector2(offset.x * c - offset.y * s, offset.x * s + offset.y * c);
    if (frame.texture.isNull())
        outTextureRect = Rect::UnitRect;
    else
        outTextureRect = Rect(frame.texture->mMinUV, frame.texture->mMaxUV - frame.texture->mMinUV);
}

// Includes the scale given in the file but not the scale of the node that draws it.
Vector2 SpriteAnimation::getFrameSize()
{
    if (mFrames.empty())
        return Vector2(0.0f, 0.0f);
    return mFrames[size_t(_clampFrame(float(mCurrentFrame)))].size;
}

SharedPtr<Texture> SpriteAnimation::_drawTexture()
{
    if (mFrames.empty())
        return mTexture;
    SharedPtr<Texture> const& frame = mFrames[size_t(_clampFrame(float(mCurrentFrame)))].texture;
    // A frame cut from the atlas is drawn with the atlas itself, which its texture coordinates
    // refer to. Frames from elsewhere bring their own texture.
    if (frame.isNull() || frame.get() == mTexture.get() || isRegionOf(*frame, mTexture))
        return mTexture;
    return frame;
}

void SpriteAnimation::addMarkerEvent(float time, int id)
{
    // Times are the map's keys, so a second marker at the same time replaces the first one's id.
    mMarkers[time].id = id;
    // Starting over makes markers before the current time due again, so add markers before calling
    // play with a start time, which moves on to the right one.
    mNextMarker = mMarkers.begin();
}

void SpriteAnimation::clearMarkerEvents()
{
    mMarkers.clear();
    // Clearing the map leaves the old iterator invalid, and update would read through it on its
    // next step.
    mNextMarker = mMarkers.end();
}

SpriteAnimation::PlaybackMode SpriteAnimation::_parsePlaybackMode(std::string const& text)
{
    std::string const lower = StringHelper::toLower(text);
    if (lower == "loop" || lower == "loops")
        return PM_LOOP;
    if (lower == "pinpong" || lower == "pingpongs")
        return PM_PINGPONG;
    // Also the result for a missing attribute, so a loaded animation does not keep the
    // constructor's looping default.
    return PM_ONCE;
}

int SpriteAnimation::_frameAtTime(float time) const { return _clampFrame(time * mFPS); }

int SpriteAnimation::_clampFrame(float frame) const
{
    // -1 when there are no frames. The result is then 0, which is no valid index, so callers check
    // for an empty list before using it.
    int const last = int(mFrames.size()) - 1;
    // Also catches NaN, which no integer conversion may see.
    if (!(frame > 0.0f) || last <= 0)
        return 0;
    // Compared as floats before converting, because a value too large for an int has no defined
    // conversion.
    if (frame >= float(last))
        return last;
    return int(frame);
}

} // namespace Tavrin

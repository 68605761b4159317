// Option reading, timing guards and the overlay projection of the
// full-screen transitions.
#include "engine/screens/TransitionHelper.h"

#include "engine/core/Logger.h"
#include "engine/core/NumberScan.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/screens/TransitionPhase.h"

#include <GLES/gl.h>

#include <cmath>

namespace Tavrin {

namespace {

// The property present under the key, or null.
Property const* find(PropertyList const& options, std::string const& key)
{
    return options.getValueForKey(key);
}

// The kind is placed after "is not a", so pass a phrase that reads well there, such as "whole
// number".
void reportUnreadable(std::string const& key, char const* kind)
{
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Option \"%s\" is not a %s; the default stays", key.c_str(), kind);
}

} // namespace

// The other readers follow the same pattern: look the key up, check the type, scan the property's
// text into a local, and assign to value only after success. That local is what keeps the caller's
// default intact on failure.
bool TransitionHelper::readInt(PropertyList const& options, std::string const& key, int& value)
{
    Property const* property = find(options, key);
    if (property == nullptr)
        return false;
    int read = 0;
    // The type is tested before the text is scanned, so a float property is refused here even when
    // its value is whole.
    bool const readable = (property->getType() == Property::TYPE_INT || property->getType() == Property::TYPE_STRING)
                          && NumberScan::readInts(property->asString().c_str(), &read, 1) == 1;
    if (!readable) {
        reportUnreadable(key, "whole number");
        return false;
    }
    value = read;
    return true;
}

bool TransitionHelper::readFloat(PropertyList const& options, std::string const& key, float& value)
{
    Property const* property = find(options, key);
    if (property == nullptr)
        return false;
    float read = 0.0f;
    // The finite test comes last because read holds a scanned number only once the scan has
    // returned 1.
    bool const readable =
        // A whole number is a number of seconds too ("pauseLength" 0 is set as an int).
        (property->getType() == Property::TYPE_FLOAT || property->getType() == Property::TYPE_INT ||
         property->getType() == Property::TYPE_STRING)
        && NumberScan::readFloats(property->asString().c_str(), &read, 1) == 1 && std::isfinite(read);
    if (!readable) {
        reportUnreadable(key, "finite number");
        return false;
    }
    value = read;
    return true;
}

bool TransitionHelper::readVector2(PropertyList const& options, std::string const& key, Vector2& value)
{
    Property const* property = find(options, key);
    if (property == nullptr)
        return false;
    float read[2] = {0.0f, 0.0f};
    // Both numbers must be found; a text holding just one gives a count of 1 and leaves the
    // default.
    bool const readable =
        (property->getType() == Property::TYPE_VECTOR2 || property->getType() == Property::TYPE_STRING)
        && NumberScan::readFloats(property->asString().c_str(), read, 2) == 2;
    if (!readable) {
        reportUnreadable(key, "pair of numbers");
        return false;
    }
    value = Vector2(read[0], read[1]);
    return true;
}

bool TransitionHelper::readRect(PropertyList const& options, std::string const& key, Rect& value)
{
    Property const* property = find(options, key);
    if (property == nullptr)
        return false;
    float read[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool const readable =
        (property->getType() == Property::TYPE_RECT || property->getType() == Property::TYPE_STRING)
        && NumberScan::readFloats(property->asString().c_str(), read, 4) == 4;
    if (!readable) {
        reportUnreadable(key, "rectangle");
        return false;
    }
    value = Rect(read[0], read[1], read[2], read[3]);
    return true;
}

bool TransitionHelper::readColor(PropertyList const& options, std::string const& key, Color& value)
{
    Property const* property = find(options, key);
    if (property == nullptr)
        return false;
    // These numbers only prove that the text can be read as a colour. The result itself comes from
    // asColor below, so the 255 defaults never reach the caller.
    int read[4] = {255, 255, 255, 255};
    // Red, green and blue at least; a missing alpha is opaque, as the property reads it.
    bool const readable =
        (property->getType() == Property::TYPE_COLOR || property->getType() == Property::TYPE_STRING)
        && NumberScan::readInts(property->asString().c_str(), read, 4) >= 3;
    if (!readable) {
        reportUnreadable(key, "colour");
        return false;
    }
    value = property->asColor();
    return true;
}

// The return value tells whether the key held a readable whole number, not whether the flag is
// set: 0 or 2 returns true and stores false.
bool TransitionHelper::readFlag(PropertyList const& options, std::string const& key, bool& value)
{
    int read = 0;
    if (!readInt(options, key, read))
        return false;
    value = read == 1;
    return true;
}

float TransitionHelper::sanitiseSeconds(float seconds, char const* what)
{
    // Zero passes unchanged, and a duration of zero is workable because progress treats an empty
    // span as complete.
    if (std::isfinite(seconds) && seconds >= 0.0f)
        return seconds;
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Transition: %s of %f seconds counts as 0", what, static_cast<double>(seconds));
    return 0.0f;
}

Color TransitionHelper::blend(Color const& from, Color const& to, float t)
{
    // Channels are widened to int so that a falling channel gives a negative difference: 200 to
    // 100 at t = 0.25 is 200 - 25 = 175. The clamp keeps a t beyond 1 from wrapping round in eight
    // bits: 200 to 255 at t = 2 gives 310, stored as 255.
    auto channel = [t](uint8_t a, uint8_t b) {
        int const value = int(a) + static_cast<int>((int(b) - int(a)) * t);
        return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
    };
    return Color(channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), channel(from.a, to.a));
}

float TransitionHelper::ease(float t)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0.
    if (!(t > 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    // Slow at both ends and quickest in the middle: 0.25 gives about 0.146, 0.5 gives 0.5 and 0.75
    // gives about 0.854.
    return 0.5f - 0.5f * std::cos(t * 3.1415927f);
}

TransitionHelper::HalvesStep TransitionHelper::stepHalves(float elapsed, float duration, float pause,
                                                          bool& covered, bool& revealing)
{
    float const half = duration * 0.5f;
    if (!revealing) {
        // This call follows the one that returned the full cover, whatever the elapsed time. Even
        // a single step longer than the whole transition therefore passes through full cover, then
        // the covered phase, then done, so the covered phase cannot be skipped.
        if (covered) {
            revealing = true;
            return {TRANSITION_COVERED, 1.0f, true};
        }
        if (elapsed < half)
            return {TRANSITION_COVERING, progress(elapsed, half), false};
        covered = true;
        return {TRANSITION_COVERING, 1.0f, true};
    }
    if (elapsed >= duration + pause)
        return {TRANSITION_DONE, 1.0f, false};
    // During the pause the phase is already revealing, but progress is held at 0. In the example
    // above, 0.75 seconds gives 0 and 1.25 gives (1.25 - 0.5 - 0.5) / 0.5 = 0.5.
    float const t = elapsed < half + pause ? 0.0f : progress(elapsed - half - pause, half);
    return {TRANSITION_REVEALING, t, false};
}

float TransitionHelper::progress(float part, float whole)
{
    // Tested before the division, so a zero span never divides; NaN fails the comparison and
    // counts as complete as well.
    if (!(whole > 0.0f))
        return 1.0f;
    float const t = part / whole;
    if (!(t > 0.0f))
        return 0.0f;
    return t > 1.0f ? 1.0f : t;
}

void TransitionHelper::setOverlayProjection()
{
    // The previous projection is replaced, not saved, so a caller that needs it again must set it
    // anew. The mode is left on the modelview matrix, whose contents are not touched here.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The batch's own depth range: its quads lie at z = 0, which a range of
    // 0.1 to 1 in front of the eye would clip away entirely.
    glOrthof(0.0f, static_cast<float>(static_cast<int>(ScreenCoord::sScreenSize.x)),
             static_cast<float>(static_cast<int>(ScreenCoord::sScreenSize.y)), 0.0f, SpriteBatch::PROJECTION_NEAR,
             SpriteBatch::PROJECTION_FAR);
    glMatrixMode(GL_MODELVIEW);
}

} // namespace Tavrin

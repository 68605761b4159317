// Text forms of the typed values. Values are re-parsed on every read; nothing
// is cached in numeric form.
#include "engine/core/Property.h"

#include "engine/core/NumberScan.h"

#include <charconv>

namespace Tavrin {

Property::Property() : mType(TYPE_STRING) {}
Property::Property(std::string const& value) : mType(TYPE_STRING), mText(value) {}
Property::Property(char const* value) : mType(TYPE_STRING), mText(value ? value : "") {}
// The string type set here is only a starting value; setValue replaces it with the real kind along
// with the text.
Property::Property(int value) : mType(TYPE_STRING) { setValue(value); }
Property::Property(float value) : mType(TYPE_STRING) { setValue(value); }
Property::Property(Vector2 const& value) : mType(TYPE_STRING) { setValue(value); }
Property::Property(Rect const& value) : mType(TYPE_STRING) { setValue(value); }
Property::Property(Color const& value) : mType(TYPE_STRING) { setValue(value); }
Property::Property(AABB const& value) : mType(TYPE_STRING) { setValue(value); }

std::string Property::floatToText(float value)
{
    // to_chars in general form with precision 6 is "%.6g" in the C locale,
    // which is what a classic-locale stream writes, whatever the global locale.
    char buffer[64];
    // to_chars writes no terminator, so the string is built from the range up to res.ptr. Six
    // significant digits with sign and exponent, as in "-1.17549e-38", fit the buffer with ample
    // room.
    std::to_chars_result const res = std::to_chars(buffer, buffer + sizeof(buffer),
                                                   static_cast<double>(value),
                                                   std::chars_format::general, 6);
    return std::string(buffer, res.ptr);
}

void Property::setValue(std::string const& value)
{
    mType = TYPE_STRING;
    mText = value;
}

void Property::setValue(char const* value)
{
    mType = TYPE_STRING;
    mText = value ? value : "";
}

void Property::setValue(int value)
{
    mType = TYPE_INT;
    mText = std::to_string(value);
}

void Property::setValue(float value)
{
    mType = TYPE_FLOAT;
    mText = floatToText(value);
}

void Property::setValue(Vector2 const& value)
{
    // The space between the numbers is what lets readFloats split them again: (0.5, 100) becomes
    // "0.5 100".
    mType = TYPE_VECTOR2;
    mText = floatToText(value.x) + " " + floatToText(value.y);
}

void Property::setValue(Rect const& value)
{
    mType = TYPE_RECT;
    mText = floatToText(value.origin.x) + " " + floatToText(value.origin.y) + " "
            + floatToText(value.size.x) + " " + floatToText(value.size.y);
}

void Property::setValue(Color const& value)
{
    mType = TYPE_COLOR;
    mText = std::to_string(int(value.r)) + " " + std::to_string(int(value.g)) + " "
            + std::to_string(int(value.b)) + " " + std::to_string(int(value.a));
}

void Property::setValue(AABB const& value)
{
    // The text has the same four-number shape as a rectangle's, so only the type tells them apart:
    // a stored box read through asRect gives the default 0 0 1 1, not its corners.
    mType = TYPE_AABB;
    mText = floatToText(value.min.x) + " " + floatToText(value.min.y) + " "
            + floatToText(value.max.x) + " " + floatToText(value.max.y);
}

int Property::asInt() const
{
    int v = 0;
    // Kinds are not converted into each other: a value stored as the float 3.7 reads as 0 here,
    // while the string "3.7" reads as 3.
    if (readableAs(TYPE_INT))
        NumberScan::readInts(mText.c_str(), &v, 1);
    return v;
}

float Property::asFloat() const
{
    float v = 0.0f;
    if (readableAs(TYPE_FLOAT))
        NumberScan::readFloats(mText.c_str(), &v, 1);
    return v;
}

Vector2 Property::asVector2() const
{
    // Numbers missing from the text keep these defaults, so the string "5" reads as (5, 0).
    float v[2] = {0.0f, 0.0f};
    if (readableAs(TYPE_VECTOR2))
        NumberScan::readFloats(mText.c_str(), v, 2);
    return Vector2(v[0], v[1]);
}

Rect Property::asRect() const
{
    // The defaults are the unit rectangle, so a string holding only "0.25 0.5" keeps a width and
    // height of 1.
    float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (readableAs(TYPE_RECT))
        NumberScan::readFloats(mText.c_str(), v, 4);
    return Rect(v[0], v[1], v[2], v[3]);
}

Color Property::asColor() const
{
    if (!readableAs(TYPE_COLOR))
        return Color::White;
    // Starting at 255 makes a missing alpha opaque: "10 20 30" reads as 10, 20, 30, 255.
    int v[4] = {255, 255, 255, 255};
    NumberScan::readInts(mText.c_str(), v, 4);
    uint8_t c[4];
    // Clamp before narrowing, or 300 would wrap to 44 instead of becoming 255.
    for (int i = 0; i < 4; ++i)
        c[i] = static_cast<uint8_t>(v[i] < 0 ? 0 : (v[i] > 255 ? 255 : v[i]));
    return Color(c[0], c[1], c[2], c[3]);
}

AABB Property::asAABB() const
{
    // The last two numbers are the maximum corner, not a size as in asRect.
    float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (readableAs(TYPE_AABB))
        NumberScan::readFloats(mText.c_str(), v, 4);
    return AABB(Vector2(v[0], v[1]), Vector2(v[2], v[3]));
}

} // namespace Tavrin

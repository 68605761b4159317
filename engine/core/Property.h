// One typed value kept as text: the unit of every parameter bag in the
// engine. Typed reads accept text stored as a string or as their own kind.
#pragma once

#include "engine/core/AABB.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"

#include <cstdint>
#include <string>

namespace Tavrin {

class Property {
public:
    // The kind of value last stored; values read from XML are strings.
    enum Type : int32_t {
        TYPE_STRING = 0,
        TYPE_INT = 1,
        TYPE_FLOAT = 2,
        TYPE_VECTOR2 = 3,
        TYPE_RECT = 4,
        TYPE_COLOR = 5,
        TYPE_AABB = 6,
    };

    Property();
    Property(std::string const& value);
    // Lets a literal be stored where a property is expected; null is empty.
    Property(char const* value);
    Property(int value);
    Property(float value);
    Property(Vector2 const& value);
    Property(Rect const& value);
    Property(Color const& value);
    Property(AABB const& value);

    void setValue(std::string const& value);
    void setValue(char const* value);
    void setValue(int value);
    void setValue(float value);
    void setValue(Vector2 const& value);
    void setValue(Rect const& value);
    void setValue(Color const& value);
    // The validity flag is not kept: a stored box always reads back valid.
    void setValue(AABB const& value);

    int32_t getType() const { return mType; }

    std::string asString() const { return mText; }
    int asInt() const;
    float asFloat() const;
    Vector2 asVector2() const;
    Rect asRect() const;
    Color asColor() const;
    AABB asAABB() const;

    // The text form of a float: 6 significant digits, as a default output
    // stream writes it (0.5, 100, 1.23457e+06, 1e-05).
    static std::string floatToText(float value);

private:
    bool readableAs(Type type) const { return mType == TYPE_STRING || mType == type; }

    int32_t mType;
    std::string mText;
};

} // namespace Tavrin

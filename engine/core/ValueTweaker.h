// Named, typed tuning values read from a semicolon-separated text file, so that
// constants can be changed without a rebuild; a variable mapped to a name
// receives the value at once and again whenever the value is set.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"

#include <map>
#include <string>

namespace Tavrin {

class ValueTweaker {
public:
    enum ValueDataType : int {
        VALUE_TYPE_STRING = 0,
        VALUE_TYPE_INT = 1,
        VALUE_TYPE_FLOAT = 2,
        VALUE_TYPE_VECTOR2 = 3,
        VALUE_TYPE_RECT = 4,
        VALUE_TYPE_COLOR = 5,
    };

    class TweakableValue {
    public:
        explicit TweakableValue(ValueDataType inType, std::string const& text = std::string());

        // The typed readers parse the text on every read; a value of another
        // type, or components that do not parse, give the reader's default.
        std::string asString() const;
        int asInt() const;
        float asFloat() const;
        Vector2 asVector2() const;
        Rect asRect() const;
        Color asColor() const;

        // Replaces the text whatever the type.
        void setValue(std::string const& text);
        // These act only when the value has the argument's type.
        void setValue(int x);
        void setValue(float x);
        void setValue(Vector2 const& x);
        void setValue(Rect const& x);
        void setValue(Color const& x);

        void removeMappingForOwner(void* owner);
        void _fireMappings();

        ValueDataType type;
        // Owner (only an identity, never dereferenced) to target; the target's
        // real type is the one named by `type`.
        std::map<void*, void*> mappings;
        std::string value;
    };

    static void loadFromFile(std::string const& path);

    static void setTweakableValue(std::string const& name, std::string const& text, ValueDataType type);
    static void setTweakableValue(std::string const& name, int x);
    static void setTweakableValue(std::string const& name, float x);
    static void setTweakableValue(std::string const& name, Vector2 const& x);
    static void setTweakableValue(std::string const& name, Rect const& x);
    static void setTweakableValue(std::string const& name, Color const& x);

    static std::string getTweakableValueString(std::string const& name);
    static int getTweakableValueInt(std::string const& name);
    static float getTweakableValueFloat(std::string const& name);
    static Vector2 getTweakableValueVector2(std::string const& name);
    static Rect getTweakableValueRect(std::string const& name);
    static Color getTweakableValueColor(std::string const& name);

    // The target must stay valid until its owner removes the mapping. A name
    // that is unknown or of another type leaves the target untouched.
    static void mapTweakableValue(std::string const& name, std::string* target, void* owner);
    static void mapTweakableValue(std::string const& name, int* target, void* owner);
    static void mapTweakableValue(std::string const& name, float* target, void* owner);
    static void mapTweakableValue(std::string const& name, Vector2* target, void* owner);
    static void mapTweakableValue(std::string const& name, Rect* target, void* owner);
    static void mapTweakableValue(std::string const& name, Color* target, void* owner);

    // An owner calls this before it is destroyed.
    static void removeMappingsForOwner(void* owner);

    static std::string _ValueTypeToString(ValueDataType type);
    static ValueDataType _StringToValueType(std::string const& word);

    // Name (case-sensitive) to value; values are never removed.
    static std::map<std::string, TweakableValue> mTweakables;

private:
    static void _mapTarget(std::string const& name, void* target, ValueDataType targetType, void* owner);
    template <typename T>
    static void _setTyped(std::string const& name, T const& x, ValueDataType xType);
};

} // namespace Tavrin

// The tuning-value table: its file loader, typed setters and getters, and the
// mappings that push each value into the variables that use it.
#include "engine/core/ValueTweaker.h"

#include "engine/core/Logger.h"
#include "engine/core/NumberScan.h"
#include "engine/core/Property.h"
#include "engine/core/StringHelper.h"

#include <fstream>
#include <vector>

namespace Tavrin {

// The one table behind the static methods; mappings live inside its entries. It is built during
// static initialization, so static constructors in other source files must not rely on it.
std::map<std::string, ValueTweaker::TweakableValue> ValueTweaker::mTweakables;

namespace {

// Without this, narrowing to a byte would wrap: 300 would become 44 instead of 255.
int clampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

bool isKnownType(ValueTweaker::ValueDataType type)
{
    // Relies on the enumerators running without gaps from string to color. A type added after
    // color needs this bound moved, along with cases in the switches of this file.
    return type >= ValueTweaker::VALUE_TYPE_STRING && type <= ValueTweaker::VALUE_TYPE_COLOR;
}

// True when the text gives every component its type needs; the readers still
// accept a partial text, this only decides whether to warn.
bool textParsesAs(ValueTweaker::ValueDataType type, std::string const& text)
{
    // Scratch space for the largest types, four components; only the number of parsed components
    // matters here.
    float f[4];
    int i[4];
    switch (type) {
    case ValueTweaker::VALUE_TYPE_INT:
        return NumberScan::readInts(text.c_str(), i, 1) == 1;
    case ValueTweaker::VALUE_TYPE_FLOAT:
        return NumberScan::readFloats(text.c_str(), f, 1) == 1;
    case ValueTweaker::VALUE_TYPE_VECTOR2:
        return NumberScan::readFloats(text.c_str(), f, 2) == 2;
    case ValueTweaker::VALUE_TYPE_RECT:
        return NumberScan::readFloats(text.c_str(), f, 4) == 4;
    case ValueTweaker::VALUE_TYPE_COLOR:
        return NumberScan::readInts(text.c_str(), i, 4) == 4;
    default:
        return true;
    }
}

// Writes the space-separated form that asVector2() parses back.
std::string vectorText(Vector2 const& v)
{
    return Property::floatToText(v.x) + " " + Property::floatToText(v.y);
}

// Origin first, then size, the order in which asRect() takes its four numbers.
std::string rectText(Rect const& r)
{
    return vectorText(r.origin) + " " + vectorText(r.size);
}

// Writes red, green, blue, alpha, as in "255 128 0 255", the order asColor() expects.
std::string colorText(Color const& c)
{
    return std::to_string(int(c.r)) + " " + std::to_string(int(c.g)) + " " + std::to_string(int(c.b))
           + " " + std::to_string(int(c.a));
}

} // namespace

// ---------------------------------------------------------------------------
// TweakableValue

ValueTweaker::TweakableValue::TweakableValue(ValueDataType inType, std::string const& text)
    : type(inType), mappings(), value(text)
{
}

// Unlike the other readers this has no type check: a value of another type gives its raw text.
std::string ValueTweaker::TweakableValue::asString() const
{
    return value;
}

int ValueTweaker::TweakableValue::asInt() const
{
    // Preset to the default, which stays when the type differs or the text does not parse.
    int v = 0;
    if (type == VALUE_TYPE_INT)
        NumberScan::readInts(value.c_str(), &v, 1);
    return v;
}

float ValueTweaker::TweakableValue::asFloat() const
{
    float v = 0.0f;
    if (type == VALUE_TYPE_FLOAT)
        NumberScan::readFloats(value.c_str(), &v, 1);
    return v;
}

Vector2 ValueTweaker::TweakableValue::asVector2() const
{
    // Filled with the defaults first, so a text of "5" gives x = 5 and keeps the zero vector's y.
    float v[2] = {Vector2::Zero.x, Vector2::Zero.y};
    if (type == VALUE_TYPE_VECTOR2)
        NumberScan::readFloats(value.c_str(), v, 2);
    return Vector2(v[0], v[1]);
}

Rect ValueTweaker::TweakableValue::asRect() const
{
    // The defaults are a zero origin and a size of one, so "10 20" moves the origin and leaves the
    // size at one.
    float v[4] = {Vector2::Zero.x, Vector2::Zero.y, Vector2::One.x, Vector2::One.y};
    if (type == VALUE_TYPE_RECT)
        NumberScan::readFloats(value.c_str(), v, 4);
    return Rect(v[0], v[1], v[2], v[3]);
}

Color ValueTweaker::TweakableValue::asColor() const
{
    if (type != VALUE_TYPE_COLOR)
        return Color::White;
    // Components the text does not give stay those of white.
    int v[4] = {255, 255, 255, 255};
    // Missing and out-of-range components are handled apart: "300 0 0" reads as 300, 0, 0 with
    // alpha still 255, and the clamp then makes the red 255.
    NumberScan::readInts(value.c_str(), v, 4);
    return Color(static_cast<uint8_t>(clampByte(v[0])), static_cast<uint8_t>(clampByte(v[1])),
                 static_cast<uint8_t>(clampByte(v[2])), static_cast<uint8_t>(clampByte(v[3])));
}

// The type stays as it was, so mapped variables receive whatever the new text parses to under it.
// Setting "abc" on an int value writes 0 into its mapped ints.
void ValueTweaker::TweakableValue::setValue(std::string const& text)
{
    value = text;
    _fireMappings();
}

void ValueTweaker::TweakableValue::setValue(int x)
{
    // Refused without a message; ValueTweaker::_setTyped() compares the types first and logs the
    // mismatch.
    if (type != VALUE_TYPE_INT)
        return;
    value = std::to_string(x);
    _fireMappings();
}

void ValueTweaker::TweakableValue::setValue(float x)
{
    if (type != VALUE_TYPE_FLOAT)
        return;
    // The text is the only stored form. Mapped floats and later reads get the number parsed back
    // from it, so they are only as precise as the text.
    value = Property::floatToText(x);
    _fireMappings();
}

void ValueTweaker::TweakableValue::setValue(Vector2 const& x)
{
    if (type != VALUE_TYPE_VECTOR2)
        return;
    value = vectorText(x);
    _fireMappings();
}

void ValueTweaker::TweakableValue::setValue(Rect const& x)
{
    if (type != VALUE_TYPE_RECT)
        return;
    value = rectText(x);
    _fireMappings();
}

void ValueTweaker::TweakableValue::setValue(Color const& x)
{
    if (type != VALUE_TYPE_COLOR)
        return;
    // Must be stored before the mappings fire, because they read the value back through asColor().
    value = colorText(x);
    _fireMappings();
}

// The owner's variable keeps the last value written to it. An owner without a mapping here is
// simply not found.
void ValueTweaker::TweakableValue::removeMappingForOwner(void* owner)
{
    mappings.erase(owner);
}

void ValueTweaker::TweakableValue::_fireMappings()
{
    // Targets were only ever recorded under a matching type, so each cast
    // below restores the pointer's real type.
    for (auto const& mapping : mappings) {
        // Written through on every set, so a mapping must be gone before its variable is.
        void* const target = mapping.second;
        if (target == nullptr)
            continue;
        // The enum value alone decides how the untyped pointer is written, so a type without a
        // case here would leave its targets unchanged.
        switch (type) {
        case VALUE_TYPE_STRING:
            *static_cast<std::string*>(target) = value;
            break;
        case VALUE_TYPE_INT:
            *static_cast<int*>(target) = asInt();
            break;
        case VALUE_TYPE_FLOAT:
            *static_cast<float*>(target) = asFloat();
            break;
        case VALUE_TYPE_VECTOR2:
            *static_cast<Vector2*>(target) = asVector2();
            break;
        case VALUE_TYPE_RECT:
            *static_cast<Rect*>(target) = asRect();
            break;
        case VALUE_TYPE_COLOR:
            *static_cast<Color*>(target) = asColor();
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// ValueTweaker

void ValueTweaker::loadFromFile(std::string const& path)
{
    // Read by full path on purpose: tuning files bypass the file manager's
    // handlers and platform tags.
    std::ifstream in(path.c_str());
    // A missing file is not fatal: the table stays as it is, and names it lacks read as the
    // getters' defaults.
    if (!in.is_open()) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ValueTweaker: cannot open tuning file '%s'", path.c_str());
        return;
    }

    std::string line;
    int lineNumber = 0;
    int entries = 0;
    while (std::getline(in, line)) {
        // Counted before any line is skipped, so the numbers in the messages match those in a text
        // editor.
        ++lineNumber;
        // The first line is a header.
        if (lineNumber == 1)
            continue;
        // A file saved with CRLF ends would otherwise leave a CR in text values
        // and turn a trailing ';' into a fourth field.
        line = StringHelper::cleanLineEnding(line);
        // Lines without a separator are blank lines or comments.
        if (line.find(';') == std::string::npos)
            continue;
        // The fields are name, type and text, as in "speed;Float;2.5". A text that itself contains
        // ';' yields more than three fields, and the line is skipped.
        std::vector<std::string> const fields = StringHelper::split(line, ';');
        if (fields.size() != 3) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "ValueTweaker: '%s' line %d has %u fields instead of 3, skipped",
                           path.c_str(), lineNumber, static_cast<unsigned>(fields.size()));
            continue;
        }
        ValueDataType const type = _StringToValueType(fields[1]);
        // _StringToValueType() gives the string type both for the word "string" and for words it
        // does not know, so the word itself is checked to tell the two apart.
        if (type == VALUE_TYPE_STRING && StringHelper::toLower(fields[1]) != "string") {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_TRACE, "ValueTweaker: '%s' line %d: type '%s' unknown, '%s' kept as text",
                           path.c_str(), lineNumber, fields[1].c_str(), fields[0].c_str());
        }
        // A name already in the table is updated and its mappings fire, so loading a file again
        // reaches mapped variables. When a name repeats with the same type, the last line wins.
        setTweakableValue(fields[0], fields[2], type);
        // Counts well-formed lines, including those whose value was refused because the name
        // already has another type.
        ++entries;
    }
    // Reaching the end of the file also sets the fail bit, so a failure counts as an error only
    // without the end-of-file bit, or when the stream is bad. Values read before the error stay in
    // the table.
    if (in.bad() || (!in.eof() && in.fail())) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ValueTweaker: reading '%s' failed after line %d", path.c_str(), lineNumber);
    }
    if (entries == 0)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "ValueTweaker: '%s' defines no values", path.c_str());
}

void ValueTweaker::setTweakableValue(std::string const& name, std::string const& text, ValueDataType type)
{
    // An enum can be made from any int, and an unknown type would be stored as an entry whose
    // mappings never get written.
    if (!isKnownType(type)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ValueTweaker: '%s' given unsupported type %d, ignored", name.c_str(),
                       static_cast<int>(type));
        return;
    }
    auto const found = mTweakables.find(name);
    // The first set fixes a name's type. Changing it later would make _fireMappings() cast
    // existing targets to the wrong type.
    if (found != mTweakables.end() && found->second.type != type) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "ValueTweaker: '%s' is %s, a %s value is ignored", name.c_str(),
                       _ValueTypeToString(found->second.type).c_str(), _ValueTypeToString(type).c_str());
        return;
    }
    // Only a warning: the text is stored anyway, and the readers fill in what it lacks.
    if (!textParsesAs(type, text)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "ValueTweaker: '%s' text '%s' does not parse as %s; missing parts read as defaults",
                       name.c_str(), text.c_str(), _ValueTypeToString(type).c_str());
    }
    // A new entry has no mappings yet, so the text can go straight into the constructor; an
    // existing one must go through setValue() to reach its mapped variables.
    if (found == mTweakables.end())
        mTweakables.emplace(name, TweakableValue(type, text));
    else
        found->second.setValue(text);
}

// Shared body of the typed setters. T selects the setValue() overload and xType the stored type,
// and the two must agree.
template <typename T>
void ValueTweaker::_setTyped(std::string const& name, T const& x, ValueDataType xType)
{
    auto found = mTweakables.find(name);
    if (found == mTweakables.end()) {
        // Created with empty text and filled by setValue(), so new and existing entries get their
        // text from the same conversion.
        found = mTweakables.emplace(name, TweakableValue(xType)).first;
        found->second.setValue(x);
        return;
    }
    // Checked here, although setValue() would refuse too, so that the mismatch gets logged.
    if (found->second.type != xType) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "ValueTweaker: '%s' is %s, a %s value is ignored", name.c_str(),
                       _ValueTypeToString(found->second.type).c_str(), _ValueTypeToString(xType).c_str());
        return;
    }
    found->second.setValue(x);
}

// If the type named here did not match the argument, setValue() would refuse it and a new entry
// would keep its empty text.
void ValueTweaker::setTweakableValue(std::string const& name, int x)
{
    _setTyped(name, x, VALUE_TYPE_INT);
}

// A double such as 1.5 converts equally well to int and float, so the call is ambiguous; write
// 1.5f.
void ValueTweaker::setTweakableValue(std::string const& name, float x)
{
    _setTyped(name, x, VALUE_TYPE_FLOAT);
}

void ValueTweaker::setTweakableValue(std::string const& name, Vector2 const& x)
{
    _setTyped(name, x, VALUE_TYPE_VECTOR2);
}

void ValueTweaker::setTweakableValue(std::string const& name, Rect const& x)
{
    _setTyped(name, x, VALUE_TYPE_RECT);
}

void ValueTweaker::setTweakableValue(std::string const& name, Color const& x)
{
    _setTyped(name, x, VALUE_TYPE_COLOR);
}

// A missing name gives "ERR", which looks the same as a stored text of "ERR".
std::string ValueTweaker::getTweakableValueString(std::string const& name)
{
    auto const found = mTweakables.find(name);
    return found == mTweakables.end() ? std::string("ERR") : found->second.asString();
}

// A missing name, another type and unparsable text all give 0, so the result does not show whether
// the name exists.
int ValueTweaker::getTweakableValueInt(std::string const& name)
{
    auto const found = mTweakables.find(name);
    return found == mTweakables.end() ? 0 : found->second.asInt();
}

float ValueTweaker::getTweakableValueFloat(std::string const& name)
{
    auto const found = mTweakables.find(name);
    return found == mTweakables.end() ? 0.0f : found->second.asFloat();
}

Vector2 ValueTweaker::getTweakableValueVector2(std::string const& name)
{
    auto const found = mTweakables.find(name);
    return found == mTweakables.end() ? Vector2::Zero : found->second.asVector2();
}

// The fallback equals the default of asRect(), so a missing name and a value of another type read
// alike.
Rect ValueTweaker::getTweakableValueRect(std::string const& name)
{
    auto const found = mTweakables.find(name);
    return found == mTweakables.end() ? Rect(Vector2::Zero, Vector2::One) : found->second.asRect();
}

Color ValueTweaker::getTweakableValueColor(std::string const& name)
{
    auto const found = mTweakables.find(name);
    return found == mTweakables.end() ? Color::White : found->second.asColor();
}

// Values have to be loaded or set before variables are mapped: a request for an unknown name is
// not remembered, and adding the name later does not reach the variable.
void ValueTweaker::_mapTarget(std::string const& name, void* target, ValueDataType targetType, void* owner)
{
    if (target == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ValueTweaker: null target for '%s' not mapped", name.c_str());
        return;
    }
    auto const found = mTweakables.find(name);
    if (found == mTweakables.end())
        return; // Not tuned: the variable keeps its compiled default.
    // This check is what makes the casts in _fireMappings() valid, since the pointer's type is
    // lost once it is stored as void*.
    if (found->second.type != targetType) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "ValueTweaker: '%s' is %s, a %s variable is not mapped", name.c_str(),
                       _ValueTypeToString(found->second.type).c_str(), _ValueTypeToString(targetType).c_str());
        return;
    }
    // Holds one target per owner under a name. If the same owner maps a second variable to this
    // name, it replaces the first, which then no longer receives updates.
    found->second.mappings[owner] = target;
    // Writes to every variable mapped to this name, not just the new one, so changes other owners
    // made to theirs since the last set are overwritten.
    found->second._fireMappings();
}

// In these overloads the compiler picks the type from the pointer, so the type passed on must name
// exactly what the target points to.
void ValueTweaker::mapTweakableValue(std::string const& name, std::string* target, void* owner)
{
    _mapTarget(name, target, VALUE_TYPE_STRING, owner);
}

void ValueTweaker::mapTweakableValue(std::string const& name, int* target, void* owner)
{
    _mapTarget(name, target, VALUE_TYPE_INT, owner);
}

void ValueTweaker::mapTweakableValue(std::string const& name, float* target, void* owner)
{
    _mapTarget(name, target, VALUE_TYPE_FLOAT, owner);
}

void ValueTweaker::mapTweakableValue(std::string const& name, Vector2* target, void* owner)
{
    _mapTarget(name, target, VALUE_TYPE_VECTOR2, owner);
}

void ValueTweaker::mapTweakableValue(std::string const& name, Rect* target, void* owner)
{
    _mapTarget(name, target, VALUE_TYPE_RECT, owner);
}

void ValueTweaker::mapTweakableValue(std::string const& name, Color* target, void* owner)
{
    _mapTarget(name, target, VALUE_TYPE_COLOR, owner);
}

// Mappings are kept per value, so the whole table is walked. The owner pointer must be the same
// one that was passed when mapping.
void ValueTweaker::removeMappingsForOwner(void* owner)
{
    for (auto& entry : mTweakables)
        entry.second.removeMappingForOwner(owner);
}

// The names serve the log messages; for the six known types _StringToValueType() reads them back,
// as it ignores case.
std::string ValueTweaker::_ValueTypeToString(ValueDataType type)
{
    switch (type) {
    case VALUE_TYPE_STRING:
        return "String";
    case VALUE_TYPE_INT:
        return "Int";
    case VALUE_TYPE_FLOAT:
        return "Float";
    case VALUE_TYPE_VECTOR2:
        return "Vector2";
    case VALUE_TYPE_RECT:
        return "Rect";
    case VALUE_TYPE_COLOR:
        return "Color";
    }
    // Reached only for a number outside the enum.
    return "UNSUPORTED";
}

// Case does not matter, so "FLOAT" and "Float" are the same type.
ValueTweaker::ValueDataType ValueTweaker::_StringToValueType(std::string const& word)
{
    std::string const lower = StringHelper::toLower(word);
    if (lower == "int")
        return VALUE_TYPE_INT;
    if (lower == "float")
        return VALUE_TYPE_FLOAT;
    if (lower == "vector2")
        return VALUE_TYPE_VECTOR2;
    if (lower == "rect")
        return VALUE_TYPE_RECT;
    if (lower == "color")
        return VALUE_TYPE_COLOR;
    // Covers "string" as well as unknown words, so a misspelled type keeps its text but reads as
    // the default through the numeric getters.
    return VALUE_TYPE_STRING;
}

} // namespace Tavrin

// Keyed property storage.
#include "engine/core/PropertyList.h"

#include "engine/core/Logger.h"

namespace Tavrin {

void PropertyList::setValueForKey(std::string const& key, Property const& value)
{
    // An existing entry is replaced, type included.
    mEntries[key] = value;
}

Property* PropertyList::getValueForKey(std::string const& key)
{
    Map::iterator const it = mEntries.find(key);
    // The pointer leads into the map itself, so writes through it change the stored entry. Adding
    // or removing other keys leaves it valid; removing this key does not.
    return it == mEntries.end() ? nullptr : &it->second;
}

Property const* PropertyList::getValueForKey(std::string const& key) const
{
    Map::const_iterator const it = mEntries.find(key);
    return it == mEntries.end() ? nullptr : &it->second;
}

bool PropertyList::keyExists(std::string const& key) const
{
    return mEntries.find(key) != mEntries.end();
}

void PropertyList::removeValueForKey(std::string const& key)
{
    mEntries.erase(key);
}

Property& PropertyList::operator[](std::string const& key)
{
    // A non-const list picks this overload even for a plain read, so looking up an absent key here
    // adds it, and keyExists then reports true. Use getValueForKey to look without inserting.
    return mEntries[key];
}

Property const& PropertyList::operator[](std::string const& key) const
{
    Map::const_iterator const it = mEntries.find(key);
    if (it != mEntries.end())
        return it->second;
    // Shared and never written to, so every miss sees the same empty string.
    static const Property sMissing;
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "PropertyList: missing key \"%s\"", key.c_str());
    return sMissing;
}

} // namespace Tavrin

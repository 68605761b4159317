// A map from key text to property: screen parameters, transition options,
// message payloads and the data that travels with a file read.
#pragma once

#include "engine/core/Property.h"

#include <map>
#include <string>

namespace Tavrin {

class PropertyList {
public:
    // Ordered by plain byte comparison; case matters.
    typedef std::map<std::string, Property> Map;

    PropertyList() {}
    PropertyList(PropertyList const& other) = default;
    PropertyList& operator=(PropertyList const& other) = default;

    void setValueForKey(std::string const& key, Property const& value);
    // Null when the key is absent.
    Property* getValueForKey(std::string const& key);
    Property const* getValueForKey(std::string const& key) const;
    bool keyExists(std::string const& key) const;
    void removeValueForKey(std::string const& key);

    // Inserts the key with an empty string value when absent.
    Property& operator[](std::string const& key);
    // For keys the caller knows are present. An absent key logs a diagnostic
    // and yields an empty string property rather than undefined behaviour.
    Property const& operator[](std::string const& key) const;

    // Entries in ascending key order.
    Map const& getEntries() const { return mEntries; }
    Map::const_iterator begin() const { return mEntries.begin(); }
    Map::const_iterator end() const { return mEntries.end(); }

private:
    Map mEntries;
};

} // namespace Tavrin

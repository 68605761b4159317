/*
 * Walks a property list and holds its numbers to bounds the game can work with. A key takes one of
 * three paths: names are passed over, keys in the table of counts are judged by their first word
 * and clamped, and the rest are searched word by word for a number that is not finite or too
 * large. Changes are gathered during the walk and written to the list after it. Positions go
 * through a separate check that needs no list.
 */
#include "game/objects/PropertyLimits.h"

#include "engine/core/Logger.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Varno {

namespace {

// Both ends belong to the range.
struct CountRange {
    char const* key;
    int low;
    int high;
};

// Every count an object reads that sizes what it makes, queues or draws.
// NumberParticles -1 is a spout that never runs dry.
CountRange const COUNTS[] = {
    {"NumberDoors", 1, PropertyLimits::MAX_PORTAL_DOORS},
    {"Smooth_SegmentsPerCurve", 2, PropertyLimits::MAX_SEGMENTS},
    {"StringSegments", 2, PropertyLimits::MAX_SEGMENTS},
    {"ParticlesPerSecond", 0, PropertyLimits::MAX_PARTICLES_PER_SECOND},
    {"NumberParticles", -1, PropertyLimits::MAX_PARTICLE_COUNT},
    {"NumParticlesToHatch", 0, PropertyLimits::MAX_PARTICLE_COUNT},
    {"MinParticles", 0, PropertyLimits::MAX_PARTICLE_COUNT},
    {"MaxParticles", 0, PropertyLimits::MAX_PARTICLE_COUNT},
    {"ParticleQueueThreshold", 0, PropertyLimits::MAX_PARTICLE_COUNT},
    {"CollideParticleOccludeCount", 0, PropertyLimits::MAX_PARTICLE_COUNT},
    {"AlgaeCount", 0, PropertyLimits::MAX_PARTICLE_COUNT},
    {"MirrorPointCount", 0, 1000},
    {"StretchPopVertThreshold", 0, 1000},
};

// Null means the key is no count, and check then applies the magnitude rule to it.
CountRange const* countRange(std::string const& key)
{
    for (CountRange const& range : COUNTS) {
        if (key == range.key)
            return &range;
    }
    return nullptr;
}

// Names of objects and files: their text may look like a number.
bool holdsText(std::string const& key)
{
    if (key == "Type" || key == "Filename" || key == "Parent")
        return true;
    // ConnectedSpoutProbability starts like the name keys but holds numbers, so it is let through
    // to the checks.
    return key.compare(0, 9, "Connected") == 0 && key.compare(0, 25, "ConnectedSpoutProbability") != 0;
}

// The whole token as a number.
bool readNumber(std::string const& token, double& value)
{
    if (token.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(token.c_str(), &end);
    // strtod stops at the first character it cannot use, so 12abc fails here. The words nan and
    // inf and a number like 1e999 do parse, and check turns them away.
    return end != nullptr && *end == '\0' && end != token.c_str();
}

// Runs of separators make no empty words: "0:1.5, 2" gives 0, 1.5 and 2.
std::vector<std::string> tokens(std::string const& text)
{
    std::vector<std::string> out;
    std::string token;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ':') {
            if (!token.empty())
                out.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        out.push_back(token);
    return out;
}

// The bound itself passes, with either sign.
bool usable(double value) { return std::isfinite(value) && std::fabs(value) <= PropertyLimits::MAX_MAGNITUDE; }

void warn(std::string const& file, std::string const& owner, std::string const& key, std::string const& value,
          char const* outcome)
{
    // Long values are cut in the line; the key and the start name the fault.
    std::string const shown = value.size() > 40 ? value.substr(0, 40) + "..." : value;
    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                           "PropertyLimits: '%s', object '%s': %s '%s' %s", file.c_str(), owner.c_str(), key.c_str(),
                           shown.c_str(), outcome);
}

} // namespace

void PropertyLimits::check(Tavrin::PropertyList& list, std::string const& file, std::string const& owner)
{
    // The loop below iterates the list, so the keys to change wait here until it ends; removing or
    // setting one inside could upset the iteration.
    std::vector<std::string> dropped;
    std::vector<std::pair<std::string, int>> clamped;
    for (auto const& entry : list) {
        std::string const& key = entry.first;
        std::string const text = entry.second.asString();
        if (holdsText(key))
            continue;
        std::vector<std::string> const words = tokens(text);
        if (CountRange const* range = countRange(key)) {
            double value = 0.0;
            // Only the first word is judged. A text that does not start with a number stays as it
            // is.
            if (words.empty() || !readNumber(words.front(), value))
                continue;
            if (!std::isfinite(value)) {
                warn(file, owner, key, text, "is no count; the default is kept");
                dropped.push_back(key);
            } else if (value < double(range->low) || value > double(range->high)) {
                // The comparison ran on doubles, so a value too big for an int is never converted:
                // NumberDoors 1e20 becomes 10, and 0.5 becomes 1.
                int const held = value < double(range->low) ? range->low : range->high;
                char outcome[64];
                std::snprintf(outcome, sizeof(outcome), "is outside %d to %d; %d taken", range->low, range->high, held);
                warn(file, owner, key, text, outcome);
                clamped.emplace_back(key, held);
            }
            continue;
        }
        for (std::string const& word : words) {
            double value = 0.0;
            if (readNumber(word, value) && !usable(value)) {
                char outcome[96];
                std::snprintf(outcome, sizeof(outcome), "holds a number that is not finite or is past %g; the default is kept",
                              PropertyLimits::MAX_MAGNITUDE);
                warn(file, owner, key, text, outcome);
                dropped.push_back(key);
                // One bad word drops the whole property, so the other words need no look and the
                // key is listed once.
                break;
            }
        }
    }
    for (std::string const& key : dropped)
        list.removeValueForKey(key);
    // The held number replaces the whole text, including any words after the first.
    for (auto const& change : clamped)
        list.setValueForKey(change.first, Tavrin::Property(std::to_string(change.second)));
}

Tavrin::Vector2 PropertyLimits::checkPosition(Tavrin::Vector2 const& position, Tavrin::Vector2 const& low,
                                              Tavrin::Vector2 const& high, std::string const& file,
                                              std::string const& owner)
{
    auto hold = [](float v, float lo, float hi) {
        // The 0 is itself held into the box: a value that is not finite gives 10 in a box from 10
        // to 50, and -10 in one from -50 to -10.
        if (!std::isfinite(v))
            return 0.0f < lo ? lo : (0.0f > hi ? hi : 0.0f);
        return v < lo ? lo : (v > hi ? hi : v);
    };
    Tavrin::Vector2 const held(hold(position.x, low.x, high.x), hold(position.y, low.y, high.y));
    // NaN is unequal to everything, so a replaced NaN also counts as a change and is logged.
    if (held.x != position.x || held.y != position.y)
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "PropertyLimits: '%s', object '%s': location %g %g is outside %g %g to %g %g; %g %g taken",
                               file.c_str(), owner.c_str(), double(position.x), double(position.y), double(low.x),
                               double(low.y), double(high.x), double(high.y), double(held.x), double(held.y));
    return held;
}

} // namespace Varno

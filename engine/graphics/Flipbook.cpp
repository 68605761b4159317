// A looping frame animation over one texture cut into a grid of equal tiles.
#include "engine/graphics/Flipbook.h"

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/XML.h"
#include "engine/core/XMLDocument.h"
#include "engine/graphics/TextureManager.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Tavrin {

namespace {

float const DEFAULT_DURATION = 0.1f;
// Tiling counts are truncated to int; anything at or above this would not fit.
float const TILING_LIMIT = 2147483648.0f;

// A duration has to be a finite number of seconds, 0 or more, or the update
// could never catch up with it.
bool parseDuration(std::string const& text, float& seconds)
{
    float value = 0.0f;
    if (std::sscanf(text.c_str(), "%f", &value) != 1 || !std::isfinite(value) || value < 0.0f)
        return false;
    seconds = value;
    return true;
}

bool isElementNamed(xmlNode* node, char const* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<xmlChar const*>(name)) == 0;
}

} // namespace

Flipbook::Flipbook(const std::string& path) : mCurrentFrame(0), mTimeLeft(0.0f)
{
    XMLDocument::_routeParserErrors();
    xmlDoc* document = xmlReadFile(path.c_str(), nullptr, 0);
    if (document == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Flipbook: %s is missing or not well-formed XML", path.c_str());
        return;
    }
    xmlNode* root = xmlDocGetRootElement(document);
    if (root == nullptr || !isElementNamed(root, "Flipbook"))
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Flipbook: %s has no \"Flipbook\" root element", path.c_str());
    else
        _read(root, path);
    xmlFreeDoc(document);
    xmlCleanupMemory();
}

void Flipbook::_read(xmlNode* root, std::string const& path)
{
    std::string text;
    float defaultDuration = DEFAULT_DURATION;
    if (XML::readAttribute(root, "defaultDuration", text) && !parseDuration(text, defaultDuration))
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Flipbook: %s has an unusable defaultDuration \"%s\"; using %g s",
                       path.c_str(), text.c_str(), double(DEFAULT_DURATION));

    float columnsRead = 0.0f;
    float rowsRead = 0.0f;
    if (!XML::readAttribute(root, "tiling", text) || std::sscanf(text.c_str(), "%f %f", &columnsRead, &rowsRead) != 2) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Flipbook: %s lacks a tiling of columns and rows", path.c_str());
        return;
    }
    // Fewer than one whole tile either way would divide by zero below.
    if (!(columnsRead >= 1.0f && columnsRead < TILING_LIMIT && rowsRead >= 1.0f && rowsRead < TILING_LIMIT)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Flipbook: %s has an unusable tiling \"%s\"", path.c_str(), text.c_str());
        return;
    }
    int const columns = static_cast<int>(columnsRead);
    int const rows = static_cast<int>(rowsRead);
    int64_t const tiles = int64_t(columns) * int64_t(rows);

    std::string textureName;
    if (!XML::readAttribute(root, "texture", textureName) || textureName.empty()) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Flipbook: %s names no texture", path.c_str());
        return;
    }
    mTexture = TextureManager::getInstancePtr()->getTexture(textureName, SharedPtr<Callback>(),
                                                            FileManager::PLATFORM_TAGGED_FIRST, false);

    for (xmlNode* node = root->children; node != nullptr; node = node->next) {
        if (!isElementNamed(node, "Frame"))
            continue;
        if (!XML::readAttribute(node, "img", text)) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Flipbook: %s has a frame without img; skipped", path.c_str());
            continue;
        }
        char const* start = text.c_str();
        char* end = nullptr;
        errno = 0;
        long const index = std::strtol(start, &end, 10);
        // A tile outside the grid would sample beyond the texture's tiles.
        if (end == start || errno == ERANGE || index < 0 || index >= tiles) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Flipbook: %s has a frame img \"%s\" outside its %d by %d tiles; skipped",
                           path.c_str(), text.c_str(), columns, rows);
            continue;
        }
        int const column = static_cast<int>(index % columns);
        int const row = static_cast<int>(index / columns);
        FlipbookFrame frame;
        frame.mDuration = defaultDuration;
        if (XML::readAttribute(node, "duration", text) && !parseDuration(text, frame.mDuration))
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Flipbook: %s has an unusable frame duration \"%s\"; using %g s",
                           path.c_str(), text.c_str(), double(defaultDuration));
        frame.mTexRect = Rect(float(column) / float(columns), float(row) / float(rows), 1.0f / float(columns),
                              1.0f / float(rows));
        mFrames.push_back(frame);
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_DETAIL, "Flipbook frame %ld: column %d, row %d", index, column, row);
    }

    if (mFrames.empty())
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Flipbook: %s has no usable frames", path.c_str());
    else if (!(_loopLength() > 0.0f))
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Flipbook: every frame of %s lasts 0 s; it will not advance", path.c_str());
}

float Flipbook::_loopLength() const
{
    float total = 0.0f;
    for (FlipbookFrame const& frame : mFrames)
        total += frame.mDuration;
    return total;
}

void Flipbook::update(float dt)
{
    if (mFrames.empty() || !std::isfinite(dt))
        return;
    int const count = static_cast<int>(mFrames.size());
    if (mCurrentFrame < 0 || mCurrentFrame >= count)
        mCurrentFrame = 0;
    if (dt > mTimeLeft) {
        float const loop = _loopLength();
        // Frames that all last 0 s could never use up the step.
        if (!(loop > 0.0f))
            return;
        // Whole loops come back to the same frame with the same time left;
        // dropping them keeps a long step from taking long, or from never
        // ending once the step is too large for a duration to change it.
        float const extra = dt - mTimeLeft;
        if (extra > loop)
            dt = mTimeLeft + std::fmod(extra, loop);
        while (dt > mTimeLeft) {
            dt -= mTimeLeft;
            mCurrentFrame = (mCurrentFrame + 1) % count;
            mTimeLeft = mFrames[mCurrentFrame].mDuration;
        }
    }
    mTimeLeft -= dt;
}

} // namespace Tavrin

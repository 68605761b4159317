// A temporary content folder for the puppet-show tests: the file manager
// searches it alone, the texture manager starts and ends empty, and show files
// and solid pictures are written into it by name.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/TextureManager.h"
#include "platform/PngWriter.h"
#include "support/FileSearchScope.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class ShowFolder {
public:
    ShowFolder() : mScope(new FileSearchScope(mDir.path()))
    {
        Tavrin::FileManager::getInstancePtr()->resetRequests();
        Tavrin::TextureManager::getInstancePtr()->reset();
    }
    ~ShowFolder()
    {
        Tavrin::TextureManager::getInstancePtr()->reset();
        mScope.reset();
    }

    // A show file at the content path `name` ("/show.ps") whose root holds `body`.
    std::string show(std::string const& name, std::string const& body) const
    {
        mDir.write(name, "<?xml version=\"1.0\"?>\n<PuppetShow>" + body + "</PuppetShow>\n");
        return name;
    }
    void write(std::string const& name, std::string const& text) const { mDir.write(name, text); }
    // A w x h picture of one opaque colour at the content path `name`.
    void solidPng(std::string const& name, int w, int h, Tavrin::Color const& colour) const
    {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < w * h; ++i)
            rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, 255});
        std::vector<uint8_t> const png = Ovtv::PngWriter::encode(w, h, rgba.data());
        mDir.write(name, std::string(png.begin(), png.end()));
    }

private:
    TempDir mDir;
    std::unique_ptr<FileSearchScope> mScope;
};

} // namespace TestSupport

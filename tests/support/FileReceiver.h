// Collects what the file manager answers: each read or existence answer is
// one entry, read buffers copied out and freed as a caller would.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "engine/core/SharedPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// What one request delivered.
struct FileAnswer {
    std::string path;
    std::string contents;
    // Tells an empty file from a missing buffer, as both leave contents empty.
    bool hadBuffer;
    uint32_t length;
    std::string fullPath;
    std::string result;
    // The request's own pointer, not a copy: it is good only while the request's list lives.
    Tavrin::PropertyList const* userData;
    // Set by existence answers; a read leaves it false.
    bool exists;
};

// The callbacks are made with a bare pointer to this object, so it must stay in place for as long
// as a request may still answer.
class FileReceiver {
public:
    void onRead(void* data)
    {
        auto* p = static_cast<Tavrin::FileManager::ReadFileCallbackParameters*>(data);
        // Building the string from pointer and length keeps zero bytes inside the file.
        answers.push_back(FileAnswer{p->path, p->buffer ? std::string(p->buffer, p->length) : std::string(),
                                     p->buffer != nullptr, p->length, p->fullPath, p->result, p->userData,
                                     false});
        // The receiver owns the buffer, which must come from new[]. Freeing comes after the copy
        // above, and a null buffer is fine here.
        delete[] p->buffer;
    }
    void onExists(void* data)
    {
        auto* p = static_cast<Tavrin::FileManager::FileExistsCallbackParameters*>(data);
        answers.push_back(FileAnswer{p->path, "", false, 0, p->fullPath, p->result, p->userData, p->exists});
    }
    Tavrin::SharedPtr<Tavrin::Callback> readCallback()
    {
        return Tavrin::static_pointer_cast<Tavrin::Callback>(
            Tavrin::SharedPtr<Tavrin::MemberCallback<FileReceiver>>(
                new Tavrin::MemberCallback<FileReceiver>(this, &FileReceiver::onRead)));
    }
    Tavrin::SharedPtr<Tavrin::Callback> existsCallback()
    {
        return Tavrin::static_pointer_cast<Tavrin::Callback>(
            Tavrin::SharedPtr<Tavrin::MemberCallback<FileReceiver>>(
                new Tavrin::MemberCallback<FileReceiver>(this, &FileReceiver::onExists)));
    }
    // One entry per callback, in the order the answers arrived.
    std::vector<FileAnswer> answers;
};

} // namespace TestSupport

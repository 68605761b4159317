// Reads whole content files through the registered file sources, trying the
// platform-tagged name before the plain one, and answers each request exactly
// once through its callback.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/SharedPtr.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tavrin {

class PropertyList;

class FileManager {
public:
    // 0 tries the tagged names first; 1 (and anything else) the plain name only.
    enum PlatformPolicy : int { PLATFORM_TAGGED_FIRST = 0, PLATFORM_PLAIN_ONLY = 1 };

    static const int DEFAULT_HANDLER_PRIORITY = 50;

    struct FileRecord {
        std::string requestedPath;
        // Tag of the attempt in flight; -1 once the list is exhausted.
        int tagIndex;
        PlatformPolicy policy;
    };

    // Handed to a read callback; valid only during the call. The buffer
    // belongs to the receiver, which frees it with delete[].
    struct ReadFileCallbackParameters {
        std::string path;
        char* buffer;
        uint32_t length;
        std::string fullPath;
        std::string result;
        PropertyList const* userData;
    };

    struct FileExistsCallbackParameters {
        std::string path;
        bool exists;
        std::string fullPath;
        std::string result;
        PropertyList const* userData;
    };

    // One source of files. A handler reports every attempt back to the
    // manager through _readSuccess/_readFail (or the exists pair).
    class FileHandler {
    public:
        virtual ~FileHandler() {}
        virtual void fileExists(std::string const& name, SharedPtr<Callback> callback,
                                PropertyList const& userData) = 0;
        virtual void readFile(std::string const& name, SharedPtr<Callback> callback,
                              PropertyList const& userData) = 0;
        virtual std::string getName() { return "NONE"; }

    protected:
        // A source's reports to the manager, open to every source and to nobody else.
        static void _readSuccess(std::string const& name, FileHandler* handler);
        static void _readFail(std::string const& name, FileHandler* handler,
                              SharedPtr<Callback> callback, PropertyList const& userData);
        static void _existSuccess(std::string const& name, FileHandler* handler);
        static void _existFail(std::string const& name, FileHandler* handler,
                               SharedPtr<Callback> callback, PropertyList const& userData);
    };

    // Each has its own header beside its source.
    class FH_StandardFileSystem;
    class FH_ZipFileSystem;

    static FileManager* getInstancePtr();

    void readFile(std::string const& path, SharedPtr<Callback> callback,
                  PropertyList const& userData, PlatformPolicy policy);
    void fileExists(std::string const& path, SharedPtr<Callback> callback,
                    PropertyList const& userData, PlatformPolicy policy);
    void addFileHandler(int priority, FileHandler* handler);
    void removeFileHandler(FileHandler* handler);

    // Diagnostic: every name with its count of successful reads, to the log.
    void _printFileRequests();

    // The tags tried in turn, most specific first, ending with the empty tag.
    std::vector<std::string> const& getPlatformTags() const;
    void setPlatformTags(std::vector<std::string> const& tags);
    // The file-system source the manager made itself; owned by the manager.
    FH_StandardFileSystem* getDefaultHandler() const;
    // For each name as asked of a source, its count of successful reads.
    std::map<std::string, int> const& getReadCounts() const;
    // Reads and existence tests a source has not answered yet.
    size_t getPendingRequestCount() const;
    // A fresh start: forgets requests a source never answered and the read counts.
    void resetRequests();

private:
    void _readSuccess(std::string const& name, FileHandler* handler);
    void _readFail(std::string const& name, FileHandler* handler, SharedPtr<Callback> callback,
                   PropertyList const& userData);
    void _existSuccess(std::string const& name, FileHandler* handler);
    void _existFail(std::string const& name, FileHandler* handler, SharedPtr<Callback> callback,
                    PropertyList const& userData);
    bool _appendNextPlatformTag(std::string const& requested, std::string& out, int current,
                                int& next);
    void _initDefaultHandler();
    void _cleanupDefaultHandler();

    FileManager();
    ~FileManager();

    // Lower numbers are tried first; equal priorities keep registration order. Not owned.
    std::multimap<int, FileHandler*> mHandlers;
    std::map<std::string, FileRecord> mPendingExists;
    std::map<std::string, FileRecord> mPendingReads;
    std::vector<std::string> mPlatformTags;
    FH_StandardFileSystem* mDefaultHandler;
    std::map<std::string, int> mReadCounts;

    static FileManager* sInstance;

    enum RequestKind { REQUEST_READ, REQUEST_EXISTS };

    void _start(RequestKind kind, std::string const& path, SharedPtr<Callback> callback,
                PropertyList const& userData, PlatformPolicy policy);
    void _fail(RequestKind kind, std::string const& name, FileHandler* handler,
               SharedPtr<Callback> callback, PropertyList const& userData);
    void _ask(RequestKind kind, FileHandler* handler, std::string const& name,
              SharedPtr<Callback> callback, PropertyList const& userData);
    void _notFound(RequestKind kind, std::string const& name, SharedPtr<Callback> callback,
                   PropertyList const& userData);
    // The first name a handler is asked for, and the tag index that goes with it.
    std::string _firstName(std::string const& path, PlatformPolicy policy, int& tagIndex);
    std::map<std::string, FileRecord>& _pending(RequestKind kind);
};

} // namespace Tavrin

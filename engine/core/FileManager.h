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
class ZipArchiveReader;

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
    };

    // Files on disk: the name itself, then each search prefix put directly in front of it.
    class FH_StandardFileSystem : public FileHandler {
    public:
        ~FH_StandardFileSystem() override;
        void fileExists(std::string const& name, SharedPtr<Callback> callback,
                        PropertyList const& userData) override;
        void readFile(std::string const& name, SharedPtr<Callback> callback,
                      PropertyList const& userData) override;
        std::string getName() override { return "FILE_SYSTEM"; }

        std::multimap<unsigned int, std::string> mSearchPrefixes;

    private:
        std::vector<std::string> _candidates(std::string const& name) const;
    };

    // Entries of a zip archive: the name without its leading '/', then the
    // same name below the prefix (plain concatenation: "assets/" + "Varno/x").
    class FH_ZipFileSystem : public FileHandler {
    public:
        FH_ZipFileSystem(std::string const& archivePath, std::string const& prefix);
        ~FH_ZipFileSystem() override;
        FH_ZipFileSystem(FH_ZipFileSystem const&) = delete;
        FH_ZipFileSystem& operator=(FH_ZipFileSystem const&) = delete;
        void fileExists(std::string const& name, SharedPtr<Callback> callback,
                        PropertyList const& userData) override;
        void readFile(std::string const& name, SharedPtr<Callback> callback,
                      PropertyList const& userData) override;
        std::string getName() override { return "ZIP"; }

        ZipArchiveReader* mArchiveReader;
        std::string mPrefix;
        // Ascending byte order, as the reader lists them.
        std::vector<std::string> mEntryNames;

    private:
        // The entry that serves the name, or false when the archive has none.
        bool _findEntry(std::string const& name, std::string& entry) const;
    };

    static FileManager* getInstancePtr();

    void readFile(std::string const& path, SharedPtr<Callback> callback,
                  PropertyList const& userData, PlatformPolicy policy);
    void fileExists(std::string const& path, SharedPtr<Callback> callback,
                    PropertyList const& userData, PlatformPolicy policy);
    void addFileHandler(int priority, FileHandler* handler);
    void removeFileHandler(FileHandler* handler);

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
    void _printFileRequests();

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

private:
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

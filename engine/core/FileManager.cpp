/*
 * Turns one request into a chain of attempts. _start records it under the first name to try and
 * asks the source with the lowest priority number; a failure reported by a source comes back to
 * _fail, which moves on to the next tag on that source, then to the next source. The chain ends
 * when a source reports success, or with a NOT_FOUND answer once tags and sources run out. The
 * pending maps carry the state between attempts, keyed by the name being tried, so a source must
 * report the exact name it was given.
 */
#include "engine/core/FileManager.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileHelper.h"
#include "engine/core/Logger.h"
#include "engine/core/PlatformManager.h"
#include "engine/core/StringHelper.h"

namespace Tavrin {

FileManager* FileManager::sInstance = nullptr;

FileManager* FileManager::getInstancePtr()
{
    // sInstance stays null until the constructor has returned, so nothing the constructor runs may
    // call getInstancePtr: it would start building a second manager.
    if (sInstance == nullptr)
        sInstance = new FileManager();
    return sInstance;
}

FileManager::FileManager() : mDefaultHandler(nullptr)
{
    _initDefaultHandler();
    mPlatformTags = PlatformManager::getInstancePtr()->getPrioritizedPlatformTags();
}

FileManager::~FileManager()
{
    _cleanupDefaultHandler();
}

void FileManager::_initDefaultHandler()
{
    mDefaultHandler = new FH_StandardFileSystem();
    addFileHandler(DEFAULT_HANDLER_PRIORITY, mDefaultHandler);
}

void FileManager::_cleanupDefaultHandler()
{
    if (mDefaultHandler == nullptr)
        return;
    // Unregistered before it is deleted, so that mHandlers never holds a dangling pointer. Other
    // registered handlers stay with their owners.
    removeFileHandler(mDefaultHandler);
    delete mDefaultHandler;
    mDefaultHandler = nullptr;
}

void FileManager::addFileHandler(int priority, FileHandler* handler)
{
    mHandlers.insert(std::make_pair(priority, handler));
}

void FileManager::removeFileHandler(FileHandler* handler)
{
    for (auto it = mHandlers.begin(); it != mHandlers.end(); ++it) {
        if (it->second == handler) {
            // Erasing invalidates the iterator, so the loop ends here; a handler registered twice
            // keeps its other entry.
            mHandlers.erase(it);
            return;
        }
    }
}

void FileManager::readFile(std::string const& path, SharedPtr<Callback> callback,
                           PropertyList const& userData, PlatformPolicy policy)
{
    _start(REQUEST_READ, path, callback, userData, policy);
}

void FileManager::fileExists(std::string const& path, SharedPtr<Callback> callback,
                             PropertyList const& userData, PlatformPolicy policy)
{
    _start(REQUEST_EXISTS, path, callback, userData, policy);
}

std::map<std::string, FileManager::FileRecord>& FileManager::_pending(RequestKind kind)
{
    // Two maps keep a read and an existence test of the same name from overwriting each other's
    // record.
    return kind == REQUEST_READ ? mPendingReads : mPendingExists;
}

std::string FileManager::_firstName(std::string const& path, PlatformPolicy policy, int& tagIndex)
{
    bool ignored = PlatformManager::getInstancePtr()->extensionShouldBeIgnored(path);
    // With the last index stored, _appendNextPlatformTag finds nothing further after a failure, so
    // an ignored extension goes straight to the next source even under the tagged policy.
    if (policy != PLATFORM_TAGGED_FIRST || ignored) {
        // The tag list counts as already used up.
        tagIndex = mPlatformTags.empty() ? 0 : static_cast<int>(mPlatformTags.size()) - 1;
        return path;
    }
    std::string name;
    // An index of -1 stands for no tag tried yet, so the first tag is chosen. With an empty tag
    // list the name is the plain path and tagIndex becomes -1.
    _appendNextPlatformTag(path, name, -1, tagIndex);
    return name;
}

void FileManager::_start(RequestKind kind, std::string const& path, SharedPtr<Callback> callback,
                         PropertyList const& userData, PlatformPolicy policy)
{
    if (mHandlers.empty())
        return;
    // Names come from content and the save database too; none of them may
    // lead outside the folders the sources look in.
    if (FileHelper::climbsOut(path)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "FileManager: %s refused: a \"..\" segment leads out of the content",
                       path.c_str());
        // Answered before a record is made, so a refused name leaves nothing pending.
        _notFound(kind, path, callback, userData);
        return;
    }
    FileRecord record;
    record.requestedPath = path;
    record.policy = policy;
    std::string name = _firstName(path, policy, record.tagIndex);
    // Stored before the source is asked, because a source may report back before its call returns
    // and _fail looks for this record.
    _pending(kind)[name] = record;
    _ask(kind, mHandlers.begin()->second, name, callback, userData);
}

void FileManager::_ask(RequestKind kind, FileHandler* handler, std::string const& name,
                       SharedPtr<Callback> callback, PropertyList const& userData)
{
    if (kind == REQUEST_READ)
        handler->readFile(name, callback, userData);
    else
        handler->fileExists(name, callback, userData);
}

void FileManager::_notFound(RequestKind kind, std::string const& name, SharedPtr<Callback> callback,
                            PropertyList const& userData)
{
    if (callback.isNull())
        return;
    if (kind == REQUEST_READ) {
        ReadFileCallbackParameters params{name, nullptr, 0, name, "NOT_FOUND", &userData};
        callback->invoke(&params);
    } else {
        FileExistsCallbackParameters params{name, false, name, "NOT_FOUND", &userData};
        callback->invoke(&params);
    }
}

// With tags "_a" and "" and two sources, "x" is tried as "x_a" and "x" on the first source, then
// as "x_a" and "x" on the second, before _notFound answers. A source that answers at once makes
// this recursive, one level for each attempt. The callback then gets the last name tried, which is
// not necessarily requestedPath.
void FileManager::_fail(RequestKind kind, std::string const& name, FileHandler* handler,
                        SharedPtr<Callback> callback, PropertyList const& userData)
{
    std::map<std::string, FileRecord>& pending = _pending(kind);
    auto found = pending.find(name);
    // No record means the request was forgotten, for instance by resetRequests; a late failure is
    // then answered without trying further sources.
    if (found == pending.end()) {
        _notFound(kind, name, callback, userData);
        return;
    }
    // Copied because erasing destroys the stored record. The erase comes before the next
    // insertion, since the next attempt may use the same name, as when the plain path moves to
    // another source.
    FileRecord record = found->second;
    pending.erase(found);

    // Next tag on the same handler.
    if (record.policy == PLATFORM_TAGGED_FIRST) {
        std::string next;
        int nextIndex = -1;
        if (_appendNextPlatformTag(record.requestedPath, next, record.tagIndex, nextIndex)) {
            pending[next] = FileRecord{record.requestedPath, nextIndex, record.policy};
            _ask(kind, handler, next, callback, userData);
            return;
        }
    }

    // Next handler, starting the tag list again.
    auto it = mHandlers.begin();
    while (it != mHandlers.end() && it->second != handler)
        ++it;
    if (it != mHandlers.end())
        ++it;
    // Reached after the last source, and also when the handler has been unregistered in the
    // meantime, as its place in the order is then unknown.
    if (it == mHandlers.end()) {
        _notFound(kind, name, callback, userData);
        return;
    }
    FileRecord nextRecord{record.requestedPath, 0, record.policy};
    std::string first = _firstName(record.requestedPath, record.policy, nextRecord.tagIndex);
    pending[first] = nextRecord;
    _ask(kind, it->second, first, callback, userData);
}

void FileManager::_readSuccess(std::string const& name, FileHandler*)
{
    // Only the bookkeeping ends here; handing the data to the callback is left to the source. The
    // count goes to the name that was found, tag included, not to the requested path.
    mPendingReads.erase(name);
    ++mReadCounts[name];
}

void FileManager::_readFail(std::string const& name, FileHandler* handler,
                            SharedPtr<Callback> callback, PropertyList const& userData)
{
    _fail(REQUEST_READ, name, handler, callback, userData);
}

void FileManager::_existSuccess(std::string const& name, FileHandler*)
{
    mPendingExists.erase(name);
}

void FileManager::_existFail(std::string const& name, FileHandler* handler,
                             SharedPtr<Callback> callback, PropertyList const& userData)
{
    _fail(REQUEST_EXISTS, name, handler, callback, userData);
}

// Builds the name for the tag after current and puts its index in next. From -1 the first tag is
// taken, so "readme" with "_x" becomes "readme_x"; in a name with a dot the tag goes before the
// extension. Past the last tag it returns false, with next at -1 and out holding the plain path.
bool FileManager::_appendNextPlatformTag(std::string const& requested, std::string& out,
                                         int current, int& next)
{
    out = requested;
    next = current + 1 < 0 ? 0 : current + 1;
    if (next < static_cast<int>(mPlatformTags.size())) {
        std::string const& tag = mPlatformTags[next];
        if (requested.find('.') == std::string::npos)
            out = requested + tag;
        else
            out = StringHelper::removeExtension(requested) + tag + StringHelper::getExtension(requested);
        return true;
    }
    next = -1;
    return false;
}

std::vector<std::string> const& FileManager::getPlatformTags() const
{
    return mPlatformTags;
}

void FileManager::setPlatformTags(std::vector<std::string> const& tags)
{
    // Pending records keep an index into this list, not the tag itself, so replacing it during a
    // request changes which tag that request tries next.
    mPlatformTags = tags;
}

FileManager::FH_StandardFileSystem* FileManager::getDefaultHandler() const
{
    return mDefaultHandler;
}

std::map<std::string, int> const& FileManager::getReadCounts() const
{
    return mReadCounts;
}

size_t FileManager::getPendingRequestCount() const
{
    return mPendingReads.size() + mPendingExists.size();
}

void FileManager::resetRequests()
{
    // The callbacks of dropped requests are not invoked here.
    mPendingReads.clear();
    mPendingExists.clear();
    mReadCounts.clear();
}

// Classes nested in FileManager can reach its private reports directly, but a source defined
// outside it cannot; these protected forwards give such sources the same access.
void FileManager::FileHandler::_readSuccess(std::string const& name, FileHandler* handler)
{
    FileManager::getInstancePtr()->_readSuccess(name, handler);
}

void FileManager::FileHandler::_readFail(std::string const& name, FileHandler* handler,
                                         SharedPtr<Callback> callback, PropertyList const& userData)
{
    FileManager::getInstancePtr()->_readFail(name, handler, callback, userData);
}

void FileManager::FileHandler::_existSuccess(std::string const& name, FileHandler* handler)
{
    FileManager::getInstancePtr()->_existSuccess(name, handler);
}

void FileManager::FileHandler::_existFail(std::string const& name, FileHandler* handler,
                                          SharedPtr<Callback> callback, PropertyList const& userData)
{
    FileManager::getInstancePtr()->_existFail(name, handler, callback, userData);
}

void FileManager::_printFileRequests()
{
    for (auto const& entry : mReadCounts)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_TRACE, "file %s read %d times", entry.first.c_str(), entry.second);
}

} // namespace Tavrin

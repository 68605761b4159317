// The stand-in store: listing an asset, copying it file by file, and the
// events a download reports.
#include "platform/Store.h"

#include "platform/PlatformLog.h"

#include <unzip.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace Ovtv {

namespace {

// The size test keeps the unsigned subtraction from wrapping when the text is shorter than the
// tail.
bool endsWith(std::string const& text, std::string const& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Errors are dropped: a folder that is already gone counts as removed, and callers have no other
// course to take.
void removeFolder(std::string const& folder)
{
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace

void Store::open(std::string const& path)
{
    // Any earlier download is ended first, while the old state still names the folder to remove.
    reset();
    mPath = path;
    std::error_code error;
    // Anything but a regular file ending in lower-case ".zip" is treated as a folder. A path that
    // does not exist is noticed only when a download tries to list it.
    mArchive = !path.empty() && fs::is_regular_file(path, error) && endsWith(path, ".zip");
}

void Store::reset()
{
    // Comes first because cancel reads mRunning and mFailed to decide whether a folder must be
    // removed.
    cancel();
    mPath.clear();
    mArchive = false;
    mFailed = false;
    mNetworkAsked = false;
    mEvents.clear();
}

void Store::testNetwork() { mNetworkAsked = true; }

bool Store::isSafeEntryName(std::string const& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    // The "<=" gives a name ending in a slash one more turn: for "a/" start becomes 2, the part is
    // empty and the name is refused. For "a/b" start ends at 4, past the size of 3, and the loop
    // stops.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        std::string const part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

// Copies nothing itself: it checks the request, lists the files, empties the folder and sets
// mRunning, after which each step copies one file. A failure here only sets mFailed, so the caller
// learns of it from step, like a failure during copying.
void Store::download(std::string const& asset, std::string const& folder)
{
    if (mRunning) {
        PlatformLog::print(PlatformLog::LOG_NOTICE, "store: %s is downloading already; %s waits its turn", mAsset.c_str(),
                           asset.c_str());
        return;
    }
    mAsset = asset;
    mFolder = folder;
    mEntries.clear();
    mNext = 0;
    mBytesTotal = 0;
    mBytesDone = 0;
    if (mPath.empty()) {
        PlatformLog::print(PlatformLog::LOG_WARNING, "store: no store is named (--store=PATH); %s cannot be downloaded",
                           asset.c_str());
        mFailed = true;
        return;
    }
    // The asset must be a single component, since it is joined to the store's path and forms the
    // prefix of archive entries. "a/b" would pass isSafeEntryName, hence the separate test for a
    // slash.
    if (folder.empty() || !isSafeEntryName(asset) || asset.find('/') != std::string::npos) {
        PlatformLog::print(PlatformLog::LOG_WARNING, "store: \"%s\" names no asset, or no folder to fill", asset.c_str());
        mFailed = true;
        return;
    }
    if (!_list(asset, mEntries)) {
        mFailed = true;
        return;
    }
    removeFolder(folder);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        PlatformLog::print(PlatformLog::LOG_ERROR, "store: cannot make the folder %s: %s", folder.c_str(),
                           error.message().c_str());
        mFailed = true;
        return;
    }
    for (Entry const& entry : mEntries)
        mBytesTotal += entry.size;
    mRunning = true;
    PlatformLog::print(PlatformLog::LOG_TRACE, "store: downloading %s (%zu files, %llu bytes) into %s", asset.c_str(),
                       mEntries.size(), static_cast<unsigned long long>(mBytesTotal), folder.c_str());
}

void Store::cancel()
{
    // With nothing running or failed this returns early, which keeps the folder of a finished
    // download from being deleted. A failure not yet reported is dropped here, so its SE_STOPPED
    // is never sent.
    if (!mRunning && !mFailed)
        return;
    if (mRunning)
        PlatformLog::print(PlatformLog::LOG_TRACE, "store: download of %s cancelled", mAsset.c_str());
    mRunning = false;
    mFailed = false;
    removeFolder(mFolder);
}

// Unlike cancel, this queues an event. It has to run after step has cleared mEvents, or the event
// would be lost.
void Store::_stop()
{
    mRunning = false;
    mFailed = false;
    removeFolder(mFolder);
    mEvents.push_back(Event{SE_STOPPED, 0.0f});
}

std::vector<Store::Event> const& Store::step()
{
    // The returned reference is to this same vector, so the events of the last step vanish here.
    mEvents.clear();
    // Answered before the download is looked at, so one step can return SE_NETWORK together with a
    // download event.
    if (mNetworkAsked) {
        mNetworkAsked = false;
        mEvents.push_back(Event{SE_NETWORK, 1.0f});
    }
    if (mFailed) {
        _stop();
        return mEvents;
    }
    if (!mRunning)
        return mEvents;
    // The index is in range while mRunning is set: _list refuses an empty listing, and copying the
    // last entry clears the flag.
    Entry const& entry = mEntries[mNext];
    if (!_copy(entry)) {
        _stop();
        return mEvents;
    }
    ++mNext;
    mBytesDone += entry.size;
    // Completion goes by the number of files, not by bytes, because empty files may still follow
    // once all bytes are copied.
    if (mNext == mEntries.size()) {
        mRunning = false;
        PlatformLog::print(PlatformLog::LOG_TRACE, "store: %s downloaded", mAsset.c_str());
        mEvents.push_back(Event{SE_PROGRESS, 1.0f});
        return mEvents;
    }
    // Empty files count by number, so the bar still moves.
    float const share = mBytesTotal != 0 ? float(double(mBytesDone) / double(mBytesTotal))
                                         : float(mNext) / float(mEntries.size());
    // The value 1 is kept for completion. With files of 100 and 0 bytes, the first copy already
    // gives 100/100, which is sent as 0.999; the second sends 1.
    mEvents.push_back(Event{SE_PROGRESS, share < 1.0f ? share : 0.999f});
    return mEvents;
}

bool Store::_list(std::string const& asset, std::vector<Entry>& entries) const
{
    bool const listed = mArchive ? _listArchive(asset, entries) : _listFolder(asset, entries);
    if (!listed)
        return false;
    // An asset without files counts as a failure, which also lets step index the list without
    // testing for empty.
    if (entries.empty()) {
        PlatformLog::print(PlatformLog::LOG_WARNING, "store: no asset %s with files in %s", asset.c_str(), mPath.c_str());
        return false;
    }
    return true;
}

bool Store::_listFolder(std::string const& asset, std::vector<Entry>& entries) const
{
    fs::path const root = fs::path(mPath) / asset;
    std::error_code error;
    // symlink_status does not follow links, so an asset folder that is itself a link is refused.
    if (!fs::is_directory(fs::symlink_status(root, error))) {
        PlatformLog::print(PlatformLog::LOG_WARNING, "store: no asset %s in %s", asset.c_str(), mPath.c_str());
        return false;
    }
    fs::recursive_directory_iterator it(root, error), end;
    for (; !error && it != end; it.increment(error)) {
        fs::file_status const status = it->symlink_status(error);
        if (error)
            break;
        // The name is relative to the asset and uses forward slashes, so isSafeEntryName can split
        // it and _copy can join it to the target folder.
        std::string const name = it->path().lexically_relative(root).generic_string();
        // A link could point anywhere; the store hands out only what it holds.
        if (fs::is_symlink(status) || (!fs::is_directory(status) && !fs::is_regular_file(status))) {
            PlatformLog::print(PlatformLog::LOG_ERROR, "store: %s/%s is not a plain file; the asset is refused",
                               asset.c_str(), name.c_str());
            return false;
        }
        // Folders are not listed themselves. _copy makes the parents of each file, so an empty
        // folder in the store does not appear in the result.
        if (fs::is_regular_file(status)) {
            if (!isSafeEntryName(name))
                return false;
            entries.push_back(Entry{name, static_cast<uint64_t>(fs::file_size(it->path(), error))});
        }
    }
    if (error) {
        PlatformLog::print(PlatformLog::LOG_ERROR, "store: cannot list %s: %s", root.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

bool Store::_listArchive(std::string const& asset, std::vector<Entry>& entries) const
{
    unzFile archive = unzOpen64(mPath.c_str());
    if (archive == nullptr) {
        PlatformLog::print(PlatformLog::LOG_ERROR, "store: %s is not a readable zip archive", mPath.c_str());
        return false;
    }
    // The slash keeps asset "game" from also matching entries under "game2/".
    std::string const prefix = asset + "/";
    bool ok = true;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        unz_file_info64 info;
        char name[1024];
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) {
            ok = false;
            break;
        }
        std::string const full(name);
        // Names ending in a slash are the archive's folder entries and carry no data to copy.
        if (full.compare(0, prefix.size(), prefix) != 0 || endsWith(full, "/"))
            continue;
        std::string const relative = full.substr(prefix.size());
        // _copy joins the name to the target folder without testing it again, so a name such as
        // "../x" has to be stopped here. The loop is left by break so that the archive is still
        // closed.
        if (!isSafeEntryName(relative)) {
            PlatformLog::print(PlatformLog::LOG_ERROR, "store: the entry %s would land outside the asset; %s is refused",
                               full.c_str(), asset.c_str());
            ok = false;
            break;
        }
        entries.push_back(Entry{relative, info.uncompressed_size});
    }
    unzClose(archive);
    return ok;
}

bool Store::_copy(Entry const& entry)
{
    fs::path const target = fs::path(mFolder) / entry.name;
    std::error_code error;
    // Parents that exist already are no error, so this can run for each file.
    fs::create_directories(target.parent_path(), error);
    bool const copied = !error && (mArchive ? _copyFromArchive(entry, target.string()) : _copyFromFolder(entry, target.string()));
    if (!copied)
        PlatformLog::print(PlatformLog::LOG_ERROR, "store: %s/%s could not be written to %s", mAsset.c_str(),
                           entry.name.c_str(), target.c_str());
    return copied;
}

bool Store::_copyFromFolder(Entry const& entry, std::string const& target)
{
    std::error_code error;
    fs::copy_file(fs::path(mPath) / mAsset / entry.name, target, fs::copy_options::overwrite_existing, error);
    return !error;
}

// Opens the archive anew for each file, so no handle stays open between steps or has to be closed
// by cancel.
bool Store::_copyFromArchive(Entry const& entry, std::string const& target)
{
    unzFile archive = unzOpen64(mPath.c_str());
    if (archive == nullptr)
        return false;
    // The 1 asks for a case-sensitive match, so two entries that differ only in case stay
    // distinct.
    bool ok = unzLocateFile(archive, (mAsset + "/" + entry.name).c_str(), 1) == UNZ_OK &&
              unzOpenCurrentFile(archive) == UNZ_OK;
    if (ok) {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        char buffer[16384];
        uint64_t written = 0;
        int read = 0;
        // unzReadCurrentFile gives 0 at the end of the entry and a negative number on an error.
        // read also stays 0 when the output never opened, so the state of the stream is tested as
        // well below.
        while (out && (read = unzReadCurrentFile(archive, buffer, sizeof(buffer))) > 0) {
            out.write(buffer, read);
            written += static_cast<uint64_t>(read);
        }
        // A short or damaged entry fails its checksum at the close.
        ok = read == 0 && written == entry.size && unzCloseCurrentFile(archive) == UNZ_OK && bool(out);
    }
    unzClose(archive);
    return ok;
}

} // namespace Ovtv

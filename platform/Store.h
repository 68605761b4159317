// The stand-in for the television's content store: a folder, or a zip
// archive, named by --store. An asset is the folder of its name in the store
// (or the entries under "<name>/" in the archive); a download copies its files,
// one per frame, into a folder the game names, and reports its progress.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Ovtv {

class Store {
public:
    // The numbers of OVTV_STORE_EVENT_*.
    enum EventType : int { SE_NETWORK = 1, SE_PROGRESS = 2, SE_STOPPED = 3 };
    struct Event {
        EventType type;
        float value;
    };

    // Empty: there is no store, and every download stops.
    void open(std::string const& path);
    // Forgets the store and any download.
    void reset();

    // Answered at the next step; the stand-in network is always up.
    void testNetwork();
    // Empties the folder and starts filling it; a second request while one
    // runs is refused. Anything that keeps the asset from coming (no store,
    // no such asset, an entry that would land outside the folder) is
    // reported as SE_STOPPED at the next step, with the folder removed.
    void download(std::string const& asset, std::string const& folder);
    // Ends a running download without an event and removes what it wrote.
    void cancel();
    bool downloading() const { return mRunning; }

    // One file of a running download, then the events of this step, which
    // the caller takes before the next step.
    std::vector<Event> const& step();

    // True when a name of the store may be written below a folder: relative,
    // with no empty, "." or ".." component.
    static bool isSafeEntryName(std::string const& name);

private:
    struct Entry {
        std::string name;
        uint64_t size;
    };

    bool _list(std::string const& asset, std::vector<Entry>& entries) const;
    bool _listFolder(std::string const& asset, std::vector<Entry>& entries) const;
    bool _listArchive(std::string const& asset, std::vector<Entry>& entries) const;
    bool _copy(Entry const& entry);
    bool _copyFromFolder(Entry const& entry, std::string const& target);
    bool _copyFromArchive(Entry const& entry, std::string const& target);
    void _stop();

    std::string mPath;
    bool mArchive = false;

    // The download under way.
    bool mRunning = false;
    bool mFailed = false;
    std::string mAsset;
    std::string mFolder;
    std::vector<Entry> mEntries;
    size_t mNext = 0;
    uint64_t mBytesTotal = 0;
    uint64_t mBytesDone = 0;

    bool mNetworkAsked = false;
    std::vector<Event> mEvents;
};

} // namespace Ovtv

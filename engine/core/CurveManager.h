// The one cache through which animations, screens and level objects obtain
// curves by name, from their own XML files or from binary curve collections.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/Curve.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tavrin {

class FileManager;

class CurveManager : private Utilities::noncopyable_::noncopyable {
public:
    static constexpr uint32_t COLLECTION_V1_MAGIC = 0xC081EC54u;
    static constexpr uint32_t COLLECTION_V2_MAGIC = 0xC081EC55u;
    // Collection identity of a curve read from its own XML file.
    static constexpr int32_t OWN_FILE_COLLECTION = -1;
    // User-data key under which a read carries the name it was asked for, so a
    // platform-tagged variant still answers the plain name.
    static constexpr char const REQUESTED_NAME_KEY[] = "requested_name";

    struct CurveMapEntry {
        // Empty when the curve's file held no curve.
        SharedPtr<Curve> curve;
        int32_t collectionId;
    };

    struct PtrCurvePtrCallback {
        // Not owned; the requester keeps it alive until the curve arrives.
        SharedPtr<Curve>* target;
        SharedPtr<Callback> callback;
    };

    struct CurveCollection {
        std::string path;
        bool loaded;
        int32_t id;
    };

    // Valid only during the call.
    struct CurveLoadedCallbackParameters {
        std::string name;
        SharedPtr<Curve> curve;
    };

    struct CurveCollectionLoadedCallbackParameters {
        std::string path;
        bool loaded;
    };

    static CurveManager* getInstancePtr()
    {
        if (_instance == nullptr)
            _instance = new CurveManager();
        return _instance;
    }

    CurveManager();
    ~CurveManager();

    // Fills target at once: the curve when known, else the placeholder until
    // it arrives. A curve that cannot be had stays the placeholder, and the
    // callback is still answered with it.
    void getCurve(SharedPtr<Curve>* target, std::string const& name, SharedPtr<Callback> callback);
    void loadCurveCollection(std::string const& path, SharedPtr<Callback> callback);
    // Only the earliest loaded collection of that path, and only the curves it still owns.
    void unloadCurveCollection(std::string const& path);
    // Drops the curves nobody but the manager holds.
    void optimize();
    void printMappedCurves();

    // What the manager holds, for diagnostics and checks.
    std::map<std::string, CurveMapEntry> const& getCurves() const;
    std::vector<CurveCollection> const& getCollections() const;
    // Requests of curves, and loads of collections, still waiting for their file.
    size_t getPendingCurveCount() const;
    size_t getPendingCollectionCount() const;
    // What a requester holds while its curve is not known.
    SharedPtr<Curve> const& getPlaceholder() const;

    // A fresh start: the single instance is deleted; the next getInstancePtr makes a new one.
    static void destroyInstance();

private:
    void _initCurveFileLoaded(void* record);
    void _initCurveCollectionLoaded(void* record);
    // True when every record was read; a collection that is not read whole
    // registers nothing.
    bool _loadV1Collection(std::string const& path, char* buffer, unsigned int length);
    bool _loadV2Collection(std::string const& path, char* buffer, unsigned int length);

    SharedPtr<Curve> mPlaceholder;
    // Ordered by byte-wise name comparison.
    std::map<std::string, CurveMapEntry> mCurves;
    std::vector<CurveCollection> mCollections;
    FileManager* mFileManager;
    std::multimap<std::string, PtrCurvePtrCallback> mPendingCurves;
    std::multimap<std::string, SharedPtr<Callback>> mPendingCollections;

    static CurveManager* _instance;

    struct NamedCurve {
        std::string name;
        SharedPtr<Curve> curve;
    };

    // The curve handed to requesters: the placeholder stands in for an empty one.
    SharedPtr<Curve> _served(SharedPtr<Curve> const& curve) const;
    // Answers and forgets every request waiting under the name.
    void _answerPendingCurves(std::string const& name, SharedPtr<Curve> const& curve);
    // The name a read was asked for, whatever variant the file manager delivered.
    static std::string _requestedName(void* record);
    // Registers a whole collection under a new loaded entry.
    void _registerCollection(std::string const& path, std::vector<NamedCurve>& curves);
    // A new curve of the kind, or null for an unknown kind.
    static Curve* _createCurve(unsigned int kind);
    // The record's name: its L bytes up to the first zero byte.
    static bool _readName(char const* buffer, unsigned int length, unsigned int& position, std::string& name);

    int32_t mNextCollectionId;
};

} // namespace Tavrin

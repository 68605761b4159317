// The one cache through which animations, screens and level objects obtain
// curves by name, from their own XML files or from binary curve collections.
#include "engine/core/CurveManager.h"

#include "engine/core/BezierCurve.h"
#include "engine/core/BufferReader.h"
#include "engine/core/FileManager.h"
#include "engine/core/HermiteCurve.h"
#include "engine/core/LinearCurve.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "engine/core/TweenedLinearCurve.h"
#include "engine/core/XMLDocument.h"

namespace Tavrin {

// Serves shared curves by name and fills its map from single XML files or from binary collections
// that hold many curves. A request for an unknown name is queued, given an empty placeholder curve
// and followed by a file read; when the read completes, the curve is parsed, recorded and handed
// to the requests waiting for that name. Collections follow the same queue-then-read path, and the
// number at their start selects one of two loaders. A loader builds its complete list before
// registering any of it, so a refused file leaves the map as it was. Each map entry carries the id
// of the collection it came from, and unloading goes by that id.
CurveManager* CurveManager::_instance = nullptr;

namespace {

// These numbers are stored in collection files, as 32 bits in the first version and as one byte in
// the second, so existing values must not be renumbered.
enum CurveKind : unsigned int { KIND_HERMITE = 0, KIND_BEZIER = 1, KIND_LINEAR = 2, KIND_TWEENED = 3 };

// Smallest records, used to refuse a record count the file cannot hold before
// reading any of it: name length, kind (and channel), and an empty curve form.
const unsigned int V1_MIN_RECORD = 4 + 4 + 20;
const unsigned int V2_MIN_RECORD_FULL = 4 + 2 + 20;
// The compressed form of an empty curve is just its 4-byte count, where the full form also has
// loops and ranges.
const unsigned int V2_MIN_RECORD_COMPRESSED = 4 + 2 + 4;
// Identity of the animation collection's position record.
const uint8_t POSITION_RECORD_ID = 3;

// Sends the requested name along with the read, so the completion callback can find the waiting
// requests even when the file manager opened a platform-tagged path instead.
PropertyList requestData(std::string const& name)
{
    PropertyList data;
    data.setValueForKey(CurveManager::REQUESTED_NAME_KEY, Property(name));
    return data;
}

bool readRecord(BufferReader& in, CompressionRecord& record)
{
    return in.readFloat(record.lowest) && in.readFloat(record.highest);
}

} // namespace

// The placeholder is a linear curve without keys, so it evaluates to 0 at any position. The file
// manager pointer is fetched once and used for all later reads.
CurveManager::CurveManager()
    : mPlaceholder(new LinearCurve())
    , mFileManager(FileManager::getInstancePtr())
    , mNextCollectionId(0)
{
}

// Requests still waiting are dropped without being answered.
CurveManager::~CurveManager()
{
    mPendingCurves.clear();
    mPendingCollections.clear();
    mCurves.clear();
    mCollections.clear();
}

// Turns an empty pointer into the placeholder, so requesters can evaluate what they get without a
// null check.
SharedPtr<Curve> CurveManager::_served(SharedPtr<Curve> const& curve) const
{
    return curve.isNull() ? mPlaceholder : curve;
}

std::map<std::string, CurveManager::CurveMapEntry> const& CurveManager::getCurves() const
{
    return mCurves;
}

std::vector<CurveManager::CurveCollection> const& CurveManager::getCollections() const
{
    return mCollections;
}

// Counts waiting requests, not files: three requests for one name count as three.
size_t CurveManager::getPendingCurveCount() const
{
    return mPendingCurves.size();
}

size_t CurveManager::getPendingCollectionCount() const
{
    return mPendingCollections.size();
}

SharedPtr<Curve> const& CurveManager::getPlaceholder() const
{
    return mPlaceholder;
}

// Resets the pointer after deleting, so a second call deletes null and has no effect.
void CurveManager::destroyInstance()
{
    delete _instance;
    _instance = nullptr;
}

// A known curve is delivered and its callback run before this returns. Otherwise target is kept
// and written when the read completes, so it must stay valid until then. Either argument may be
// null.
void CurveManager::getCurve(SharedPtr<Curve>* target, std::string const& name, SharedPtr<Callback> callback)
{
    auto known = mCurves.find(name);
    if (known != mCurves.end()) {
        // The entry can hold an empty pointer if its file was read but contained no curve; the
        // placeholder is served then, without another read.
        SharedPtr<Curve> curve = _served(known->second.curve);
        if (target != nullptr)
            *target = curve;
        if (!callback.isNull()) {
            CurveLoadedCallbackParameters params{name, curve};
            callback->invoke(&params);
        }
        return;
    }

    // Must be looked up before the insertion below, which would otherwise always make the name
    // look pending. Three requests for one name while its file is being read queue three entries
    // but start one read.
    bool const alreadyReading = mPendingCurves.count(name) > 0;
    mPendingCurves.insert(std::make_pair(name, PtrCurvePtrCallback{target, callback}));
    // Set before the read starts, so that a read completing at once would not have its curve
    // overwritten by the placeholder. The request is queued before the read for the same reason.
    if (target != nullptr)
        *target = mPlaceholder;
    if (alreadyReading)
        return;
    SharedPtr<Callback> read = static_pointer_cast<Callback>(SharedPtr<MemberCallback<CurveManager>>(
        new MemberCallback<CurveManager>(this, &CurveManager::_initCurveFileLoaded)));
    mFileManager->readFile(name, read, requestData(name), FileManager::PLATFORM_TAGGED_FIRST);
}

// Prefers the name that requestData attached and falls back to the path the file manager reports.
// The record must not be null; both callers check that first.
std::string CurveManager::_requestedName(void* record)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(record);
    if (params->userData != nullptr) {
        Property const* requested = params->userData->getValueForKey(REQUESTED_NAME_KEY);
        if (requested != nullptr)
            return requested->asString();
    }
    return params->path;
}

// Completes the read begun by getCurve. A missing file, a file without a curve and a good file all
// end in _answerPendingCurves, so no waiting request is left behind.
void CurveManager::_initCurveFileLoaded(void* record)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(record);
    if (params == nullptr)
        return;
    std::string const name = _requestedName(record);
    if (params->buffer == nullptr) {
        // Not cached, so a later request looks for the file again.
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "CurveManager: curve file \"%s\" not found, using the placeholder", name.c_str());
        _answerPendingCurves(name, SharedPtr<Curve>());
        return;
    }

    SharedPtr<Curve> curve;
    auto known = mCurves.find(name);
    // A collection may have registered this name while the file was being read. That curve is kept
    // and the file is not parsed, so the name does not change hands.
    if (known != mCurves.end()) {
        curve = known->second.curve;
    } else {
        Curve* parsed = nullptr;
        {
            // The document lives in its own block, so it is destroyed before the buffer it was
            // built from is deleted below.
            XMLDocument document(params->buffer, params->length);
            if (document.mRootNode != nullptr)
                parsed = Curve::loadFromXml(document.mRootNode);
        }
        if (parsed == nullptr)
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "CurveManager: \"%s\" (read as \"%s\") holds no curve, using the placeholder",
                           name.c_str(), params->path.c_str());
        curve = SharedPtr<Curve>(parsed);
        // Recorded even when empty so the file is parsed once; requesters get the placeholder.
        mCurves[name] = CurveMapEntry{curve, OWN_FILE_COLLECTION};
    }
    // This callback owns the buffer. Clearing the pointer in the record keeps later users of the
    // record from touching freed memory.
    delete[] params->buffer;
    params->buffer = nullptr;
    _answerPendingCurves(name, curve);
}

// An empty curve is served as the placeholder. Because the queue is emptied first, a callback that
// asks again for a name that was not found starts a new read.
void CurveManager::_answerPendingCurves(std::string const& name, SharedPtr<Curve> const& curve)
{
    // Taken off the queue first: a callback may ask for curves again.
    auto range = mPendingCurves.equal_range(name);
    std::vector<PtrCurvePtrCallback> waiting;
    for (auto it = range.first; it != range.second; ++it)
        waiting.push_back(it->second);
    mPendingCurves.erase(range.first, range.second);

    SharedPtr<Curve> const served = _served(curve);
    // The copied list stays intact if a callback queues new requests. A request's target is
    // written before its own callback runs, but targets further down the list still hold the
    // placeholder at that moment.
    for (PtrCurvePtrCallback& request : waiting) {
        if (request.target != nullptr)
            *request.target = served;
        if (!request.callback.isNull()) {
            CurveLoadedCallbackParameters params{name, served};
            request.callback->invoke(&params);
        }
    }
}

// The callback is queued even when null, since the entry is also what marks the path as being
// read. Collections already loaded are not looked up here, so asking for one again reads it again
// and registers it under a new id.
void CurveManager::loadCurveCollection(std::string const& path, SharedPtr<Callback> callback)
{
    bool const alreadyReading = mPendingCollections.count(path) > 0;
    mPendingCollections.insert(std::make_pair(path, callback));
    if (alreadyReading)
        return;
    SharedPtr<Callback> read = static_pointer_cast<Callback>(SharedPtr<MemberCallback<CurveManager>>(
        new MemberCallback<CurveManager>(this, &CurveManager::_initCurveCollectionLoaded)));
    mFileManager->readFile(path, read, requestData(path), FileManager::PLATFORM_TAGGED_FIRST);
}

// Picks the loader by the file's first four bytes. The waiting callbacks are told false when the
// file is missing, too short, of another format or refused by its loader.
void CurveManager::_initCurveCollectionLoaded(void* record)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(record);
    if (params == nullptr)
        return;
    // Registered and answered under the requested path, so unloading that path
    // finds a platform-tagged variant too.
    std::string const path = _requestedName(record);
    bool loaded = false;
    if (params->buffer == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "CurveManager: curve collection \"%s\" not found", path.c_str());
    } else {
        // This reader serves only to look at the first number. The loaders start again at position
        // 0 and step over that number themselves.
        unsigned int position = 0;
        BufferReader in(params->buffer, params->length, position);
        uint32_t magic = 0;
        if (!in.readU32(magic))
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "CurveManager: curve collection \"%s\" is too short (%u bytes)", path.c_str(),
                           params->length);
        else if (magic == COLLECTION_V2_MAGIC)
            loaded = _loadV2Collection(path, params->buffer, params->length);
        else if (magic == COLLECTION_V1_MAGIC)
            loaded = _loadV1Collection(path, params->buffer, params->length);
        else
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "CurveManager: \"%s\" is not a curve collection (magic 0x%08X)", path.c_str(),
                           magic);
        // Released after the loaders are done, which works because they copy names and key data
        // out of the buffer.
        delete[] params->buffer;
        params->buffer = nullptr;
    }

    // As with single curves, the entries leave the queue before any callback runs, so a callback
    // can request the same path again and start a new read.
    auto range = mPendingCollections.equal_range(path);
    std::vector<SharedPtr<Callback>> waiting;
    for (auto it = range.first; it != range.second; ++it)
        waiting.push_back(it->second);
    mPendingCollections.erase(range.first, range.second);
    for (SharedPtr<Callback>& callback : waiting) {
        if (callback.isNull())
            continue;
        CurveCollectionLoadedCallbackParameters answer{path, loaded};
        callback->invoke(&answer);
    }
}

// Returns null for an unknown number. Both loaders then refuse the whole file, because without the
// kind they cannot tell where the next record starts.
Curve* CurveManager::_createCurve(unsigned int kind)
{
    switch (kind) {
    case KIND_HERMITE:
        return new HermiteCurve();
    case KIND_BEZIER:
        return new BezierCurve();
    case KIND_LINEAR:
        return new LinearCurve();
    case KIND_TWEENED:
        return new TweenedLinearCurve();
    default:
        return nullptr;
    }
}

// Reads a 4-byte length and then a text field of that many bytes. Position moves past the full
// field, not just the text: a length of 8 holding "walk" and zero padding gives a name of 4
// characters and an advance of 4 + 8 = 12.
bool CurveManager::_readName(char const* buffer, unsigned int length, unsigned int& position, std::string& name)
{
    BufferReader in(buffer, length, position);
    uint32_t size = 0;
    // Checking the whole field here is what allows the scan below to index the text directly.
    if (!in.readU32(size) || !in.holds(size, 1))
        return false;
    char const* text = buffer + position;
    unsigned int end = 0;
    // The zero byte should lie inside the field; a field without one is taken whole.
    while (end < size && text[end] != '\0')
        ++end;
    name.assign(text, end);
    position += size;
    return true;
}

// Reads records of name, 32-bit kind and full curve form. Reader and _readName work on the same
// position variable, so the two can be mixed freely.
bool CurveManager::_loadV1Collection(std::string const& path, char* buffer, unsigned int length)
{
    unsigned int position = 0;
    BufferReader in(buffer, length, position);
    uint32_t magic = 0;
    uint32_t count = 0;
    if (!in.readU32(magic) || !in.readU32(count)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "CurveManager: curve collection \"%s\" ends inside its header", path.c_str());
        return false;
    }
    // A record takes at least 28 bytes, so a damaged count is refused here before any curve is
    // created.
    if (!in.holds(count, V1_MIN_RECORD)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "CurveManager: %u curves cannot fit in the %u bytes of \"%s\"", count, length,
                       path.c_str());
        return false;
    }

    // Collected here first and registered at the end, so a failure at any record discards the
    // earlier ones too.
    std::vector<NamedCurve> curves;
    for (uint32_t i = 0; i < count; ++i) {
        NamedCurve named;
        uint32_t kind = 0;
        if (!_readName(buffer, length, position, named.name) || !in.readU32(kind)) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "CurveManager: record %u of \"%s\" is cut short", i, path.c_str());
            return false;
        }
        Curve* curve = _createCurve(kind);
        if (curve == nullptr) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "CurveManager: curve \"%s\" in \"%s\" has unknown kind %u", named.name.c_str(),
                           path.c_str(), kind);
            return false;
        }
        // The shared pointer takes ownership before anything is read, so the early returns below
        // release the curve.
        named.curve = SharedPtr<Curve>(curve);
        // The tweened extras of this version carry no duration count, so only the base form is read here.
        bool fits = curve->Curve::readFromBuffer(buffer, length, position);
        if (fits && kind == KIND_TWEENED) {
            auto* tweened = static_cast<TweenedLinearCurve*>(curve);
            unsigned int const keys = tweened->mKeys.mCount;
            // A key brings 8 bytes of change and duration and 4 bytes of easing type, so 5 keys
            // need 60 bytes. The reads in the two loops below are not checked and rely on this
            // test.
            fits = in.holds(keys, 8 + 4);
            if (fits) {
                tweened->mDurations.resize(0);
                tweened->mDurations.reserve(keys);
                for (unsigned int k = 0; k < keys; ++k) {
                    TweenedLinearCurve::KeyToKeyDuration span = {0.0f, 0.0f};
                    in.readFloat(span.change);
                    in.readFloat(span.duration);
                    tweened->mDurations.append(span);
                }
                // The easings follow as a block after all the durations and are not interleaved
                // with them, hence two loops.
                tweened->mEasings.resize(0);
                tweened->mEasings.reserve(keys);
                for (unsigned int k = 0; k < keys; ++k) {
                    uint32_t type = 0;
                    in.readU32(type);
                    tweened->mEasings.append(Tweens::getEasingFunctionForTweenType(Tweens::Type(int32_t(type))));
                }
            }
        }
        if (!fits) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "CurveManager: curve \"%s\" runs past the end of \"%s\"", named.name.c_str(),
                           path.c_str());
            return false;
        }
        curves.push_back(named);
    }
    _registerCollection(path, curves);
    return true;
}

// Reads a 16-byte header, then compression records if the flags ask for them, then the curves. One
// set of flags holds for the whole file.
bool CurveManager::_loadV2Collection(std::string const& path, char* buffer, unsigned int length)
{
    unsigned int position = 0;
    BufferReader in(buffer, length, position);
    uint32_t magic = 0;
    // Read just to step over its 4 bytes; the value has no effect on loading.
    uint32_t unused = 0;
    uint32_t count = 0;
    uint32_t flags = 0;
    if (!in.readU32(magic) || !in.readU32(unused) || !in.readU32(count) || !in.readU32(flags)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "CurveManager: curve collection \"%s\" ends inside its header", path.c_str());
        return false;
    }
    // Other bits are masked off, so a file that sets only unknown ones is read in the full form.
    unsigned int const form = flags & (Curve::COMPRESS_8BIT | Curve::COMPRESS_16BIT | Curve::COMPRESS_POSITION_VALUE_ONLY);
    bool const animation = (form & Curve::COMPRESS_POSITION_VALUE_ONLY) != 0;

    CompressionRecord positionRecord = {0.0f, 0.0f};
    // Value records by channel; a simple compressed collection has only the first.
    CompressionRecord valueRecords[3] = {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    bool recordsFit = true;
    if (animation) {
        uint32_t recordCount = 0;
        // Each record takes 9 bytes: a one-byte id, then the lowest and highest floats.
        recordsFit = in.readU32(recordCount) && in.holds(recordCount, 9);
        // An id is a single byte, so it can index these arrays without a range check. Ids the file
        // does not list keep a range of 0 to 0, and quantities quantised over it read back as 0.
        CompressionRecord byId[256] = {};
        bool seen[256] = {};
        for (uint32_t r = 0; recordsFit && r < recordCount; ++r) {
            uint8_t id = 0;
            in.readU8(id);
            if (seen[id]) {
                Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "CurveManager: \"%s\" lists compression record %u twice", path.c_str(),
                               unsigned(id));
                return false;
            }
            seen[id] = true;
            readRecord(in, byId[id]);
        }
        // Id 3 holds the position range and ids 0 to 2 the value ranges of the three channels.
        // Records with other ids are read but not used.
        positionRecord = byId[POSITION_RECORD_ID];
        for (int v = 0; v < 3; ++v)
            valueRecords[v] = byId[v];
    } else if (form != 0) {
        // Without ids the order alone tells the two records apart: the value range comes first,
        // then the position range.
        recordsFit = readRecord(in, valueRecords[0]) && readRecord(in, positionRecord);
    }
    if (!recordsFit) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "CurveManager: the compression records of \"%s\" run past its end", path.c_str());
        return false;
    }
    // The smallest record is 26 bytes in the full form and 10 in a compressed one, so the form
    // must be known before the count can be checked.
    if (!in.holds(count, form == 0 ? V2_MIN_RECORD_FULL : V2_MIN_RECORD_COMPRESSED)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "CurveManager: %u curves cannot fit in the %u bytes of \"%s\"", count, length,
                       path.c_str());
        return false;
    }

    std::vector<NamedCurve> curves;
    for (uint32_t i = 0; i < count; ++i) {
        NamedCurve named;
        uint8_t kind = 0;
        uint8_t channel = 0;
        if (!_readName(buffer, length, position, named.name) || !in.readU8(kind) || !in.readU8(channel)) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "CurveManager: record %u of \"%s\" is cut short", i, path.c_str());
            return false;
        }
        Curve* curve = _createCurve(kind);
        if (curve == nullptr) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "CurveManager: curve \"%s\" in \"%s\" has unknown kind %u", named.name.c_str(),
                           path.c_str(), unsigned(kind));
            return false;
        }
        named.curve = SharedPtr<Curve>(curve);
        CompressionRecord valueRecord = valueRecords[0];
        if (animation) {
            // Channels count from 1 and the records from 0, so channel 2 uses valueRecords[1]. In
            // files that are not of the animation form the channel byte is read but ignored.
            if (channel < 1 || channel > 3) {
                Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "CurveManager: curve \"%s\" in \"%s\" has unknown channel %u",
                               named.name.c_str(), path.c_str(), unsigned(channel));
                return false;
            }
            valueRecord = valueRecords[channel - 1];
        }
        // Virtual calls, so a kind that overrides them reads its own form. In the loader for the
        // first version the base form is called by name instead.
        bool const fits = form == 0 ? curve->readFromBuffer(buffer, length, position)
                                    : curve->readFromBuffer(buffer, length, position, form, positionRecord, valueRecord);
        if (!fits) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "CurveManager: curve \"%s\" runs past the end of \"%s\"", named.name.c_str(),
                           path.c_str());
            return false;
        }
        curves.push_back(named);
    }
    _registerCollection(path, curves);
    return true;
}

// Expects a fully read list. If a name occurs twice in it, the later curve stays in the map.
void CurveManager::_registerCollection(std::string const& path, std::vector<NamedCurve>& curves)
{
    // Every registration gets a fresh number, so two loads of the same path can be told apart.
    int32_t const id = mNextCollectionId++;
    mCollections.push_back(CurveCollection{path, true, id});
    // A curve of the same name registered earlier is released by the map; its holders keep it.
    for (NamedCurve& named : curves)
        mCurves[named.name] = CurveMapEntry{named.curve, id};
}

// Removes map entries by collection id, not by name. A curve that a later collection replaced
// under the same name carries that collection's id and stays. Requesters holding an unloaded curve
// keep it, but a new request for its name looks for a file of that name.
void CurveManager::unloadCurveCollection(std::string const& path)
{
    auto collection = mCollections.begin();
    while (collection != mCollections.end() && !(collection->loaded && collection->path == path))
        ++collection;
    if (collection == mCollections.end()) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "CurveManager: no loaded curve collection \"%s\" to unload", path.c_str());
        return;
    }
    int32_t const id = collection->id;
    for (auto it = mCurves.begin(); it != mCurves.end();) {
        // erase returns the following entry, so the iterator is advanced in just one of the two
        // branches.
        if (it->second.collectionId == id)
            it = mCurves.erase(it);
        else
            ++it;
    }
    mCollections.erase(collection);
}

// Drops curves that nobody but the map holds, and entries without a curve, whose files would be
// parsed again on the next request. The collections stay listed, yet a curve dropped from one is
// next looked for in a file of its own name, unless its collection is loaded again.
void CurveManager::optimize()
{
    for (auto it = mCurves.begin(); it != mCurves.end();) {
        if (it->second.curve.isNull() || it->second.curve.getCount() == 1)
            it = mCurves.erase(it);
        else
            ++it;
    }
}

// An entry whose file held no curve is listed with 0 keys.
void CurveManager::printMappedCurves()
{
    for (auto const& entry : mCurves)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_TRACE, "CurveManager: \"%s\" (collection %d, %u keys)", entry.first.c_str(),
                       entry.second.collectionId,
                       entry.second.curve.isNull() ? 0u : unsigned(entry.second.curve->mKeys.mCount));
}

} // namespace Tavrin

/*
 * Drives CurveManager end to end: curve files are built in memory, written to a temporary folder
 * and requested through the engine's file system, and the answers are collected for checking.
 * Bytes, v1File and v2File lay out binary collections field by field, while the XML helpers make
 * the source curves. The fixture puts ReadSpy in front of the file handlers, so a test can count
 * reads or hold them back while requests pile up. Listener copies each answer into the fixture's
 * heard list in order of arrival. A request without a real curve gets the manager's placeholder,
 * which the tests recognise by address.
 */
#include "engine/core/CurveManager.h"

#include "engine/core/BezierCurve.h"
#include "engine/core/BufferWriter.h"
#include "engine/core/FileManager.h"
#include "engine/core/HermiteCurve.h"
#include "engine/core/LinearCurve.h"
#include "engine/core/PropertyList.h"
#include "engine/core/TweenedLinearCurve.h"

#include "support/FileSearchFront.h"
#include "support/CurveFromXml.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::Callback;
using Tavrin::CompressionRecord;
using Tavrin::Curve;
using Tavrin::CurveManager;
using Tavrin::FileManager;
using Tavrin::SharedPtr;

uint32_t const V1 = CurveManager::COLLECTION_V1_MAGIC;
uint32_t const V2 = CurveManager::COLLECTION_V2_MAGIC;

// A collection file laid out byte by byte.
class Bytes {
public:
    Bytes& u32(uint32_t value)
    {
        char b[4];
        Tavrin::BufferWriter(b).writeU32(value);
        mData.append(b, 4);
        return *this;
    }
    Bytes& u8(uint8_t value)
    {
        mData.push_back(char(value));
        return *this;
    }
    Bytes& f32(float value)
    {
        char b[4];
        Tavrin::BufferWriter(b).writeFloat(value);
        mData.append(b, 4);
        return *this;
    }
    // The lowest value comes before the highest; each is a 4-byte float, so a record takes 8
    // bytes.
    Bytes& record(CompressionRecord const& r) { return f32(r.lowest).f32(r.highest); }
    // The name field: the text, then zero bytes up to the field's length.
    Bytes& name(std::string const& text, unsigned zeros = 1)
    {
        // The length counts the zero bytes too: name("a") writes 2, then 'a' and one zero.
        u32(uint32_t(text.size() + zeros));
        mData += text;
        mData.append(zeros, '\0');
        return *this;
    }
    // Appends the curve's own binary form for these flags. The buffer is sized by getWriteSize
    // with the same flags; positions and values are the ranges that compressed keys are scaled to,
    // so the reader has to be given the same ones to get the numbers back.
    Bytes& curve(Curve const& curve, unsigned flags = 0, CompressionRecord const& positions = {},
                 CompressionRecord const& values = {})
    {
        std::vector<char> b(curve.getWriteSize(flags));
        curve.writeToBuffer(b.data(), flags, positions, values);
        mData.append(b.data(), b.size());
        return *this;
    }
    // The older layout: the base form, durations without a count, 4-byte easing types.
    Bytes& v1Curve(Curve const& curve)
    {
        // The Curve:: prefix switches off virtual dispatch, so a tweened curve writes just its
        // base form here and the older tail is added by hand below.
        std::vector<char> b(curve.Curve::getWriteSize(0));
        curve.Curve::writeToBuffer(b.data());
        mData.append(b.data(), b.size());
        // Change and duration pairs come first, then the easing types. No count is stored, so a
        // reader has to take it from the keys.
        auto const* tweened = dynamic_cast<Tavrin::TweenedLinearCurve const*>(&curve);
        if (tweened != nullptr) {
            for (unsigned i = 0; i < tweened->mDurations.mCount; ++i)
                f32(tweened->mDurations[i].change).f32(tweened->mDurations[i].duration);
            for (unsigned i = 0; i < tweened->mEasings.mCount; ++i)
                u32(uint32_t(Tavrin::Tweens::getTweenTypeForEasingFunction(tweened->mEasings[i])));
        }
        return *this;
    }
    Bytes& raw(std::string const& bytes)
    {
        mData += bytes;
        return *this;
    }

    std::string mData;
};

// Gives the kind number stored with each curve: 4 bytes in version 1, one byte in version 2.
// dynamic_cast also accepts derived classes, so the tweened class is asked about before the linear
// one. Whatever matches none of them, such as the Hermite curve, is kind 0.
unsigned kindOf(Curve const& curve)
{
    if (dynamic_cast<Tavrin::TweenedLinearCurve const*>(&curve))
        return 3;
    if (dynamic_cast<Tavrin::LinearCurve const*>(&curve))
        return 2;
    if (dynamic_cast<Tavrin::BezierCurve const*>(&curve))
        return 1;
    return 0;
}

std::shared_ptr<Curve> fromXml(std::string const& text)
{
    return std::shared_ptr<Curve>(TestSupport::curveFromXml(text).release());
}

std::string linearXml(std::string const& keys, std::string const& loops = "")
{
    return "<Curve type=\"linear\">" + loops + "<Keys>" + keys + "</Keys></Curve>";
}

std::shared_ptr<Curve> ramp()
{
    return fromXml(linearXml("<Key position=\"0\" value=\"0\"/><Key position=\"1\" value=\"1\"/>"));
}

// The two loop modes differ, so swapping or losing one on the way through a file shows up. Uneven
// key spacing does the same for positions.
std::shared_ptr<Curve> linearCycling()
{
    return fromXml(linearXml("<Key position=\"0\" value=\"0\"/><Key position=\"1\" value=\"10\"/>"
                             "<Key position=\"3\" value=\"0\"/>",
                             "<PreLoop value=\"CycleOffset\"/><PostLoop value=\"Cycle\"/>"));
}

std::shared_ptr<Curve> tweened()
{
    return fromXml("<Curve type=\"tweenedlinear\"><PostLoop value=\"Oscillate\"/><Keys>"
                   "<Key position=\"0\" value=\"0\" tween=\"quadratic\" tweenValue=\"-1\"/>"
                   "<Key position=\"2\" value=\"10\" tween=\"cubic\" tweenValue=\"1\"/>"
                   "<Key position=\"3\" value=\"4\"/></Keys></Curve>");
}

std::shared_ptr<Curve> bezier()
{
    return fromXml("<Curve type=\"bezier\"><PostLoop value=\"Cycle\"/><Keys>"
                   "<Key position=\"0\" value=\"0\" handle_left=\"-0.5 0\" handle_right=\"0.5 0\"/>"
                   "<Key position=\"1\" value=\"1\" handle_left=\"0.5 1\" handle_right=\"1.5 1\"/></Keys></Curve>");
}

std::shared_ptr<Curve> hermite()
{
    return fromXml("<XnaContent xmlns:Framework=\"Microsoft.Xna.Framework\"><Asset Type=\"Framework:Curve\">"
                   "<PreLoop>Linear</PreLoop><Keys>0 0 1 1 Smooth 2 5 -2 -2 Smooth 4 1 0 0 Step</Keys>"
                   "</Asset></XnaContent>");
}

// A valid version-1 file of the given named curves.
std::string v1File(std::vector<std::pair<std::string, std::shared_ptr<Curve>>> const& curves)
{
    // Version 1: magic, curve count, then per curve a name, a 4-byte kind and the older form. It
    // has no flags and no channel byte.
    Bytes b;
    b.u32(V1).u32(uint32_t(curves.size()));
    for (auto const& c : curves)
        b.name(c.first).u32(kindOf(*c.second)).v1Curve(*c.second);
    return b.mData;
}

// A valid version-2 file; compressed forms use the first curve's ranges.
std::string v2File(unsigned flags, std::vector<std::pair<std::string, std::shared_ptr<Curve>>> const& curves)
{
    Bytes b;
    // The second word does not affect loading: other tests write 0 there and load just as well. It
    // is followed by the curve count and the flags.
    b.u32(V2).u32(0xDEADBEEF).u32(uint32_t(curves.size())).u32(flags);
    CompressionRecord positions = {0, 0};
    CompressionRecord values = {0, 0};
    if (flags != 0 && !curves.empty()) {
        // Each result holds the minimum in x and the maximum in y. Later curves are scaled to the
        // first one's ranges, so they must lie inside them: after linearCycling, with positions 0
        // to 3 and values 0 to 10, the ramp from 0 to 1 fits.
        Tavrin::Vector2 p = curves[0].second->getMinMaxKeyPosition();
        Tavrin::Vector2 v = curves[0].second->getMinMaxNonTimeValue();
        positions = {p.x, p.y};
        values = {v.x, v.y};
    }
    // Flag value 4 selects the animation layout: a count, then records tagged by an identity byte,
    // here 3 for the positions and 0 for the values of channel 1. The other compressed forms have
    // two untagged records, values before positions.
    if (flags & 4)
        b.u32(2).u8(3).record(positions).u8(0).record(values);
    else if (flags != 0)
        b.record(values).record(positions);
    for (auto const& c : curves)
        b.name(c.first).u8(uint8_t(kindOf(*c.second))).u8(1).curve(*c.second, flags, positions, values);
    return b.mData;
}

// Records what each callback heard.
struct Heard {
    std::string tag;
    std::string name;
    // A plain pointer, so keeping an answer adds no reference and the counts the tests check stay
    // exact.
    Curve* curve;
    bool loaded;
};

// Copies the answer out during the call, since the parameter record belongs to the caller. The
// collection flag must match the kind of request, because it decides which record type the untyped
// pointer is cast to.
class Listener : public Callback {
public:
    Listener(std::vector<Heard>* log, std::string const& tag, bool collection)
        : mLog(log), mTag(tag), mCollection(collection)
    {
    }
    void invoke(void* data) override
    {
        if (mCollection) {
            auto* p = static_cast<CurveManager::CurveCollectionLoadedCallbackParameters*>(data);
            mLog->push_back(Heard{mTag, p->path, nullptr, p->loaded});
        } else {
            auto* p = static_cast<CurveManager::CurveLoadedCallbackParameters*>(data);
            mLog->push_back(Heard{mTag, p->name, p->curve.get(), false});
        }
    }

private:
    std::vector<Heard>* mLog;
    std::string mTag;
    bool mCollection;
};

// Sits in front of the file system: remembers every name it is asked for and
// can hold reads back, so requests can pile up before the file arrives.
class ReadSpy : public FileManager::FileHandler {
public:
    // A read put off by hold, with its own copies of the callback pointer and user data so that it
    // can be finished after readFile has returned.
    struct Held {
        std::string name;
        SharedPtr<Callback> callback;
        Tavrin::PropertyList userData;
    };
    void fileExists(std::string const& name, SharedPtr<Callback> callback,
                    Tavrin::PropertyList const& userData) override
    {
        _existFail(name, this, callback, userData);
    }
    void readFile(std::string const& name, SharedPtr<Callback> callback,
                  Tavrin::PropertyList const& userData) override
    {
        // Noted before the hold is looked at, so a held read counts too. release() does not come
        // through here, so the read is not counted a second time.
        asked.push_back(name);
        if (hold)
            held.push_back(Held{name, callback, userData});
        else
            _readFail(name, this, callback, userData);
    }
    // Hold is switched off first, because passing a read on can bring the next one straight back
    // to readFile, as when the plain name is tried after the -HD one. Swapping the list out keeps
    // the loop valid whatever is asked meanwhile.
    void release()
    {
        hold = false;
        std::vector<Held> waiting;
        waiting.swap(held);
        for (Held& h : waiting)
            _readFail(h.name, this, h.callback, h.userData);
    }
    size_t timesAsked(std::string const& name) const { return size_t(std::count(asked.begin(), asked.end(), name)); }

    std::vector<std::string> asked;
    std::vector<Held> held;
    bool hold = false;
};

// Builds a fresh content folder, file front, spy and manager for each test. The file manager is
// shared by the whole process, so whatever SetUp registers there has to come out again in
// TearDown.
class CurveManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        content.reset(new TestSupport::TempDir());
        files = FileManager::getInstancePtr();
        // For a requested name the variant with -HD before the extension is tried first, then the
        // name itself.
        front.reset(new TestSupport::FileSearchFront(content->path(), {"-HD", ""}));
        files->addFileHandler(10, &spy);
        manager.reset(new CurveManager());
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp. The spy is a member, so it must leave the file
        // manager before the fixture is destroyed.
        manager.reset();
        files->removeFileHandler(&spy);
        front.reset();
        content.reset();
    }

    SharedPtr<Callback> listener(std::string const& tag, bool collection = false)
    {
        return SharedPtr<Callback>(new Listener(&heard, tag, collection));
    }
    // Writes a file below the content folder and returns its request name.
    std::string put(std::string const& name, std::string const& bytes)
    {
        // Drops the leading slash: the request name /Curves/set.bin becomes Curves/set.bin inside
        // the temporary folder.
        content->write(name.substr(1), bytes);
        return name;
    }
    // True only if the request got exactly one answer, it reports success and it carries the path
    // as requested. A successful call leaves one entry in heard, so a test that loads once finds
    // its next answer at index 1. The spy must not be holding reads at the time.
    bool load(std::string const& path)
    {
        size_t before = heard.size();
        manager->loadCurveCollection(path, listener("load", true));
        return heard.size() == before + 1 && heard.back().loaded && heard.back().name == path;
    }
    // The curve the manager hands out for a name, or null when that is the placeholder.
    SharedPtr<Curve> known(std::string const& name)
    {
        // A request for a name that is not mapped starts a file read, so use this while the spy
        // holds nothing back; a held read would leave the placeholder and give null.
        SharedPtr<Curve> curve;
        manager->getCurve(&curve, name, SharedPtr<Callback>());
        return curve.get() == manager->getPlaceholder().get() ? SharedPtr<Curve>() : curve;
    }
    Curve* placeholder() const { return manager->getPlaceholder().get(); }

    std::unique_ptr<TestSupport::TempDir> content;
    FileManager* files = nullptr;
    std::unique_ptr<TestSupport::FileSearchFront> front;
    ReadSpy spy;
    std::unique_ptr<CurveManager> manager;
    std::vector<Heard> heard;
};

TEST_F(CurveManagerTest, V2UncompressedLinearRecordIsServedWithoutReadingItsName)
{
    put("/Curves/set.bin", v2File(0, {{"a", ramp()}}));
    ASSERT_TRUE(load("/Curves/set.bin"));

    SharedPtr<Curve> target;
    manager->getCurve(&target, "a", listener("a"));
    // heard[0] is the answer to the load. The name is no file path, and the zero read counts below
    // show that the curve came from the loaded collection.
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ("a", heard[1].name);
    EXPECT_EQ(target.get(), heard[1].curve);
    ASSERT_FALSE(target.isNull());
    EXPECT_NE(placeholder(), target.get());
    EXPECT_EQ(2u, target->mKeys.mCount);
    EXPECT_FLOAT_EQ(0.5f, target->evaluate(0.5f));
    EXPECT_EQ(0u, spy.timesAsked("a"));
    EXPECT_EQ(0u, spy.timesAsked("a-HD"));
}

TEST_F(CurveManagerTest, CollectionsOfBothVersionsRebuildEveryKind)
{
    struct Row {
        char const* label;
        int version;
        unsigned flags;
        std::shared_ptr<Curve> (*make)();
        // Quantisation error allowed; 0 means the form is exact and keeps loops.
        float tolerance;
    };
    std::vector<Row> const rows = {
        {"v1 linear", 1, 0, linearCycling, 0},
        {"v1 tweened", 1, 0, tweened, 0},
        {"v1 bezier", 1, 0, bezier, 0},
        {"v1 hermite", 1, 0, hermite, 0},
        {"v2 linear", 2, 0, linearCycling, 0},
        {"v2 tweened", 2, 0, tweened, 0},
        {"v2 bezier", 2, 0, bezier, 0},
        {"v2 hermite", 2, 0, hermite, 0},
        {"v2 8-bit linear", 2, 1, linearCycling, 0.2f},
        {"v2 8-bit tweened", 2, 1, tweened, 0.2f},
        {"v2 16-bit linear", 2, 2, linearCycling, 0.01f},
        {"v2 16-bit tweened", 2, 2, tweened, 0.01f},
        {"v2 animation 16-bit linear", 2, 4 | 2, linearCycling, 0.01f},
        {"v2 animation floats tweened", 2, 4, tweened, 1e-6f},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        manager.reset(new CurveManager());
        std::shared_ptr<Curve> source = row.make();
        ASSERT_NE(nullptr, source);
        // The ramp after the curve under test is found only if the reader moved on by the exact
        // length of the first form.
        std::vector<std::pair<std::string, std::shared_ptr<Curve>>> curves = {{"first", source}, {"second", ramp()}};
        put("/Curves/set.bin", row.version == 1 ? v1File(curves) : v2File(row.flags, curves));
        ASSERT_TRUE(load("/Curves/set.bin"));

        SharedPtr<Curve> got = known("first");
        ASSERT_FALSE(got.isNull());
        EXPECT_EQ(kindOf(*source), kindOf(*got));
        ASSERT_EQ(source->mKeys.mCount, got->mKeys.mCount);
        float const first = source->mKeys[0].position;
        float const last = source->mKeys[source->mKeys.mCount - 1].position;
        // A step of 0.25 is exact in binary, so x lands on the last key without rounding drift.
        for (float x = first; x <= last; x += 0.25f)
            EXPECT_NEAR(source->evaluate(x), got->evaluate(x), row.tolerance + 1e-5f) << "at " << x;
        // An exact form keeps loops and time range, so positions outside the keys are compared as
        // well. The flagged forms carry no loop modes: a source that cycles comes back as constant
        // at both ends.
        if (row.tolerance == 0) {
            EXPECT_EQ(source->mPreLoop, got->mPreLoop);
            EXPECT_EQ(source->getPostLoop(), got->getPostLoop());
            EXPECT_EQ(source->mTimeRange, got->mTimeRange);
            for (float x : {first - 2.5f, last + 1.75f})
                EXPECT_FLOAT_EQ(source->evaluate(x), got->evaluate(x)) << "at " << x;
        } else {
            EXPECT_EQ(Curve::LOOP_CONSTANT, got->mPreLoop);
            EXPECT_EQ(Curve::LOOP_CONSTANT, got->getPostLoop());
        }
        SharedPtr<Curve> second = known("second");
        ASSERT_FALSE(second.isNull());
        EXPECT_NEAR(0.5f, second->evaluate(0.5f), row.tolerance + 0.01f);
    }
}

TEST_F(CurveManagerTest, AnimationCollectionDecodesValuesWithTheRecordTheChannelNames)
{
    // The index is the record identity: channels 1 to 3 use value records 0 to 2, and record 3
    // holds the positions. The ranges differ widely, so decoding with the wrong one shows: channel
    // 2 ends at 100, which record 0 would turn into 10.
    CompressionRecord const byId[4] = {{0, 10}, {-100, 100}, {50, 60}, {0, 4}};
    struct Row {
        uint8_t channel;
        unsigned flags;
    };
    std::vector<Row> const rows = {{1, 4 | 2}, {2, 4 | 2}, {3, 4 | 2}, {2, 4 | 1}};
    for (Row const& row : rows) {
        SCOPED_TRACE(int(row.channel));
        manager.reset(new CurveManager());
        CompressionRecord const& values = byId[row.channel - 1];
        float const low = values.lowest;
        float const high = values.highest;
        std::shared_ptr<Curve> source = fromXml(linearXml(
            "<Key position=\"0\" value=\"" + std::to_string(low) + "\"/><Key position=\"1\" value=\""
            + std::to_string((low + high) / 2) + "\"/><Key position=\"4\" value=\"" + std::to_string(high) + "\"/>"));
        // Listed out of order: the identity byte decides, not the place.
        Bytes b;
        b.u32(V2).u32(0).u32(1).u32(row.flags).u32(4);
        b.u8(3).record(byId[3]).u8(2).record(byId[2]).u8(0).record(byId[0]).u8(1).record(byId[1]);
        b.name("walk").u8(2).u8(row.channel).curve(*source, row.flags, byId[3], values);
        put("/Curves/anim.bin", b.mData);
        ASSERT_TRUE(load("/Curves/anim.bin"));

        SharedPtr<Curve> got = known("walk");
        ASSERT_FALSE(got.isNull());
        ASSERT_EQ(3u, got->mKeys.mCount);
        // One quantisation step: for channel 2 that is 200 / 65535, about 0.003, with 16 bits and
        // 200 / 255, about 0.78, with 8.
        float const step = (high - low) / (row.flags & 1 ? 255.0f : 65535.0f);
        for (unsigned k = 0; k < 3; ++k) {
            EXPECT_NEAR(source->mKeys[k].position, got->mKeys[k].position, 4.0f / 255.0f);
            EXPECT_NEAR(source->mKeys[k].value, got->mKeys[k].value, step);
        }
    }
}

TEST_F(CurveManagerTest, AnimationRecordTheFileDoesNotListSpansNothing)
{
    // Only value record 0 is listed; channel 3 and the positions fall back to 0..0.
    Bytes b;
    b.u32(V2).u32(0).u32(1).u32(4 | 1).u32(1).u8(0).record({0, 10});
    // The keys are written against 0 to 1, so the second is stored as a non-zero number; it reads
    // back as 0 because the range it is scaled to is empty.
    b.name("idle").u8(2).u8(3).curve(*ramp(), 4 | 1, {0, 1}, {0, 1});
    put("/Curves/anim.bin", b.mData);
    ASSERT_TRUE(load("/Curves/anim.bin"));
    SharedPtr<Curve> got = known("idle");
    ASSERT_FALSE(got.isNull());
    ASSERT_EQ(2u, got->mKeys.mCount);
    for (unsigned k = 0; k < 2; ++k) {
        EXPECT_EQ(0.0f, got->mKeys[k].position);
        EXPECT_EQ(0.0f, got->mKeys[k].value);
    }
}

TEST_F(CurveManagerTest, NameFieldEndsAtItsFirstZeroByteOrAtItsLength)
{
    std::string const form = Bytes().curve(*ramp()).mData;
    struct Row {
        std::string field;
        std::string name;
    };
    // The explicit lengths keep the zero bytes inside the strings. In the second row the text
    // after the zero is not part of the name; the third has no zero at all and ends by its length
    // of 5.
    std::vector<Row> const rows = {
        {std::string("abc\0\0\0\0\0", 8), "abc"},
        {std::string("ab\0junk", 7), "ab"},
        {"whole", "whole"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        manager.reset(new CurveManager());
        Bytes b;
        // Written without name(), which would append a zero byte of its own.
        b.u32(V2).u32(0).u32(1).u32(0).u32(uint32_t(row.field.size())).raw(row.field).u8(2).u8(0).raw(form);
        put("/Curves/names.bin", b.mData);
        ASSERT_TRUE(load("/Curves/names.bin"));
        ASSERT_EQ(1u, manager->getCurves().size());
        EXPECT_EQ(row.name, manager->getCurves().begin()->first);
    }
}

TEST_F(CurveManagerTest, DamagedCollectionsAreRefusedWholeWithADiagnostic)
{
    // Single intact records without a file header. Put before a damaged one, they show that a
    // refused file leaves none of its curves behind, not even those that precede the damage.
    std::string const good = Bytes().name("good").u32(2).v1Curve(*ramp()).mData;
    std::string const goodV2 = Bytes().name("good").u8(2).u8(1).curve(*ramp()).mData;
    std::string const goodAnim = Bytes().name("good").u8(2).u8(1).curve(*ramp(), 4 | 1, {0, 1}, {0, 1}).mData;
    std::string const v1Tweened = v1File({{"t", tweened()}});
    std::string const v2Tweened = Bytes().name("t").u8(3).u8(0).curve(*tweened()).mData;
    // The duration count sits right after the base form of the three-key curve.
    std::string badDurations = v2Tweened;
    // Name length 4, name and zero 2, kind and channel 2, key count 4, three keys of 24 bytes, 16
    // for the rest of the base form: 100.
    unsigned const countAt = 4 + 2 + 2 + 4 + 3 * 24 + 16;
    // Changes the low byte of the count from 3 to 2, which no longer agrees with the three keys.
    badDurations[countAt] = 2;

    struct Row {
        char const* label;
        bool fileExists;
        std::string bytes;
        char const* diagnostic;
    };
    // The last column is a fragment of the expected log message. With one record present, a count
    // of 4 is reported as unable to fit and a count of 2 as cut short at the missing record. Sizes
    // such as 0xFFFFFFF0 would wrap in 32-bit arithmetic and must not pass as small ones. The row
    // for the last easing skips the 8-byte header and drops 4 bytes at the end, 12 in all, which
    // removes one easing type.
    std::vector<Row> const rows = {
        {"missing file", false, "", "not found"},
        {"empty file", true, "", "too short"},
        {"three bytes", true, "\x55\xEC\x81", "too short"},
        {"unknown magic", true, Bytes().u32(0xC081EC56).u32(1).raw(good).mData, "not a curve collection"},
        {"v1 without count", true, Bytes().u32(V1).mData, "header"},
        {"v1 count beyond the file", true, Bytes().u32(V1).u32(4).raw(good).mData, "cannot fit"},
        {"v1 second record missing", true, Bytes().u32(V1).u32(2).raw(good).mData, "cut short"},
        {"v1 huge count", true, Bytes().u32(V1).u32(0xFFFFFFFF).raw(good).mData, "cannot fit"},
        {"v1 huge name length", true,
         Bytes().u32(V1).u32(2).raw(good).u32(0xFFFFFFF0).u32(2).v1Curve(*ramp()).mData, "cut short"},
        {"v1 unknown kind", true, Bytes().u32(V1).u32(2).raw(good).name("x").u32(4).v1Curve(*ramp()).mData,
         "unknown kind"},
        {"v1 huge key count", true,
         Bytes().u32(V1).u32(2).raw(good).name("x").u32(2).u32(0x10000000).raw(std::string(40, '\0')).mData,
         "runs past"},
        {"v1 tweened without its last easing", true,
         Bytes().u32(V1).u32(2).raw(good).raw(v1Tweened.substr(8, v1Tweened.size() - 12)).mData, "runs past"},
        {"v2 header cut", true, Bytes().u32(V2).u32(0).u32(1).mData, "header"},
        {"v2 count beyond the file", true, Bytes().u32(V2).u32(0).u32(4).u32(0).raw(goodV2).mData, "cannot fit"},
        {"v2 second record missing", true, Bytes().u32(V2).u32(0).u32(2).u32(0).raw(goodV2).mData, "cut short"},
        {"v2 unknown kind", true,
         Bytes().u32(V2).u32(0).u32(2).u32(0).raw(goodV2).name("x").u8(9).u8(0).curve(*ramp()).mData,
         "unknown kind"},
        {"v2 durations not one per key", true, Bytes().u32(V2).u32(0).u32(2).u32(0).raw(goodV2).raw(badDurations).mData,
         "runs past"},
        {"v2 compressed header without records", true, Bytes().u32(V2).u32(0).u32(1).u32(1).f32(0).mData,
         "compression records"},
        {"v2 animation duplicate identity", true,
         Bytes().u32(V2).u32(0).u32(1).u32(4 | 1).u32(2).u8(3).record({0, 1}).u8(3).record({0, 2}).raw(goodAnim).mData,
         "twice"},
        {"v2 animation huge record count", true,
         Bytes().u32(V2).u32(0).u32(1).u32(4 | 1).u32(0x20000000).raw(goodAnim).mData, "compression records"},
        {"v2 animation channel 0", true,
         Bytes().u32(V2).u32(0).u32(2).u32(4 | 1).u32(0).raw(goodAnim).name("x").u8(2).u8(0).curve(*ramp(), 5, {}, {})
             .mData,
         "unknown channel"},
        {"v2 animation channel 4", true,
         Bytes().u32(V2).u32(0).u32(2).u32(4 | 1).u32(0).raw(goodAnim).name("x").u8(2).u8(4).curve(*ramp(), 5, {}, {})
             .mData,
         "unknown channel"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        manager.reset(new CurveManager());
        heard.clear();
        TestSupport::LogCapture capture;
        std::string const path = row.fileExists ? put("/Curves/bad.bin", row.bytes) : "/Curves/absent.bin";
        manager->loadCurveCollection(path, listener("load", true));
        ASSERT_EQ(1u, heard.size());
        EXPECT_EQ(path, heard[0].name);
        EXPECT_FALSE(heard[0].loaded);
        EXPECT_TRUE(manager->getCurves().empty());
        EXPECT_TRUE(manager->getCollections().empty());
        EXPECT_EQ(0u, manager->getPendingCollectionCount());
        EXPECT_TRUE(capture.contains(row.diagnostic));
    }
}

TEST_F(CurveManagerTest, EveryCutOfAValidCollectionIsRefused)
{
    std::vector<std::pair<std::string, std::shared_ptr<Curve>>> const curves = {{"one", linearCycling()},
                                                                               {"two", tweened()}};
    std::vector<std::string> const files = {v1File(curves), v2File(0, curves), v2File(1, curves),
                                            v2File(4 | 2, curves)};
    for (std::string const& file : files) {
        // Tries each length from empty to one byte short. The same path and manager are used
        // throughout, so a refused load must also leave nothing that gets in the way of the next.
        for (size_t length = 0; length < file.size(); ++length) {
            SCOPED_TRACE(length);
            heard.clear();
            manager->loadCurveCollection(put("/Curves/cut.bin", file.substr(0, length)), listener("cut", true));
            ASSERT_EQ(1u, heard.size());
            EXPECT_FALSE(heard[0].loaded);
            ASSERT_TRUE(manager->getCurves().empty());
        }
        // The uncut file loads, so the refusals above came from the cuts. Unloading then empties
        // the map for the next layout.
        ASSERT_TRUE(load(put("/Curves/cut.bin", file)));
        EXPECT_EQ(2u, manager->getCurves().size());
        manager->unloadCurveCollection("/Curves/cut.bin");
        EXPECT_TRUE(manager->getCurves().empty());
    }
}

TEST_F(CurveManagerTest, XmlCurveIsReadOnceAndSharedByName)
{
    std::string const name = put("/Curves/pulse.xml", linearXml("<Key position=\"0\" value=\"2\"/>"
                                                                "<Key position=\"2\" value=\"6\"/>"));
    SharedPtr<Curve> first;
    SharedPtr<Curve> second;
    manager->getCurve(&first, name, listener("first"));
    ASSERT_EQ(1u, heard.size());
    // The name is mapped by now, so this is answered from memory during the call.
    manager->getCurve(&second, name, listener("second"));

    ASSERT_FALSE(first.isNull());
    EXPECT_NE(placeholder(), first.get());
    EXPECT_EQ(first.get(), second.get());
    EXPECT_FLOAT_EQ(4.0f, first->evaluate(1.0f));
    // The manager and the two requesters.
    EXPECT_EQ(3, first.getCount());
    // The -HD name is counted because it is the first one tried for each read.
    EXPECT_EQ(1u, spy.timesAsked("/Curves/pulse-HD.xml"));
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ("second", heard[1].tag);
    EXPECT_EQ(name, heard[1].name);
    EXPECT_EQ(first.get(), heard[1].curve);
    EXPECT_EQ(CurveManager::OWN_FILE_COLLECTION, manager->getCurves().at(name).collectionId);
}

TEST_F(CurveManagerTest, RequestsWaitingForOneReadShareItAndAreAnsweredOnceInOrder)
{
    std::string const name = put("/Curves/bounce.xml", linearXml("<Key position=\"0\" value=\"0\"/>"
                                                                 "<Key position=\"1\" value=\"3\"/>"));
    // With the read held, both requests are open at once: the targets get the placeholder for now
    // and no callback runs.
    spy.hold = true;
    SharedPtr<Curve> a;
    SharedPtr<Curve> b;
    // The manager writes to a and b when the read completes, so they have to stay in place until
    // then.
    manager->getCurve(&a, name, listener("a"));
    manager->getCurve(&b, name, listener("b"));
    EXPECT_EQ(placeholder(), a.get());
    EXPECT_EQ(placeholder(), b.get());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(1u, spy.asked.size());

    spy.release();
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ("a", heard[0].tag);
    EXPECT_EQ("b", heard[1].tag);
    ASSERT_NE(placeholder(), a.get());
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a.get(), heard[0].curve);
    EXPECT_EQ(a.get(), heard[1].curve);
    EXPECT_FLOAT_EQ(1.5f, a->evaluate(0.5f));
    EXPECT_EQ(0u, manager->getPendingCurveCount());
    EXPECT_EQ(1u, spy.timesAsked("/Curves/bounce-HD.xml"));
}

TEST_F(CurveManagerTest, RequestsThatGetNoCurveAreAnsweredWithThePlaceholder)
{
    struct Row {
        char const* label;
        bool fileExists;
        std::string contents;
        // Reads after a third, later request: a missing file is looked for again.
        size_t readsAfterLaterRequest;
    };
    // A file that exists but holds no curve is remembered as such, so the later request adds no
    // read and the count stays 1.
    std::vector<Row> const rows = {
        {"missing file", false, "", 2},
        {"empty file", true, "", 1},
        {"not XML", true, "\x01\x02 nonsense", 1},
        {"XML without a curve", true, "<Sprite/>", 1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        manager.reset(new CurveManager());
        heard.clear();
        spy.asked.clear();
        TestSupport::LogCapture capture;
        std::string const name = "/Curves/none.xml";
        if (row.fileExists)
            put(name, row.contents);
        else
            std::remove(content->file("Curves/none.xml").c_str());

        spy.hold = true;
        SharedPtr<Curve> a;
        SharedPtr<Curve> b;
        manager->getCurve(&a, name, listener("a"));
        manager->getCurve(&b, name, listener("b"));
        spy.release();
        ASSERT_EQ(2u, heard.size());
        for (Heard const& h : heard) {
            EXPECT_EQ(name, h.name);
            EXPECT_EQ(placeholder(), h.curve);
        }
        EXPECT_EQ(placeholder(), a.get());
        EXPECT_EQ(placeholder(), b.get());
        EXPECT_EQ(0u, manager->getPendingCurveCount());
        EXPECT_TRUE(capture.contains(row.fileExists ? "holds no curve" : "not found"));

        SharedPtr<Curve> later;
        manager->getCurve(&later, name, listener("later"));
        ASSERT_EQ(3u, heard.size());
        EXPECT_EQ(placeholder(), heard[2].curve);
        EXPECT_EQ(placeholder(), later.get());
        EXPECT_EQ(row.readsAfterLaterRequest, spy.timesAsked("/Curves/none-HD.xml"));
        EXPECT_EQ(0u, placeholder()->mKeys.mCount);
        EXPECT_EQ(0.0f, later->evaluate(0.5f));
    }
}

TEST_F(CurveManagerTest, TaggedVariantOfACurveFileServesThePlainName)
{
    // The two files differ in slope, so the value tells which was read: 4 at position 0.5 from the
    // -HD file, 0.5 from the plain one.
    put("/Curves/glow-HD.xml", linearXml("<Key position=\"0\" value=\"0\"/><Key position=\"1\" value=\"8\"/>"));
    put("/Curves/glow.xml", linearXml("<Key position=\"0\" value=\"0\"/><Key position=\"1\" value=\"1\"/>"));
    SharedPtr<Curve> target;
    manager->getCurve(&target, "/Curves/glow.xml", listener("glow"));
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ("/Curves/glow.xml", heard[0].name);
    ASSERT_NE(placeholder(), target.get());
    EXPECT_EQ(target.get(), heard[0].curve);
    EXPECT_FLOAT_EQ(4.0f, target->evaluate(0.5f));
    EXPECT_EQ(0u, manager->getPendingCurveCount());
    EXPECT_EQ(1u, manager->getCurves().count("/Curves/glow.xml"));
    EXPECT_EQ(0u, manager->getCurves().count("/Curves/glow-HD.xml"));

    SharedPtr<Curve> again;
    manager->getCurve(&again, "/Curves/glow.xml", SharedPtr<Callback>());
    EXPECT_EQ(target.get(), again.get());
    EXPECT_EQ(1u, spy.timesAsked("/Curves/glow-HD.xml"));
}

TEST_F(CurveManagerTest, TaggedVariantOfACollectionLoadsAndUnloadsUnderTheRequestedPath)
{
    put("/Curves/menu-HD.bin", v2File(0, {{"slide", ramp()}}));
    ASSERT_TRUE(load("/Curves/menu.bin"));
    ASSERT_EQ(1u, manager->getCollections().size());
    EXPECT_EQ("/Curves/menu.bin", manager->getCollections().at(0).path);
    EXPECT_FALSE(known("slide").isNull());
    EXPECT_EQ(0u, manager->getPendingCollectionCount());

    manager->unloadCurveCollection("/Curves/menu.bin");
    EXPECT_TRUE(manager->getCollections().empty());
    // Looks in the map directly, since known() would start a file read for the missing name.
    EXPECT_EQ(0u, manager->getCurves().count("slide"));
}

TEST_F(CurveManagerTest, UnloadingRemovesOnlyThatCollectionsCurves)
{
    // Both files define shared. The later load takes the name over, so unloading the first must
    // not remove it.
    put("/Curves/a.bin", v1File({{"a1", ramp()}, {"shared", ramp()}}));
    put("/Curves/b.bin", v2File(0, {{"b1", ramp()}, {"shared", linearCycling()}}));
    ASSERT_TRUE(load("/Curves/a.bin"));
    SharedPtr<Curve> heldA1 = known("a1");
    ASSERT_TRUE(load("/Curves/b.bin"));
    Curve* sharedFromB = manager->getCurves().at("shared").curve.get();

    manager->unloadCurveCollection("/Curves/a.bin");
    EXPECT_EQ(0u, manager->getCurves().count("a1"));
    EXPECT_EQ(1u, manager->getCurves().count("b1"));
    ASSERT_EQ(1u, manager->getCurves().count("shared"));
    EXPECT_EQ(sharedFromB, manager->getCurves().at("shared").curve.get());
    // A holder keeps its curve after the unload.
    EXPECT_EQ(1, heldA1.getCount());
    EXPECT_FLOAT_EQ(0.25f, heldA1->evaluate(0.25f));

    manager->unloadCurveCollection("/Curves/b.bin");
    EXPECT_TRUE(manager->getCurves().empty());
    EXPECT_TRUE(manager->getCollections().empty());
}

TEST_F(CurveManagerTest, SameCollectionLoadedTwiceNeedsTwoUnloads)
{
    std::string const path = put("/Curves/set.bin", v2File(0, {{"x", ramp()}, {"y", ramp()}}));
    ASSERT_TRUE(load(path));
    Curve* firstX = manager->getCurves().at("x").curve.get();
    // A second load after the first has finished is a separate one: it adds a collection entry and
    // replaces the mapped curves with new objects.
    ASSERT_TRUE(load(path));
    EXPECT_EQ(2u, manager->getCollections().size());
    EXPECT_NE(firstX, manager->getCurves().at("x").curve.get());

    manager->unloadCurveCollection(path);
    EXPECT_EQ(1u, manager->getCollections().size());
    // The mapped curves came from the second load, so the first unload leaves both.
    EXPECT_EQ(2u, manager->getCurves().size());

    manager->unloadCurveCollection(path);
    EXPECT_TRUE(manager->getCollections().empty());
    EXPECT_TRUE(manager->getCurves().empty());

    TestSupport::LogCapture capture;
    manager->unloadCurveCollection(path);
    EXPECT_TRUE(capture.contains("no loaded curve collection"));
}

TEST_F(CurveManagerTest, CollectionRequestsWaitingForOneReadAreAnsweredOnceEach)
{
    std::string const path = put("/Curves/set.bin", v1File({{"x", ramp()}}));
    spy.hold = true;
    manager->loadCurveCollection(path, listener("a", true));
    // A request without a callback joins the wait but produces no answer, so three requests give
    // two entries.
    manager->loadCurveCollection(path, SharedPtr<Callback>());
    manager->loadCurveCollection(path, listener("b", true));
    EXPECT_EQ(1u, spy.asked.size());
    EXPECT_TRUE(heard.empty());

    spy.release();
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ("a", heard[0].tag);
    EXPECT_EQ("b", heard[1].tag);
    EXPECT_TRUE(heard[0].loaded);
    EXPECT_TRUE(heard[1].loaded);
    // Requests that share one read yield one collection entry, unlike loads made one after the
    // other.
    EXPECT_EQ(1u, manager->getCollections().size());
    EXPECT_EQ(0u, manager->getPendingCollectionCount());
}

TEST_F(CurveManagerTest, OptimizeDropsCurvesOnlyTheManagerHolds)
{
    put("/Curves/set.bin", v2File(0, {{"kept", ramp()}, {"dropped", ramp()}}));
    put("/Curves/empty.xml", "<Other/>");
    ASSERT_TRUE(load("/Curves/set.bin"));
    SharedPtr<Curve> held = known("kept");
    SharedPtr<Curve> ignored;
    // The file holds no curve, yet its name is mapped; optimize() drops that entry even though
    // ignored still holds the placeholder.
    manager->getCurve(&ignored, "/Curves/empty.xml", SharedPtr<Callback>());
    ASSERT_EQ(3u, manager->getCurves().size());

    manager->optimize();
    ASSERT_EQ(1u, manager->getCurves().size());
    EXPECT_EQ(held.get(), manager->getCurves().at("kept").curve.get());
}

TEST_F(CurveManagerTest, PrintMappedCurvesWritesOneLinePerNameInByteOrder)
{
    // Byte order puts capitals first: C is 0x43, a is 0x61.
    put("/Curves/set.bin", v2File(0, {{"b", ramp()}, {"a", ramp()}, {"C", ramp()}}));
    ASSERT_TRUE(load("/Curves/set.bin"));
    TestSupport::LogCapture capture;
    manager->printMappedCurves();
    std::vector<std::string> names;
    // Other code may log too, so only lines with the manager's prefix count.
    for (auto const& line : capture.mLines)
        if (line.text.find("CurveManager:") != std::string::npos)
            names.push_back(line.text);
    ASSERT_EQ(3u, names.size());
    EXPECT_NE(std::string::npos, names[0].find("\"C\""));
    EXPECT_NE(std::string::npos, names[1].find("\"a\""));
    EXPECT_NE(std::string::npos, names[2].find("\"b\""));
}

TEST_F(CurveManagerTest, InstanceIsCreatedOnceOnFirstUse)
{
    // The process-wide instance, separate from the fixture's own manager.
    CurveManager* first = CurveManager::getInstancePtr();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, CurveManager::getInstancePtr());
    EXPECT_FALSE(first->getPlaceholder().isNull());
}

} // namespace

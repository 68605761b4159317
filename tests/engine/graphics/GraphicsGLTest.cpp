/*
 * Checks a cache that sits in front of OpenGL ES 1.x state and drops calls that would change
 * nothing. Most tests drive the cache's static setters, compare the GL calls a GLCallLog recorded
 * with an exact expected list, and then ask the real GL whether the state followed. Cache is the
 * class under test; the name GraphicsGL in the tests below is the fixture. The record lives for
 * the whole process, so tests of its first use run in a child process, while the others first pass
 * through a set-up that makes the record and GL agree. Raw gl calls inside the tests bypass the
 * record, so a test that makes one usually has to put GL back before it ends.
 */
#include "engine/graphics/GraphicsGL.h"
#include "support/GLCallLog.h"
#include "support/GLTest.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Cache = Tavrin::GraphicsGL;
using TestSupport::GLCallLog;
// Calls are kept as formatted text, so a plain vector comparison checks names, arguments, order
// and count at once.
typedef std::vector<std::string> Calls;

// The expected lines come from the log class's own formatter, so the tests never spell out its
// text format by hand.
std::string call(char const* name, std::initializer_list<unsigned long> arguments)
{
    return GLCallLog::call(name, arguments);
}

// The unit reset the record's construction makes twice for each pass.
Calls unitReset()
{
    // The order matters: the list is compared element by element with the log.
    return {call("glDisable", {GL_TEXTURE_2D}), call("glDisableClientState", {GL_TEXTURE_COORD_ARRAY}),
            call("glBindTexture", {GL_TEXTURE_2D, 0}),
            call("glTexEnvi", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE})};
}

// Flattens the parts in the order given; an empty part adds nothing.
Calls joined(std::initializer_list<Calls> parts)
{
    Calls all;
    for (Calls const& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One indented line per call; an empty list gives an empty text.
std::string describe(Calls const& calls)
{
    std::string text;
    for (std::string const& line : calls)
        text += "  " + line + "\n";
    return text;
}

// Empty when equal, else both lists for the report.
std::string compareCalls(char const* what, Calls const& expected, Calls const& actual)
{
    if (expected == actual)
        return "";
    return std::string(what) + ": expected\n" + describe(expected) + "got\n" + describe(actual);
}

// Asks GL itself, not the record. For GL_TEXTURE_2D the answer is about the active unit, and for
// GL_TEXTURE_COORD_ARRAY about the client active unit, so a caller must have chosen the unit
// first.
bool enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

// GL writes nothing when it rejects a query, so a wrong name comes back as -1 instead of an
// uninitialised value that might happen to match.
GLint integer(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

std::vector<GLint> viewport()
{
    std::vector<GLint> values(4, -1);
    glGetIntegerv(GL_VIEWPORT, values.data());
    return values;
}

// Reads the environment mode of the active texture unit only; tests switch units before calling it
// to see the other one.
GLint envMode()
{
    GLint mode = -1;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    return mode;
}

// Runs `check` in a newly started copy of this test executable, where the
// cache's record has not been built yet; `check` returns what went wrong.
// Under an emulator the executable, built for another processor, cannot be
// started again from inside it: there the child is a fork, and each of these
// tests runs in a process of its own, where nothing has built the record.
void expectInFreshProcess(std::function<std::string()> const& check)
{
#ifdef VARNO_TESTS_EMULATED
    GTEST_FLAG_SET(death_test_style, "fast");
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#endif
    // The check runs only in the child. An EXPECT that failed there would be noted in the child's
    // memory and lost, so the check returns its findings as text: the child prints them to stderr
    // and exits with 1, or with 0 when there are none, and the exit code is what the parent tests.
    EXPECT_EXIT(
        {
            std::string problems = check();
            std::fputs(problems.c_str(), stderr);
            std::exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// First use of the cache: these tests must not touch it before the check.
class GraphicsGLFirstUse : public TestSupport::GLTest {
protected:
    // The constructor runs before SetUp, so the flag is already cleared when the base fixture's
    // set-up looks at it.
    GraphicsGLFirstUse() { mStartFromKnownState = false; }
};

// Compares three things after the first getState: the calls sent, the values in the record and the
// state GL really ended in.
TEST_F(GraphicsGLFirstUse, BuildingTheRecordPutsGLIntoTheRememberedState)
{
    expectInFreshProcess([] {
        // Leave GL off the remembered values, so the set-up has work to do.
        glEnable(GL_BLEND);
        // Factors, colour and units are all chosen to differ from what the record starts with; a
        // set-up call that went missing would then leave a visible difference in GL.
        glBlendFunc(GL_ONE, GL_ONE);
        glEnableClientState(GL_COLOR_ARRAY);
        glActiveTexture(GL_TEXTURE1);
        glClientActiveTexture(GL_TEXTURE1);
        glColor4f(0.5f, 0.5f, 0.5f, 0.5f);

        // The log starts after the raw calls above, so the list compared below holds only what
        // getState sends.
        GLCallLog log;
        Cache::State& state = Cache::getState();
        unsigned long const one = 0x3f800000; // the bits of 1.0f
        // The single switch to unit 0 comes between the two pairs of resets. Since unit 1 was
        // selected above, the first pair acts on unit 1 and the second on unit 0.
        Calls expected = joined({
            {call("glDisable", {GL_BLEND}), call("glBlendFunc", {GL_ZERO, GL_ZERO})},
            unitReset(), unitReset(),
            {call("glDisableClientState", {GL_VERTEX_ARRAY}), call("glDisableClientState", {GL_NORMAL_ARRAY}),
             call("glDisableClientState", {GL_COLOR_ARRAY}), call("glActiveTexture", {GL_TEXTURE0}),
             call("glClientActiveTexture", {GL_TEXTURE0}), call("glColor4f", {one, one, one, one})},
            unitReset(), unitReset(),
        });
        std::string problems = compareCalls("set-up calls", expected, log.mCalls);

        bool recordAsDocumented = !state.vertexArrayEnabled && !state.normalArrayEnabled
            && !state.colorArrayEnabled && !state.blendingEnabled && state.blendSource == GL_ZERO
            && state.blendDestination == GL_ZERO && state.activeTextureUnit == 0
            && state.viewport[0] == 0 && state.viewport[1] == 0 && state.viewport[2] == 0
            && state.viewport[3] == 0 && state.boundFramebuffer == 0;
        // Adding a unit to the record extends this loop by itself, but not the expected call list
        // above.
        for (Cache::TextureUnitState const& unit : state.textureUnits)
            recordAsDocumented = recordAsDocumented && !unit.textureEnabled && !unit.texCoordArrayEnabled
                && unit.boundTexture == 0 && unit.vertexColorBlendMode == Tavrin::VCBM_MODULATE;
        if (!recordAsDocumented)
            problems += "record does not hold the initial values\n";

        GLfloat colour[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, colour);
        // The call list shows what was asked for; these queries show that it took effect. They run
        // with unit 0 active, as the set-up left it.
        if (enabled(GL_BLEND) || integer(GL_BLEND_SRC) != GL_ZERO || integer(GL_BLEND_DST) != GL_ZERO
            || enabled(GL_COLOR_ARRAY) || integer(GL_ACTIVE_TEXTURE) != GL_TEXTURE0
            || integer(GL_CLIENT_ACTIVE_TEXTURE) != GL_TEXTURE0 || colour[0] != 1.0f || colour[3] != 1.0f)
            problems += "GL was not put into the remembered state\n";
        // Compares addresses: getState must hand out the same object each time, because callers
        // write to the record through that reference.
        if (&Cache::getState() != &state)
            problems += "a second record was built\n";
        return problems;
    });
}

TEST_F(GraphicsGLFirstUse, FirstViewportRequestReachesGLEvenWhenGLHasItAlready)
{
    expectInFreshProcess([] {
        // Building the record first keeps its own calls out of the log. It leaves the remembered
        // viewport at four zeros, so the first 1280x720 request differs from the record and is
        // sent, the second is filtered, and 1280x700 goes through because its height differs.
        Cache::getState();
        GLCallLog log;
        // The pbuffer's own viewport is already 1280x720.
        Cache::setViewport(0, 0, 1280, 720);
        Cache::setViewport(0, 0, 1280, 720);
        Cache::setViewport(0, 0, 1280, 700);
        return compareCalls("viewport calls",
                            {call("glViewport", {0, 0, 1280, 720}), call("glViewport", {0, 0, 1280, 700})},
                            log.mCalls);
    });
}

struct ExtensionsRow {
    char const* name;
    // Text that glGetString is made to return; nullptr stands for a GL that returns no list.
    char const* list;
    bool mapBuffer;
    bool framebufferObject;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show a row by name in
// its reports instead of dumping its bytes.
void PrintTo(ExtensionsRow const& row, std::ostream* out) { *out << row.name; }

class GraphicsGLExtensions : public TestSupport::GLTest, public ::testing::WithParamInterface<ExtensionsRow> {};

// Each row needs a process of its own: the extensions are read once and kept, so a second row in
// the same process would see the answer of the first.
TEST_P(GraphicsGLExtensions, MatchesWholeNamesAndAsksGLOnce)
{
    ExtensionsRow row = GetParam();
    expectInFreshProcess([row] {
        GLCallLog log;
        // The fake list has to be in place before the first getExtensions, the only call that
        // reads it.
        log.fakeExtensions(row.list);
        Cache::Extensions const& first = Cache::getExtensions();
        Cache::Extensions const& second = Cache::getExtensions();
        std::string problems;
        if (first.mapBuffer != row.mapBuffer)
            problems += "mapBuffer wrong\n";
        if (first.framebufferObject != row.framebufferObject)
            problems += "framebufferObject wrong\n";
        if (&first != &second)
            problems += "a second record\n";
        // Two requests may cost one query, also when the list was empty or null: finding nothing
        // still counts as having asked.
        if (log.count("glGetString") != 1)
            problems += "glGetString called " + std::to_string(log.count("glGetString")) + " times\n";
        return problems;
    });
}

// A plain substring search would pass the first row but fail LongerNamesOnly, since
// GL_OES_mapbuffer is contained in GL_OES_mapbuffer_range. PrefixOnly covers the opposite mistake
// of accepting a shorter name, and ExtraBlanks has leading, doubled and trailing separators.
INSTANTIATE_TEST_SUITE_P(
    Lists, GraphicsGLExtensions,
    ::testing::Values(
        ExtensionsRow{"Both", "GL_EXT_blend_minmax GL_OES_framebuffer_object GL_OES_mapbuffer", true, true},
        ExtensionsRow{"LongerNamesOnly", "GL_OES_framebuffer_object_extra GL_OES_mapbuffer_range", false, false},
        ExtensionsRow{"PrefixOnly", "GL_OES_framebuffer GL_OES_map", false, false},
        ExtensionsRow{"ExtraBlanks", "  GL_OES_mapbuffer   GL_OES_framebuffer_object ", true, true},
        ExtensionsRow{"Empty", "", false, false},
        ExtensionsRow{"NoListAtAll", nullptr, false, false}),
    [](::testing::TestParamInfo<ExtensionsRow> const& info) { return std::string(info.param.name); });

// Every other test starts from one known state, set through the cache so that
// record and GL agree, whatever ran before in this process.
class GraphicsGL : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        TestSupport::GLTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // tested here before going on to make GL calls.
        if (HasFatalFailure())
            return;
        // Unit 0 comes last so that each test starts with it active. The setters in the loop act
        // on the active unit, which is why it is selected first.
        for (int unit : {1, 0}) {
            Cache::setActiveTextureUnit(unit);
            Cache::setTextureEnabled(false);
            Cache::setTexCoordArrayEnabled(false);
            Cache::bindTexture(0);
            Cache::setVertexColorBlendMode(Tavrin::VCBM_MODULATE);
        }
        // The factors are taken over only while blending is being turned on. Getting to "off, with
        // GL_ONE and GL_ZERO remembered" therefore takes two calls: on with those factors, then
        // off.
        Cache::setAlphaBlending(true, GL_ONE, GL_ZERO);
        Cache::setAlphaBlending(false, GL_ONE, GL_ZERO);
        Cache::setVertexArrayEnabled(false);
        Cache::setColorArrayEnabled(false);
        Cache::setViewport(0, 0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
        Cache::bindFramebuffer(0);
        // GL can hold more than one error flag and glGetError clears one at a time, so it is read
        // until none is left. An error from an earlier test would otherwise show up in the
        // checkForError tests.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
};

// One setter call with its effect seen from both sides: the calls it makes and the state GL
// reports. The change must move away from the values the fixture's SetUp leaves, or the cache
// would filter it.
struct SetterRow {
    char const* name;
    std::function<void()> change;  // from the baseline to another value
    Calls expected;                // what that change sends to GL
    std::function<bool()> glHasIt; // the real GL state shows the change
};

void PrintTo(SetterRow const& row, std::ostream* out) { *out << row.name; }

class GraphicsGLSetter : public GraphicsGL, public ::testing::WithParamInterface<SetterRow> {};

TEST_P(GraphicsGLSetter, ChangeReachesGLOnceAndRepeatIsFiltered)
{
    SetterRow const& row = GetParam();
    // Guards the row itself: if GL already showed the new value, the check after the change would
    // prove nothing.
    ASSERT_FALSE(row.glHasIt());
    GLCallLog log;
    row.change();
    EXPECT_EQ(row.expected, log.mCalls);
    EXPECT_TRUE(row.glHasIt());
    // Emptied so that the next comparison sees only the repeated request, which must send nothing.
    log.mCalls.clear();
    row.change();
    EXPECT_EQ(Calls(), log.mCalls);
    EXPECT_TRUE(row.glHasIt());
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits. Texture 41 was never generated; OpenGL ES 1.x creates a texture object when an unused
// name is first bound.
INSTANTIATE_TEST_SUITE_P(
    Each, GraphicsGLSetter,
    ::testing::Values(
        SetterRow{"BlendingOn", [] { Cache::setBlendingEnabled(true); }, {call("glEnable", {GL_BLEND})},
                  [] { return enabled(GL_BLEND); }},
        SetterRow{"VertexArray", [] { Cache::setVertexArrayEnabled(true); },
                  {call("glEnableClientState", {GL_VERTEX_ARRAY})}, [] { return enabled(GL_VERTEX_ARRAY); }},
        SetterRow{"ColorArray", [] { Cache::setColorArrayEnabled(true); },
                  {call("glEnableClientState", {GL_COLOR_ARRAY})}, [] { return enabled(GL_COLOR_ARRAY); }},
        SetterRow{"TextureUnit1", [] { Cache::setActiveTextureUnit(1); },
                  {call("glActiveTexture", {GL_TEXTURE1}), call("glClientActiveTexture", {GL_TEXTURE1})},
                  [] {
                      // One setter moves two GL selectors, the server-side unit for texture state
                      // and the client-side unit for coordinate arrays, and both must arrive at
                      // unit 1.
                      return integer(GL_ACTIVE_TEXTURE) == GL_TEXTURE1
                          && integer(GL_CLIENT_ACTIVE_TEXTURE) == GL_TEXTURE1;
                  }},
        SetterRow{"Texturing", [] { Cache::setTextureEnabled(true); }, {call("glEnable", {GL_TEXTURE_2D})},
                  [] { return enabled(GL_TEXTURE_2D); }},
        SetterRow{"TexCoordArray", [] { Cache::setTexCoordArrayEnabled(true); },
                  {call("glEnableClientState", {GL_TEXTURE_COORD_ARRAY})},
                  [] { return enabled(GL_TEXTURE_COORD_ARRAY); }},
        SetterRow{"BindTexture", [] { Cache::bindTexture(41); }, {call("glBindTexture", {GL_TEXTURE_2D, 41})},
                  [] { return integer(GL_TEXTURE_BINDING_2D) == 41; }},
        SetterRow{"Viewport", [] { Cache::setViewport(10, 20, 300, 400); }, {call("glViewport", {10, 20, 300, 400})},
                  [] { return viewport() == std::vector<GLint>{10, 20, 300, 400}; }},
        SetterRow{"VertexColorModeAdd", [] { Cache::setVertexColorBlendMode(Tavrin::VCBM_ADD); },
                  {call("glTexEnvi", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE}),
                   call("glTexEnvi", {GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD}),
                   call("glTexEnvi", {GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PRIMARY_COLOR}),
                   call("glTexEnvi", {GL_TEXTURE_ENV, GL_SRC1_RGB, GL_TEXTURE}),
                   call("glTexEnvi", {GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR}),
                   call("glTexEnvi", {GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR}),
                   call("glTexEnvi", {GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE}),
                   call("glTexEnvi", {GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PRIMARY_COLOR}),
                   call("glTexEnvi", {GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_TEXTURE}),
                   call("glTexEnvi", {GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA}),
                   call("glTexEnvi", {GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA})},
                  [] { return envMode() == GL_COMBINE; }}),
    [](::testing::TestParamInfo<SetterRow> const& info) { return std::string(info.param.name); });

// Pins down the price of filtering: requests are compared with the record, never with GL, so code
// that calls GL directly leaves later requests without effect.
TEST_F(GraphicsGL, ChangeMadeBehindTheCacheIsNotSeen)
{
    Cache::setBlendingEnabled(true);
    glDisable(GL_BLEND);
    Cache::setBlendingEnabled(true);
    EXPECT_FALSE(enabled(GL_BLEND)); // filtered: the record still says on
    EXPECT_TRUE(Cache::getState().blendingEnabled);
    // Brings GL back in line with the record, which still says blending is on.
    glEnable(GL_BLEND);
}

TEST_F(GraphicsGL, TurningOffReachesGL)
{
    Cache::setVertexArrayEnabled(true);
    Cache::setTextureEnabled(true);
    // Created after the two enabling calls, so only the disabling ones are compared.
    GLCallLog log;
    Cache::setVertexArrayEnabled(false);
    Cache::setTextureEnabled(false);
    EXPECT_EQ((Calls{call("glDisableClientState", {GL_VERTEX_ARRAY}), call("glDisable", {GL_TEXTURE_2D})}),
              log.mCalls);
    EXPECT_FALSE(enabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(enabled(GL_TEXTURE_2D));
}

TEST_F(GraphicsGL, ScissorReachesGLOnlyWhenItChanges)
{
    // Asks GL for its scissor box on each use; a rejected query would leave the -1 values, which
    // match none of the boxes expected here.
    auto box = [] {
        std::vector<GLint> values(4, -1);
        glGetIntegerv(GL_SCISSOR_BOX, values.data());
        return values;
    };
    Cache::setScissorEnabled(true);
    Cache::setScissorBox(10, 20, 300, 40);
    EXPECT_TRUE(enabled(GL_SCISSOR_TEST));
    EXPECT_EQ((std::vector<GLint>{10, 20, 300, 40}), box());
    // Changed behind the cache's back: the same requests are filtered.
    glDisable(GL_SCISSOR_TEST);
    // GL now differs from the record in both flag and box. If the two requests below were not
    // filtered, they would restore the old values and the checks would notice.
    glScissor(0, 0, 1, 1);
    Cache::setScissorEnabled(true);
    Cache::setScissorBox(10, 20, 300, 40);
    EXPECT_FALSE(enabled(GL_SCISSOR_TEST));
    EXPECT_EQ((std::vector<GLint>{0, 0, 1, 1}), box());
    // Any corner or size that differs goes through.
    for (std::vector<GLint> const& next : std::vector<std::vector<GLint>>{
             {11, 20, 300, 40}, {11, 21, 300, 40}, {11, 21, 301, 40}, {11, 21, 301, 41}, {0, 0, 0, 0}}) {
        // The first four boxes each change one more value than the last: x from 10 to 11, y from
        // 20 to 21, width from 300 to 301, height from 40 to 41. A comparison that skipped one of
        // the four would filter that step.
        Cache::setScissorBox(next[0], next[1], next[2], next[3]);
        EXPECT_EQ(next, box());
    }
    // The raw glDisable above left GL off while the record says on. Without this line the check
    // for "off" would pass even if the setter sent nothing.
    glEnable(GL_SCISSOR_TEST);
    Cache::setScissorEnabled(false);
    EXPECT_FALSE(enabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(Cache::getState().scissorEnabled);
}

// A fresh record knows no box, so the first one asked for is set even if it is GL's own.
TEST_F(GraphicsGL, FirstScissorBoxAlwaysReachesGL)
{
    // Gives GL a box other than zero, so that a filtered request would be seen.
    glScissor(5, 6, 7, 8);
    Cache::getState() = Cache::State();
    // Four zeros are the critical request: a record that simply started at zero would take them
    // for a repeat and drop them.
    Cache::setScissorBox(0, 0, 0, 0);
    GLint values[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_SCISSOR_BOX, values);
    // If the request were dropped, the sum would be 5 + 6 + 7 + 8 = 26; if the query wrote
    // nothing, it would be -4.
    EXPECT_EQ(0, values[0] + values[1] + values[2] + values[3]);
}

TEST_F(GraphicsGL, AlphaBlendingSequence)
{
    // One call of setAlphaBlending, the GL calls it may make, and the blend function that must
    // then hold in both GL and the record.
    struct Step {
        bool enable;
        GLenum source;
        GLenum destination;
        Calls expected;
        GLenum glSource; // the real blend function afterwards
        GLenum glDestination;
    };
    // The baseline left blending off with (GL_ONE, GL_ZERO) remembered.
    std::vector<Step> const steps = {
        {true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
         {call("glEnable", {GL_BLEND}), call("glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA})},
         GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, {}, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        // Turning off leaves the function alone, remembered and real.
        {false, GL_ONE, GL_ONE, {call("glDisable", {GL_BLEND})}, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {false, GL_ONE, GL_ONE, {}, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, {call("glEnable", {GL_BLEND})}, GL_SRC_ALPHA,
         GL_ONE_MINUS_SRC_ALPHA},
        {true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, {call("glBlendFunc", {GL_ONE, GL_ONE_MINUS_SRC_ALPHA})}, GL_ONE,
         GL_ONE_MINUS_SRC_ALPHA},
        {true, GL_ONE, GL_ONE, {call("glBlendFunc", {GL_ONE, GL_ONE})}, GL_ONE, GL_ONE},
        {false, GL_SRC_ALPHA, GL_ONE, {call("glDisable", {GL_BLEND})}, GL_ONE, GL_ONE},
        {true, GL_ONE, GL_ONE, {call("glEnable", {GL_BLEND})}, GL_ONE, GL_ONE},
    };
    // The steps build on each other and cannot be reordered. Step 4, for example, sends only
    // glEnable because the factors from step 0 are still remembered, and step 8 sends only
    // glEnable because the factors passed with the disabling step 7 were ignored.
    for (size_t i = 0; i < steps.size(); ++i) {
        Step const& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        // A new log for each step, so each list holds that step's calls alone.
        GLCallLog log;
        Cache::setAlphaBlending(step.enable, step.source, step.destination);
        EXPECT_EQ(step.expected, log.mCalls);
        EXPECT_EQ(step.enable, enabled(GL_BLEND));
        EXPECT_EQ(static_cast<GLint>(step.glSource), integer(GL_BLEND_SRC));
        EXPECT_EQ(static_cast<GLint>(step.glDestination), integer(GL_BLEND_DST));
        // The record must follow GL also while blending is off. If it took over the factors of a
        // disabling call, the next enabling call with those factors would skip a glBlendFunc that
        // GL still needs.
        EXPECT_EQ(step.glSource, Cache::getState().blendSource);
        EXPECT_EQ(step.glDestination, Cache::getState().blendDestination);
    }
}

TEST_F(GraphicsGL, EachTextureUnitRemembersItsOwnState)
{
    GLCallLog log;
    // Texture 5 is bound on both units. The second bind must reach GL although the name is the
    // same, because unit 1 has its own remembered binding; the repeated switch to unit 1 is
    // filtered.
    Cache::bindTexture(5);
    Cache::setActiveTextureUnit(1);
    Cache::setActiveTextureUnit(1);
    Cache::bindTexture(5);
    Cache::setVertexColorBlendMode(Tavrin::VCBM_ADD);
    EXPECT_EQ(2u, log.count("glBindTexture"));
    EXPECT_EQ(1u, log.count("glActiveTexture"));
    EXPECT_EQ(1u, log.count("glClientActiveTexture"));
    EXPECT_EQ(GL_COMBINE, envMode());

    Cache::setActiveTextureUnit(0);
    log.mCalls.clear();
    Cache::bindTexture(5);
    // Unit 0 never left modulate, so nothing is sent, even though the last mode set through the
    // cache was add. That one belongs to unit 1.
    Cache::setVertexColorBlendMode(Tavrin::VCBM_MODULATE);
    EXPECT_EQ(Calls(), log.mCalls);
    EXPECT_EQ(5, integer(GL_TEXTURE_BINDING_2D));
    EXPECT_EQ(GL_MODULATE, envMode());
    // A raw switch, just to read unit 1 from GL. The record still says unit 0, so GL is switched
    // back at the end.
    glActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(5, integer(GL_TEXTURE_BINDING_2D));
    EXPECT_EQ(GL_COMBINE, envMode());
    glActiveTexture(GL_TEXTURE0);
}

TEST_F(GraphicsGL, TextureUnitOutsideTheRecordIsRefused)
{
    // Starts from unit 1 rather than 0, so that falling back to the first unit would not pass for
    // staying on the current one.
    Cache::setActiveTextureUnit(1);
    // With two units, 2 is the first index past the end; -1 covers the negative side and 7 a value
    // further out.
    for (int unit : {2, -1, 7}) {
        SCOPED_TRACE(unit);
        TestSupport::LogCapture capture;
        GLCallLog log;
        Cache::setActiveTextureUnit(unit);
        // Shows where later calls go after the refusal: the bind is the only GL call made, and it
        // is noted under unit 1.
        Cache::bindTexture(9);
        EXPECT_EQ((Calls{call("glBindTexture", {GL_TEXTURE_2D, 9})}), log.mCalls);
        EXPECT_EQ(1, Cache::getState().activeTextureUnit);
        EXPECT_EQ(9u, Cache::getState().textureUnits[1].boundTexture);
        EXPECT_EQ(1u, capture.countAtLeast(Tavrin::Logger::LOG_ERROR));
        // Clears the binding again; otherwise the bind of texture 9 in the next round would be
        // filtered and the expected call would be missing.
        Cache::bindTexture(0);
    }
}

TEST_F(GraphicsGL, VertexColorBlendModeBackToModulateIsOneCall)
{
    GLCallLog log;
    Cache::setVertexColorBlendMode(Tavrin::VCBM_ADD);
    EXPECT_EQ(11u, log.count("glTexEnvi"));
    log.mCalls.clear();
    // GL reads the combiner settings only in GL_COMBINE mode, so going back needs the mode alone
    // and the ten other values may stay as they are.
    Cache::setVertexColorBlendMode(Tavrin::VCBM_MODULATE);
    EXPECT_EQ((Calls{call("glTexEnvi", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE})}), log.mCalls);
    EXPECT_EQ(GL_MODULATE, envMode());
    log.mCalls.clear();
    Cache::setVertexColorBlendMode(Tavrin::VCBM_MODULATE);
    EXPECT_EQ(Calls(), log.mCalls);
}

TEST_F(GraphicsGL, UnknownVertexColorBlendModeModulates)
{
    // Starting from add makes the fallback visible; from modulate, GL would already show the
    // expected mode without any call.
    Cache::setVertexColorBlendMode(Tavrin::VCBM_ADD);
    GLCallLog log;
    Cache::setVertexColorBlendMode(static_cast<Tavrin::VertexColorBlendMode>(7));
    EXPECT_EQ((Calls{call("glTexEnvi", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE})}), log.mCalls);
    EXPECT_EQ(GL_MODULATE, envMode());
}

TEST_F(GraphicsGL, ViewportChangeOfAnyOneValueReachesGL)
{
    int const base[4] = {0, 0, 1280, 720};
    for (int changed = 0; changed < 4; ++changed) {
        SCOPED_TRACE(changed);
        std::vector<int> wanted(base, base + 4);
        // Changes exactly one of the four values, for instance {0, 0, 1283, 720} in the third
        // round, so each comparison inside the setter is tested alone.
        wanted[changed] += 3;
        GLCallLog log;
        Cache::setViewport(wanted[0], wanted[1], wanted[2], wanted[3]);
        EXPECT_EQ(1u, log.count("glViewport"));
        EXPECT_EQ(std::vector<GLint>(wanted.begin(), wanted.end()), viewport());
        // Going back to the base is itself a change and gives the second call. It also makes the
        // next round differ from the record in one value only.
        Cache::setViewport(base[0], base[1], base[2], base[3]);
        EXPECT_EQ(2u, log.count("glViewport"));
    }
}

TEST_F(GraphicsGL, BindingClearedInTheRecordReachesGLAgain)
{
    Cache::setActiveTextureUnit(1);
    Cache::bindTexture(12);
    Cache::setActiveTextureUnit(0);
    Cache::bindTexture(11);
    // What the texture manager does after freeing textures: record only.
    Cache::State& state = Cache::getState();
    // GL keeps textures 11 and 12 bound; only the record forgets them. The next bind of 11 is
    // therefore sent, although GL already has it.
    state.textureUnits[0].boundTexture = 0;
    state.textureUnits[1].boundTexture = 0;
    state.activeTextureUnit = 0;
    GLCallLog log;
    Cache::bindTexture(11);
    EXPECT_EQ((Calls{call("glBindTexture", {GL_TEXTURE_2D, 11})}), log.mCalls);
    Cache::bindTexture(0);
    Cache::setActiveTextureUnit(1);
    Cache::bindTexture(0);
    // On unit 1 the record says 0 while GL still holds 12, so the bind of 0 before this one is
    // filtered. Binding 12 first makes the record differ from 0, and the bind after it then really
    // unbinds the texture.
    Cache::bindTexture(12);
    Cache::bindTexture(0);
}

TEST_F(GraphicsGL, FramebufferBindingThroughTheCache)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Bound through the cache, so the record stays right while the texture gets its 32x32 storage.
    Cache::bindTexture(texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    Cache::bindTexture(0);
    GLuint framebuffer = 0;
    glGenFramebuffersOES(1, &framebuffer);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES), glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES));
    // The framebuffer was attached with raw calls, so the default one is bound again here to match
    // the 0 in the record. The blue clear below then colours the window surface.
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    GLCallLog log;
    Cache::bindFramebuffer(framebuffer);
    Cache::bindFramebuffer(framebuffer);
    EXPECT_EQ((Calls{call("glBindFramebufferOES", {GL_FRAMEBUFFER_OES, framebuffer})}), log.mCalls);
    EXPECT_EQ(static_cast<GLint>(framebuffer), integer(GL_FRAMEBUFFER_BINDING_OES));
    EXPECT_EQ(framebuffer, Cache::getState().boundFramebuffer);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Pixel (31, 31) is the far corner of the 32x32 texture. Red here and blue after the switch
    // back prove that both clears and reads followed the cache's binding.
    EXPECT_EQ((TestSupport::GLContext::Pixel{255, 0, 0, 255}), gl().readPixel(31, 31));

    Cache::bindFramebuffer(0);
    EXPECT_EQ(2u, log.count("glBindFramebufferOES"));
    EXPECT_EQ(0, integer(GL_FRAMEBUFFER_BINDING_OES));
    EXPECT_EQ((TestSupport::GLContext::Pixel{0, 0, 255, 255}), gl().readPixel(31, 31));

    // Both objects are unbound by now. Deleting a bound one makes GL fall back to 0 on its own,
    // which the record would not notice.
    glDeleteFramebuffersOES(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

// Colours are red, green, blue and alpha as bytes; the expected one is worked out by hand from
// texel, vertex colour and mode.
struct PixelRow {
    char const* name;
    Tavrin::VertexColorBlendMode mode;
    TestSupport::GLContext::Pixel texel;
    TestSupport::GLContext::Pixel vertex;
    TestSupport::GLContext::Pixel expected;
};

void PrintTo(PixelRow const& row, std::ostream* out) { *out << row.name; }

class GraphicsGLVertexColor : public GraphicsGL, public ::testing::WithParamInterface<PixelRow> {};

// A one-texel texture drawn over the whole target with one vertex colour.
TEST_P(GraphicsGLVertexColor, QuadPixelsFollowTheMode)
{
    PixelRow const& row = GetParam();
    // Position, texture coordinate and colour are interleaved, so the three pointers below share
    // the stride sizeof(Vertex) and differ only in where they start.
    struct Vertex {
        float x, y, u, v;
        uint8_t colour[4];
    };
    // Strip order: bottom left, bottom right, top left, top right. With identity matrices the
    // corners at -1 and 1 are the edges of the clip volume, so the quad fills the viewport.
    Vertex quad[4] = {{-1, -1, 0, 0, {}}, {1, -1, 1, 0, {}}, {-1, 1, 0, 1, {}}, {1, 1, 1, 1, {}}};
    for (Vertex& vertex : quad)
        std::copy(row.vertex.begin(), row.vertex.end(), vertex.colour);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The texture calls, the mode and the coordinate pointer below all act on the selected unit,
    // and this setter moves the server and client selectors together.
    Cache::setActiveTextureUnit(0);
    Cache::bindTexture(texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, row.texel.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    Cache::setTextureEnabled(true);
    Cache::setTexCoordArrayEnabled(true);
    Cache::setVertexColorBlendMode(row.mode);
    Cache::setVertexArrayEnabled(true);
    Cache::setColorArrayEnabled(true);
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &quad[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &quad[0].u);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), quad[0].colour);
    // All rows expect a non-zero alpha, so a quad that was not drawn cannot pass by leaving the
    // cleared pixel. Blending is off from the set-up, so the pixel is the texture stage's result
    // alone.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // The centre of the 1280x720 target, far from the quad's edges.
    TestSupport::GLContext::Pixel drawn = gl().readPixel(640, 360);
    // A tolerance of one step allows for rounding in the driver: 250 * 128 / 255 is 125.49, and a
    // neighbouring value is as good as 125.
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_NEAR(row.expected[channel], drawn[channel], 1) << "channel " << channel;

    Cache::bindTexture(0);
    glDeleteTextures(1, &texture);
}

// AddSumsColourMultipliesAlpha separates the two rules: red is 100 + 40 = 140, while alpha is 200
// * 128 / 255, about 100, where a sum would saturate at 255. In AddSaturates red would be 300 and
// is held at 255.
INSTANTIATE_TEST_SUITE_P(
    Modes, GraphicsGLVertexColor,
    ::testing::Values(
        // Modulate: each channel t * c / 255.
        PixelRow{"ModulateWhiteVertexKeepsTexel", Tavrin::VCBM_MODULATE, {100, 50, 20, 200},
                 {255, 255, 255, 255}, {100, 50, 20, 200}},
        PixelRow{"ModulateHalves", Tavrin::VCBM_MODULATE, {200, 100, 250, 255}, {128, 128, 128, 128},
                 {100, 50, 125, 128}},
        // Add: colour t + c (saturating), alpha t * c / 255.
        PixelRow{"AddSumsColourMultipliesAlpha", Tavrin::VCBM_ADD, {100, 50, 20, 200}, {40, 60, 80, 128},
                 {140, 110, 100, 100}},
        PixelRow{"AddSaturates", Tavrin::VCBM_ADD, {200, 255, 0, 255}, {100, 10, 0, 255}, {255, 255, 0, 255}},
        PixelRow{"AddBlackVertexKeepsTexelColour", Tavrin::VCBM_ADD, {100, 50, 20, 255}, {0, 0, 0, 255},
                 {100, 50, 20, 255}},
        PixelRow{"BackToModulateAfterAdd", Tavrin::VCBM_MODULATE, {100, 50, 20, 255}, {0, 0, 0, 255},
                 {0, 0, 0, 255}}),
    [](::testing::TestParamInfo<PixelRow> const& info) { return std::string(info.param.name); });

TEST_F(GraphicsGL, CheckForErrorWithoutErrorIsSilent)
{
    TestSupport::LogCapture capture;
    EXPECT_EQ(0u, Cache::checkForError());
    EXPECT_TRUE(capture.mLines.empty());
}

TEST_F(GraphicsGL, CheckForErrorNamesClearsAndLogsTheError)
{
    // Each row raises one kind of GL error and says how to undo side effects; code and line are
    // what checkForError must return and log.
    struct Row {
        char const* name;
        std::function<void()> provoke;
        std::function<void()> undo;
        unsigned code;
        char const* line;
    };
    std::vector<Row> const rows = {
        {"enum", [] { glEnable(0x1234); }, [] {}, 0x500, "OpenGL error: Invalid enum [500]"},
        {"value", [] { glLineWidth(-1.0f); }, [] {}, 0x501, "OpenGL error: Invalid value [501]"},
        {"operation",
         [] { glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0); }, [] {},
         0x502, "OpenGL error: Invalid operation [502]"},
        {"overflow",
         [] {
             glMatrixMode(GL_MODELVIEW);
             // The stack starts with one matrix, so 64 pushes overflow any stack of up to 64
             // entries. GL keeps the first error until it is read, so the further failing pushes
             // still give a single report.
             for (int i = 0; i < 64; ++i)
                 glPushMatrix();
         },
         [] {
             // The depth counts the bottom matrix as 1, so a depth of 32 needs 31 pops. One more
             // would raise an underflow.
             GLint depth = integer(GL_MODELVIEW_STACK_DEPTH);
             for (int i = 1; i < depth; ++i)
                 glPopMatrix();
         },
         0x503, "OpenGL error: Stack overflow [503]"},
        {"underflow",
         [] {
             // The projection stack holds only its bottom matrix here, so a single pop is one too
             // many. The undo step selects the modelview stack again.
             glMatrixMode(GL_PROJECTION);
             glPopMatrix();
         },
         [] { glMatrixMode(GL_MODELVIEW); }, 0x504, "OpenGL error: Stack underflow [504]"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        row.provoke();
        TestSupport::LogCapture capture;
        EXPECT_EQ(row.code, Cache::checkForError());
        // Undone before the ASSERT, which leaves the test on failure and would otherwise leave the
        // pushed matrices or the matrix mode behind.
        row.undo();
        ASSERT_EQ(3u, capture.mLines.size());
        EXPECT_EQ(row.line, capture.mLines[1].text);
        // The message stands between two identical lines, which is why three are expected and the
        // text is looked for in the middle one.
        EXPECT_EQ(capture.mLines[0].text, capture.mLines[2].text);
        EXPECT_EQ("Tavrin", capture.mLines[1].tag);
        // Shows that reading the error cleared it, and also that undoing the row raised no new
        // one.
        EXPECT_EQ(0u, Cache::checkForError());
    }
}

TEST_F(GraphicsGL, ExtensionsOfThisDriverAreFoundAndNotAskedAgain)
{
    // Makes sure the list has been read before logging starts. The count of zero below then holds
    // whether or not an earlier test in this process already asked.
    Cache::getExtensions();
    GLCallLog log;
    Cache::Extensions const& extensions = Cache::getExtensions();
    EXPECT_TRUE(extensions.mapBuffer);
    EXPECT_TRUE(extensions.framebufferObject);
    EXPECT_EQ(0u, log.count("glGetString"));
}

TEST_F(GraphicsGL, DumpReadsGLAndRestoresTheActiveUnit)
{
    // The dump has to visit both units to read them. Starting on unit 1 reveals a dump that ends
    // on unit 0 instead of restoring the unit it found.
    Cache::setActiveTextureUnit(1);
    Cache::bindTexture(23);
    Cache::setTextureEnabled(true);
    Cache::setVertexColorBlendMode(Tavrin::VCBM_ADD);
    Cache::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Cache::setViewport(1, 2, 300, 400);

    Cache::DumpedGLState dumped;
    dumped.dump();
    EXPECT_TRUE(dumped.blend);
    EXPECT_EQ(GL_SRC_ALPHA, dumped.blendSource);
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, dumped.blendDestination);
    EXPECT_EQ(GL_TEXTURE1, dumped.activeTexture);
    // Unit 0 still has the values from the set-up, so opposite answers for the two units show that
    // each array entry was read from its own unit.
    EXPECT_EQ(GL_MODULATE, dumped.textureEnvMode[0]);
    EXPECT_EQ(GL_COMBINE, dumped.textureEnvMode[1]);
    EXPECT_FALSE(dumped.texture2D[0]);
    EXPECT_TRUE(dumped.texture2D[1]);
    EXPECT_EQ(0, dumped.textureBinding[0]);
    EXPECT_EQ(23, dumped.textureBinding[1]);
    EXPECT_EQ((std::vector<GLint>{1, 2, 300, 400}), std::vector<GLint>(dumped.viewport, dumped.viewport + 4));
    EXPECT_EQ(GL_TEXTURE1, integer(GL_ACTIVE_TEXTURE));
    EXPECT_EQ(0u, Cache::checkForError()); // every field read with a query GL accepts
    // The dump's own unit switches must leave the record alone too, or it would no longer match
    // GL.
    EXPECT_EQ(1, Cache::getState().activeTextureUnit);
}

TEST_F(GraphicsGL, PrintDiffsWritesOnlyFieldsThatDiffer)
{
    Cache::DumpedGLState before;
    before.dump();
    Cache::setViewport(5, 6, 70, 80);
    glMatrixMode(GL_MODELVIEW);
    // The translation is made on a pushed copy, so the pop after the second dump restores the
    // modelview matrix for later tests.
    glPushMatrix();
    glTranslatef(2.0f, 0.0f, 0.0f);
    Cache::DumpedGLState after;
    after.dump();
    glPopMatrix();

    TestSupport::LogCapture capture;
    // A dump compared with itself must log nothing.
    before.printDiffs(before);
    EXPECT_TRUE(capture.mLines.empty());

    before.printDiffs(after);
    std::vector<std::string> texts;
    for (TestSupport::LogCapture::Line const& line : capture.mLines)
        texts.push_back(line.text);
    ASSERT_EQ(12u, texts.size()); // viewport A and B, then two matrices of a label and four rows
    EXPECT_EQ("A GL_VIEWPORT: 0 0 1280 720", texts[0]);
    EXPECT_EQ("B GL_VIEWPORT: 5 6 70 80", texts[1]);
    EXPECT_EQ("A GL_MODELVIEW_MATRIX", texts[2]);
    EXPECT_EQ("B GL_MODELVIEW_MATRIX", texts[7]);
    EXPECT_EQ("B   2.000000 0.000000 0.000000 1.000000", texts[11]);
}

TEST_F(GraphicsGL, PrintLabelsEveryField)
{
    Cache::DumpedGLState dumped;
    dumped.dump();
    TestSupport::LogCapture capture;
    dumped.print();
    // Enum values are printed as decimal numbers: GL_ONE is 1 and GL_MODULATE is 0x2100, or 8448,
    // given once per texture unit. The values are those the set-up leaves, so changing the set-up
    // means changing these texts.
    for (char const* label : {"GL_BLEND: false", "GL_BLEND_SRC: 1", "GL_VIEWPORT: 0 0 1280 720",
                              "GL_TEXTURE_ENV_MODE: 8448 8448", "GL_CURRENT_COLOR: 1.000000 1.000000 1.000000 1.000000",
                              "GL_LINE_WIDTH: 1.000000", "GL_MODELVIEW_MATRIX", "GL_PROJECTION_MATRIX",
                              "GL_TEXTURE_MATRIX"})
        EXPECT_TRUE(capture.contains(label)) << label;
}

} // namespace

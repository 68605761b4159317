// The GL state cache's record, its set-up of GL, and the diagnostics beside it.
#include "engine/graphics/GraphicsGL.h"

#include "engine/core/Logger.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Tavrin {

namespace {

// Keeps a record of GL state beside GL itself, so that a change already in force need not be sent
// again. getState builds the record on first use and sets GL to match, which needs a current
// context; setAlphaBlending then compares against it and updates both. The snapshot type works the
// other way: it reads GL directly, ignoring the record, and logs one state or the differences
// between two. The rest reports errors and extensions and loads the two projections.
char const* const SEPARATOR = "--------------------------------";

// Puts GL's current unit into the state the record starts with.
void resetTextureUnit(GraphicsGL::TextureUnitState& unit)
{
    unit.textureEnabled = false;
    unit.texCoordArrayEnabled = false;
    unit.boundTexture = 0;
    unit.vertexColorBlendMode = VCBM_MODULATE;
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// Codes outside this list, such as 0x506 for an incomplete framebuffer, come out as Unknown;
// checkForError logs the number as well.
char const* errorName(GLenum error)
{
    switch (error) {
    case 0x500: return "Invalid enum";
    case 0x501: return "Invalid value";
    case 0x502: return "Invalid operation";
    case 0x503: return "Stack overflow";
    case 0x504: return "Stack underflow";
    case 0x505: return "Out of memory";
    default: return "Unknown";
    }
}

char const* word(bool value)
{
    return value ? "true" : "false";
}

// The three overloads let printField pick the format from the field's type. A space goes before
// each value but the first, so {1, 0} gives "1 0".
std::string joined(int32_t const* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + std::to_string(values[i]);
    return text;
}

std::string joined(float const* values, int count)
{
    std::string text;
    // A very large float needs more than 31 characters in %f; snprintf then cuts the text short
    // and still terminates it.
    char number[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(number, sizeof(number), "%s%f", i ? " " : "", values[i]);
        text += number;
    }
    return text;
}

std::string joined(bool const* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(i ? " " : "") + word(values[i]);
    return text;
}

void printMatrix(char const* prefix, char const* label, float const* matrix)
{
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_TRACE, "%s%s", prefix, label);
    // GL returns matrices column by column, so each printed line is one column, and a translation
    // shows up in the last line.
    for (int row = 0; row < 4; ++row)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_TRACE, "%s  %s", prefix, joined(matrix + row * 4, 4).c_str());
}

void printLine(char const* prefix, char const* label, std::string const& value)
{
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_TRACE, "%s%s: %s", prefix, label, value.c_str());
}

// One labelled field of the snapshot; `count` values of one kind.
template <typename Value>
void printField(char const* prefix, char const* label, Value const* values, int count)
{
    printLine(prefix, label, joined(values, count));
}

// Floats are compared by value here: 0 and -0 count as equal, while a NaN differs even from itself
// and is printed.
template <typename Value>
void printFieldDiff(char const* label, Value const* a, Value const* b, int count)
{
    bool same = true;
    for (int i = 0; i < count; ++i)
        same = same && a[i] == b[i];
    if (same)
        return;
    printField("A ", label, a, count);
    printField("B ", label, b, count);
}

// The one list of fields behind both print and printDiffs, so a field added here appears in both.
// The visitor has to be generic because the fields differ in type; matrices are handled apart for
// their row layout.
template <typename Visit>
void eachField(GraphicsGL::DumpedGLState const& a, GraphicsGL::DumpedGLState const& b, Visit visit)
{
    visit("GL_BLEND", &a.blend, &b.blend, 1);
    visit("GL_BLEND_SRC", &a.blendSource, &b.blendSource, 1);
    visit("GL_BLEND_DST", &a.blendDestination, &b.blendDestination, 1);
    visit("GL_ACTIVE_TEXTURE", &a.activeTexture, &b.activeTexture, 1);
    visit("GL_TEXTURE_ENV_MODE", a.textureEnvMode, b.textureEnvMode, 2);
    visit("GL_TEXTURE_2D", a.texture2D, b.texture2D, 2);
    visit("GL_TEXTURE_BINDING_2D", a.textureBinding, b.textureBinding, 2);
    visit("GL_ARRAY_BUFFER_BINDING", &a.arrayBufferBinding, &b.arrayBufferBinding, 1);
    visit("GL_VIEWPORT", a.viewport, b.viewport, 4);
    visit("GL_CURRENT_COLOR", a.currentColor, b.currentColor, 4);
    visit("GL_DEPTH_TEST", &a.depthTest, &b.depthTest, 1);
    visit("GL_DEPTH_FUNC", &a.depthFunc, &b.depthFunc, 1);
    visit("GL_LINE_SMOOTH", &a.lineSmooth, &b.lineSmooth, 1);
    visit("GL_LINE_WIDTH", &a.lineWidth, &b.lineWidth, 1);
}

bool readBoolean(GLenum name)
{
    // The starting value is what the caller gets if GL refuses the name, since a failed query
    // writes nothing.
    GLboolean value = GL_FALSE;
    glGetBooleanv(name, &value);
    return value != GL_FALSE;
}

int32_t readInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

// Each value is written to the record and, where a call follows, to GL as well. Were the two to
// disagree, a later change could be skipped as already done.
GraphicsGL::State::State()
{
    blendingEnabled = false;
    blendSource = GL_ZERO;
    blendDestination = GL_ZERO;
    glDisable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ZERO);

    for (TextureUnitState& unit : textureUnits)
        resetTextureUnit(unit);

    vertexArrayEnabled = false;
    normalArrayEnabled = false;
    colorArrayEnabled = false;
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);

    activeTextureUnit = 0;
    // Texturing and the texture coordinate array follow two separate selectors, so both have to
    // point at unit 0.
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    // Record only: GL's own viewport is not touched here.
    for (int32_t& value : viewport)
        value = 0;
    boundFramebuffer = 0;
    // Left to GL's own start (off): the record is made before anything scissors.
    scissorEnabled = false;
    // GL refuses a negative width or height, so this box equals no valid scissor.
    for (int32_t& value : scissor)
        value = -1;

    // Both passes reach GL's unit 0 only; unit 1 still has GL's initial
    // state, which is what the record says.
    for (TextureUnitState& unit : textureUnits) {
        colorArrayEnabled = false;
        resetTextureUnit(unit);
    }
}

// Built on the first call and kept for the rest of the program, so a context must be current by
// then.
GraphicsGL::State& GraphicsGL::getState()
{
    static State state;
    return state;
}

// glGetError hands over one recorded error and clears it. Several may be waiting, so a caller
// wanting them all repeats the call until it returns 0.
unsigned GraphicsGL::checkForError()
{
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "%s", SEPARATOR);
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "OpenGL error: %s [%x]", errorName(error), error);
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "%s", SEPARATOR);
    }
    return error;
}

GraphicsGL::Extensions const& GraphicsGL::getExtensions()
{
    // The list is read once and the answer kept, so the first call needs a current context;
    // without one both flags stay false.
    static Extensions extensions = [] {
        Extensions found = {false, false};
        // No current context gives no list; that is an empty one.
        char const* list = reinterpret_cast<char const*>(glGetString(GL_EXTENSIONS));
        std::string names = list ? list : "";
        size_t start = 0;
        while (start < names.size()) {
            // Whole names are cut out and compared, since a plain substring search would also
            // match a longer name that begins the same way. Two spaces in a row give an empty
            // name, which is skipped; the last name ends at the end of the text.
            size_t end = names.find(' ', start);
            if (end == std::string::npos)
                end = names.size();
            std::string name = names.substr(start, end - start);
            start = end + 1;
            if (name.empty())
                continue;
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_TRACE, "GL extension: %s", name.c_str());
            if (name == "GL_OES_mapbuffer")
                found.mapBuffer = true;
            if (name == "GL_OES_framebuffer_object")
                found.framebufferObject = true;
        }
        return found;
    }();
    return extensions;
}

// The factors matter only when enabling. Switching off leaves them both in the record and in GL,
// so switching on again with the same pair costs one glEnable and no glBlendFunc.
void GraphicsGL::setAlphaBlending(bool enable, unsigned source, unsigned destination)
{
    State& state = getState();
    if (enable != state.blendingEnabled) {
        state.blendingEnabled = enable;
        if (!enable) {
            glDisable(GL_BLEND);
            return;
        }
        glEnable(GL_BLEND);
    } else if (!enable) {
        return;
    }
    if (source == state.blendSource && destination == state.blendDestination)
        return;
    state.blendSource = source;
    state.blendDestination = destination;
    glBlendFunc(source, destination);
}

// Sets the environment of the active unit only and leaves the record alone. The overlay mixes by
// texture alpha: with alpha 0.25, texture 1.0 and previous colour 0.2, the result is 0.25 + 0.15 =
// 0.4. Alpha is taken from the previous stage, which on unit 0 is the vertex colour.
void GraphicsGL::applyVertexColorBlendMode(VertexColorBlendMode mode)
{
    if (mode == VCBM_OVERLAY_PREVIOUS) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC2_RGB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        return;
    }
    // Any other mode ends up as modulate, which ignores combine settings left over from the other
    // two.
    if (mode != VCBM_ADD) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        return;
    }
    // Colours are summed and clamped, so 0.7 + 0.5 gives 1, while alphas are multiplied. The
    // sources and operands have to be set again because the overlay leaves different ones; its
    // third source is not read by GL_ADD.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
}

void GraphicsGL::refuseTextureUnit(int unit)
{
    // The record holds two units; any other index would reach past it.
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Texture unit %d is not cached; the active unit stays %d", unit,
                   getState().activeTextureUnit);
}

void GraphicsGL::DumpedGLState::dump()
{
    blend = readBoolean(GL_BLEND);
    blendSource = readInteger(GL_BLEND_SRC);
    blendDestination = readInteger(GL_BLEND_DST);
    // Saved before the loop switches units. This is the GL enum, GL_TEXTURE0 plus the index, not
    // the index itself.
    activeTexture = readInteger(GL_ACTIVE_TEXTURE);
    for (int unit = 0; unit < 2; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        // The environment mode is texture-environment state, which only
        // glGetTexEnviv reads; glGetIntegerv would refuse the name.
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        textureEnvMode[unit] = mode;
        texture2D[unit] = readBoolean(GL_TEXTURE_2D);
        textureBinding[unit] = readInteger(GL_TEXTURE_BINDING_2D);
    }
    // Puts the caller's unit back, which keeps the record's active unit true and makes the texture
    // matrix read below that unit's own.
    glActiveTexture(static_cast<GLenum>(activeTexture));
    arrayBufferBinding = readInteger(GL_ARRAY_BUFFER_BINDING);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_CURRENT_COLOR, currentColor);
    depthTest = readBoolean(GL_DEPTH_TEST);
    depthFunc = readInteger(GL_DEPTH_FUNC);
    lineSmooth = readBoolean(GL_LINE_SMOOTH);
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewMatrix);
    glGetFloatv(GL_PROJECTION_MATRIX, projectionMatrix);
    glGetFloatv(GL_TEXTURE_MATRIX, textureMatrix);
}

void GraphicsGL::DumpedGLState::print() const
{
    eachField(*this, *this, [](char const* label, auto const* value, auto const*, int count) {
        printField("", label, value, count);
    });
    printMatrix("", "GL_MODELVIEW_MATRIX", modelviewMatrix);
    printMatrix("", "GL_PROJECTION_MATRIX", projectionMatrix);
    printMatrix("", "GL_TEXTURE_MATRIX", textureMatrix);
}

// Lines marked A come from this snapshot and those marked B from other; equal fields print
// nothing.
void GraphicsGL::DumpedGLState::printDiffs(DumpedGLState const& other) const
{
    eachField(*this, other, [](char const* label, auto const* a, auto const* b, int count) {
        printFieldDiff(label, a, b, count);
    });
    struct Matrix {
        char const* label;
        float const* a;
        float const* b;
    };
    Matrix const matrices[] = {
        {"GL_MODELVIEW_MATRIX", modelviewMatrix, other.modelviewMatrix},
        {"GL_PROJECTION_MATRIX", projectionMatrix, other.projectionMatrix},
        {"GL_TEXTURE_MATRIX", textureMatrix, other.textureMatrix},
    };
    for (Matrix const& matrix : matrices) {
        // Compared byte by byte, unlike the fields above: 0 and -0 count as different, identical
        // NaNs as equal.
        if (std::memcmp(matrix.a, matrix.b, sizeof(float) * 16) == 0)
            continue;
        printMatrix("A ", matrix.label, matrix.a);
        printMatrix("B ", matrix.label, matrix.b);
    }
}

void GraphicsGL::loadScreenProjection(float width, float height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is height and top is 0, so y grows downwards from the top left corner. Neither size
    // may be 0, or GL refuses the call and the identity stays.
    glOrthof(0.0f, width, height, 0.0f, 0.1f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Geometry at depth 0 would lie in front of the near plane at 0.1 and be clipped; this moves
    // it 0.01 beyond that plane.
    glTranslatef(0.0f, 0.0f, -0.11f);
}

// Replaces both matrices without saving them and leaves modelview selected. Here y grows upwards:
// centre (10, 5) and size (4, 2) show x from 8 to 12 and y from 4 to 6.
void GraphicsGL::loadViewProjection(Vector2 const& centre, Vector2 const& size)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(centre.x - size.x / 2.0f, centre.x + size.x / 2.0f, centre.y - size.y / 2.0f, centre.y + size.y / 2.0f,
             0.1f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.11f);
}

} // namespace Tavrin

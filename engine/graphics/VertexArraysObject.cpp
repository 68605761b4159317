// Applying and taking back a buffer's client-array layout.
#include "engine/graphics/VertexArraysObject.h"

#include "engine/graphics/GraphicsGL.h"

namespace Tavrin {

namespace {
// Starting from 0 gives a defined result if GL rejects the name and writes nothing.
int getGLInt(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Array addresses need their own query, since an int cannot hold a 64-bit pointer.
void const* getGLPtr(GLenum name)
{
    void* value = nullptr;
    glGetPointerv(name, &value);
    return value;
}

// These four tables are indexed by Array: 0 vertex, 1 colour, 2 texture coordinates. Their order
// must follow the enum.
GLenum const SIZE_NAMES[3] = {GL_VERTEX_ARRAY_SIZE, GL_COLOR_ARRAY_SIZE, GL_TEXTURE_COORD_ARRAY_SIZE};
GLenum const TYPE_NAMES[3] = {GL_VERTEX_ARRAY_TYPE, GL_COLOR_ARRAY_TYPE, GL_TEXTURE_COORD_ARRAY_TYPE};
GLenum const STRIDE_NAMES[3] = {GL_VERTEX_ARRAY_STRIDE, GL_COLOR_ARRAY_STRIDE, GL_TEXTURE_COORD_ARRAY_STRIDE};
GLenum const POINTER_NAMES[3] = {GL_VERTEX_ARRAY_POINTER, GL_COLOR_ARRAY_POINTER, GL_TEXTURE_COORD_ARRAY_POINTER};
} // namespace

VertexArraysObject::VertexArraysObject() : mBound(false), mBuffer(0), mPreviousBuffer(0) {}

// Overwrites the whole record without a GL call, so any state saved by bind is forgotten. The
// buffer is stored last because the assignment zeroes it.
void VertexArraysObject::reset(unsigned buffer)
{
    *this = VertexArraysObject();
    mBuffer = buffer;
}

// Reads GraphicsGL's record instead of asking GL. Texture coordinates have one flag per unit, so
// the caller selects the unit first.
bool VertexArraysObject::_enabledNow(Array array)
{
    GraphicsGL::State& state = GraphicsGL::getState();
    switch (array) {
    case ARRAY_VERTEX:
        return state.vertexArrayEnabled;
    case ARRAY_COLOR:
        return state.colorArrayEnabled;
    case ARRAY_TEX_COORD:
        return state.textureUnits[state.activeTextureUnit].texCoordArrayEnabled;
    }
    return false;
}

void VertexArraysObject::_enable(Array array, bool enable)
{
    switch (array) {
    case ARRAY_VERTEX:
        GraphicsGL::setVertexArrayEnabled(enable);
        break;
    case ARRAY_COLOR:
        GraphicsGL::setColorArrayEnabled(enable);
        break;
    case ARRAY_TEX_COORD:
        GraphicsGL::setTexCoordArrayEnabled(enable);
        break;
    }
}

// While a buffer is bound, GL takes pointer as a byte offset into it and ties the array to that
// buffer, so the binding must be in place before this call.
void VertexArraysObject::_pointer(Array array, int size, GLenum type, int stride, void const* pointer)
{
    switch (array) {
    case ARRAY_VERTEX:
        glVertexPointer(size, type, stride, pointer);
        break;
    case ARRAY_COLOR:
        glColorPointer(size, type, stride, pointer);
        break;
    case ARRAY_TEX_COORD:
        glTexCoordPointer(size, type, stride, pointer);
        break;
    }
}

void VertexArraysObject::_apply(AttributeSlot& slot, Array array)
{
    // The current layout is read before anything is changed; otherwise _restore would put back
    // this record's own layout.
    slot.savedEnabled = _enabledNow(array);
    slot.savedSize = getGLInt(SIZE_NAMES[array]);
    slot.savedType = GLenum(getGLInt(TYPE_NAMES[array]));
    slot.savedStride = getGLInt(STRIDE_NAMES[array]);
    slot.savedPointer = getGLPtr(POINTER_NAMES[array]);
    slot.saved = true;
    if (slot.enabled) {
        _enable(array, true);
        _pointer(array, slot.size, slot.type, slot.stride, reinterpret_cast<void const*>(slot.pointer));
    } else {
        // A disabled slot only switches the array off; the pointer set earlier stays in GL.
        _enable(array, false);
    }
}

void VertexArraysObject::_restore(AttributeSlot& slot, Array array)
{
    // Nothing is saved for a colour slot that bind passed over, or for a slot set since bind.
    if (!slot.saved)
        return;
    _enable(array, slot.savedEnabled);
    // A colour or texture array that was off is just switched off again, without its old pointer;
    // the vertex array gets its pointer back in both cases.
    if (slot.savedEnabled || array == ARRAY_VERTEX)
        _pointer(array, slot.savedSize, slot.savedType, slot.savedStride, slot.savedPointer);
    slot.saved = false;
}

void VertexArraysObject::bind()
{
    // Read before the next line replaces the binding.
    mPreviousBuffer = getGLInt(GL_ARRAY_BUFFER_BINDING);
    glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    _apply(mVertex, ARRAY_VERTEX);
    for (int unit = 0; unit < 2; ++unit) {
        // The texture coordinate slot applied below belongs to the active unit, so the unit is
        // switched before it.
        GraphicsGL::setActiveTextureUnit(unit);
        // GL has one colour array for both units: a unit without a colour
        // layout must not switch off the other unit's.
        if (mColor[unit].enabled || !mColor[1 - unit].enabled)
            _apply(mColor[unit], ARRAY_COLOR);
        _apply(mTexCoord[unit], ARRAY_TEX_COORD);
    }
    GraphicsGL::setActiveTextureUnit(0);
    mBound = true;
}

void VertexArraysObject::unbind()
{
    _restore(mVertex, ARRAY_VERTEX);
    for (int unit = 0; unit < 2; ++unit) {
        GraphicsGL::setActiveTextureUnit(unit);
        _restore(mColor[unit], ARRAY_COLOR);
        _restore(mTexCoord[unit], ARRAY_TEX_COORD);
    }
    GraphicsGL::setActiveTextureUnit(0);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(mPreviousBuffer));
    mBound = false;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Only records the layout; GL receives it at the next bind. Clearing saved drops the state kept
// for this array.
void VertexArraysObject::_set(AttributeSlot& slot, int size, GLenum type, int stride, uintptr_t offset)
{
    slot.enabled = true;
    slot.size = size;
    slot.type = type;
    slot.stride = stride;
    // With a buffer bound this is a byte offset: 8 for a field that starts eight bytes into each
    // vertex.
    slot.pointer = offset;
    slot.saved = false;
}

void VertexArraysObject::setVertexSlot(int size, GLenum type, int stride, uintptr_t offset)
{
    _set(mVertex, size, type, stride, offset);
}

void VertexArraysObject::setColorSlot(int size, GLenum type, int stride, uintptr_t offset)
{
    // The slot is chosen by the unit active at the call: with unit 1 active the layout goes to
    // mColor[1]. There are two slots, so a higher unit must not be active.
    _set(mColor[GraphicsGL::getState().activeTextureUnit], size, type, stride, offset);
}

void VertexArraysObject::setTexCoordSlot(int size, GLenum type, int stride, uintptr_t offset)
{
    _set(mTexCoord[GraphicsGL::getState().activeTextureUnit], size, type, stride, offset);
}

} // namespace Tavrin

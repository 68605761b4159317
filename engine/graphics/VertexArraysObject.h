// A vertex array object for GL ES 1.1: one buffer and the client-array layout
// that goes with it, applied on bind and taken back on unbind, with what was
// set before put back as it was. The fluid buffer and the terrain meshes use it.
#pragma once

#include <GLES/gl.h>

#include <cstdint>

namespace Tavrin {

class VertexArraysObject {
public:
    VertexArraysObject();

    // Every slot disabled and unsaved, the buffer given.
    void reset(unsigned buffer);
    void bind();
    void unbind();
    bool isBound() const { return mBound; }
    unsigned getBuffer() const { return mBuffer; }

    // Set while the record is bound; the next unbind leaves the array as set.
    void setVertexSlot(int size, GLenum type, int stride, uintptr_t offset);
    // Of the active texture unit (0 or 1).
    void setColorSlot(int size, GLenum type, int stride, uintptr_t offset);
    void setTexCoordSlot(int size, GLenum type, int stride, uintptr_t offset);

private:
    struct AttributeSlot {
        bool enabled = false;
        int32_t size = 0;
        GLenum type = 0;
        int32_t stride = 0;
        uintptr_t pointer = 0;
        bool saved = false;
        bool savedEnabled = false;
        int32_t savedSize = 0;
        GLenum savedType = 0;
        int32_t savedStride = 0;
        void const* savedPointer = nullptr;
    };
    enum Array : int { ARRAY_VERTEX = 0, ARRAY_COLOR = 1, ARRAY_TEX_COORD = 2 };

    static void _set(AttributeSlot& slot, int size, GLenum type, int stride, uintptr_t offset);
    static void _apply(AttributeSlot& slot, Array array);
    static void _restore(AttributeSlot& slot, Array array);
    static void _enable(Array array, bool enable);
    static void _pointer(Array array, int size, GLenum type, int stride, void const* pointer);
    static bool _enabledNow(Array array);

    bool mBound;
    unsigned mBuffer;
    int32_t mPreviousBuffer;
    AttributeSlot mVertex;
    AttributeSlot mColor[2];
    AttributeSlot mTexCoord[2];
};

} // namespace Tavrin

// The cached fixed-function GL state: every drawing routine changes blending,
// client arrays, texture units, viewport and framebuffer through it, so only
// real changes reach the driver.
#pragma once

#include "engine/core/Vector2.h"
#include "engine/graphics/VertexColorBlendMode.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdint>

namespace Tavrin {

class GraphicsGL {
public:
    struct TextureUnitState {
        bool textureEnabled;
        bool texCoordArrayEnabled;
        uint32_t boundTexture;
        VertexColorBlendMode vertexColorBlendMode;
    };

    // What the program last asked for through the cache.
    struct State {
        State();

        bool vertexArrayEnabled;
        bool normalArrayEnabled; // never changed: the program draws no normals
        bool colorArrayEnabled;
        bool blendingEnabled;
        uint32_t blendSource;
        uint32_t blendDestination;
        int32_t activeTextureUnit; // 0 or 1, not the GL enum
        TextureUnitState textureUnits[2];
        int32_t viewport[4];
        uint32_t boundFramebuffer; // 0 is the window's framebuffer
        // Off, as GL starts; the box is unknown (-1) until first set.
        bool scissorEnabled;
        int32_t scissor[4];
    };

    struct Extensions {
        bool mapBuffer;
        bool framebufferObject;
    };

    // A snapshot read back from GL, for diagnostics only.
    struct DumpedGLState {
        // Reads GL around the cache; the active unit is restored afterwards.
        void dump();
        void print() const;
        void printDiffs(DumpedGLState const& other) const;

        bool blend{};
        int32_t blendSource{};
        int32_t blendDestination{};
        int32_t activeTexture{}; // GL_TEXTURE0 + unit
        int32_t textureEnvMode[2]{};
        bool texture2D[2]{};
        int32_t textureBinding[2]{};
        int32_t arrayBufferBinding{};
        int32_t viewport[4]{};
        float currentColor[4]{};
        bool depthTest{};
        int32_t depthFunc{};
        bool lineSmooth{};
        float lineWidth{};
        float modelviewMatrix[16]{};
        float projectionMatrix[16]{};
        float textureMatrix[16]{};
    };

    static State& getState();
    // Fetches and clears one GL error; 0 when there was none.
    static unsigned checkForError();
    static Extensions const& getExtensions();

    static void setAlphaBlending(bool enable, unsigned source, unsigned destination);

    static void setBlendingEnabled(bool enable)
    {
        State& state = getState();
        if (state.blendingEnabled == enable)
            return;
        state.blendingEnabled = enable;
        setCapability(GL_BLEND, enable);
    }

    static void setActiveTextureUnit(int unit)
    {
        State& state = getState();
        if (state.activeTextureUnit == unit)
            return;
        if (unit < 0 || unit > 1) {
            refuseTextureUnit(unit);
            return;
        }
        state.activeTextureUnit = unit;
        glActiveTexture(GL_TEXTURE0 + unit);
        glClientActiveTexture(GL_TEXTURE0 + unit);
    }

    static void setTextureEnabled(bool enable)
    {
        TextureUnitState& unit = activeUnit();
        if (unit.textureEnabled == enable)
            return;
        unit.textureEnabled = enable;
        setCapability(GL_TEXTURE_2D, enable);
    }

    static void bindTexture(unsigned name)
    {
        TextureUnitState& unit = activeUnit();
        if (unit.boundTexture == name)
            return;
        unit.boundTexture = name;
        glBindTexture(GL_TEXTURE_2D, name);
    }

    static void setTexCoordArrayEnabled(bool enable)
    {
        TextureUnitState& unit = activeUnit();
        if (unit.texCoordArrayEnabled == enable)
            return;
        unit.texCoordArrayEnabled = enable;
        setClientState(GL_TEXTURE_COORD_ARRAY, enable);
    }

    static void setVertexArrayEnabled(bool enable)
    {
        State& state = getState();
        if (state.vertexArrayEnabled == enable)
            return;
        state.vertexArrayEnabled = enable;
        setClientState(GL_VERTEX_ARRAY, enable);
    }

    static void setColorArrayEnabled(bool enable)
    {
        State& state = getState();
        if (state.colorArrayEnabled == enable)
            return;
        state.colorArrayEnabled = enable;
        setClientState(GL_COLOR_ARRAY, enable);
    }

    static void setVertexColorBlendMode(VertexColorBlendMode mode)
    {
        TextureUnitState& unit = activeUnit();
        if (unit.vertexColorBlendMode == mode)
            return;
        unit.vertexColorBlendMode = mode;
        applyVertexColorBlendMode(mode);
    }

    static void setViewport(int x, int y, int width, int height)
    {
        State& state = getState();
        if (state.viewport[0] == x && state.viewport[1] == y && state.viewport[2] == width
            && state.viewport[3] == height)
            return;
        state.viewport[0] = x;
        state.viewport[1] = y;
        state.viewport[2] = width;
        state.viewport[3] = height;
        glViewport(x, y, width, height);
    }

    // Clears and drawing reach only the box, in pixels of the bound framebuffer.
    static void setScissorEnabled(bool enable)
    {
        State& state = getState();
        if (state.scissorEnabled == enable)
            return;
        state.scissorEnabled = enable;
        setCapability(GL_SCISSOR_TEST, enable);
    }

    static void setScissorBox(int x, int y, int width, int height)
    {
        State& state = getState();
        if (state.scissor[0] == x && state.scissor[1] == y && state.scissor[2] == width
            && state.scissor[3] == height)
            return;
        state.scissor[0] = x;
        state.scissor[1] = y;
        state.scissor[2] = width;
        state.scissor[3] = height;
        glScissor(x, y, width, height);
    }

    // The screens' 2-D projection: pixels of a width x height screen, y down,
    // the model view just in front of the near plane.
    static void loadScreenProjection(float width, float height);
    // The same over a rectangle of world units around centre, y up.
    static void loadViewProjection(Vector2 const& centre, Vector2 const& size);

    // Calls the program's own glBindFramebufferOES, which the shell provides.
    static void bindFramebuffer(unsigned name)
    {
        State& state = getState();
        if (state.boundFramebuffer == name)
            return;
        state.boundFramebuffer = name;
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, name);
    }

private:
    static TextureUnitState& activeUnit()
    {
        State& state = getState();
        return state.textureUnits[state.activeTextureUnit];
    }

    static void setCapability(GLenum capability, bool enable)
    {
        if (enable)
            glEnable(capability);
        else
            glDisable(capability);
    }

    static void setClientState(GLenum array, bool enable)
    {
        if (enable)
            glEnableClientState(array);
        else
            glDisableClientState(array);
    }

    static void applyVertexColorBlendMode(VertexColorBlendMode mode);
    static void refuseTextureUnit(int unit);
};

} // namespace Tavrin

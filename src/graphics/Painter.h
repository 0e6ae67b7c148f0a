#pragma once

#include "foundation/Color.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "graphics/GraphicsDeclarations.h"

// The one drawing interface of the program: everything drawn goes through g_painter. It keeps
// the drawing state (colour, opacity, blending, clipping, the transform, the texture and the
// shader program) and turns rects, triangles and prepared coords buffers into draws.
// Coordinates are window pixels, origin top left, y down; a rect covers x1 to x2 + 1 and y1 to
// y2 + 1, and an empty rect draws nothing. Main thread only.
class Painter
{
public:
    // Values outside these lists are stored and change nothing in the picture.
    enum CompositionMode : int {
        CompositionNormal = 0,
        CompositionMultiply = 1,
        CompositionAdd = 2,
        CompositionReplace = 3,
        CompositionDestBlending = 4,
        CompositionLight = 5
    };
    enum BlendEquation : int { BlendAdd = 0, BlendMax = 1 };
    // the primitive numbers of the graphics library
    enum DrawMode : int { Triangles = 4, TriangleStrip = 5 };

    Painter() = default;
    virtual ~Painter() = default;
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Made current: re-issues the whole state. Replaced as current: lets go of what bind set up.
    virtual void bind() {}
    virtual void unbind() {}

    // Up to 10 nested saves; an 11th save and a restore with nothing saved are logged and ignored.
    virtual void saveState() = 0;
    // saveState, then white, opacity 1, normal composition, additive blending, no clip, no
    // shader program, no texture, no alpha writing and the identity transform. The resolution
    // and the projection are kept.
    virtual void saveAndResetState() = 0;
    // Every saved field back, the resolution and the matrices included.
    virtual void restoreSavedState() = 0;

    // The colour buffer to one colour, inside the clip rect.
    virtual void clear(const Color& color) = 0;
    // Textured when the buffer has texture coordinates and a texture is set.
    virtual void drawCoords(CoordsBuffer& coordsBuffer, DrawMode drawMode = Triangles) = 0;
    // A null texture draws the buffer untextured; a texture without a GL name draws nothing.
    virtual void drawTextureCoords(CoordsBuffer& coordsBuffer, const TexturePtr& texture) = 0;
    // The same picture, drawn the cheapest way the painter has when the colour is white, the
    // opacity 1 and no program of the caller's is set: then the texels need no arithmetic.
    virtual void drawTextureCopy(CoordsBuffer& coordsBuffer, const TexturePtr& texture)
    {
        drawTextureCoords(coordsBuffer, texture);
    }
    // The source texels stretched over dest.
    virtual void drawTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) = 0;
    virtual void drawUpsideDownTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) = 0;
    // The source tiled over dest from its top left, the last column and row cut.
    virtual void drawRepeatedTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) = 0;
    virtual void drawFilledRect(const Rect& dest) = 0;
    // Nothing when two of the points are equal.
    virtual void drawFilledTriangle(const Point& a, const Point& b, const Point& c) = 0;
    // The outline, innerLineWidth pixels wide inside dest; nothing for width 0.
    virtual void drawBoundingRect(const Rect& dest, int innerLineWidth = 1) = 0;

    // Not owned: the caller keeps the texture alive while it is set.
    virtual void setTexture(Texture* texture) = 0;
    // An empty rect switches clipping off.
    virtual void setClipRect(const Rect& clipRect) = 0;
    virtual void setColor(const Color& color) { m_color = color; }
    // Whether draws write the destination's alpha channel.
    virtual void setAlphaWriting(bool enable) = 0;
    virtual void setBlendEquation(BlendEquation equation) = 0;
    // Not owned; null means the painter's own program. The fixed-function painter ignores it.
    virtual void setShaderProgram(PainterShaderProgram* shaderProgram) { m_shaderProgram = shaderProgram; }

    // Each transform acts after the ones already applied.
    virtual void scale(float x, float y) = 0;
    virtual void translate(float x, float y) = 0;
    // Radians, clockwise on screen.
    virtual void rotate(float angle) = 0;
    // About (x, y) in the coordinates the current transform produces.
    virtual void rotate(float x, float y, float angle) = 0;

    // Multiplies the alpha of everything drawn.
    virtual void setOpacity(float opacity) { m_opacity = opacity; }
    // The size of the current render target; sets the projection (and the viewport while current).
    virtual void setResolution(const Size& resolution) { m_resolution = resolution; }
    virtual void setCompositionMode(CompositionMode compositionMode) = 0;

    // A pop with nothing pushed is logged and ignored.
    virtual void pushTransformMatrix() = 0;
    virtual void popTransformMatrix() = 0;

    virtual bool hasShaders() = 0;

    // The map view's floors: between these the shader painter merges runs of rects of one
    // texture into one draw and takes sprites from the sprite atlas; other painters draw as usual.
    virtual void beginMapBatch() {}
    virtual void endMapBatch() {}
    // Draws what is held back for merging, before something outside the painter reads the
    // picture, changes the render target or the GL state behind the painter's back.
    virtual void flushBatch() {}
    // Whether beginMapBatch really merges draws.
    virtual bool batchesMapDraws() const { return false; }

    // While a coverage is set, the painter marks in it the tiles of the render target that its
    // draws and clears may touch; null stops the marking. A painter that cannot tell marks all.
    virtual void setCoverage(TileCoverage* coverage);

    void resetColor() { setColor(Color::white); }
    void resetShaderProgram() { setShaderProgram(static_cast<PainterShaderProgram*>(nullptr)); }
    void setShaderProgram(const PainterShaderProgramPtr& shaderProgram) { setShaderProgram(shaderProgram.get()); }
    void setTexture(const TexturePtr& texture) { setTexture(texture.get()); }
    // The whole texture into dest.
    void drawTexturedRect(const Rect& dest, const TexturePtr& texture);

    const Color& getColor() const { return m_color; }
    float getOpacity() const { return m_opacity; }
    const Rect& getClipRect() const { return m_clipRect; }
    const Size& getResolution() const { return m_resolution; }
    CompositionMode getCompositionMode() const { return m_compositionMode; }
    PainterShaderProgram* getShaderProgram() const { return m_shaderProgram; }

protected:
    PainterShaderProgram* m_shaderProgram = nullptr;
    CompositionMode m_compositionMode = CompositionNormal;
    Color m_color = Color::white;
    Size m_resolution;
    float m_opacity = 1.0f;
    Rect m_clipRect;
};

// The current painter, chosen by g_graphics; null before the first choice and after terminate.
extern Painter* g_painter;

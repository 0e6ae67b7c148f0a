#pragma once

#include "graphics/gl/PainterOGL.h"

#include <array>
#include <vector>

// The painter of every driver with OpenGL 2.0: it draws through GLSL programs, its two built-in
// ones or the one set on it, from client-side vertex attribute arrays. While the map is drawn
// (between beginMapBatch and endMapBatch) unscaled sprites are taken from the sprite atlas, and
// runs of up to 64 rects of one texture become one draw unless VORLAN_MAP_BATCH starts with '0'.
// Rects held back keep the colour they were added in: a run of several colours is drawn with a
// colour for each vertex. Anything else that could change how they look draws them first. Every
// 200 draws of the map are handed to the driver, so that a renderer that starts only then (a
// software one) draws them while the rest of the map is prepared.
class PainterOGL2 : public PainterOGL
{
public:
    enum { MaxBatchRects = 64, MapDrawsPerFlush = 200 };

    // A built-in program that does not compile or link is logged; its draws then do nothing.
    PainterOGL2();
    ~PainterOGL2() override;

    void bind() override;
    void unbind() override;
    bool hasShaders() override { return true; }

    void beginMapBatch() override;
    void endMapBatch() override;
    void flushBatch() override;
    bool batchesMapDraws() const override;

    void clear(const Color& color) override;
    void drawCoords(CoordsBuffer& coordsBuffer, DrawMode drawMode = Triangles) override;
    void drawTextureCopy(CoordsBuffer& coordsBuffer, const TexturePtr& texture) override;
    using Painter::drawTexturedRect;
    void drawTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override;

    using Painter::setTexture;
    void setTexture(Texture* texture) override;
    void setColor(const Color& color) override;
    void setOpacity(float opacity) override;
    void setClipRect(const Rect& clipRect) override;
    void setAlphaWriting(bool enable) override;
    void setBlendEquation(BlendEquation equation) override;
    void setCompositionMode(CompositionMode compositionMode) override;
    using Painter::setShaderProgram;
    void setShaderProgram(PainterShaderProgram* shaderProgram) override;
    void setResolution(const Size& resolution) override;
    void setTransformMatrix(const Matrix3& transformMatrix) override;
    void setProjectionMatrix(const Matrix3& projectionMatrix) override;
    void setTextureMatrix(const Matrix3& textureMatrix) override;

    bool isMapDrawing() const { return m_mapDrawing; }
    bool isBatching() const { return m_batching; }
    const PainterShaderProgramPtr& getTexturedProgram() const { return m_texturedProgram; }
    const PainterShaderProgramPtr& getSolidProgram() const { return m_solidProgram; }

private:
    template <class T> void flushOnChange(const T& current, const T& value)
    {
        if (!(current == value)) flushBatch();
    }
    // A sprite drawn pixel for pixel (unscaled, moved by whole pixels) without a program of its
    // own is taken from its atlas page when it lies there whole; a sprite missing there may be
    // added at the next map draw.
    void replaceByAtlas(Rect& dest, TexturePtr& texture, Rect& src);
    // Of a frame of a texture with frame boxes drawn whole, only its box.
    void cutToFrameBox(const Texture& texture, Rect& dest, Rect& src) const;
    void addToBatch(const Rect& dest, const TexturePtr& texture, const Rect& src);
    void drawSingleRect(const Rect& dest, Texture* texture, const Rect& src);
    // the batch buffer's rects, each in the colour it was added in
    void drawColouredBatch(int count);
    // colors: four floats a vertex, or null for the painter's colour
    void drawCoordsWith(CoordsBuffer& coordsBuffer, DrawMode drawMode, const float* colors);

    bool m_mapDrawing = false;
    int m_mapDrawsSinceFlush = 0;
    bool m_batching = false;
    TexturePtr m_batchTexture;
    Rect m_firstDest;
    Rect m_firstSource;
    // the geometry of the rects held back from the second on; the first waits in its rects, so
    // a run of one is drawn as a strip of its own
    CoordsBuffer m_batchBuffer;
    int m_batchCount = 0;
    // by rect held back, the painter's colour when it was added
    std::array<Color, MaxBatchRects> m_batchColors;
    bool m_batchColorsDiffer = false;
    // the vertex colours of a run of several colours, refilled at each such draw
    std::vector<float> m_vertexColors;
    PainterShaderProgramPtr m_texturedProgram;
    PainterShaderProgramPtr m_solidProgram;
    // texels unchanged: on a software renderer a fraction of the textured program's cost per pixel
    PainterShaderProgramPtr m_copyProgram;
    // the textured program with a colour for each vertex instead of the colour uniform
    PainterShaderProgramPtr m_vertexColorProgram;
};

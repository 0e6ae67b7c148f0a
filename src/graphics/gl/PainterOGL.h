#pragma once

#include "foundation/Matrix.h"
#include "foundation/stdext/types.h"
#include "graphics/CoordsBuffer.h"
#include "graphics/Painter.h"

#include <array>
#include <vector>

// What the OpenGL painters share: the state fields, the saved states, the transform stack, the
// matrices and how the state becomes OpenGL state. Only the current painter (g_painter) touches
// OpenGL; bind re-issues everything when a painter becomes current. Setters that compare make no
// OpenGL call for an unchanged value.
class PainterOGL : public Painter
{
public:
    enum { MaxSavedStates = 10 };

    PainterOGL();

    void bind() override { refreshState(); }
    void unbind() override {}
    // the marks go to the render target bound now, not to one bound later while drawing
    void setCoverage(TileCoverage* coverage) override;

    void saveState() override;
    void saveAndResetState() override;
    void restoreSavedState() override;

    void clear(const Color& color) override;

    // The operations that only fill the painter's own buffer and hand it to drawCoords.
    void drawTextureCoords(CoordsBuffer& coordsBuffer, const TexturePtr& texture) override;
    void drawUpsideDownTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override;
    void drawRepeatedTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override;
    void drawFilledRect(const Rect& dest) override;
    void drawFilledTriangle(const Point& a, const Point& b, const Point& c) override;
    void drawBoundingRect(const Rect& dest, int innerLineWidth = 1) override;

    using Painter::setTexture;
    void setTexture(Texture* texture) override;
    void setClipRect(const Rect& clipRect) override;
    void setAlphaWriting(bool enable) override;
    void setBlendEquation(BlendEquation equation) override;
    void setCompositionMode(CompositionMode compositionMode) override;
    void setResolution(const Size& resolution) override;

    void scale(float x, float y) override;
    void translate(float x, float y) override;
    void rotate(float angle) override;
    void rotate(float x, float y, float angle) override;
    void pushTransformMatrix() override;
    void popTransformMatrix() override;

    virtual void refreshState();
    virtual void setTransformMatrix(const Matrix3& transformMatrix) { m_transformMatrix = transformMatrix; }
    virtual void setProjectionMatrix(const Matrix3& projectionMatrix) { m_projectionMatrix = projectionMatrix; }
    virtual void setTextureMatrix(const Matrix3& textureMatrix) { m_textureMatrix = textureMatrix; }

    // A texture going away: nothing here may go on pointing at it or think its name is bound.
    void forgetTexture(const Texture* texture, uint32 glName);
    // A program going away: nothing here may go on pointing at it.
    void forgetShaderProgram(const PainterShaderProgram* shaderProgram);

    const Matrix3& getTransformMatrix() const { return m_transformMatrix; }
    const Matrix3& getProjectionMatrix() const { return m_projectionMatrix; }
    const Matrix3& getTextureMatrix() const { return m_textureMatrix; }
    BlendEquation getBlendEquation() const { return m_blendEquation; }
    Texture* getTexture() const { return m_texture; }
    bool getAlphaWriting() const { return m_alphaWriting; }
    int getSavedStateCount() const { return m_savedStateCount; }

protected:
    struct SavedPainterState {
        Size resolution;
        Matrix3 transformMatrix;
        Matrix3 projectionMatrix;
        Matrix3 textureMatrix;
        Color color = Color::white;
        float opacity = 0;
        CompositionMode compositionMode = CompositionNormal;
        BlendEquation blendEquation = BlendAdd;
        Rect clipRect;
        Texture* texture = nullptr;
        PainterShaderProgram* shaderProgram = nullptr;
        bool alphaWriting = false;
    };

    // White, opacity 1, normal composition, additive blending, no clip, no shader program, no
    // texture, no alpha writing, the identity transform, each through its setter.
    void resetState();
    bool isCurrent() const { return g_painter == this; }
    // Stores a changed value and, while current, applies it; an unchanged one costs nothing.
    template <class T, class Apply> void updateState(T& field, const T& value, Apply&& apply)
    {
        if (field == value) return;
        field = value;
        if (isCurrent()) apply();
    }
    void applyClipRect();
    // The box of the buffer's vertices after the transform and inside the clip, into the
    // coverage; a program of its own may move the vertices anywhere.
    void markCoverage(const CoordsBuffer& coordsBuffer, bool ownProgram);

    // Whether a texture can be drawn from src: it exists, has a GL name and neither rect is empty.
    static bool drawable(const Rect& dest, const TexturePtr& texture, const Rect& src);
    // Before a draw without texels: the fixed-function painter turns texturing off through a
    // null texture; the shader painter keeps its texture, the buffer alone says it is untextured.
    virtual void prepareUntexturedDraw() {}
    // The painter's own buffer refilled and drawn; a null texture draws it untextured.
    template <class Fill> void drawOwnCoords(Texture* texture, DrawMode drawMode, Fill&& fill)
    {
        if (texture)
            setTexture(texture);
        else
            prepareUntexturedDraw();
        m_coordsBuffer.clear();
        fill(m_coordsBuffer);
        drawCoords(m_coordsBuffer, drawMode);
    }

    CoordsBuffer m_coordsBuffer;
    std::vector<Matrix3> m_transformMatrixStack;
    Matrix3 m_transformMatrix;
    Matrix3 m_projectionMatrix;
    Matrix3 m_textureMatrix;
    BlendEquation m_blendEquation = BlendAdd;
    Texture* m_texture = nullptr;
    bool m_alphaWriting = false;
    std::array<SavedPainterState, MaxSavedStates> m_savedStates;
    int m_savedStateCount = 0;
    // the name this painter last bound; 0 is none
    uint32 m_glTextureId = 0;
    TileCoverage* m_coverage = nullptr;
    uint32 m_coverageTarget = 0;

private:
    void applyCompositionMode();
    void applyBlendEquation();
    void applyAlphaWriting();
};

#pragma once

#include "graphics/gl/PainterOGL.h"

// The fixed-function painter: the colour through the current vertex colour, the matrices
// through OpenGL's matrix stacks, the vertices through client arrays (vertex by vertex on a
// driver without them). It has no shader programs: one set on it is kept and ignored.
class PainterOGL1 : public PainterOGL
{
public:
    PainterOGL1();

    void bind() override;
    void unbind() override;
    bool hasShaders() override { return false; }
    void refreshState() override;

    void setColor(const Color& color) override;
    void setOpacity(float opacity) override;
    void setTransformMatrix(const Matrix3& transformMatrix) override;
    void setProjectionMatrix(const Matrix3& projectionMatrix) override;
    void setTextureMatrix(const Matrix3& textureMatrix) override;

    void drawCoords(CoordsBuffer& coordsBuffer, DrawMode drawMode = Triangles) override;
    using Painter::drawTexturedRect;
    void drawTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override;

protected:
    void prepareUntexturedDraw() override { setTexture(static_cast<Texture*>(nullptr)); }

private:
    enum class MatrixMode { Modelview, Projection, Texture };

    void applyColor();
    void loadMatrix(MatrixMode mode, const Matrix3& matrix);
    void applyMatrixMode();
    void applyTextureEnabled();

    MatrixMode m_matrixMode = MatrixMode::Projection;
    bool m_textureEnabled = false;
};

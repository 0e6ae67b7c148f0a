/*
 * Draws with the fixed-function pipeline: colour, matrices and texturing are context state, and
 * vertices go out through client arrays or, where those can't be used, one by one between glBegin
 * and glEnd. Besides the shared state it tracks the matrix mode and whether texturing is on, so
 * that it switches them only on a change. That works only while the fields match the context,
 * which is why bind issues everything again and unbind turns its arrays off.
 */
#include "graphics/gl/PainterOGL1.h"

#include "graphics/Graphics.h"
#include "graphics/Texture.h"

#include <GL/glew.h>

#include <algorithm>

namespace
{

GLenum glMatrixModeOf(int mode)
{
    // Indexed by the value of MatrixMode, which has to keep this order.
    static const GLenum modes[] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
    return modes[mode];
}

} // namespace

PainterOGL1::PainterOGL1()
{
    // Called here and not in the base constructor, so that the setters reach the overrides of this
    // class.
    resetState();
}

void PainterOGL1::bind()
{
    // g_painter must already point at this painter, or refreshState returns at once.
    refreshState();
    if (g_graphics.canUseDrawArrays()) glEnableClientState(GL_VERTEX_ARRAY);
}

void PainterOGL1::unbind()
{
    if (g_graphics.canUseDrawArrays()) glDisableClientState(GL_VERTEX_ARRAY);
    // no array of ours stays on for the next painter to read
    if (m_textureEnabled) {
        // The field changes too, so the next textured draw sees a difference and turns texturing
        // on again.
        m_textureEnabled = false;
        applyTextureEnabled();
    }
}

void PainterOGL1::refreshState()
{
    if (!isCurrent()) return;
    PainterOGL::refreshState();
    applyColor();
    // Has to precede the loads: loadMatrix skips the switch when m_matrixMode already fits, which
    // is right only if OpenGL is in that mode.
    applyMatrixMode();
    loadMatrix(MatrixMode::Modelview, m_transformMatrix);
    loadMatrix(MatrixMode::Projection, m_projectionMatrix);
    loadMatrix(MatrixMode::Texture, m_textureMatrix);
    applyTextureEnabled();
}

void PainterOGL1::setColor(const Color& color)
{
    updateState(m_color, color, [this] { applyColor(); });
}

void PainterOGL1::setOpacity(float opacity)
{
    updateState(m_opacity, opacity, [this] { applyColor(); });
}

void PainterOGL1::setTransformMatrix(const Matrix3& transformMatrix)
{
    m_transformMatrix = transformMatrix;
    if (isCurrent()) loadMatrix(MatrixMode::Modelview, transformMatrix);
}

void PainterOGL1::setProjectionMatrix(const Matrix3& projectionMatrix)
{
    m_projectionMatrix = projectionMatrix;
    if (isCurrent()) loadMatrix(MatrixMode::Projection, projectionMatrix);
}

void PainterOGL1::setTextureMatrix(const Matrix3& textureMatrix)
{
    updateState(m_textureMatrix, textureMatrix, [this] { loadMatrix(MatrixMode::Texture, m_textureMatrix); });
}

void PainterOGL1::drawCoords(CoordsBuffer& coordsBuffer, DrawMode drawMode)
{
    if (coordsBuffer.vertices().floatCount() < 2) return;
    // Without texture coordinates or without a texture the vertices are drawn in the plain colour.
    const bool textured = coordsBuffer.getTextureCoordCount() > 0 && m_texture;
    if (textured && m_texture->getId() == 0) return;
    if (textured != m_textureEnabled) {
        m_textureEnabled = textured;
        applyTextureEnabled();
    }
    if (g_graphics.needsScissorRefresh()) applyClipRect();

    // never read past the shorter array
    const int vertexCount = textured ? std::min(coordsBuffer.getVertexCount(), coordsBuffer.getTextureCoordCount())
                                     : coordsBuffer.getVertexCount();
    const float* vertices = coordsBuffer.getVertexArray();
    const float* texels = coordsBuffer.getTextureCoordArray();
    if (drawMode != Triangles && drawMode != TriangleStrip) return;
    // Comes after the early returns, so a draw that is given up leaves no mark.
    markCoverage(coordsBuffer, false);

    if (g_graphics.canUseDrawArrays()) {
        if (textured) glTexCoordPointer(2, GL_FLOAT, 0, texels);
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        // The DrawMode value goes out as the GL primitive type, so the two must be equal. The
        // arrays are read during this call, and the buffer may be refilled after it.
        glDrawArrays(GLenum(drawMode), 0, vertexCount);
        return;
    }
    glBegin(GLenum(drawMode));
    for (int i = 0; i < vertexCount; ++i) {
        if (textured) glTexCoord2f(texels[2 * i], texels[2 * i + 1]);
        glVertex2f(vertices[2 * i], vertices[2 * i + 1]);
    }
    glEnd();
}

void PainterOGL1::drawTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src)
{
    if (drawable(dest, texture, src))
        drawOwnCoords(texture.get(), TriangleStrip, [&](CoordsBuffer& coords) { coords.addQuad(dest, src); });
}

void PainterOGL1::applyColor()
{
    // Opacity scales the alpha alone: alpha 0.5 at opacity 0.5 gives 0.25.
    glColor4f(m_color.rF(), m_color.gF(), m_color.bF(), m_color.aF() * m_opacity);
}

void PainterOGL1::loadMatrix(MatrixMode mode, const Matrix3& matrix)
{
    if (mode != m_matrixMode) {
        m_matrixMode = mode;
        applyMatrixMode();
    }
    // x, y and w rows and columns of a 4 x 4, column by column; z passes through
    const float* m = matrix.data();
    const bool texture = mode == MatrixMode::Texture;
    // A translation by (10, 20) sits in m[6] and m[7] and lands in full[12] and full[13], where
    // OpenGL keeps it. For a texture matrix the w parts m[2] and m[5] are left out.
    const GLfloat full[16] = {m[0], m[1], 0,   texture ? 0 : m[2], m[3], m[4], 0, texture ? 0 : m[5], 0, 0, 1, 0, m[6],
                              m[7], 0,    m[8]};
    glLoadMatrixf(full);
}

void PainterOGL1::applyMatrixMode()
{
    glMatrixMode(glMatrixModeOf(int(m_matrixMode)));
}

void PainterOGL1::applyTextureEnabled()
{
    if (m_textureEnabled) {
        glEnable(GL_TEXTURE_2D);
        if (g_graphics.canUseDrawArrays()) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
        glDisable(GL_TEXTURE_2D);
        // Left on, the array would make glDrawArrays read texels through an old pointer in an
        // untextured draw.
        if (g_graphics.canUseDrawArrays()) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

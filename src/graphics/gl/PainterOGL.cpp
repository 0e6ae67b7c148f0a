/*
 * Keeps a painter's state in fields and turns it into OpenGL state only while that painter is
 * current; one that isn't current just stores values and catches up in refreshState. The draw
 * operations flush the batch, check their input, fill a buffer and end in drawCoords, which a
 * derived painter supplies. Saved states form a stack of fixed size, apart from the stack of
 * transform matrices. While a TileCoverage is attached, clears and draws that reach markCoverage
 * record in it what they may have touched.
 */
#include "graphics/gl/PainterOGL.h"

#include "foundation/Logger.h"
#include "graphics/FrameBuffer.h"
#include "graphics/Graphics.h"
#include "graphics/Texture.h"
#include "graphics/TileCoverage.h"
#include "platform/PlatformWindow.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

PainterOGL::PainterOGL()
{
    // Virtual calls in a constructor don't reach a derived class, which the qualified name makes
    // plain; the setProjectionMatrix call inside likewise only stores the matrix. g_window must
    // exist by now.
    PainterOGL::setResolution(g_window->getSize());
}

void PainterOGL::saveState()
{
    // A refused save isn't counted, so a restore meant for it would take an earlier state instead.
    if (m_savedStateCount >= MaxSavedStates) {
        g_logger.logWithTraceback(Fw::LogError, "the painter state is saved 10 times already", __PRETTY_FUNCTION__);
        return;
    }
    SavedPainterState& state = m_savedStates[m_savedStateCount++];
    state.resolution = m_resolution;
    state.transformMatrix = m_transformMatrix;
    state.projectionMatrix = m_projectionMatrix;
    state.textureMatrix = m_textureMatrix;
    state.color = m_color;
    state.opacity = m_opacity;
    state.compositionMode = m_compositionMode;
    state.blendEquation = m_blendEquation;
    state.clipRect = m_clipRect;
    state.texture = m_texture;
    state.shaderProgram = m_shaderProgram;
    state.alphaWriting = m_alphaWriting;
}

void PainterOGL::saveAndResetState()
{
    saveState();
    resetState();
}

void PainterOGL::restoreSavedState()
{
    if (m_savedStateCount == 0) {
        g_logger.logWithTraceback(Fw::LogError, "there is no saved painter state to restore", __PRETTY_FUNCTION__);
        return;
    }
    const SavedPainterState& state = m_savedStates[--m_savedStateCount];
    // The resolution goes first: setResolution builds a projection of its own, which the saved one
    // then replaces, and the clip rect needs the restored height to place its scissor box.
    setResolution(state.resolution);
    setTransformMatrix(state.transformMatrix);
    setProjectionMatrix(state.projectionMatrix);
    setTextureMatrix(state.textureMatrix);
    setColor(state.color);
    setOpacity(state.opacity);
    setCompositionMode(state.compositionMode);
    setBlendEquation(state.blendEquation);
    setClipRect(state.clipRect);
    setShaderProgram(state.shaderProgram);
    setTexture(state.texture);
    setAlphaWriting(state.alphaWriting);
}

// Resolution and projection stay as they are, so drawing goes on in the same pixel coordinates.
void PainterOGL::resetState()
{
    setColor(Color::white);
    setOpacity(1.0f);
    setCompositionMode(CompositionNormal);
    setBlendEquation(BlendAdd);
    setClipRect(Rect());
    setShaderProgram(static_cast<PainterShaderProgram*>(nullptr));
    setTexture(static_cast<Texture*>(nullptr));
    setAlphaWriting(false);
    setTransformMatrix(Matrix3());
}

void PainterOGL::clear(const Color& color)
{
    // The colour mask holds for glClear too: with alpha writing off the target keeps its alpha.
    glClearColor(color.rF(), color.gF(), color.bF(), color.aF());
    glClear(GL_COLOR_BUFFER_BIT);
    if (!m_coverage || FrameBuffer::getBoundFramebuffer() != m_coverageTarget) return;
    // glClear ignores the transform but obeys the scissor box, so the clip rect alone bounds the
    // change. The + 1 turns the inclusive right and bottom edges into the excluded ones that mark
    // expects.
    if (m_clipRect.isEmpty())
        m_coverage->markAll();
    else
        m_coverage->mark(float(m_clipRect.left()), float(m_clipRect.top()), float(m_clipRect.right() + 1),
                         float(m_clipRect.bottom() + 1));
}

void PainterOGL::setCoverage(TileCoverage* coverage)
{
    // Only the pointer is kept, so the coverage has to outlive its use here; null ends the
    // marking.
    m_coverage = coverage;
    m_coverageTarget = FrameBuffer::getBoundFramebuffer();
}

void PainterOGL::markCoverage(const CoordsBuffer& coordsBuffer, bool ownProgram)
{
    if (!m_coverage || FrameBuffer::getBoundFramebuffer() != m_coverageTarget) return;
    if (ownProgram) {
        m_coverage->markAll();
        return;
    }
    const float* vertices = coordsBuffer.getVertexArray();
    const int count = coordsBuffer.getVertexCount();
    if (count == 0) return;
    float minX = vertices[0], maxX = vertices[0], minY = vertices[1], maxY = vertices[1];
    bool nan = false;
    for (int i = 0; i < count; ++i) {
        const float x = vertices[2 * i], y = vertices[2 * i + 1];
        // std::min(minX, x) keeps minX when x is NaN, so a NaN would vanish from the box if it
        // weren't noted here.
        nan = nan || std::isnan(x) || std::isnan(y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (nan) {
        m_coverage->markAll();
        return;
    }
    // the corners of the box as the transform places them: a row vector times the matrix
    const Matrix3& m = m_transformMatrix;
    float left = 0, top = 0, right = 0, bottom = 0;
    // Bit 0 of corner picks the x side and bit 1 the y side; corner 0 sets the starting values.
    // All four are needed since a rotation can make any of them the outermost: a box from (0, 0)
    // to (10, 10) turned by 90 degrees reaches from -10 to 0 in x and from 0 to 10 in y.
    for (int corner = 0; corner < 4; ++corner) {
        const float x = corner & 1 ? maxX : minX, y = corner & 2 ? maxY : minY;
        const float tx = x * m(0, 0) + y * m(1, 0) + m(2, 0);
        const float ty = x * m(0, 1) + y * m(1, 1) + m(2, 1);
        left = corner ? std::min(left, tx) : tx;
        right = corner ? std::max(right, tx) : tx;
        top = corner ? std::min(top, ty) : ty;
        bottom = corner ? std::max(bottom, ty) : ty;
    }
    // A box outside the clip ends up with its edges crossed, which mark takes as nothing: x from 0
    // to 10 against a clip from 20 to 29 gives left 20 and right 10.
    if (!m_clipRect.isEmpty()) {
        left = std::max(left, float(m_clipRect.left()));
        top = std::max(top, float(m_clipRect.top()));
        right = std::min(right, float(m_clipRect.right() + 1));
        bottom = std::min(bottom, float(m_clipRect.bottom() + 1));
    }
    m_coverage->mark(left, top, right, bottom);
}

void PainterOGL::drawTextureCoords(CoordsBuffer& coordsBuffer, const TexturePtr& texture)
{
    flushBatch();
    // A null texture passes and is left to drawCoords; a texture without a GL name draws nothing.
    if (texture && texture->getId() == 0) return;
    setTexture(texture);
    drawCoords(coordsBuffer, Triangles);
}

bool PainterOGL::drawable(const Rect& dest, const TexturePtr& texture, const Rect& src)
{
    return !dest.isEmpty() && !src.isEmpty() && texture && texture->getId() != 0;
}

void PainterOGL::drawUpsideDownTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src)
{
    flushBatch();
    if (drawable(dest, texture, src))
        drawOwnCoords(texture.get(), TriangleStrip, [&](CoordsBuffer& coords) { coords.addUpsideDownQuad(dest, src); });
}

void PainterOGL::drawRepeatedTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src)
{
    flushBatch();
    if (drawable(dest, texture, src))
        drawOwnCoords(texture.get(), Triangles, [&](CoordsBuffer& coords) { coords.addRepeatedRects(dest, src); });
}

void PainterOGL::drawFilledRect(const Rect& dest)
{
    flushBatch();
    if (!dest.isEmpty()) drawOwnCoords(nullptr, Triangles, [&](CoordsBuffer& coords) { coords.addRect(dest); });
}

void PainterOGL::drawFilledTriangle(const Point& a, const Point& b, const Point& c)
{
    flushBatch();
    // Two equal corners leave no area to fill. Three different corners on one line still pass.
    if (a != b && a != c && b != c)
        drawOwnCoords(nullptr, Triangles, [&](CoordsBuffer& coords) { coords.addTriangle(a, b, c); });
}

void PainterOGL::drawBoundingRect(const Rect& dest, int innerLineWidth)
{
    flushBatch();
    if (!dest.isEmpty() && innerLineWidth > 0)
        drawOwnCoords(nullptr, Triangles, [&](CoordsBuffer& coords) { coords.addBoundingRect(dest, innerLineWidth); });
}

void PainterOGL::setTexture(Texture* texture)
{
    const uint32 glName = texture ? texture->getId() : 0;
    // the same texture may show another frame since it was set
    if (texture == m_texture && (!texture || glName == m_glTextureId)) return;
    m_texture = texture;
    // Set whenever the texture or its GL name changed, even if the name is already bound, because
    // two textures can share a name and differ in their matrix.
    if (texture) setTextureMatrix(texture->getTransformMatrix());
    if (glName == m_glTextureId) return;
    m_glTextureId = glName;
    // Name 0 is remembered but not bound, so OpenGL keeps the previous texture until a real name
    // comes.
    if (glName != 0 && isCurrent()) glBindTexture(GL_TEXTURE_2D, glName);
}

void PainterOGL::setClipRect(const Rect& clipRect)
{
    updateState(m_clipRect, clipRect, [this] { applyClipRect(); });
}

void PainterOGL::setAlphaWriting(bool enable)
{
    updateState(m_alphaWriting, enable, [this] { applyAlphaWriting(); });
}

void PainterOGL::setBlendEquation(BlendEquation equation)
{
    updateState(m_blendEquation, equation, [this] { applyBlendEquation(); });
}

void PainterOGL::setCompositionMode(CompositionMode compositionMode)
{
    updateState(m_compositionMode, compositionMode, [this] { applyCompositionMode(); });
}

void PainterOGL::setResolution(const Size& resolution)
{
    // Both sides are divisors below, so they have to be above zero. With a width of 800, x = 400
    // becomes 400 * 2 / 800 - 1 = 0, the middle.
    const float width = float(resolution.width()), height = float(resolution.height());
    // pixel (0, 0) to (-1, 1), (width, height) to (1, -1)
    const Matrix3 projection(2.0f / width, 0, 0, 0, -2.0f / height, 0, -1, 1, 1);
    m_resolution = resolution;
    setProjectionMatrix(projection);
    if (isCurrent()) glViewport(0, 0, resolution.width(), resolution.height());
}

void PainterOGL::scale(float x, float y)
{
    // Points are row vectors, so a matrix multiplied on the right acts after those already there:
    // translate(10, 0) and then scale(2, 2) take x = 1 to (1 + 10) * 2 = 22.
    setTransformMatrix(m_transformMatrix * Matrix3(x, 0, 0, 0, y, 0, 0, 0, 1));
}

void PainterOGL::translate(float x, float y)
{
    setTransformMatrix(m_transformMatrix * Matrix3(1, 0, 0, 0, 1, 0, x, y, 1));
}

void PainterOGL::rotate(float angle)
{
    // The angle is in radians. With y pointing down, a positive one turns clockwise on the target:
    // 90 degrees take (1, 0) to (0, 1).
    const float c = std::cos(angle), s = std::sin(angle);
    setTransformMatrix(m_transformMatrix * Matrix3(c, s, 0, -s, c, 0, 0, 0, 1));
}

void PainterOGL::rotate(float x, float y, float angle)
{
    // The calls stand in the order they take effect: the pivot goes to the origin, the turn
    // happens there, and the pivot goes back. The pivot is therefore given in coordinates the
    // current transform has already produced.
    translate(-x, -y);
    rotate(angle);
    translate(x, y);
}

void PainterOGL::pushTransformMatrix()
{
    // saveState doesn't record this stack, so restoring a state leaves the pushed matrices in
    // place.
    m_transformMatrixStack.push_back(m_transformMatrix);
}

void PainterOGL::popTransformMatrix()
{
    if (m_transformMatrixStack.empty()) {
        g_logger.logWithTraceback(Fw::LogError, "there is no pushed transform matrix to pop", __PRETTY_FUNCTION__);
        return;
    }
    // Copied, since a reference to the last element would dangle after pop_back.
    const Matrix3 transform = m_transformMatrixStack.back();
    m_transformMatrixStack.pop_back();
    setTransformMatrix(transform);
}

void PainterOGL::refreshState()
{
    // The setters leave OpenGL alone while another painter is current, so nothing is compared
    // below: the fields are taken as the truth and issued again.
    if (!isCurrent()) return;
    glViewport(0, 0, m_resolution.width(), m_resolution.height());
    applyCompositionMode();
    applyBlendEquation();
    applyClipRect();
    if (m_glTextureId != 0) glBindTexture(GL_TEXTURE_2D, m_glTextureId);
    applyAlphaWriting();
}

void PainterOGL::forgetTexture(const Texture* texture, uint32 glName)
{
    if (m_texture == texture) m_texture = nullptr;
    // Goes through all the slots, also those above the saved count; clearing one there does no
    // harm, as the next save overwrites it.
    for (SavedPainterState& state : m_savedStates)
        if (state.texture == texture) state.texture = nullptr;
    // deleting a bound texture binds 0 in its place
    if (glName != 0 && glName == m_glTextureId) m_glTextureId = 0;
}

void PainterOGL::forgetShaderProgram(const PainterShaderProgram* shaderProgram)
{
    if (m_shaderProgram == shaderProgram) m_shaderProgram = nullptr;
    for (SavedPainterState& state : m_savedStates)
        if (state.shaderProgram == shaderProgram) state.shaderProgram = nullptr;
}

void PainterOGL::applyClipRect()
{
    if (m_clipRect.isEmpty()) {
        glScissor(0, 0, m_resolution.width(), m_resolution.height());
        glDisable(GL_SCISSOR_TEST);
    } else {
        glEnable(GL_SCISSOR_TEST);
        // OpenGL measures the scissor box from the bottom. At a height of 600, a clip from row 10
        // to row 109 starts at 600 - 109 - 1 = 490 and is 100 high.
        glScissor(m_clipRect.left(), m_resolution.height() - m_clipRect.bottom() - 1, m_clipRect.width(),
                  m_clipRect.height());
    }
}

void PainterOGL::applyCompositionMode()
{
    struct Factors {
        GLenum source, destination;
    };
    // by mode, from CompositionNormal on
    static const Factors factors[] = {{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                                      {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA},
                                      {GL_ONE, GL_ONE},
                                      {GL_ONE, GL_ZERO},
                                      {GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA},
                                      {GL_ZERO, GL_SRC_COLOR}};
    // The mode indexes the table directly, so a value outside it leaves the blend factors as they
    // were.
    if (m_compositionMode < CompositionNormal || m_compositionMode > CompositionLight) return;
    const Factors& f = factors[m_compositionMode];
    // normal drawing lets the destination alpha accumulate, where the driver can
    if (m_compositionMode == CompositionNormal && g_graphics.canUseBlendFuncSeparate())
        glBlendFuncSeparate(f.source, f.destination, GL_ONE, GL_ONE);
    else
        glBlendFunc(f.source, f.destination);
}

void PainterOGL::applyBlendEquation()
{
    // Without this support the field still takes the value, but OpenGL goes on adding, which is
    // its default.
    if (!g_graphics.canUseBlendEquation()) return;
    if (m_blendEquation == BlendAdd)
        glBlendEquation(GL_FUNC_ADD);
    else if (m_blendEquation == BlendMax)
        glBlendEquation(GL_MAX);
}

void PainterOGL::applyAlphaWriting()
{
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, m_alphaWriting ? GL_TRUE : GL_FALSE);
}

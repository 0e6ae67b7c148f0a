/*
 * Draws through GLSL programs from client-side arrays, holding back textured rects while the map
 * is drawn so that a run of them becomes one draw. A rect goes from drawTexturedRect through
 * replaceByAtlas to addToBatch, or straight to drawSingleRect; flushBatch later turns the held run
 * into a draw. drawCoordsWith reads matrices, opacity and colour from the painter's members at the
 * time of the draw, so the setters here flush before they store a new value. Colour is the
 * exception: it is saved with each held rect. Map drawing must be framed by beginMapBatch and
 * endMapBatch.
 */
#include "graphics/gl/PainterOGL2.h"

#include "foundation/Matrix.h"
#include "foundation/RenderProfile.h"
#include "graphics/PainterShaderProgram.h"
#include "graphics/PainterShaderSources.h"
#include "graphics/SpriteAtlas.h"
#include "graphics/Texture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace
{

using RenderProfile::g_renderProfile;

// The outcome of the link is not returned. drawCoordsWith draws nothing when a program's bind
// fails, and the code choosing the copy or vertex colour program asks isLinked first.
PainterShaderProgramPtr buildProgram(const std::string& vertexSource, const std::string& fragmentSource)
{
    PainterShaderProgramPtr program(new PainterShaderProgram);
    program->addShaderFromSourceCode(Shader::VertexShader, vertexSource);
    program->addShaderFromSourceCode(Shader::FragmentShader, fragmentSource);
    program->link();
    return program;
}

// Read once: unset, empty or anything not starting with '0' batches.
bool mapBatchingSwitchedOn()
{
    static const bool switchedOn = [] {
        const char* value = std::getenv("VORLAN_MAP_BATCH");
        return !value || value[0] != '0';
    }();
    return switchedOn;
}

// The atlas pages sample the nearest texel: only a draw that a transform moves by whole pixels
// reads them as the sprite's own smooth texture would.
bool movesByWholePixels(const Matrix3& m)
{
    // The top left must be the identity and the translation, kept in the third row, must be
    // integral: a move by (12, -3) passes, a move by (12.5, 0) fails because floor gives 12, and a
    // scale of 2 fails at the first test.
    return m(0, 0) == 1.0f && m(0, 1) == 0.0f && m(0, 2) == 0.0f && m(1, 0) == 0.0f && m(1, 1) == 1.0f &&
           m(1, 2) == 0.0f && m(2, 2) == 1.0f && m(2, 0) == std::floor(m(2, 0)) && m(2, 1) == std::floor(m(2, 1));
}

} // namespace

PainterOGL2::PainterOGL2()
{
    resetState();
    m_texturedProgram = buildProgram(std::string(kVertexMainWithTexCoordsSource) + kVertexPositionSource,
                                     std::string(kFragmentMainSource) + kFragmentTextureSource);
    m_solidProgram = buildProgram(std::string(kVertexMainSource) + kVertexPositionSource,
                                  std::string(kFragmentMainSource) + kFragmentSolidColorSource);
    m_copyProgram =
        buildProgram(std::string(kVertexMainWithTexCoordsSource) + kVertexPositionSource, kFragmentCopySource);
    m_vertexColorProgram = buildProgram(std::string(kVertexMainWithTexCoordsAndColorSource) + kVertexPositionSource,
                                        std::string(kFragmentMainSource) + kFragmentTextureVertexColorSource);
    ShaderProgram::release();
}

PainterOGL2::~PainterOGL2() = default;

void PainterOGL2::bind()
{
    refreshState();
    // Both arrays are expected to be enabled between draws. drawCoordsWith turns the texture
    // coordinates off for an untextured draw and on again after it, and enables the colour array
    // only around a coloured run.
    glEnableVertexAttribArray(PainterShaderProgram::VertexAttr);
    glEnableVertexAttribArray(PainterShaderProgram::TexCoordAttr);
}

void PainterOGL2::unbind()
{
    // The held rects need the attribute arrays and a program, so they are drawn before these are
    // switched off.
    flushBatch();
    glDisableVertexAttribArray(PainterShaderProgram::VertexAttr);
    glDisableVertexAttribArray(PainterShaderProgram::TexCoordAttr);
    ShaderProgram::release();
}

void PainterOGL2::beginMapBatch()
{
    // Sprites that replaceByAtlas enqueued during earlier map draws are handled here, before the
    // first draw of this one looks them up.
    SpriteAtlas::instance().processPending();
    m_mapDrawing = true;
    m_mapDrawsSinceFlush = 0;
    // Separate from m_mapDrawing: with batching switched off, sprites are still taken from the
    // atlas, but each rect is drawn at once.
    m_batching = mapBatchingSwitchedOn();
}

void PainterOGL2::endMapBatch()
{
    // Flushed while m_mapDrawing is still set, so that the last run counts in the map's statistics
    // and towards the next glFlush.
    flushBatch();
    m_mapDrawing = false;
    m_batching = false;
}

bool PainterOGL2::batchesMapDraws() const
{
    // Tells the setting, not whether a batch is open now; m_batching holds that.
    return mapBatchingSwitchedOn();
}

// Draws the held rects and leaves the batch empty. It borrows m_color for the draw and puts it
// back at the end, so a caller sees no change of colour.
void PainterOGL2::flushBatch()
{
    if (m_batchCount == 0) return;
    const int count = m_batchCount;
    // Reset before drawing: setTexture below calls flushBatch again, and that nested call must
    // find nothing held or it would recurse.
    m_batchCount = 0;
    const bool coloured = std::exchange(m_batchColorsDiffer, false);
    // let go of at the end, after the draw
    const TexturePtr texture = std::move(m_batchTexture);
    // the painter may have a colour of later rects by now
    const Color current = m_color;
    // For a run of one colour this is the colour of every rect in it. A run of several takes its
    // colours from the vertex array instead.
    m_color = m_batchColors[0];
    // A lone rect was never put into m_batchBuffer, so there is nothing to clear on this path, and
    // it is not counted as a batch.
    if (count == 1) {
        drawSingleRect(m_firstDest, texture.get(), m_firstSource);
    } else {
        setTexture(texture.get());
        if (coloured)
            drawColouredBatch(count);
        else
            drawCoordsWith(m_batchBuffer, Triangles, nullptr);
        m_batchBuffer.clear();
        RenderProfile::count(g_renderProfile.stats.batches);
    }
    m_color = current;
}

// Expands one colour per rect to one per vertex, four floats each: three rects give 3 * 6 * 4 = 72
// floats. The order must match that of m_batchBuffer, where the first rect held is also the first
// added.
void PainterOGL2::drawColouredBatch(int count)
{
    // Clearing keeps the vector's capacity, so later runs of the same size need no new allocation.
    m_vertexColors.clear();
    // the six vertices of each rect as CoordsBuffer::addRect lays them out
    for (int i = 0; i < count; ++i) {
        const Color& color = m_batchColors[size_t(i)];
        for (int vertex = 0; vertex < 6; ++vertex)
            m_vertexColors.insert(m_vertexColors.end(), {color.rF(), color.gF(), color.bF(), color.aF()});
    }
    drawCoordsWith(m_batchBuffer, Triangles, m_vertexColors.data());
}

void PainterOGL2::clear(const Color& color)
{
    // Rects drawn before the clear must reach the target before it; held back any longer, they
    // would appear on top of the cleared area.
    flushBatch();
    PainterOGL::clear(color);
}

void PainterOGL2::drawCoords(CoordsBuffer& coordsBuffer, DrawMode drawMode)
{
    flushBatch();
    drawCoordsWith(coordsBuffer, drawMode, nullptr);
}

// Draws with the state the members hold now and flushes nothing itself, which lets flushBatch use
// it. The arrays behind coordsBuffer and colors are read by OpenGL during glDrawArrays and must
// stay unchanged until then.
void PainterOGL2::drawCoordsWith(CoordsBuffer& coordsBuffer, DrawMode drawMode, const float* colors)
{
    const int vertexCount = coordsBuffer.getVertexCount();
    if (vertexCount == 0) return;
    const bool textured = coordsBuffer.getTextureCoordCount() > 0 && m_texture;
    // A texture without an OpenGL name has nothing to sample, so the draw is dropped rather than
    // made in the solid colour.
    if (textured && m_texture->getId() == 0) return;

    // Vertex colours count only with the built-in program. A batch is collected only while no
    // program is set, and setShaderProgram flushes before setting one, so a coloured run meets
    // this condition.
    const bool vertexColors = colors && textured && !m_shaderProgram;
    PainterShaderProgram* program = m_shaderProgram;
    if (!program)
        program = vertexColors ? m_vertexColorProgram.get() : textured ? m_texturedProgram.get() : m_solidProgram.get();
    // Nothing has been changed in the attribute arrays yet, so returning here leaves them as bind
    // set them.
    if (!program->bind()) return;
    program->setTransformMatrix(m_transformMatrix);
    program->setProjectionMatrix(m_projectionMatrix);
    if (textured) {
        program->setTextureMatrix(m_textureMatrix);
        program->bindMultiTextures();
    }
    program->setOpacity(m_opacity);
    program->setColor(m_color);
    program->setResolution(m_resolution);
    program->updateTime();

    if (textured)
        glVertexAttribPointer(PainterShaderProgram::TexCoordAttr, 2, GL_FLOAT, GL_FALSE, 0,
                              coordsBuffer.getTextureCoordArray());
    else
        glDisableVertexAttribArray(PainterShaderProgram::TexCoordAttr);
    glVertexAttribPointer(PainterShaderProgram::VertexAttr, 2, GL_FLOAT, GL_FALSE, 0, coordsBuffer.getVertexArray());
    if (vertexColors) {
        glEnableVertexAttribArray(PainterShaderProgram::ColorAttr);
        glVertexAttribPointer(PainterShaderProgram::ColorAttr, 4, GL_FLOAT, GL_FALSE, 0, colors);
    }

    // Any other mode sends its state to the program but issues no draw.
    if (drawMode == Triangles || drawMode == TriangleStrip) {
        markCoverage(coordsBuffer, m_shaderProgram != nullptr);
        if (m_mapDrawing) RenderProfile::count(g_renderProfile.stats.spriteDraws);
        // never read past the shorter array
        glDrawArrays(GLenum(drawMode), 0,
                     textured ? std::min(vertexCount, coordsBuffer.getTextureCoordCount()) : vertexCount);
        if (m_mapDrawing && ++m_mapDrawsSinceFlush == MapDrawsPerFlush) {
            m_mapDrawsSinceFlush = 0;
            glFlush();
        }
    }
    // Puts the arrays back as bind left them, for the next draw.
    if (!textured) glEnableVertexAttribArray(PainterShaderProgram::TexCoordAttr);
    if (vertexColors) glDisableVertexAttribArray(PainterShaderProgram::ColorAttr);
}

void PainterOGL2::drawTextureCopy(CoordsBuffer& coordsBuffer, const TexturePtr& texture)
{
    // exact floats: a texel times 1 is the texel
    const bool plain = !m_shaderProgram && m_opacity == 1.0f && m_color.rF() == 1.0f && m_color.gF() == 1.0f &&
                       m_color.bF() == 1.0f && m_color.aF() == 1.0f;
    // The copy program ignores colour and opacity, so it can stand in only where both leave the
    // texel as it is. With a program set by the caller, or a copy program that did not link, the
    // normal path is taken.
    if (!plain || !m_copyProgram->isLinked()) {
        drawTextureCoords(coordsBuffer, texture);
        return;
    }
    setShaderProgram(m_copyProgram.get());
    drawTextureCoords(coordsBuffer, texture);
    // Null is the value from before: the plain test passed only with no program set.
    setShaderProgram(nullptr);
}

void PainterOGL2::drawTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src)
{
    // the atlas may put its page and a place on it in their stead
    TexturePtr drawn = texture;
    Rect target = dest, source = src;
    // Done before the empty test, because cutting a fully transparent frame to its box can leave
    // both rects empty.
    if (m_mapDrawing) replaceByAtlas(target, drawn, source);
    if (target.isEmpty() || source.isEmpty() || !drawn || drawn->getId() == 0) return;
    if (m_mapDrawing) RenderProfile::count(g_renderProfile.stats.batchRects);
    if (m_batching && !m_shaderProgram) {
        addToBatch(target, drawn, source);
        return;
    }
    // Rects held back were asked for earlier and must lie beneath this one.
    flushBatch();
    drawSingleRect(target, drawn.get(), source);
}

// Shrinks a whole animation frame to the part that has visible pixels, so that fewer are blended.
// With frames 32 wide, src at x 64 is frame 2; if its box is 10x12 at (5, 3), a dest at (100, 100)
// becomes (105, 103) and src becomes (69, 3), both 10x12. Both rects stay as they are when any
// condition fails.
void PainterOGL2::cutToFrameBox(const Texture& texture, Rect& dest, Rect& src) const
{
    const std::vector<Rect>& boxes = texture.getFrameBoxes();
    const int width = texture.getFrameWidth();
    // a fully transparent texel changes nothing only where it is blended normally
    if (boxes.empty() || width <= 0 || m_compositionMode != CompositionNormal || m_blendEquation != BlendAdd) return;
    if (src.top() != 0 || src.height() != texture.getHeight() || src.width() != width || src.left() % width != 0)
        return;
    const size_t frame = size_t(src.left() / width);
    if (frame >= boxes.size()) return;
    const Rect& box = boxes[frame];
    // an empty box leaves both empty: nothing to draw
    dest = Rect(dest.topLeft() + box.topLeft(), box.size());
    src = Rect(src.topLeft() + box.topLeft(), box.size());
}

// Changes its arguments only on an atlas hit; on every other path the sprite is drawn from its own
// texture. Each call with a texture adds to exactly one of the counters for shader, scaled,
// missing or atlas draws.
void PainterOGL2::replaceByAtlas(Rect& dest, TexturePtr& texture, Rect& src)
{
    if (!texture) return;
    RenderProfile::Stats& stats = g_renderProfile.stats;
    if (m_shaderProgram) {
        RenderProfile::count(stats.shaderDraws);
        return;
    }
    // A scaled sprite, or one placed between pixels, would look different when sampled from the
    // atlas page.
    if (src.width() != dest.width() || src.height() != dest.height() || !movesByWholePixels(m_transformMatrix)) {
        RenderProfile::count(stats.scaledDraws);
        return;
    }
    SpriteAtlas& atlas = SpriteAtlas::instance();
    const AtlasEntry* entry = atlas.find(texture.get());
    if (!entry) {
        atlas.enqueue(texture);
        RenderProfile::count(stats.notInAtlasDraws);
        return;
    }
    // Reading outside the sprite would show its neighbours on the page. right and bottom are the
    // last texel inside, so for an entry 32 wide 31 passes and 32 does not.
    if (src.left() < 0 || src.top() < 0 || src.right() >= entry->width || src.bottom() >= entry->height) {
        RenderProfile::count(stats.notInAtlasDraws);
        return;
    }
    // Must come before src is moved onto the page: the frame is worked out from the position
    // within the sprite's own texture.
    cutToFrameBox(*texture, dest, src);
    atlas.markUsed(entry->pageIndex);
    src.translate(entry->x, entry->y);
    texture = entry->pageTexture;
    RenderProfile::count(stats.atlasHits);
}

void PainterOGL2::addToBatch(const Rect& dest, const TexturePtr& texture, const Rect& src)
{
    // A batch has one texture and at most 64 rects, so the 65th of a run draws the first 64 and
    // starts a new batch. This check also keeps the index into m_batchColors in range.
    if (texture != m_batchTexture || m_batchCount == MaxBatchRects) flushBatch();
    if (m_batchCount == 0) {
        m_batchTexture = texture;
        m_firstDest = dest;
        m_firstSource = src;
    } else {
        // The first rect enters the buffer only when a second arrives, ahead of it to keep the
        // drawing order.
        if (m_batchCount == 1) m_batchBuffer.addRect(m_firstDest, m_firstSource);
        m_batchBuffer.addRect(dest, src);
        // Comparing with the first colour is enough: the run has one colour exactly when every
        // later rect matches it.
        m_batchColorsDiffer = m_batchColorsDiffer || !(m_color == m_batchColors[0]);
    }
    m_batchColors[size_t(m_batchCount)] = m_color;
    ++m_batchCount;
}

void PainterOGL2::drawSingleRect(const Rect& dest, Texture* texture, const Rect& src)
{
    drawOwnCoords(texture, TriangleStrip, [&](CoordsBuffer& coords) { coords.addQuad(dest, src); });
}

void PainterOGL2::setTexture(Texture* texture)
{
    // The held rects are drawn with their own texture, so this must happen before another is
    // bound.
    flushBatch();
    const uint32 boundBefore = m_glTextureId;
    PainterOGL::setTexture(texture);
    if (m_mapDrawing && m_glTextureId != boundBefore) RenderProfile::count(g_renderProfile.stats.textureChanges);
}

void PainterOGL2::setColor(const Color& color)
{
    // compared as 8-bit channels, like what reaches the program
    if (color == m_color) return;
    // the rects held back keep their colours, unless no program can draw them so
    if (!m_vertexColorProgram->isLinked()) flushBatch();
    m_color = color;
}

void PainterOGL2::setOpacity(float opacity)
{
    // Setting the value already in force keeps the run going; only a real change ends it.
    flushOnChange(m_opacity, opacity);
    m_opacity = opacity;
}

void PainterOGL2::setClipRect(const Rect& clipRect)
{
    flushOnChange(m_clipRect, clipRect);
    PainterOGL::setClipRect(clipRect);
}

void PainterOGL2::setAlphaWriting(bool enable)
{
    flushOnChange(m_alphaWriting, enable);
    PainterOGL::setAlphaWriting(enable);
}

void PainterOGL2::setBlendEquation(BlendEquation equation)
{
    flushOnChange(m_blendEquation, equation);
    PainterOGL::setBlendEquation(equation);
}

void PainterOGL2::setCompositionMode(CompositionMode compositionMode)
{
    flushOnChange(m_compositionMode, compositionMode);
    PainterOGL::setCompositionMode(compositionMode);
}

void PainterOGL2::setShaderProgram(PainterShaderProgram* shaderProgram)
{
    // Also ends the run when a program is set, since held rects were meant for the built-in one.
    flushOnChange(m_shaderProgram, shaderProgram);
    m_shaderProgram = shaderProgram;
}

void PainterOGL2::setResolution(const Size& resolution)
{
    flushBatch();
    PainterOGL::setResolution(resolution);
}

void PainterOGL2::setTransformMatrix(const Matrix3& transformMatrix)
{
    // Flushes without comparing, unlike opacity or clip rect: even an equal matrix ends the run.
    flushBatch();
    m_transformMatrix = transformMatrix;
}

void PainterOGL2::setProjectionMatrix(const Matrix3& projectionMatrix)
{
    flushBatch();
    m_projectionMatrix = projectionMatrix;
}

void PainterOGL2::setTextureMatrix(const Matrix3& textureMatrix)
{
    flushBatch();
    m_textureMatrix = textureMatrix;
}

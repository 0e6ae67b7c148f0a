/*
 * Stands in for the global painter and turns drawing calls into text lines and structured records.
 * Plain calls and state changes go through note(), rectangles through record(), textured ones by
 * way of recordTexture(), and vertex buffers through recordCoords(); each path counts the call
 * once and stores something only when lines are kept. State setters update the current colour,
 * opacity, clip, composition mode and transform depth, which record() copies into every Draw. A
 * test usually draws, then compares take() or looks at draws() and coordsDraws() before the next
 * take() empties them.
 */
#pragma once

#include "graphics/CoordsBuffer.h"
#include "graphics/Painter.h"
#include "support/RectText.h"

#include <cstdio>
#include <string>
#include <vector>

// A painter that draws nothing and writes down what it was asked, one line per call, as tests
// compare them:
//   "clip 10,10-19,29" / "clip off", "push", "pop", "rotate 14,19 1.5708", "translate 2,3",
//   "color #00ff00ff", "opacity 0.5", "fill 10,10-19,29", "outline 10,10-19,29 1",
//   "texture 0,0-9,9 from 0,0-31,31" (destination and source), "coords 6", "composition 1"
// It keeps the state a real painter keeps (colour, opacity, clip, saved states), and with each
// fill and outline the state it was drawn in, and with each coords draw its texture and floats.
// While it lives it is g_painter. A painter that only counts keeps no lines (for benchmarks).
class RecordingPainter : public Painter
{
public:
    // A snapshot taken at the time of the call, so later state changes do not alter it. Textured
    // rects are recorded here too, beside fills and outlines.
    struct Draw {
        std::string line;
        Rect rect;
        // of a texture, the null rect for the others
        Rect source;
        Color color;
        float opacity;
        Rect clipRect;
        int transformDepth;
        CompositionMode compositionMode;
        // of a texture, null for the others
        const Texture* texture;
        PainterShaderProgram* shaderProgram;
    };
    struct CoordsDraw {
        // Held as a bare pointer for comparing identity; it does not keep the texture alive.
        const Texture* texture;
        std::vector<float> vertices;
        std::vector<float> textureCoords;
    };

    explicit RecordingPainter(bool keepLines = true) : m_keepLines(keepLines)
    {
        // The previous painter comes back in the destructor, so nested recorders must end in
        // reverse order of their creation.
        m_previous = g_painter;
        g_painter = this;
    }
    ~RecordingPainter() override { g_painter = m_previous; }

    static std::string number(float value)
    {
        char buffer[32];
        // %g drops trailing zeros and keeps six significant digits, so 0.5f gives "0.5", 2.0f
        // gives "2" and a quarter turn gives "1.5708".
        std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(value));
        return buffer;
    }

    // the calls since the last take
    std::vector<std::string> take()
    {
        // Swapping hands the lines over and leaves m_calls empty. The call count and the painter
        // state carry on, so a colour set before take() still applies to later draws.
        std::vector<std::string> lines;
        lines.swap(m_calls);
        m_draws.clear();
        m_coordsDraws.clear();
        return lines;
    }
    const std::vector<std::string>& calls() const { return m_calls; }
    // the fills and outlines since the last take
    const std::vector<Draw>& draws() const { return m_draws; }
    // the coords drawn since the last take
    const std::vector<CoordsDraw>& coordsDraws() const { return m_coordsDraws; }
    int getTransformDepth() const { return m_transformDepth; }
    long long getCallCount() const { return m_callCount; }

    // Only colour, opacity and clip are saved; composition mode and transform depth pass through
    // save and restore unchanged. Saving and restoring write no line and are not counted.
    void saveState() override { m_saved.push_back({m_color, m_opacity, m_clipRect}); }
    void saveAndResetState() override
    {
        saveState();
        m_color = Color::white;
        m_opacity = 1.0f;
        m_clipRect = Rect();
    }
    void restoreSavedState() override
    {
        // A restore without a matching save leaves the state as it is.
        if (m_saved.empty()) return;
        m_color = m_saved.back().color;
        m_opacity = m_saved.back().opacity;
        m_clipRect = m_saved.back().clipRect;
        m_saved.pop_back();
    }

    void clear(const Color&) override
    {
        note([&] { return "clear"; });
    }
    void drawCoords(CoordsBuffer& coordsBuffer, DrawMode) override { recordCoords(coordsBuffer, nullptr); }
    void drawTextureCoords(CoordsBuffer& coordsBuffer, const TexturePtr& texture) override
    {
        recordCoords(coordsBuffer, texture.get());
    }
    // The plain, upside-down and repeated variants all leave the same "texture" line, so a test
    // cannot tell from it which one was called.
    void drawTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override
    {
        recordTexture(dest, src, texture.get());
    }
    void drawUpsideDownTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override
    {
        recordTexture(dest, src, texture.get());
    }
    void drawRepeatedTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override
    {
        recordTexture(dest, src, texture.get());
    }
    void drawFilledRect(const Rect& dest) override { record("fill", dest); }
    void drawFilledTriangle(const Point&, const Point&, const Point&) override
    {
        note([&] { return "triangle"; });
    }
    void drawBoundingRect(const Rect& dest, int innerLineWidth) override
    {
        // The line width goes only into the text, after the rect; Draw has no field for it.
        record("outline", dest, " " + std::to_string(innerLineWidth));
    }

    // Neither recorded nor counted, like alpha writing and the blend equation below.
    void setTexture(Texture*) override {}
    void setClipRect(const Rect& clipRect) override
    {
        // An invalid rect, such as the default one, means no clipping and reads "clip off".
        m_clipRect = clipRect;
        note([&] { return std::string(clipRect.isValid() ? "clip " + text(clipRect) : "clip off"); });
    }
    void setColor(const Color& color) override
    {
        // The base class keeps the colour that record() later copies; without this call draws
        // would show a stale one. setOpacity does the same.
        Painter::setColor(color);
        note([&] {
            char buffer[16];
            std::snprintf(buffer, sizeof(buffer), "#%08x", color.rgba());
            return std::string("color ") + buffer;
        });
    }
    void setAlphaWriting(bool) override {}
    void setBlendEquation(BlendEquation) override {}
    void scale(float x, float y) override
    {
        note([&] { return std::string("scale " + number(x) + "," + number(y)); });
    }
    void translate(float x, float y) override
    {
        note([&] { return std::string("translate " + number(x) + "," + number(y)); });
    }
    void rotate(float angle) override
    {
        note([&] { return std::string("rotate " + number(angle)); });
    }
    void rotate(float x, float y, float angle) override
    {
        note([&] { return std::string("rotate " + number(x) + "," + number(y) + " " + number(angle)); });
    }
    void setOpacity(float opacity) override
    {
        Painter::setOpacity(opacity);
        note([&] { return std::string("opacity " + number(opacity)); });
    }
    void setCompositionMode(CompositionMode compositionMode) override
    {
        m_compositionMode = compositionMode;
        note([&] { return "composition " + std::to_string(int(compositionMode)); });
    }
    void pushTransformMatrix() override
    {
        // Only the depth is followed, not the matrix: rects are recorded in the coordinates they
        // were passed in. Nothing stops unbalanced pops from taking the depth below zero.
        ++m_transformDepth;
        note([&] { return "push"; });
    }
    void popTransformMatrix() override
    {
        --m_transformDepth;
        note([&] { return "pop"; });
    }
    bool hasShaders() override { return false; }

private:
    struct State {
        Color color;
        float opacity;
        Rect clipRect;
    };

    void record(const std::string& what, const Rect& rect, const std::string& extra = "", const Rect& source = Rect(),
                const Texture* texture = nullptr)
    {
        // Counted before the early return, so a painter that keeps no lines still counts the call.
        ++m_callCount;
        if (!m_keepLines) return;
        m_calls.push_back(what + " " + text(rect) + extra);
        m_draws.push_back({m_calls.back(), rect, source, m_color, m_opacity, m_clipRect, m_transformDepth,
                           m_compositionMode, texture, m_shaderProgram});
    }
    void recordTexture(const Rect& dest, const Rect& source, const Texture* texture)
    {
        // record() counts by itself, hence the separate count in the other branch. Branching here
        // also spares a counting painter from building the " from ..." text.
        if (m_keepLines)
            record("texture", dest, " from " + text(source), source, texture);
        else
            ++m_callCount;
    }

    void recordCoords(const CoordsBuffer& coords, const Texture* texture)
    {
        note([&] { return std::string("coords " + std::to_string(coords.getVertexCount())); });
        if (!m_keepLines) return;
        // The floats are copied, as the buffer may change after the call. Each vertex has an x and
        // a y, so "coords 6" comes with 12 vertex floats.
        const float* vertices = coords.getVertexArray();
        const float* textureCoords = coords.getTextureCoordArray();
        m_coordsDraws.push_back({texture, std::vector<float>(vertices, vertices + 2 * coords.getVertexCount()),
                                 std::vector<float>(textureCoords, textureCoords + 2 * coords.getTextureCoordCount())});
    }

    // the line is made only when it is kept
    template <typename MakeLine> void note(MakeLine makeLine)
    {
        // The callable may return a literal or a std::string; it is run only if the line is kept,
        // so benchmarks pay no formatting.
        ++m_callCount;
        if (m_keepLines) m_calls.push_back(std::string(makeLine()));
    }

    Painter* m_previous = nullptr;
    bool m_keepLines;
    long long m_callCount = 0;
    std::vector<std::string> m_calls;
    std::vector<Draw> m_draws;
    std::vector<CoordsDraw> m_coordsDraws;
    std::vector<State> m_saved;
    int m_transformDepth = 0;
};

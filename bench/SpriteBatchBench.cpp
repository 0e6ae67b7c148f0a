// One map frame of N sprites from the sprite atlas (1,000 and 4,000) through the shader painter,
// batched or not as VORLAN_MAP_BATCH says (the painter reads it once, so each way is a process of
// its own: run this once as it is and once with VORLAN_MAP_BATCH=0). It reports the frame time,
// the draw calls a frame makes and, as the reference, the same frame drawn by hand with the same
// GLSL program: one glDrawArrays of triangles per 64 rects when batching, one triangle strip per
// rect when not. A frame ends with glFinish, so the time includes what llvmpipe rasterizes.
// Run under X: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_sprite_batch
#include "foundation/ApplicationIdentity.h"
#include "foundation/RenderProfile.h"
#include "graphics/Graphics.h"
#include "graphics/Painter.h"
#include "graphics/PainterShaderSources.h"
#include "graphics/ShaderProgram.h"
#include "graphics/SpriteAtlas.h"
#include "graphics/Texture.h"
#include "platform/PlatformWindow.h"
#include "platform/sdl/SDLWindow.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using RenderProfile::g_renderProfile;

constexpr int SpriteSide = 32;

bool batching()
{
    const char* value = std::getenv("VORLAN_MAP_BATCH");
    return !value || value[0] != '0';
}

// The window and the graphics, once for the process.
void bringUpGraphics()
{
    static bool up = false;
    if (up) return;
    g_appIdentity.setCompactName("Vorlan Client");
    g_window = std::make_unique<SDLWindow>();
    g_window->init();
    g_graphics.init();
    g_graphics.resize(g_window->getSize());
    up = true;
}

// N sprites of their own colours, all placed in the atlas.
const std::vector<TexturePtr>& sprites(int count)
{
    static std::vector<TexturePtr> made;
    while (int(made.size()) < count) {
        ImagePtr image(new Image(Size(SpriteSide, SpriteSide)));
        const uint8 shade = uint8(made.size() * 7);
        for (int y = 0; y < SpriteSide; ++y)
            for (int x = 0; x < SpriteSide; ++x) {
                const uint8 pixel[4] = {shade, uint8(x * 8), uint8(y * 8), 255};
                image->setPixel(x, y, pixel);
            }
        made.emplace_back(new Texture(image));
        SpriteAtlas::instance().addTexture(made.back(), image);
    }
    return made;
}

Rect destOf(int i)
{
    const int columns = g_window->getWidth() / SpriteSide, rows = g_window->getHeight() / SpriteSide;
    return Rect(Point(i % columns * SpriteSide, i / columns % rows * SpriteSide), Size(SpriteSide, SpriteSide));
}

void painterFrame(const std::vector<TexturePtr>& drawn, int count)
{
    const Rect source(Point(0, 0), Size(SpriteSide, SpriteSide));
    g_painter->clear(Color::black);
    g_painter->beginMapBatch();
    for (int i = 0; i < count; ++i)
        g_painter->drawTexturedRect(destOf(i), drawn[size_t(i)], source);
    g_painter->endMapBatch();
    glFinish();
}

// The same picture by hand: the textured program's sources, the page, the geometry built anew.
class HandDrawn
{
public:
    HandDrawn()
    {
        const std::string vertex = std::string(kVertexMainWithTexCoordsSource) + kVertexPositionSource;
        const std::string fragment = std::string(kFragmentMainSource) + kFragmentTextureSource;
        m_program = glCreateProgram();
        for (const auto& [type, source] :
             {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
            const std::string text = "#define lowp\n#define mediump\n#define highp\n" + source;
            const GLchar* code = text.c_str();
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &code, nullptr);
            glCompileShader(shader);
            glAttachShader(m_program, shader);
        }
        glBindAttribLocation(m_program, 0, "a_Vertex");
        glBindAttribLocation(m_program, 1, "a_TexCoord");
        glLinkProgram(m_program);
    }

    void frame(const std::vector<TexturePtr>& drawn, int count, bool batched)
    {
        const float width = float(g_window->getWidth()), height = float(g_window->getHeight());
        const float projection[9] = {2 / width, 0, 0, 0, -2 / height, 0, -1, 1, 1};
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const float side = float(SpriteAtlas::pageSize());
        const float texels[9] = {1 / side, 0, 0, 0, 1 / side, 0, 0, 0, 1};
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(m_program);
        glUniformMatrix3fv(glGetUniformLocation(m_program, "u_ProjectionMatrix"), 1, GL_FALSE, projection);
        glUniformMatrix3fv(glGetUniformLocation(m_program, "u_TransformMatrix"), 1, GL_FALSE, identity);
        glUniformMatrix3fv(glGetUniformLocation(m_program, "u_TextureMatrix"), 1, GL_FALSE, texels);
        glUniform4f(glGetUniformLocation(m_program, "u_Color"), 1, 1, 1, 1);
        glUniform1f(glGetUniformLocation(m_program, "u_Opacity"), 1);
        glUniform1i(glGetUniformLocation(m_program, "u_Tex0"), 0);
        glBindTexture(GL_TEXTURE_2D, SpriteAtlas::instance().getPages()[0].texture->getId());
        m_vertices.clear();
        m_texels.clear();
        for (int i = 0; i < count; ++i) {
            const AtlasEntry* entry = SpriteAtlas::instance().find(drawn[size_t(i)].get());
            const Rect dest = destOf(i);
            const float x1 = float(dest.left()), y1 = float(dest.top()), x2 = float(dest.right() + 1),
                        y2 = float(dest.bottom() + 1);
            const float u1 = float(entry->x), v1 = float(entry->y), u2 = u1 + SpriteSide, v2 = v1 + SpriteSide;
            if (batched) {
                m_vertices.insert(m_vertices.end(), {x1, y1, x2, y1, x1, y2, x1, y2, x2, y1, x2, y2});
                m_texels.insert(m_texels.end(), {u1, v1, u2, v1, u1, v2, u1, v2, u2, v1, u2, v2});
                if ((i + 1) % 64 == 0 || i + 1 == count) draw(GL_TRIANGLES);
            } else {
                m_vertices.assign({x1, y1, x2, y1, x1, y2, x2, y2});
                m_texels.assign({u1, v1, u2, v1, u1, v2, u2, v2});
                draw(GL_TRIANGLE_STRIP);
            }
        }
        glUseProgram(0);
        glFinish();
    }

private:
    void draw(GLenum mode)
    {
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, m_vertices.data());
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, m_texels.data());
        glDrawArrays(mode, 0, GLsizei(m_vertices.size() / 2));
        m_vertices.clear();
        m_texels.clear();
    }

    GLuint m_program = 0;
    std::vector<float> m_vertices, m_texels;
};

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_AtlasSpriteFrame(benchmark::State& state)
{
    bringUpGraphics();
    const int count = int(state.range(0));
    const std::vector<TexturePtr>& drawn = sprites(count);
    static HandDrawn hand;
    g_renderProfile.enabled = true;
    g_renderProfile.stats = RenderProfile::Stats{};
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        painterFrame(drawn, count);
        const double frame = millisSince(start);
        ours += frame;
        state.SetIterationTime(frame / 1000);
        const Clock::time_point handStart = Clock::now();
        hand.frame(drawn, count, batching());
        reference += millisSince(handStart);
        // the painter takes over again from the hand-made state
        ShaderProgram::release();
        g_painter->bind();
    }
    const double frames = double(state.iterations());
    state.counters["batched"] = batching() ? 1 : 0;
    state.counters["draws_per_frame"] = g_renderProfile.stats.spriteDraws / frames;
    state.counters["atlas_hits_per_frame"] = g_renderProfile.stats.atlasHits / frames;
    state.counters["frame_ms"] = ours / frames;
    state.counters["hand_ms"] = reference / frames;
    state.counters["ours_per_hand"] = ours / reference;
    g_renderProfile.enabled = false;
}
BENCHMARK(BM_AtlasSpriteFrame)->Arg(1000)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

/*
 * Runs the painter's draw calls with a TileCoverage set and compares what changed in the back
 * buffer with the tiles that were marked. The fixture clears the window to grey, so a pixel of
 * another colour was drawn, and each such pixel must lie in a marked rect. Further checks bound
 * the marks from the other side: none far from the draws, none for draws into another frame
 * buffer, and everything after an unclipped clear or a draw under a program of the caller's. The
 * parameterised tests run on both painter engines.
 */
#include "graphics/CoordsBuffer.h"
#include "graphics/FrameBuffer.h"
#include "graphics/FrameBufferManager.h"
#include "graphics/PainterShaderProgram.h"
#include "graphics/PainterShaderSources.h"
#include "graphics/Texture.h"
#include "graphics/TileCoverage.h"
#include "support/GraphicsFixture.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

// What the painters mark while a coverage is set: every pixel a draw changes lies in a marked
// tile, and a tile far from every draw stays unmarked.
namespace
{

constexpr Rgba Grey{50, 60, 70, 255};

// Turns the coverage's triangles back into rects. A rect is six vertices of two floats, so it
// takes 12 floats: the first vertex is the top left corner and the last, at floats 10 and 11, the
// bottom right. That corner is exclusive while Rect's is inclusive, hence the minus one: vertices
// 0, 0 and 32, 32 give the rect from 0, 0 to 31, 31.
std::vector<Rect> markedRects(const TileCoverage& coverage)
{
    CoordsBuffer coords;
    coverage.addMarkedRects(coords);
    std::vector<Rect> rects;
    const float* v = coords.getVertexArray();
    for (int rect = 0; rect < coords.getVertexCount() / 6; ++rect)
        rects.emplace_back(Point(int(v[rect * 12]), int(v[rect * 12 + 1])),
                           Point(int(v[rect * 12 + 10]) - 1, int(v[rect * 12 + 11]) - 1));
    return rects;
}

class PainterCoverageOnX : public GraphicsFixture, public testing::WithParamInterface<Graphics::PainterEngine>
{
protected:
    // The clear happens before any test sets the coverage, so the grey background leaves no mark.
    // Alpha writing is on for the clear alone.
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        ASSERT_TRUE(g_graphics.selectPainterEngine(GetParam()));
        g_painter->setAlphaWriting(true);
        g_painter->clear(Color(Grey.r, Grey.g, Grey.b));
        g_painter->setAlphaWriting(false);
        coverage.reset(g_window->getSize());
    }

    // the pixels that are no longer grey, each in a marked tile
    int expectChangesInsideTheMarks(const std::string& picture)
    {
        const ImagePtr image = readBackBuffer(Rect(0, 0, g_window->getSize()));
        saveScreenshot(image, picture);
        const std::vector<Rect> marked = markedRects(coverage);
        int changed = 0, outside = 0;
        for (int y = 0; y < image->getHeight(); ++y)
            for (int x = 0; x < image->getWidth(); ++x) {
                if (colourAt(image, x, y) == Grey) continue;
                ++changed;
                bool inside = false;
                for (const Rect& rect : marked)
                    inside = inside || rect.contains(Point(x, y));
                // Counted rather than asserted per pixel, so that a failure reports one total and
                // not a line for each stray pixel.
                outside += !inside;
            }
        EXPECT_EQ(outside, 0) << picture;
        return changed;
    }

    // The painter is handed the address of this member, so each test sets the painter's coverage
    // back to null before the fixture goes.
    TileCoverage coverage;
};

TEST_P(PainterCoverageOnX, EveryDrawnPixelLiesInAMarkedTile)
{
    ImagePtr image(new Image(Size(2, 2)));
    const uint8 texel[4] = {200, 30, 30, 255};
    for (int i = 0; i < 4; ++i)
        image->setPixel(i % 2, i / 2, texel);
    const TexturePtr texture(new Texture(image));
    const Rect texels(0, 0, Size(2, 2));

    Painter& p = *g_painter;
    p.setCoverage(&coverage);
    p.setColor(Color::white);
    p.drawFilledRect(Rect(Point(10, 10), Point(70, 40)));
    p.drawTexturedRect(Rect(Point(100, 5), Point(140, 45)), texture, texels);
    p.drawUpsideDownTexturedRect(Rect(Point(150, 5), Point(170, 25)), texture, texels);
    p.drawRepeatedTexturedRect(Rect(Point(180, 5), Point(230, 30)), texture, texels);
    p.drawBoundingRect(Rect(Point(10, 60), Point(60, 110)), 2);
    p.drawFilledTriangle(Point(100, 60), Point(160, 120), Point(90, 125));
    // turned about its centre: its corners reach out of the rect it was given
    p.pushTransformMatrix();
    // The rect covers 200 to 250 by 65 to 115, so 225, 90 is its centre. Turned by 45 degrees its
    // corners lie about 35 pixels from there instead of 25, reaching from x 190 to 260; marks
    // taken from the unturned rect would miss them.
    p.rotate(225, 90, std::numbers::pi_v<float> / 4);
    p.drawFilledRect(Rect(Point(200, 65), Point(249, 114)));
    p.popTransformMatrix();
    p.pushTransformMatrix();
    p.scale(2, 2);
    // The translation applies after the scale and is not doubled: the 20 x 10 rect lands on 20 to
    // 59 by 150 to 169.
    p.translate(20, 150);
    p.drawFilledRect(Rect(Point(0, 0), Point(19, 9)));
    p.popTransformMatrix();
    // cut to the clip: what lies outside it marks nothing
    p.setClipRect(Rect(Point(120, 150), Point(139, 169)));
    // Only the 20 x 20 pixels of the clip can change, though the rect is 401 wide.
    p.drawFilledRect(Rect(Point(0, 140), Point(400, 179)));
    p.setClipRect(Rect());
    p.setCoverage(nullptr);

    // Keeps the test from passing on an empty picture. The first four draws alone change 1891 +
    // 1681 + 441 + 1326 = 5339 pixels.
    EXPECT_GT(expectChangesInsideTheMarks("painter-coverage"), 5000);
    for (const Rect& rect : markedRects(coverage)) {
        // The lowest draws end at row 169; the rest is room for marks that cover whole tiles.
        EXPECT_LT(rect.bottom(), 192) << "a mark below every draw";
        // Above row 140 the turned rect reaches furthest right, to about 260.
        EXPECT_FALSE(rect.intersects(Rect(Point(288, 0), Point(g_window->getWidth() - 1, 139))))
            << "a mark right of every draw";
        EXPECT_FALSE(rect.intersects(Rect(Point(160, 150), Point(400, 179)))) << "a mark outside the clip";
    }
}

// The second clear runs on the marks of the first. That is sound because the first is checked to
// leave the coverage short of full, so being full afterwards comes from the unclipped clear.
TEST_P(PainterCoverageOnX, AClearMarksItsClipOrEverything)
{
    g_painter->setCoverage(&coverage);
    g_painter->setClipRect(Rect(Point(40, 40), Point(79, 59)));
    g_painter->clear(Color::red);
    g_painter->setClipRect(Rect());
    g_painter->setCoverage(nullptr);
    EXPECT_GT(expectChangesInsideTheMarks("painter-coverage-clear"), 0);
    EXPECT_FALSE(coverage.isFull());

    g_painter->setCoverage(&coverage);
    g_painter->clear(Color::black);
    g_painter->setCoverage(nullptr);
    EXPECT_TRUE(coverage.isFull());
}

// The draw and the clear fall between bind and release, while the coverage stays set. Their
// coordinates belong to the 64 x 64 buffer and say nothing about the window's tiles.
TEST_P(PainterCoverageOnX, WhatIsDrawnIntoAnotherFrameBufferMarksNothing)
{
    const FrameBufferPtr frameBuffer = g_framebuffers.createFrameBuffer();
    frameBuffer->resize(Size(64, 64));
    g_painter->setCoverage(&coverage);
    frameBuffer->bind();
    g_painter->setColor(Color::red);
    g_painter->drawFilledRect(Rect(0, 0, Size(64, 64)));
    g_painter->clear(Color::blue);
    frameBuffer->release();
    g_painter->setCoverage(nullptr);
    EXPECT_TRUE(coverage.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Painters, PainterCoverageOnX,
                         testing::Values(Graphics::EngineOpenGL2, Graphics::EngineOpenGL1),
                         [](const testing::TestParamInfo<Graphics::PainterEngine>& info) {
                             return std::string(info.param == Graphics::EngineOpenGL2 ? "Shaders" : "FixedFunction");
                         });

// A fixture without the engine parameter, as the test below selects the shader painter itself.
class ShaderPainterCoverageOnX : public GraphicsFixture
{
};

// A program of the caller's may move the vertices anywhere: the shader painter marks all.
TEST_F(ShaderPainterCoverageOnX, ADrawUnderAProgramOfItsOwnMarksEverything)
{
    ASSERT_TRUE(g_graphics.selectPainterEngine(Graphics::EngineOpenGL2));
    const PainterShaderProgramPtr program(new PainterShaderProgram);
    program->addShaderFromSourceCode(Shader::VertexShader, std::string(kVertexMainSource) + kVertexPositionSource);
    program->addShaderFromSourceCode(Shader::FragmentShader,
                                     std::string(kFragmentMainSource) + kFragmentSolidColorSource);
    ASSERT_TRUE(program->link());
    TileCoverage coverage;
    coverage.reset(g_window->getSize());
    g_painter->setCoverage(&coverage);
    g_painter->setShaderProgram(program);
    // A rect of 4 x 4 pixels, so a full coverage cannot come from its size.
    g_painter->drawFilledRect(Rect(0, 0, Size(4, 4)));
    g_painter->resetShaderProgram();
    // The coverage is a local of this test: the painter must let go of its address before it is
    // destroyed.
    g_painter->setCoverage(nullptr);
    EXPECT_TRUE(coverage.isFull());
}

} // namespace

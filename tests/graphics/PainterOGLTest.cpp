/*
 * Checks what a PainterOGL1 remembers: its defaults, its projection, how transforms combine, and
 * the stacks of pushed matrices and saved states. The fixture installs a NullWindow and then
 * builds the painter, so each test starts with a painter sized to that window. Matrices are judged
 * mainly by where they send points: map applies one and expectNear compares the result. Popping an
 * empty stack or saving too often must log one error and leave the state as it was, which
 * LogCapture lets the tests read.
 */
#include "graphics/gl/PainterOGL1.h"
#include "platform/PlatformWindow.h"
#include "platform/null/NullWindow.h"
#include "support/Backends.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

// The painter state machinery with no context at all: a painter that is not g_painter keeps its
// state and makes no OpenGL call.
namespace
{

using Lines = std::vector<std::string>;

struct PointF {
    float x, y;
};

// a vertex through a matrix the way OpenGL applies the stored floats
PointF map(const Matrix3& m, PointF p)
{
    // The point is a row vector, so the translation is read from the third row, m(2, 0) and m(2,
    // 1).
    return {p.x * m(0, 0) + p.y * m(1, 0) + m(2, 0), p.x * m(0, 1) + p.y * m(1, 1) + m(2, 1)};
}

// A failure is reported at the lines in here, so the text passed in has to tell which point was
// wrong. The tolerance absorbs float rounding: the cosine of a float quarter turn is not exactly
// 0.
void expectNear(PointF actual, PointF expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
}

class PainterState : public testing::Test
{
protected:
    // GoogleTest runs this after the members below are built, so it also proves that constructing
    // a painter does not make it g_painter.
    void SetUp() override { ASSERT_EQ(g_painter, nullptr); }

    // before the painter, which takes the window's size
    NullWindow& window = installWindow<NullWindow>();
    PainterOGL1 painter;
};

TEST_F(PainterState, StartsAtTheWindowSizeWithTheDefaults)
{
    EXPECT_EQ(painter.getResolution(), g_window->getSize());
    EXPECT_EQ(painter.getColor(), Color::white);
    EXPECT_EQ(painter.getOpacity(), 1.0f);
    EXPECT_EQ(painter.getCompositionMode(), Painter::CompositionNormal);
    EXPECT_EQ(painter.getBlendEquation(), Painter::BlendAdd);
    EXPECT_TRUE(painter.getClipRect().isEmpty());
    EXPECT_EQ(painter.getTexture(), nullptr);
    EXPECT_EQ(painter.getShaderProgram(), nullptr);
    EXPECT_FALSE(painter.getAlphaWriting());
    EXPECT_EQ(painter.getTransformMatrix(), Matrix3());
    EXPECT_FALSE(painter.hasShaders());
}

TEST_F(PainterState, ResolutionGivesTheProjection)
{
    painter.setResolution(Size(800, 600));
    // Pixel y grows downwards and OpenGL's y upwards, hence the negative y scale. For (800, 600),
    // x is 800 * 2/800 - 1 = 1 and y is 600 * -2/600 + 1 = -1.
    EXPECT_EQ(painter.getProjectionMatrix(), Matrix3(2.0f / 800, 0, 0, 0, -2.0f / 600, 0, -1, 1, 1));
    expectNear(map(painter.getProjectionMatrix(), {0, 0}), {-1, 1}, "top left");
    expectNear(map(painter.getProjectionMatrix(), {800, 600}), {1, -1}, "bottom right");
    expectNear(map(painter.getProjectionMatrix(), {400, 300}), {0, 0}, "centre");
}

TEST_F(PainterState, EachTransformActsAfterTheOnesBefore)
{
    struct Case {
        std::string what;
        std::function<void(Painter&)> apply;
        std::vector<std::pair<PointF, PointF>> mapped;
    };
    const float quarter = std::numbers::pi_v<float> / 2;
    const Case cases[] = {
        {"translate", [](Painter& p) { p.translate(3, -4); }, {{{1, 1}, {4, -3}}}},
        {"scale then translate moves by the pixels given",
         [](Painter& p) {
             // The point (1, 0) is doubled to (2, 0) and then moved to (12, 0). In the opposite
             // order the offset would be doubled too, giving (22, 0).
             p.scale(2, 2);
             p.translate(10, 0);
         },
         {{{0, 0}, {10, 0}}, {{1, 0}, {12, 0}}}},
        {"a positive angle turns clockwise on screen", [&](Painter& p) { p.rotate(quarter); }, {{{1, 0}, {0, 1}}}},
        {"rotation about a point",
         [&](Painter& p) { p.rotate(100, 100, quarter); },
         {{{110, 100}, {100, 110}}, {{100, 100}, {100, 100}}}},
        {"rotation about a point the translation produced",
         [&](Painter& p) {
             // The point (60, 100) first moves to (110, 100), which is 10 to the right of the
             // centre, and the quarter turn takes it to (100, 110).
             p.translate(50, 0);
             p.rotate(100, 100, quarter);
         },
         {{{60, 100}, {100, 110}}}},
    };
    for (const Case& c : cases) {
        // A new painter for each case, since transforms accumulate and would carry over into the
        // next one.
        PainterOGL1 fresh;
        c.apply(fresh);
        for (const auto& [from, to] : c.mapped)
            expectNear(map(fresh.getTransformMatrix(), from), to, c.what);
    }
}

TEST_F(PainterState, PoppingBringsBackThePushedTransform)
{
    painter.translate(5, 5);
    const Matrix3 pushed = painter.getTransformMatrix();
    painter.pushTransformMatrix();
    painter.rotate(1.0f);
    painter.pushTransformMatrix();
    painter.scale(3, 3);
    painter.popTransformMatrix();
    painter.popTransformMatrix();
    EXPECT_EQ(painter.getTransformMatrix(), pushed);

    LogCapture log;
    // Both pushes are used up by now, so a third pop must report the error and keep the current
    // matrix.
    painter.popTransformMatrix();
    EXPECT_EQ(log.take(), (Lines{"ERROR: there is no pushed transform matrix to pop\nat:\n\t[C++]: "
                                 "PainterOGL::popTransformMatrix"}));
    EXPECT_EQ(painter.getTransformMatrix(), pushed);
}

TEST_F(PainterState, TenStatesNestAndTheEleventhIsRefused)
{
    for (int i = 0; i < PainterOGL::MaxSavedStates; ++i) {
        // Each level gets its own opacity, 0.0 to 0.9, so that the restores below can show which
        // level came back.
        painter.setOpacity(float(i) / 10);
        painter.saveState();
    }
    EXPECT_EQ(painter.getSavedStateCount(), 10);

    LogCapture log;
    painter.setOpacity(1.0f);
    painter.saveState();
    EXPECT_EQ(log.take(),
              (Lines{"ERROR: the painter state is saved 10 times already\nat:\n\t[C++]: PainterOGL::saveState"}));
    EXPECT_EQ(painter.getSavedStateCount(), 10);

    // The first restore must give 0.9, the tenth state saved; the refused save of 1.0 has replaced
    // nothing.
    for (int i = PainterOGL::MaxSavedStates - 1; i >= 0; --i) {
        painter.restoreSavedState();
        EXPECT_FLOAT_EQ(painter.getOpacity(), float(i) / 10);
    }
    // A value no saved state holds, so an unwanted restore from the empty stack would show.
    painter.setOpacity(0.25f);
    painter.restoreSavedState();
    EXPECT_EQ(log.take(), (Lines{"ERROR: there is no saved painter state to restore\nat:\n\t[C++]: "
                                 "PainterOGL::restoreSavedState"}));
    EXPECT_EQ(painter.getOpacity(), 0.25f);
}

TEST_F(PainterState, ValuesOutsideTheEnumerationsAreStored)
{
    painter.setCompositionMode(Painter::CompositionMode(6));
    painter.setBlendEquation(Painter::BlendEquation(5));
    EXPECT_EQ(painter.getCompositionMode(), 6);
    EXPECT_EQ(painter.getBlendEquation(), 5);
}

} // namespace

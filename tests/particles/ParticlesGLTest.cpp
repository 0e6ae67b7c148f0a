#include "particles/ParticleSystem.h"
#include "support/GraphicsFixture.h"
#include "support/ParticleScene.h"
#include "support/PngBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// Particles drawn by the real painter: textured ones stretched over their rect in their
// composition mode, untextured ones as filled rects, and normal composition after every system.
namespace
{

class ParticlesOnX : public GraphicsFixture
{
protected:
    void TearDown() override
    {
        g_particles.terminate();
        GraphicsFixture::TearDown();
    }

    // what the particles draw onto black, with the painter's colour back to white after
    ImagePtr drawn(const ParticleEffectPtr& effect, const std::string& name)
    {
        g_painter->setAlphaWriting(true);
        g_painter->clear(Color::black);
        effect->render();
        EXPECT_EQ(g_painter->getCompositionMode(), Painter::CompositionNormal) << name;
        g_painter->resetColor();
        const ImagePtr shot = readBackBuffer(Rect(0, 0, Size(80, 60)));
        saveScreenshot(shot, name);
        return shot;
    }

    // every pixel inside rects has its colour (within 1 for blending), every other one is black
    static void expectRects(const ImagePtr& shot, const std::vector<std::pair<Rect, Rgba>>& rects,
                            const std::string& name)
    {
        for (int y = 0; y < shot->getHeight(); ++y)
            for (int x = 0; x < shot->getWidth(); ++x) {
                Rgba want{0, 0, 0, 255};
                for (const auto& [rect, color] : rects)
                    if (rect.contains(Point(x, y))) want = color;
                const Rgba got = pixelAt(shot, x, y);
                ASSERT_LE(std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b), 1)
                    << name << " at " << x << ", " << y << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b);
            }
    }

    ParticleClock clock;
};

std::string emitterAt(const std::string& type, const std::string& position)
{
    return "    Emitter\n      particle-type: " + type +
           "\n      burst-rate: 0.001\n      burst-count: 1\n"
           "      position: " +
           position + "\n";
}

TEST_F(ParticlesOnX, DrawWhereTheirRectsAreAndLeaveTheCompositionNormal)
{
    std::vector<uint8> red(4 * 4 * 4);
    for (size_t i = 0; i < red.size(); i += 4)
        red[i] = 100, red[i + 3] = 255;
    dir.write("particles/spark.png", pngOf(4, 4, red));
    // two additive sparks overlapping, a filled green square, and in a second system a dim blue one
    dir.write("particles/scene.qvps", "Particle\n  name: spark\n" + StillParticle +
                                          "  size: 8 8\n  texture: spark\n  composition-mode: addition\n"
                                          "  colors: #ffffff\nParticle\n  name: square\n" +
                                          StillParticle +
                                          "  size: 6 6\n  colors: #00ff00\n"
                                          "Particle\n  name: dim\n" +
                                          StillParticle +
                                          "  size: 4 4\n  colors: #0000ff80\n"
                                          "Effect\n  name: scene\n  System\n" +
                                          emitterAt("spark", "20 20") + emitterAt("spark", "24 20") +
                                          emitterAt("square", "50 20") + "  System\n" + emitterAt("dim", "50 40"));
    ASSERT_TRUE(g_particles.importParticle("/particles/scene"));
    const ParticleEffectPtr effect = g_particles.createEffect("scene");
    ASSERT_TRUE(effect);
    clock.frame(0.02);

    // additive: where the sparks overlap their red adds up; the untextured square keeps the mode
    // it finds; the next system starts normal again, so its half-alpha blue is halved, not added
    expectRects(drawn(effect, "particles"),
                {{Rect(16, 16, Size(8, 8)), {100, 0, 0, 255}},
                 {Rect(20, 16, Size(8, 8)), {100, 0, 0, 255}},
                 {Rect(20, 16, Size(4, 8)), {200, 0, 0, 255}},
                 {Rect(47, 17, Size(6, 6)), {0, 255, 0, 255}},
                 {Rect(48, 38, Size(4, 4)), {0, 0, 128, 255}}},
                "particles");
}

} // namespace

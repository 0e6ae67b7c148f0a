#pragma once

#include "foundation/ApplicationIdentity.h"
#include "foundation/Image.h"
#include "foundation/PngCodec.h"
#include "foundation/Rect.h"
#include "foundation/RenderProfile.h"
#include "foundation/ResourceManager.h"
#include "graphics/Graphics.h"
#include "graphics/Painter.h"
#include "graphics/SpriteAtlas.h"
#include "platform/PlatformWindow.h"
#include "platform/sdl/SDLWindow.h"
#include "support/BackBuffer.h"
#include "support/Backends.h"
#include "support/PngFile.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

// The SDL window, installed by the fixture, with its context on the X server the tests run
// under, the graphics up on it and a scratch directory searched by the resource manager. The
// window stays hidden: its back buffer is still drawn into and read back.
class GraphicsFixture : public testing::Test
{
protected:
    // The window comes up once and stays until the process ends: stopping the video unloads the
    // GL driver, which leaves what it allocated when it loaded to the leak check, and a full
    // unwind of every allocation to name the driver deadlocks in its shader compiler.
    static void SetUpTestSuite()
    {
        static bool windowUp = false;
        if (windowUp) return;
        g_appIdentity.setCompactName("Vorlan Client");
        installWindow<SDLWindow>().init();
        windowUp = true;
    }

    // Each test starts with an empty sprite atlas and a render profile of zeros, switched off.
    void SetUp() override
    {
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.addSearchPath(dir.path()));
        startGraphics(Graphics::DriverOverrides());
        SpriteAtlas::instance().clear();
        RenderProfile::g_renderProfile = RenderProfile::Record{};
    }
    void TearDown() override
    {
        RenderProfile::g_renderProfile = RenderProfile::Record{};
        // its pages go while the graphics can still delete them
        SpriteAtlas::instance().clear();
        g_graphics.terminate();
        g_graphics.setDriverOverrides(Graphics::DriverOverrides());
        g_resources.terminate();
    }

    // Graphics again, on what the overrides make the driver report.
    static void restartGraphics(const Graphics::DriverOverrides& overrides)
    {
        g_graphics.terminate();
        startGraphics(overrides);
    }

    static void startGraphics(const Graphics::DriverOverrides& overrides)
    {
        g_graphics.setDriverOverrides(overrides);
        g_graphics.init();
        g_graphics.resize(g_window->getSize());
    }

    static Rgba pixelAt(const ImagePtr& image, int x, int y)
    {
        const uint8* p = image->getPixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    // the colour alone: the painter leaves the back buffer's alpha alone
    static Rgba colourAt(const ImagePtr& image, int x, int y)
    {
        Rgba pixel = pixelAt(image, x, y);
        pixel.a = 255;
        return pixel;
    }

    // Every channel of every pixel within tolerance of the golden PNG in tests/data/graphics.
    static void expectMatchesGolden(const ImagePtr& image, const std::string& name, int tolerance)
    {
        saveScreenshot(image, name);
        // appended, not added up: GCC 12 sees a read past the end in the inlined sum of strings
        std::string path = QRV_TEST_DATA_DIR "/graphics/";
        path += name;
        path += ".png";
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "no golden image " << name << ".png";
        ApngData golden;
        ASSERT_EQ(loadApng(in, golden), 0);
        ASSERT_EQ(int(golden.width), image->getWidth());
        ASSERT_EQ(int(golden.height), image->getHeight());
        const size_t slot = size_t(golden.firstFrame) * golden.width * golden.height * 4;
        int worst = 0;
        for (size_t i = 0; i < image->getPixels().size(); ++i)
            worst = std::max(worst, std::abs(int(image->getPixels()[i]) - int(golden.pixels[slot + i])));
        EXPECT_LE(worst, tolerance) << "see " << QRV_BINARY_DIR << "/screenshots/" << name << ".png";
    }

    // A PNG of width x height pixels, each coloured by pixel(x, y).
    static std::string png(uint32 width, uint32 height, const std::function<Rgba(uint32, uint32)>& pixel)
    {
        return PngFile().ihdr(width, height).idat(zlibCompress(rgbaRows(width, height, pixel))).iend().bytes;
    }

    ScratchDir dir;
};

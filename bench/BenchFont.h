#pragma once

#include "foundation/ApplicationIdentity.h"
#include "foundation/ResourceManager.h"
#include "graphics/BitmapFont.h"
#include "graphics/FontManager.h"
#include "graphics/Graphics.h"
#include "platform/PlatformWindow.h"
#include "platform/sdl/SDLWindow.h"
#include "support/PngBytes.h"
#include "support/ScratchDir.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace bench
{

// Words of 1 to 12 letters between blanks; with a line width, a line break after the first word
// that passes it.
inline std::string words(size_t bytes, size_t lineWidth = 0)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(1, 12), letter('a', 'z');
    std::string text;
    size_t lineStart = 0;
    while (text.size() < bytes) {
        for (int i = length(random); i > 0; --i)
            text += char(letter(random));
        const bool breakLine = lineWidth > 0 && text.size() - lineStart > lineWidth;
        text += breakLine ? '\n' : ' ';
        if (breakLine) lineStart = text.size();
    }
    text.resize(bytes);
    return text;
}

// The window, graphics and a font of that name on a glyph sheet whose glyphs are 3 to 8 pixels
// wide, 10 high, with gaps of 1 and 2. Needs an X display: the sheet is a texture.
struct FontScene {
    ScratchDir dir;
    BitmapFontPtr font;

    explicit FontScene(const std::string& name)
    {
        g_appIdentity.setCompactName("Vorlan Client");
        g_window = std::make_unique<SDLWindow>();
        g_window->init();
        g_resources.init(nullptr);
        g_resources.addSearchPath(dir.path());
        g_graphics.init();
        g_graphics.resize(g_window->getSize());

        const int width = 128, height = 168;
        std::vector<uint8> pixels(size_t(width) * height * 4);
        for (int k = 0; k < 224; ++k)
            for (int row = 0; row < 10; ++row)
                for (int column = 0; column < 3 + k % 6; ++column)
                    pixels[(size_t(k / 16 * 12 + row) * width + k % 16 * 8 + column) * 4 + 3] = 255;
        dir.write(name + ".png", pngOf(width, height, pixels));
        dir.write(name + ".qvfont", "Font\n  name: " + name + "\n  texture: " + name +
                                        "\n  height: 10\n  glyph-size: 8 12\n  spacing: 1 2\n");
        g_fonts.importFont("/" + name);
        font = g_fonts.getFont(name);
    }
    ~FontScene()
    {
        font = nullptr;
        g_graphics.terminate();
        g_resources.terminate();
        g_window->terminate();
    }
    FontScene(const FontScene&) = delete;
    FontScene& operator=(const FontScene&) = delete;
};

} // namespace bench

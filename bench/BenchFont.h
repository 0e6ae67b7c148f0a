#pragma once

#include "foundation/PngCodec.h"
#include "graphics/BitmapFont.h"
#include "graphics/FontManager.h"
#include "support/ScratchDir.h"

#include <sstream>
#include <string>
#include <vector>

namespace bench
{

// Imports a font of that name on a glyph sheet written into the directory, whose glyphs are 3 to
// 8 pixels wide, 10 high, with gaps of 1 and 2. The graphics must be up: the sheet is a texture.
inline BitmapFontPtr importFont(const ScratchDir& dir, const std::string& name)
{
    const int width = 128, height = 168;
    std::vector<uint8> pixels(size_t(width) * height * 4);
    for (int k = 0; k < 224; ++k)
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 3 + k % 6; ++column)
                pixels[(size_t(k / 16 * 12 + row) * width + k % 16 * 8 + column) * 4 + 3] = 255;
    std::ostringstream png;
    savePng(png, width, height, 4, pixels.data());
    dir.write(name + ".png", png.str());
    dir.write(name + ".qvfont", "Font\n  name: " + name + "\n  texture: " + name +
                                    "\n  height: 10\n  glyph-size: 8 12\n  spacing: 1 2\n");
    g_fonts.importFont("/" + name);
    return g_fonts.getFont(name);
}

} // namespace bench

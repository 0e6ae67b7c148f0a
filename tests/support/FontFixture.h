#pragma once

#include "graphics/BitmapFont.h"
#include "graphics/CoordsBuffer.h"
#include "graphics/FontManager.h"
#include "support/GraphicsFixture.h"
#include "support/PngBytes.h"

#include <string>
#include <vector>

// Graphics up with a glyph sheet written for the test: "fonts/sheet.png", cells of 8 x 12 for the
// bytes 32 to 255, sixteen to a row. Most cells are empty; the glyphs below are drawn, each in its
// own colours, so a measure or a pixel shows which glyph and which part of its cell it came from.
class FontFixture : public GraphicsFixture
{
protected:
    static constexpr int CellWidth = 8, CellHeight = 12, Columns = 16, FirstGlyph = 32;

    void SetUp() override
    {
        GraphicsFixture::SetUp();
        // the last test's graphics shutdown left no default font
        g_fonts.clearFonts();
        std::vector<uint8> pixels(size_t(SheetWidth) * SheetHeight * 4);
        for (int glyph = FirstGlyph; glyph < 256; ++glyph) {
            const Point cell = cellOf(uint8(glyph));
            for (int row = 0; row < CellHeight; ++row)
                for (int column = 0; column < CellWidth; ++column) {
                    const Rgba p = glyphPixel(uint8(glyph), column, row);
                    uint8* out = &pixels[(size_t(cell.y + row) * SheetWidth + cell.x + column) * 4];
                    out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
                }
        }
        dir.write("fonts/sheet.png", pngOf(SheetWidth, SheetHeight, pixels));
    }

    // The pixel of a glyph's cell; every glyph row is 10 high (the font's "height").
    //   'A' red columns 0-5, 'B' green 0-3, 'E' blue in columns 0 and 4 only, 'G' a gradient
    //   over the whole cell width, 'D' one white pixel in row 11 (below the glyph height).
    static Rgba glyphPixel(uint8 glyph, int column, int row)
    {
        const Rgba none{0, 0, 0, 0};
        if (glyph == 'D') return column == 2 && row == 11 ? Rgba{255, 255, 255, 255} : none;
        if (row >= 10) return none;
        switch (glyph) {
        case 'A':
            return column <= 5 ? Rgba{255, 0, 0, 255} : none;
        case 'B':
            return column <= 3 ? Rgba{0, 255, 0, 255} : none;
        case 'E':
            return column == 0 || column == 4 ? Rgba{0, 0, 255, 255} : none;
        case 'G':
            return Rgba{uint8(40 + 20 * column), uint8(40 + 20 * row), 200, 255};
        default:
            return none;
        }
    }

    static Point cellOf(uint8 glyph)
    {
        const int k = glyph - FirstGlyph;
        return Point(k % Columns * CellWidth, k / Columns * CellHeight);
    }

    // fonts/<name>.qvfont with the sheet and the given keys below the name
    void writeFont(const std::string& name, const std::string& keys) const
    {
        dir.write("fonts/" + name + ".qvfont", "Font\n  name: " + name + "\n" + keys);
    }

    // The usual keys: glyph height 10, spacing 1 between glyphs and 2 between lines, blank 3 wide.
    static std::string sheetKeys(const std::string& more = std::string())
    {
        return "  texture: sheet\n  height: 10\n  glyph-size: 8 12\n  spacing: 1 2\n  space-width: 3\n" + more;
    }

    BitmapFontPtr importFont(const std::string& name, const std::string& keys)
    {
        writeFont(name, keys);
        EXPECT_TRUE(g_fonts.importFont("/fonts/" + name)) << name;
        return g_fonts.getFont(name);
    }

    // The rects a coords buffer holds, from the six vertices addRect gives each.
    static std::vector<Rect> rectsOf(const float* floats, size_t floatCount)
    {
        std::vector<Rect> rects;
        for (size_t i = 0; i + 12 <= floatCount; i += 12)
            rects.emplace_back(Point(int(floats[i]), int(floats[i + 1])),
                               Point(int(floats[i + 10]) - 1, int(floats[i + 11]) - 1));
        return rects;
    }
    static std::vector<Rect> rectsOf(const VertexArray& array)
    {
        return rectsOf(array.data(), size_t(array.floatCount()));
    }
    static std::vector<Rect> rectsOf(const std::vector<float>& floats) { return rectsOf(floats.data(), floats.size()); }

    static constexpr int SheetWidth = Columns * CellWidth;
    static constexpr int SheetHeight = (256 - FirstGlyph + Columns - 1) / Columns * CellHeight;
};

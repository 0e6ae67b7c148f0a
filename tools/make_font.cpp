// Renders the bytes 32..255 of a TrueType font (read as Latin-1 code points) into the glyph grid
// of a bitmap font: a PNG of white glyphs whose alpha is the coverage, and its ".qvfont"
// descriptor. Usage: make_font <font.ttf> <pixel size> <name> <output directory>
#include "foundation/PngCodec.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Works in two passes over the codes: the first finds the widest advance, which together with the
// line height fixes the cell size, and the second renders each glyph into its cell of an RGBA
// sheet. The descriptor is written from the same cell size and first code, so the image and its
// description have to change together. The failures checked in main end through fail, whose 1
// becomes the exit code.
constexpr int FirstGlyph = 32;
constexpr int GlyphCount = 256 - FirstGlyph;
constexpr int Columns = 16;
// Rounds up so that a partly filled last row would still get room: (224 + 15) / 16 = 14.
constexpr int Rows = (GlyphCount + Columns - 1) / Columns;

int fail(const std::string& what)
{
    std::fprintf(stderr, "make_font: %s\n", what.c_str());
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5) return fail("usage: make_font <font.ttf> <pixel size> <name> <output directory>");
    const std::string fontFile = argv[1];
    const int pixelSize = std::atoi(argv[2]);
    const std::string name = argv[3];
    const std::filesystem::path outDir = argv[4];
    // Text that is not a number makes atoi return 0, which this range turns away as well.
    if (pixelSize < 4 || pixelSize > 128) return fail("the pixel size must lie between 4 and 128");

    FT_Library library;
    if (FT_Init_FreeType(&library)) return fail("FreeType did not start");
    FT_Face face;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face)) return fail("cannot read " + fontFile);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));

    // one cell per glyph: the font's line and its widest advance
    const int ascender = int(face->size->metrics.ascender >> 6);
    // FreeType metrics count 1/64 pixels, and the descender is negative below the baseline, so
    // subtracting it adds its depth.
    const int cellHeight = int((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    int advance = 0;
    // FT_Load_Char returns 0 on success, so a code that fails to load does not affect the width.
    for (int code = FirstGlyph; code < 256; ++code)
        if (!FT_Load_Char(face, FT_ULong(code), FT_LOAD_DEFAULT))
            advance = std::max(advance, int(face->glyph->advance.x >> 6));
    if (advance <= 0 || cellHeight <= 0) return fail("the font has no usable glyphs");

    const int width = Columns * advance;
    const int height = Rows * cellHeight;
    std::vector<uint8> pixels(size_t(width) * size_t(height) * 4, 0);
    for (int code = FirstGlyph; code < 256; ++code) {
        // the control codes of Latin-1 stay empty cells
        if ((code >= 127 && code < 160) || FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot glyph = face->glyph;
        const int k = code - FirstGlyph;
        // Code 65 gives k = 33, hence column 1 of row 2.
        const int cellX = (k % Columns) * advance;
        const int cellY = (k / Columns) * cellHeight;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (int row = 0; row < int(bitmap.rows); ++row) {
            // The baseline lies ascender pixels below the cell's top. With ascender 12 and
            // bitmap_top 9, the first bitmap row lands 3 pixels down.
            const int y = cellY + ascender - glyph->bitmap_top + row;
            // Clipping here and in x keeps ink out of neighbouring cells and the index inside
            // pixels.
            if (y < cellY || y >= cellY + cellHeight) continue;
            for (int column = 0; column < int(bitmap.width); ++column) {
                const int x = cellX + glyph->bitmap_left + column;
                if (x < cellX || x >= cellX + advance) continue;
                uint8* pixel = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
                pixel[0] = pixel[1] = pixel[2] = 255;
                // Rows are stepped by pitch because they can be padded beyond the bitmap's width.
                pixel[3] = bitmap.buffer[row * bitmap.pitch + column];
            }
        }
    }
    // a proportional face's widths are measured from the sheet at load, one pixel apart
    std::string fixedOrMeasured = "  fixed-glyph-width: " + std::to_string(advance) + "\n  spacing: 0 0\n";
    if (!FT_IS_FIXED_WIDTH(face)) {
        // A space has no ink to measure, so its width is stated; a third of the cell stands in if
        // it cannot be loaded.
        const int spaceAdvance =
            FT_Load_Char(face, ' ', FT_LOAD_DEFAULT) ? advance / 3 : int(face->glyph->advance.x >> 6);
        fixedOrMeasured = "  space-width: " + std::to_string(spaceAdvance) + "\n  spacing: 1 0\n";
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    std::filesystem::create_directories(outDir);
    std::ofstream png(outDir / (name + ".png"), std::ios::binary);
    savePng(png, uint32(width), uint32(height), 4, pixels.data());
    std::ofstream descriptor(outDir / (name + ".qvfont"));
    descriptor << "Font\n"
               << "  name: " << name << "\n"
               << "  texture: " << name << "\n"
               << "  height: " << cellHeight << "\n"
               << "  glyph-size: " << advance << " " << cellHeight << "\n"
               << "  first-glyph: " << FirstGlyph << "\n"
               << fixedOrMeasured << "  default: true\n";
    // A stream that failed to open also tests false, so one check covers both files.
    if (!png || !descriptor) return fail("cannot write into " + outDir.string());
    return 0;
}

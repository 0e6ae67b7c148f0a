/*
 * Decodes and encodes PNG images in memory through libpng, with callbacks that read from and
 * append to a std::string. Decoding always yields 8-bit RGBA, whatever the file stores, while
 * encoding takes rows already packed in the file's own depth and colour type. Errors raised by
 * libpng jump back to the setjmp in the running function, which frees the libpng structs and
 * returns false. The outputs may then be partly filled.
 */
#pragma once

// libpng as a reference for the image tests and benchmarks; never used by the program itself.

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace oracle
{

struct ReadSource {
    const std::string* bytes;
    size_t pos;
};

inline void readBytes(png_structp png, png_bytep out, png_size_t size)
{
    auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
    // pos never passes the size, so the subtraction cannot wrap. png_error does not return: it
    // jumps to the setjmp in decode.
    if (source->bytes->size() - source->pos < size) png_error(png, "read past the end");
    std::memcpy(out, source->bytes->data() + source->pos, size);
    source->pos += size;
}

inline void writeBytes(png_structp png, png_bytep data, png_size_t size)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// Given a null flush callback, libpng would use its default, which treats the io pointer as a
// FILE*; here it is a string.
inline void flushNothing(png_structp) {}

// Decodes with libpng expanded to 8-bit RGBA (palette and tRNS expanded, 16-bit samples
// stripped to their high byte, grey widened). False when libpng refuses the data.
// Only objects owned by the caller are touched after setjmp.
inline bool decode(const std::string& bytes, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ReadSource source{&bytes, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readBytes);
    png_read_info(png, info);
    // The conversions must be requested before png_read_update_info, which works out the row
    // layout they lead to.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds opaque alpha only where the pixels have none yet; alpha expanded from tRNS is kept.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    // The whole image stays allocated across passes: Adam7 takes 7 of them, each filling in more
    // pixels of the same rows, and a plain image takes 1.
    rgba.assign(size_t(width) * height * 4, 0);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y)
            png_read_row(png, rgba.data() + size_t(y) * width * 4, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    int depth = 8;
    int colorType = PNG_COLOR_TYPE_RGBA;
    bool interlaced = false;
    // rows as stored in the file, packed, without filter bytes
    std::vector<uint8_t> rows;
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;
    bool transparentColor = false;
    png_color_16 transparent{};
};

inline size_t rowBytes(const Picture& picture)
{
    int channels = picture.colorType == PNG_COLOR_TYPE_RGB          ? 3
                   : picture.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                   : picture.colorType == PNG_COLOR_TYPE_RGBA       ? 4
                                                                    : 1;
    // Rounds up to whole bytes, as each row starts on a byte: 5 palette pixels of 2 bits are 10
    // bits, (10 + 7) / 8 = 2 bytes.
    return (size_t(picture.width) * channels * picture.depth + 7) / 8;
}

// Encodes with libpng; its own filter and compression choices, as real files have them.
inline bool encode(const Picture& picture, std::string& out)
{
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, writeBytes, flushNothing);
    png_set_IHDR(png, info, picture.width, picture.height, picture.depth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty()) png_set_PLTE(png, info, picture.palette.data(), int(picture.palette.size()));
    // There is one tRNS chunk, so palette alpha wins over a transparent colour when both are set.
    if (!picture.paletteAlpha.empty())
        png_set_tRNS(png, info, picture.paletteAlpha.data(), int(picture.paletteAlpha.size()), nullptr);
    else if (picture.transparentColor)
        png_set_tRNS(png, info, nullptr, 0, &picture.transparent);
    png_write_info(png, info);
    int passes = png_set_interlace_handling(png);
    // rows must hold height * stride bytes. Interlaced images are also passed as full rows in
    // every pass, and libpng picks the pixels that belong to it.
    size_t stride = rowBytes(picture);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < picture.height; ++y)
            png_write_row(png, picture.rows.data() + y * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace oracle

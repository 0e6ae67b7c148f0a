#pragma once

#include "foundation/stdext/types.h"

#include <iosfwd>
#include <span>
#include <vector>

// A decoded PNG or animated PNG: every frame already composed onto a full RGBA canvas.
struct ApngData {
    // frame slots of width x height x 4 bytes each, slot k at k x width x height x 4
    std::vector<uint8> pixels;
    uint32 width = 0;
    uint32 height = 0;
    // 1 when the first frame control came before any image data (slot 0 is then left empty)
    uint32 firstFrame = 0;
    // the number of frame controls read: the index of the last composed slot
    uint32 lastFrame = 0;
    uint8 bytesPerPixel = 0;
    uint8 colorType = 0;
    uint32 frameCount = 0;
    uint32 playCount = 0;
    // milliseconds, one per frame control in file order
    std::vector<uint16> delays;
};

// What a file may ask of us: images also come inline from the server, so no size is trusted.
constexpr uint32 ApngMaxSide = 16384;
constexpr uint64 ApngMaxBytes = uint64(256) << 20;
constexpr uint32 ApngMaxFrames = 4096;

// 0 on success (a damaged file still gives the frames composed so far), -1 when the data is no
// PNG or asks for more than the limits above.
int loadApng(std::span<const uint8> data, ApngData& result);
int loadApng(std::istream& stream, ApngData& result);
void freeApng(ApngData& result);

// Writes width x height pixels of 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA) bytes as an 8-bit
// PNG; any other channel count throws.
void savePng(std::ostream& stream, uint32 width, uint32 height, int channels, const uint8* pixels);

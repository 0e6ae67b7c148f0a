#pragma once

#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "graphics/Texture.h"

#include <algorithm>
#include <array>
#include <vector>

// The leftmost and rightmost solid pixel of one row of a creature frame, from the left of the
// frame's box; (-1, -1) when the row has none.
struct FrameSpan {
    int left = -1;
    int right = -1;

    bool operator==(const FrameSpan&) const = default;
};

// The rows at 37, 49, 62, 74 and 87 % of a frame's box, which the creature effects follow.
using CreatureSpans = std::array<FrameSpan, 5>;

// Where the frames of one animation phase lie in its texture, one entry per frame (see
// ThingType::getTextureIndex), all in texture pixels.
struct PhaseFrames {
    // the box of the frame's visible pixels; empty for a frame without any
    std::vector<Rect> frameRects;
    // the frame's whole cell
    std::vector<Rect> originRects;
    // box top left minus cell top left
    std::vector<Point> offsets;
    // creatures only: the spans of the frames of y pattern 0, layer 0
    std::vector<CreatureSpans> spans;

    // The larger side of the frame's cell less its offset, 0 for an index without a frame.
    int exactSize(int index) const
    {
        if (index < 0 || size_t(index) >= originRects.size()) return 0;
        const Size cell = originRects[size_t(index)].size();
        const Point offset = offsets[size_t(index)];
        return std::max(cell.width() - offset.x, cell.height() - offset.y);
    }
};

// One phase of a thing type as it is drawn: a texture that holds every frame of the phase.
struct PhaseTexture {
    TexturePtr texture;
    PhaseFrames frames;
    // the frames cannot be laid out in a texture: said once, never built
    bool unbuildable = false;
};

#pragma once

#include "foundation/Image.h"
#include "foundation/Size.h"
#include "game/assets/PhaseTexture.h"

#include <optional>

class ThingType;

// The picture of one animation phase of a thing type with the places of its frames, made from
// the sprites (or from the thing's custom image) without the graphics library: uploading it is
// all that is left to do.
//
// The frames lie in a grid of 32-pixel cells at most 32 × 32 cells large, each frame a block of
// the thing's width × height cells, in frame index order row by row.
struct PhaseImage {
    enum { CellSide = 32, MaxGridCells = 32 };

    // The smallest grid of power-of-two sides that holds the frames (of two of equal area the
    // one with the shorter sides, of those the narrower), in cells; none when they do not fit.
    static std::optional<Size> gridOf(const Size& frameCells, int frameCount);
    // Which sprites of a thing type make one frame: a file layer, the patterns and the phase.
    struct SpriteFrame {
        int layer, xPattern, yPattern, zPattern, phase;
    };
    // The frame's sprites copied over the image with the frame's top left at cell; column 0 and
    // row 0 are its bottom right sprite. A mask layer (1 to 4: the outfit's red, green, blue
    // and yellow parts) keeps the pixels of its part's colour, in white.
    static void drawSprites(const ThingType& type, Image& image, const Point& cell, const SpriteFrame& frame,
                            int maskLayer = 0);
    // Whether the phases of the thing type fit a grid.
    static bool fits(const ThingType& type);
    // The phase's picture; none when its frames do not fit a grid. A custom image (phase 0) that
    // cannot be loaded is logged and the sprites are used.
    static std::optional<PhaseImage> build(const ThingType& type, int phase);

    ImagePtr image;
    PhaseFrames frames;
    bool customImage = false;
};

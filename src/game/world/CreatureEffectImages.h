#pragma once

#include "foundation/Rect.h"
#include "foundation/stdext/types.h"
#include "graphics/GraphicsDeclarations.h"

#include <array>

// The pictures of the creature visuals: files of the work directory, each loaded the first time a
// creature shows it and kept, the small ones in the sprite atlas. A missing file is looked for
// again, at most once a frame however many creatures ask, and leaves what it draws out until it is
// there; one that does not load is logged once and left out.
class CreatureEffectImages
{
public:
    enum Picture {
        // the elemental aura sheets by element, then the same in their redrawn look
        FireSheet,
        WaterSheet,
        AirSheet,
        EarthSheet,
        RedrawnFireSheet,
        RedrawnWaterSheet,
        RedrawnAirSheet,
        RedrawnEarthSheet,
        StarOn,
        StarHalf,
        // frames of RockSide × RockSide side by side
        EarthRocks,
        PictureCount
    };
    enum { RockSide = 18 };

    // Lets the pictures go, while the graphics can still delete them.
    void terminate();

    // null while its file is missing, or when it does not load
    const TexturePtr& get(Picture picture);

    // The forge sparkle in its colour at 64 alphas from none to full, made on first use: drawn
    // from one texture at one opacity, the sparkles of every creature go in one batch.
    enum { SparkleLevels = 64 };
    const TexturePtr& getSparkles();
    // the sparkle of that level of alpha, from 0 (none) to SparkleLevels - 1
    static Rect sparkleSource(int level);

private:
    std::array<TexturePtr, PictureCount> m_textures;
    // the frame (clock microseconds) of each picture's last search, none before the first
    std::array<int64, PictureCount> m_searched{};
    std::array<bool, PictureCount> m_everSearched{};
    std::array<bool, PictureCount> m_broken{};
    TexturePtr m_sparkles;
};

extern CreatureEffectImages g_creatureEffectImages;

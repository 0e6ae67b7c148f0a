#pragma once

#include "foundation/stdext/types.h"
#include "graphics/GraphicsDeclarations.h"

#include <array>

// The pictures of the creature visuals: files of the work directory, each loaded the first time a
// creature shows it and kept. A missing file is looked for again, at most once a frame however
// many creatures ask, and leaves what it draws out until it is there.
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
        // 18 × 18 frames side by side
        EarthRocks,
        PictureCount
    };

    // Lets the pictures go, while the graphics can still delete them.
    void terminate();

    // null while its file is missing or does not load
    const TexturePtr& get(Picture picture);

private:
    std::array<TexturePtr, PictureCount> m_textures;
    // the frame (clock microseconds) of each picture's last search, none before the first
    std::array<int64, PictureCount> m_searched{};
    std::array<bool, PictureCount> m_everSearched{};
};

extern CreatureEffectImages g_creatureEffectImages;

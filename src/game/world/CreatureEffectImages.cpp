#include "game/world/CreatureEffectImages.h"

#include "foundation/Clock.h"
#include "foundation/ResourceManager.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"

CreatureEffectImages g_creatureEffectImages;

namespace
{

constexpr const char* Files[CreatureEffectImages::PictureCount] = {
    "/images/elemental-auras/fire.png",
    "/images/elemental-auras/water.png",
    "/images/elemental-auras/air.png",
    "/images/elemental-auras/earth.png",
    "/images/elemental-auras/redesenhadas/fire.png",
    "/images/elemental-auras/redesenhadas/water.png",
    "/images/elemental-auras/redesenhadas/air.png",
    "/images/elemental-auras/redesenhadas/earth.png",
    "/game_vorlanforge/star-on",
    "/game_vorlanforge/star-half",
    "/images/earth-rock-orbit.png",
};

} // namespace

void CreatureEffectImages::terminate()
{
    m_textures = {};
    m_searched = {};
    m_everSearched = {};
}

const TexturePtr& CreatureEffectImages::get(Picture picture)
{
    TexturePtr& texture = m_textures[size_t(picture)];
    if (texture) return texture;
    const int64 frame = g_clock.micros();
    if (m_everSearched[size_t(picture)] && m_searched[size_t(picture)] == frame) return texture;
    m_everSearched[size_t(picture)] = true;
    m_searched[size_t(picture)] = frame;
    const std::string file = Files[size_t(picture)];
    // looked up first: a texture that cannot load is logged by the texture manager, a missing
    // file is no fault here
    if (!g_resources.fileExists(g_resources.guessFilePath(file, "png"))) return texture;
    TexturePtr loaded = g_textures.getTexture(file);
    if (loaded->getId() != 0) texture = std::move(loaded);
    return texture;
}

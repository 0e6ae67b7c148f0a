#pragma once

#include "foundation/FileStream.h"
#include "foundation/Image.h"
#include "foundation/stdext/types.h"

#include <string>

// The sprite file: every 32 × 32 picture of the game world, kept whole in memory and decoded one
// sprite at a time into RGBA images when a texture needs it. Nothing decoded is kept here: thing
// types keep their textures. Main thread only.
class SpriteManager
{
public:
    enum { SpriteSide = 32, SpritePixels = SpriteSide * SpriteSide };

    // Failures are logged: false. The stream that was opened stays.
    bool loadSpr(std::string file);
    // Throws unless the last load succeeded; failures to write are logged.
    void saveSpr(const std::string& file);
    // The file goes; the loaded flag keeps the last load's result.
    void unload();
    void terminate() { unload(); }

    bool isLoaded() const { return m_loaded; }
    uint32 getSprSignature() const { return m_signature; }
    uint32 getSpritesCount() const { return m_spritesCount; }

    // The sprite's picture, or null for id 0, an empty sprite or an id past the count; a sprite
    // that cannot be read is logged and null.
    ImagePtr getSpriteImage(int id);

private:
    // the file offset of the sprite's data, 0 for an empty sprite; throws past the table
    uint32 spriteOffset(uint32 id) const;
    // the runs of the sprite at the offset into 32 × 32 RGBA pixels, read where the file lies in
    // memory; throws past its end
    void decode(uint32 offset, uint8* pixels) const;

    bool m_loaded = false;
    uint32 m_signature = 0;
    uint32 m_spritesCount = 0;
    uint32 m_spritesOffset = 0;
    FileStreamPtr m_spritesFile;
};

extern SpriteManager g_sprites;

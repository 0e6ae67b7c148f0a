/*
 * Loads a sprite file into memory, decodes single sprites into RGBA images and writes the file out
 * again. The file holds a signature, a sprite count, a table with one 32-bit offset per sprite,
 * and the sprite data those offsets point to. loadSpr reads only the header and notes where the
 * table starts; getSpriteImage and saveSpr then find each sprite through spriteOffset. Reads after
 * the header go through SpriteReader, whose exceptions those two functions catch and log.
 */
#include "game/assets/SpriteManager.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/bytes.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameVersions.h"
#include "script/LuaInterface.h"

#include <algorithm>
#include <cstring>

SpriteManager g_sprites;

namespace
{

enum { ColourKeySize = 3, TableEntrySize = 4 };

// The bytes of the sprite file in memory from a position on, every read checked against the end,
// failing as the stream does.
class SpriteReader
{
public:
    // Without cached bytes the size counts as 0, so the first read fails instead of following a
    // null pointer.
    SpriteReader(FileStream& file, uint64 position)
        : m_file(file), m_bytes(file.cachedData()), m_size(m_bytes ? file.size() : 0), m_at(position)
    {
        if (position > m_size) fail("seek failed");
    }

    uint16 getU16() { return stdext::read_le<uint16>(take(2)); }
    uint32 getU32() { return stdext::read_le<uint32>(take(4)); }
    // The pointer leads into the stream's cached bytes, not to a copy, so it is good only while
    // that cache lives.
    const uint8* take(uint64 count)
    {
        if (m_at + count > m_size) fail("read failed");
        const uint8* at = m_bytes + m_at;
        m_at += count;
        return at;
    }

private:
    [[noreturn]] void fail(const char* what) const
    {
        throw stdext::exception(stdext::format("in file '%s': %s", m_file.name(), what));
    }

    const FileStream& m_file;
    // Must stay declared before m_size, whose initializer reads it.
    const uint8* m_bytes;
    uint64 m_size;
    uint64 m_at;
};

// Decides the width of the count both when loading and when saving, so the feature must be set
// before loadSpr.
bool countIsU32()
{
    return g_versions.getFeature(Qrv::GameSpriteIdsU32);
}

} // namespace

bool SpriteManager::loadSpr(std::string file)
{
    m_loaded = false;
    m_signature = 0;
    m_spritesCount = 0;
    try {
        file = g_resources.guessFilePath(file, "spr");
        m_spritesFile = g_resources.openFile(file);
        // SpriteReader works on the cached bytes, so the file has to be cached before any sprite
        // is asked for.
        m_spritesFile->cache();
        m_signature = m_spritesFile->getU32();
        m_spritesCount = countIsU32() ? m_spritesFile->getU32() : m_spritesFile->getU16();
        // The table starts at byte 6 after a 16-bit count and at byte 8 after a 32-bit one.
        m_spritesOffset = m_spritesFile->tell();
        // Set before the script call, so a handler of onLoadSpr already sees the file as loaded.
        m_loaded = true;
        g_lua.callGlobalField("g_sprites", "onLoadSpr", file);
        return true;
    } catch (const stdext::exception& e) {
        // With a count of 0 getSpriteImage gives null for every id, even though a stream may still
        // be open.
        m_spritesCount = 0;
        g_logger.error(stdext::format("Failed to load sprites from '%s': %s", file, e.what()));
        return false;
    }
}

void SpriteManager::unload()
{
    m_spritesFile = nullptr;
    m_signature = 0;
    // The loaded flag survives, so a later saveSpr relies on this 0 to keep away from the null
    // file.
    m_spritesCount = 0;
}

// Ids start at 1: with the table at byte 6, id 3 has its entry at 6 + 2 * 4 = 14. An id of 0 would
// wrap around, so callers rule it out.
uint32 SpriteManager::spriteOffset(uint32 id) const
{
    // in 64 bits: a count from the file can put the entry past what 32 bits reach
    return SpriteReader(*m_spritesFile, uint64(m_spritesOffset) + uint64(id - 1) * TableEntrySize).getU32();
}

ImagePtr SpriteManager::getSpriteImage(int id)
{
    // The sign is tested before the cast, which would turn a negative id into a large one.
    if (id <= 0 || uint32(id) > m_spritesCount || !m_spritesFile) return nullptr;
    try {
        const uint32 offset = spriteOffset(uint32(id));
        if (offset == 0) return nullptr;
        ImagePtr image(new Image(Size(SpriteSide, SpriteSide)));
        decode(offset, image->getPixelData());
        return image;
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("Failed to get sprite id %d: %s", id, e.what()));
        return nullptr;
    }
}

// The data is a series of runs: a count of transparent pixels, a count of coloured ones, then the
// coloured pixels, 3 or 4 bytes each. It ends at the stated data size or at a full picture,
// whichever comes first.
void SpriteManager::decode(uint32 offset, uint8* pixels) const
{
    SpriteReader data(*m_spritesFile, offset + uint64(ColourKeySize));
    const uint32 dataSize = data.getU16();
    const bool alpha = g_versions.getFeature(Qrv::GameSpriteAlpha);
    const uint32 pixelSize = alpha ? 4 : 3;
    // the pixels stay transparent (zero) where no run colours them
    uint32 used = 0, written = 0;
    while (used < dataSize && written < SpritePixels) {
        const uint32 transparent = data.getU16();
        const uint32 coloured = data.getU16();
        written = std::min<uint32>(written + transparent, SpritePixels);
        // what would pass the last pixel is neither read nor written
        const uint32 count = std::min<uint32>(coloured, SpritePixels - written);
        // With 1000 pixels written, a run of 10 transparent and 30 coloured leaves room for 14, so
        // 42 bytes are taken at 3 bytes a pixel.
        const uint8* in = data.take(uint64(count) * pixelSize);
        uint8* out = pixels + size_t(written) * 4;
        if (alpha) {
            std::memcpy(out, in, size_t(count) * 4);
        } else {
            // one store a pixel, opaque
            for (uint32 i = 0; i < count; ++i, in += 3, out += 4) {
                const uint8 pixel[4] = {in[0], in[1], in[2], 0xFF};
                std::memcpy(out, pixel, 4);
            }
        }
        written += count;
        // Uses the run's full count, not the clipped one; a clipped run fills the picture and ends
        // the loop anyway.
        used += 4 + coloured * pixelSize;
    }
}

void SpriteManager::saveSpr(const std::string& file)
{
    // Outside the try block, so this reaches the caller instead of the log.
    if (!m_loaded) throw stdext::exception("failed to save, spr is not loaded");
    try {
        const FileStreamPtr fout = g_resources.createFile(file);
        if (!fout) throw stdext::exception(stdext::format("failed to open file '%s' for write", file));
        fout->cache();
        fout->addU32(m_signature);
        if (countIsU32())
            fout->addU32(m_spritesCount);
        else
            fout->addU16(uint16(m_spritesCount));
        // a table shorter than its count is refused before a table that large is written
        if (m_spritesCount > 0 &&
            uint64(m_spritesOffset) + uint64(m_spritesCount) * TableEntrySize > m_spritesFile->size())
            throw stdext::exception(stdext::format("the sprite table of '%s' is shorter than its %u sprites",
                                                   m_spritesFile->name(), m_spritesCount));
        const uint32 table = fout->tell();
        // Reserves the table: data is appended behind it, and empty sprites simply keep their 0.
        for (uint32 id = 0; id < m_spritesCount; ++id)
            fout->addU32(0);
        for (uint32 id = 1; id <= m_spritesCount; ++id) {
            const uint32 offset = spriteOffset(id);
            if (offset == 0) continue;
            // the colour key and the data size with the data
            SpriteReader sprite(*m_spritesFile, offset + uint64(ColourKeySize));
            // The sprite is copied undecoded, so its pixel format does not matter: a data size of
            // 100 makes 3 + 2 + 100 = 105 bytes.
            const uint32 length = ColourKeySize + 2 + sprite.getU16();
            const uint8* bytes = SpriteReader(*m_spritesFile, offset).take(length);
            // The end of the output so far becomes the sprite's offset; after its table entry is
            // filled in, the position must return here before the data is written.
            const uint32 dataPosition = fout->size();
            fout->seek(table + (id - 1) * TableEntrySize);
            fout->addU32(dataPosition);
            fout->seek(dataPosition);
            fout->write(bytes, length);
        }
        fout->flush();
        fout->close();
    } catch (const std::exception& e) {
        g_logger.error(stdext::format("Failed to save '%s': %s", file, e.what()));
    }
}

#include "game/assets/SpriteManager.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameVersions.h"
#include "script/LuaInterface.h"

#include <algorithm>
#include <limits>

SpriteManager g_sprites;

namespace
{

enum { ColourKeySize = 3, TableEntrySize = 4 };

// count items or the stream's own failure: a sprite never reads past the file
void readExactly(FileStream& fin, uint8* out, uint32 itemSize, uint32 count)
{
    if (fin.read(out, itemSize, count) != count)
        throw stdext::exception(stdext::format("in file '%s': read failed", fin.name()));
}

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
        m_spritesFile->cache();
        m_signature = m_spritesFile->getU32();
        m_spritesCount = countIsU32() ? m_spritesFile->getU32() : m_spritesFile->getU16();
        m_spritesOffset = m_spritesFile->tell();
        m_loaded = true;
        g_lua.callGlobalField("g_sprites", "onLoadSpr", file);
        return true;
    } catch (const stdext::exception& e) {
        m_spritesCount = 0;
        g_logger.error(stdext::format("Failed to load sprites from '%s': %s", file, e.what()));
        return false;
    }
}

void SpriteManager::unload()
{
    m_spritesFile = nullptr;
    m_signature = 0;
    m_spritesCount = 0;
}

uint32 SpriteManager::spriteOffset(uint32 id)
{
    // a count from the file can put the entry past what 32 bits reach
    const uint64 entry = uint64(m_spritesOffset) + uint64(id - 1) * TableEntrySize;
    if (entry > std::numeric_limits<uint32>::max())
        throw stdext::exception(stdext::format("in file '%s': seek failed", m_spritesFile->name()));
    m_spritesFile->seek(uint32(entry));
    return m_spritesFile->getU32();
}

ImagePtr SpriteManager::getSpriteImage(int id)
{
    if (id <= 0 || uint32(id) > m_spritesCount || !m_spritesFile) return nullptr;
    try {
        const uint32 offset = spriteOffset(uint32(id));
        if (offset == 0) return nullptr;
        m_spritesFile->seek(offset);
        ImagePtr image(new Image(Size(SpriteSide, SpriteSide)));
        decode(image->getPixelData());
        return image;
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("Failed to get sprite id %d: %s", id, e.what()));
        return nullptr;
    }
}

void SpriteManager::decode(uint8* pixels)
{
    FileStream& fin = *m_spritesFile;
    fin.skip(ColourKeySize);
    const uint32 dataSize = fin.getU16();
    const bool alpha = g_versions.getFeature(Qrv::GameSpriteAlpha);
    const uint32 pixelSize = alpha ? 4 : 3;
    uint8 colours[SpritePixels * 3];
    // the pixels stay transparent (zero) where no run colours them
    uint32 used = 0, written = 0;
    while (used < dataSize && written < SpritePixels) {
        const uint32 transparent = fin.getU16();
        const uint32 coloured = fin.getU16();
        written = std::min<uint32>(written + transparent, SpritePixels);
        // what would pass the last pixel is neither read nor written
        const uint32 count = std::min<uint32>(coloured, SpritePixels - written);
        uint8* out = pixels + size_t(written) * 4;
        if (alpha) {
            readExactly(fin, out, 4, count);
        } else {
            readExactly(fin, colours, 3, count);
            for (uint32 i = 0; i < count; ++i, out += 4) {
                std::copy_n(&colours[i * 3], 3, out);
                out[3] = 0xFF;
            }
        }
        written += count;
        used += 4 + coloured * pixelSize;
    }
}

void SpriteManager::saveSpr(const std::string& file)
{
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
        for (uint32 id = 0; id < m_spritesCount; ++id)
            fout->addU32(0);
        for (uint32 id = 1; id <= m_spritesCount; ++id) {
            const uint32 offset = spriteOffset(id);
            if (offset == 0) continue;
            const uint32 dataPosition = fout->size();
            fout->seek(table + (id - 1) * TableEntrySize);
            fout->addU32(dataPosition);
            m_spritesFile->seek(offset);
            const std::string key = m_spritesFile->readBytes(ColourKeySize);
            const uint16 dataSize = m_spritesFile->getU16();
            const std::string data = m_spritesFile->readBytes(dataSize);
            fout->seek(dataPosition);
            fout->write(key.data(), ColourKeySize);
            fout->addU16(dataSize);
            fout->write(data.data(), dataSize);
        }
        fout->flush();
        fout->close();
    } catch (const std::exception& e) {
        g_logger.error(stdext::format("Failed to save '%s': %s", file, e.what()));
    }
}

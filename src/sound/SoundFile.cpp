/*
 * Recognises a sound file by its first four bytes, hands it to the Ogg decoder and maps channels
 * and sample width to a driver format.
 */
#include "sound/SoundFile.h"

#include "foundation/ResourceManager.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "sound/OggSoundFile.h"

#include <cstring>

SoundFilePtr SoundFile::loadSoundFile(const std::string& fileName)
{
    FileStreamPtr file = g_resources.openFile(fileName);
    if (!file) throw stdext::exception(stdext::format("unable to open %s", fileName));
    file->cache();

    char magic[4] = {};
    const bool read = file->read(magic, 4, 1) == 1;
    // The check has moved the stream past the signature, and the decoder must read the file from
    // its first byte.
    file->seek(0);
    if (!read || std::memcmp(magic, "OggS", 4) != 0)
        throw stdext::exception(stdext::format("unknown sound file format %s", fileName));

    stdext::shared_object_ptr<OggSoundFile> ogg(new OggSoundFile(file));
    if (!ogg->prepareOgg()) return nullptr;
    return ogg;
}

int SoundFile::read(void*, int)
{
    // A decoder without its own read yields no data; SoundBuffer::fillBuffer treats -1 as failure.
    return -1;
}

SoundFormat SoundFile::getAlFormat() const
{
    if (m_channels == 1 && m_bitsPerSample == 8) return SoundFormat::Mono8;
    if (m_channels == 1 && m_bitsPerSample == 16) return SoundFormat::Mono16;
    if (m_channels == 2 && m_bitsPerSample == 8) return SoundFormat::Stereo8;
    if (m_channels == 2 && m_bitsPerSample == 16) return SoundFormat::Stereo16;
    // Other layouts, such as six channels, have no driver format; SoundBuffer::fillBuffer refuses
    // them.
    return SoundFormat::Undetermined;
}

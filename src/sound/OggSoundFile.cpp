#include "sound/OggSoundFile.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// The decoder's data source is the file stream. Nothing may unwind through the library: every
// failure becomes the result the library expects for it.
size_t readCallback(void* ptr, size_t size, size_t nmemb, void* source)
{
    try {
        auto* file = static_cast<FileStream*>(source);
        if (size == 0 || size > std::numeric_limits<uint32>::max()) return 0;
        const size_t items = std::min<size_t>(nmemb, std::numeric_limits<uint32>::max());
        return file->read(ptr, static_cast<uint32>(size), static_cast<uint32>(items));
    } catch (...) {
        return 0;
    }
}

int seekCallback(void* source, ogg_int64_t offset, int whence)
{
    try {
        auto* file = static_cast<FileStream*>(source);
        // positions are 32-bit: only the low half of the offset counts
        uint32 position = static_cast<uint32>(offset);
        switch (whence) {
        case SEEK_SET:
            break;
        case SEEK_CUR:
            position += file->tell();
            break;
        case SEEK_END:
            position += file->size();
            break;
        default:
            return -1;
        }
        if (position > file->size()) return -1;
        file->seek(position);
        return 0;
    } catch (...) {
        return -1;
    }
}

int closeCallback(void* source)
{
    try {
        static_cast<FileStream*>(source)->close();
    } catch (...) {
    }
    return 0;
}

long tellCallback(void* source)
{
    try {
        return static_cast<long>(static_cast<FileStream*>(source)->tell());
    } catch (...) {
        return -1;
    }
}

const ov_callbacks Callbacks = {readCallback, seekCallback, closeCallback, tellCallback};

// the decoded size of total sample frames, or -1 when it is negative or does not fit an int
int64_t decodedSize(ogg_int64_t total, int channels, int bytesPerSample)
{
    if (total < 0 || channels <= 0) return -1;
    const int64_t frameBytes = static_cast<int64_t>(channels) * bytesPerSample;
    if (total > std::numeric_limits<int>::max() / frameBytes) return -1;
    return total * frameBytes;
}
} // namespace

OggSoundFile::OggSoundFile(const FileStreamPtr& file) : SoundFile(file), m_vorbisFile(new OggVorbis_File)
{
    std::memset(m_vorbisFile.get(), 0, sizeof(OggVorbis_File));
}

// A state whose opening failed was cleared by the library itself; clearing it again is harmless.
OggSoundFile::~OggSoundFile()
{
    ov_clear(m_vorbisFile.get());
    m_file = nullptr;
}

bool OggSoundFile::prepareOgg()
{
    // the result code tells nothing that the stream information does not
    ov_open_callbacks(m_file.get(), m_vorbisFile.get(), nullptr, 0, Callbacks);

    const vorbis_info* info = ov_info(m_vorbisFile.get(), -1);
    const int64_t size = info ? decodedSize(ov_pcm_total(m_vorbisFile.get(), -1), info->channels, 2) : -1;
    if (size < 0) {
        g_logger.error(stdext::format("ogg file not supported: %s", getName()));
        return false;
    }
    m_bitsPerSample = 16;
    m_channels = info->channels;
    m_rate = static_cast<int>(info->rate);
    m_size = static_cast<int>(size);
    return true;
}

int OggSoundFile::read(void* buffer, int size)
{
    char* position = static_cast<char*>(buffer);
    int total = 0;
    while (size > 0) {
        int bitstream = 0;
        const long n = ov_read(m_vorbisFile.get(), position, size, 0, 2, 1, &bitstream);
        // a hole in the data is skipped; any other damage ends the read
        if (n == OV_HOLE) continue;
        if (n <= 0 || n > size) break;
        position += n;
        size -= static_cast<int>(n);
        total += static_cast<int>(n);
    }
    return total;
}

void OggSoundFile::reset()
{
    ov_pcm_seek(m_vorbisFile.get(), 0);
}

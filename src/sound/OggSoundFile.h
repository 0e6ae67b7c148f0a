#pragma once

#include "sound/SoundFile.h"

#include <memory>

struct OggVorbis_File;

// An Ogg Vorbis file decoded by libvorbisfile, always to 16-bit signed little-endian PCM with
// the channels interleaved. The decoder reads the file stream's memory through callbacks that
// never let an exception into the library.
class OggSoundFile : public SoundFile
{
public:
    explicit OggSoundFile(const FileStreamPtr& file);
    OggSoundFile(const OggSoundFile&) = delete;
    OggSoundFile& operator=(const OggSoundFile&) = delete;
    ~OggSoundFile() override;

    // Opens the decoder over the stream and takes the layout of the first logical stream and the
    // size of all of them; false (logged) when the headers or the size cannot be used.
    bool prepareOgg();

    int read(void* buffer, int size) override;
    void reset() override;

private:
    std::unique_ptr<OggVorbis_File> m_vorbisFile;
};

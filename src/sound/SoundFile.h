#pragma once

#include "foundation/FileStream.h"
#include "foundation/stdext/shared_object.h"
#include "sound/SoundDriver.h"

#include <string>

class SoundFile;
using SoundFilePtr = stdext::shared_object_ptr<SoundFile>;

// A decoder over one file held in memory: its PCM layout, its whole decoded size, and PCM on
// request from the current position. Made on the loading worker or the main thread, used by one
// thread at a time.
class SoundFile : public stdext::shared_object
{
public:
    // Opens, recognises and prepares the file (an absolute name: no script is asked for a
    // directory here, so it is safe on the worker). Throws for a file that cannot be opened or
    // has an unknown format; null for an Ogg file whose headers cannot be used.
    static SoundFilePtr loadSoundFile(const std::string& fileName);

    explicit SoundFile(const FileStreamPtr& file) : m_file(file) {}

    // Decodes up to size bytes into buffer; returns the bytes written, short only at the end.
    virtual int read(void* buffer, int size);
    // back to the first sample
    virtual void reset() {}

    int getChannels() const { return m_channels; }
    int getRate() const { return m_rate; }
    int getBitsPerSample() const { return m_bitsPerSample; }
    int getSize() const { return m_size; }
    std::string getName() const { return m_file ? m_file->name() : std::string(); }
    SoundFormat getAlFormat() const;

protected:
    FileStreamPtr m_file;
    int m_channels = 0;
    int m_rate = 0;
    int m_bitsPerSample = 0;
    int m_size = 0;
};

#pragma once

#include "foundation/stdext/shared_object.h"
#include "sound/SoundFile.h"

// One buffer of decoded PCM in the audio library, shared by the sources that play it.
class SoundBuffer : public stdext::shared_object
{
public:
    SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;
    ~SoundBuffer() override;

    // Decodes the whole file into the buffer; false (logged) for an unusable format or no data.
    bool fillBuffer(const SoundFilePtr& file);
    bool fillBuffer(SoundFormat format, const void* data, int size, int rate);

    unsigned getBufferId() const { return m_bufferId; }

private:
    unsigned m_bufferId = 0;
};

using SoundBufferPtr = stdext::shared_object_ptr<SoundBuffer>;

#pragma once

#include "sound/SoundFile.h"
#include "sound/SoundSource.h"

#include <array>

// A source that streams a sound file through four buffers, refilling each with the next block
// when it has played. It is made before its file is loaded; a play meanwhile waits for the file.
class StreamSoundSource : public SoundSource
{
public:
    enum { StreamBufferCount = 4, StreamBlockSize = 102400 };

    StreamSoundSource();
    ~StreamSoundSource() override;

    // the loaded file; starts the source when a play came first
    void attachFile(const SoundFilePtr& file);

    void play() override;
    // also cancels a play that still waits for the file
    void stop() override;
    // whether the stream should play, and can: a source without a valid name plays nothing
    bool isPlaying() override;
    void update() override;

    SoundFilePtr getSoundFile() const { return m_soundFile; }
    bool isAwaitingFile() const { return m_awaitingFile; }
    bool isEof() const { return m_eof; }

private:
    void fillQueue();
    void unqueueAllBuffers();
    // queues the next block into the buffer; false when the stream cannot go on after it
    bool refillBuffer(unsigned bufferId);

    SoundFilePtr m_soundFile;
    std::array<SoundBufferPtr, StreamBufferCount> m_buffers;
    bool m_playing = false;
    bool m_eof = false;
    bool m_awaitingFile = false;
};

using StreamSoundSourcePtr = stdext::shared_object_ptr<StreamSoundSource>;

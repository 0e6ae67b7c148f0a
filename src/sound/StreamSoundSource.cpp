/*
 * Feeds a driver source with blocks read from a sound file. play fills the queue through
 * fillQueue; update then takes played buffers off it and hands them to refillBuffer, which loads
 * the next block and queues them again. A short read sets m_eof, and what is already queued plays
 * out before update stops the stream. update has to be called regularly while the stream plays, or
 * the queue runs dry.
 */
#include "sound/StreamSoundSource.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "sound/SoundManager.h"

#include <memory>

namespace
{
// One refill block for every stream: all refills run on the main thread, one at a time.
char* refillBlock()
{
    static const std::unique_ptr<char[]> block(new char[StreamSoundSource::StreamBlockSize]);
    return block.get();
}
} // namespace

StreamSoundSource::StreamSoundSource()
{
    for (SoundBufferPtr& buffer : m_buffers)
        buffer = SoundBufferPtr(new SoundBuffer);
}

StreamSoundSource::~StreamSoundSource()
{
    // Runs while m_buffers still holds the buffers: OpenAL refuses to delete a buffer that is
    // still queued on a source.
    StreamSoundSource::stop();
}

void StreamSoundSource::attachFile(const SoundFilePtr& file)
{
    m_soundFile = file;
    // With a null file, play finds nothing to read and sets m_awaitingFile again, so the wait goes
    // on.
    if (m_awaitingFile) {
        m_awaitingFile = false;
        play();
    }
}

void StreamSoundSource::play()
{
    m_playing = true;
    if (!m_soundFile) {
        m_awaitingFile = true;
        return;
    }
    // without a valid name there is nothing to queue on
    if (!g_sounds.driver().isSource(m_sourceId)) return;
    // Only a stream read to its end is rewound; otherwise play goes on with the next unread block,
    // as the restart in update needs.
    if (m_eof) {
        m_soundFile->reset();
        m_eof = false;
    }
    // The queue must hold data before the start, since a source with nothing queued stops at once.
    fillQueue();
    SoundSource::play();
}

void StreamSoundSource::stop()
{
    m_playing = false;
    if (m_awaitingFile) {
        // the late file must not start a sound nobody manages any more
        m_awaitingFile = false;
        return;
    }
    SoundSource::stop();
    // Only played buffers can be unqueued, and stopping the source marks all of them as played, so
    // this has to come second.
    unqueueAllBuffers();
}

bool StreamSoundSource::isPlaying()
{
    return m_playing && g_sounds.driver().isSource(m_sourceId);
}

void StreamSoundSource::update()
{
    SoundDriver& driver = g_sounds.driver();
    // without a valid name nothing was queued, so nothing can run dry
    if (m_awaitingFile || !driver.isSource(m_sourceId)) return;
    SoundSource::update();

    const int processed = driver.processedBuffers(m_sourceId);
    for (int i = 0; i < processed; ++i) {
        const unsigned bufferId = driver.unqueueBuffer(m_sourceId);
        if (!refillBuffer(bufferId)) break;
    }

    if (isBuffering() || !m_playing) return;
    if (m_eof) {
        stop();
        return;
    }
    if (processed == 0) {
        g_logger.logWithTraceback(Fw::LogError, "audio buffer underrun", "virtual void StreamSoundSource::update()");
        play();
    }
}

void StreamSoundSource::fillQueue()
{
    const int queued = g_sounds.driver().queuedBuffers(m_sourceId);
    for (int i = 0; i < StreamBufferCount - queued; ++i)
        if (!refillBuffer(m_buffers[i]->getBufferId())) break;
}

void StreamSoundSource::unqueueAllBuffers()
{
    SoundDriver& driver = g_sounds.driver();
    const int queued = driver.queuedBuffers(m_sourceId);
    for (int i = 0; i < queued; ++i)
        driver.unqueueBuffer(m_sourceId);
}

bool StreamSoundSource::refillBuffer(unsigned bufferId)
{
    if (m_awaitingFile || !m_soundFile) return false;
    SoundDriver& driver = g_sounds.driver();
    const SoundFormat format = m_soundFile->getAlFormat();

    char* block = refillBlock();
    const int got = m_soundFile->read(block, StreamBlockSize);
    // A file of 250000 bytes gives 102400, 102400 and 45200: the third read sets m_eof, yet its
    // bytes are still queued. At 204800 bytes the third read gives 0 and nothing is queued.
    if (got < StreamBlockSize) {
        m_eof = true;
        if (got <= 0) return false;
    }

    driver.bufferData(bufferId, format, block, got, m_soundFile->getRate());
    std::string error = driver.takeError();
    if (!error.empty())
        g_logger.error(stdext::format("unable to refill audio buffer for '%s': %s", m_soundFile->getName(), error));

    driver.queueBuffer(m_sourceId, bufferId);
    error = driver.takeError();
    if (!error.empty())
        g_logger.error(stdext::format("unable to queue audio buffer for '%s': %s", m_soundFile->getName(), error));

    return got >= StreamBlockSize && !m_eof;
}

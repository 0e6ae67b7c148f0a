/*
 * Models sources, queues and buffers in maps, with no audio behind them. Calls that act on a
 * source look it up through find, which records an error for an unknown name, and takeError hands
 * that error out. Nothing advances by itself: play starts a source, and only playOut moves its
 * processed count forward. For each source, processed counts the buffers at the front of the queue
 * that have been played, and it stays between 0 and the queue's length.
 */
#include "sound/null/NullSoundDriver.h"

#include <algorithm>

void NullSoundDriver::playOut(unsigned source, int count)
{
    Source* s = find(source);
    if (!s || s->state != SourceState::Playing) return;
    // A source with one attached buffer finishes at once, whatever the count.
    if (s->buffer != 0) {
        s->state = SourceState::Stopped;
        return;
    }
    // With four buffers queued and three processed, a count of 2 is cut from 5 to 4; that equals
    // the queue's length, so the source stops. The played buffers stay queued until unqueueBuffer
    // takes them.
    s->processed = std::min<int>(s->processed + count, static_cast<int>(s->queue.size()));
    if (s->processed == static_cast<int>(s->queue.size())) s->state = SourceState::Stopped;
}

const NullSoundDriver::Source* NullSoundDriver::source(unsigned id) const
{
    // Unlike find, this lookup records no error and works without a current context, so a test can
    // inspect the driver without changing it.
    const auto it = m_sources.find(id);
    return it == m_sources.end() ? nullptr : &it->second;
}

const NullSoundDriver::Buffer* NullSoundDriver::buffer(unsigned id) const
{
    const auto it = m_buffers.find(id);
    return it == m_buffers.end() ? nullptr : &it->second;
}

// Gives -1 for an unknown source and 1, OpenAL's default gain, for one whose gain was not set.
float NullSoundDriver::gain(unsigned source) const
{
    const Source* s = this->source(source);
    if (!s) return -1;
    const auto it = s->floats.find(SourceFloat::Gain);
    return it == s->floats.end() ? 1.0f : it->second;
}

bool NullSoundDriver::openDevice()
{
    m_device = deviceAvailable;
    return m_device;
}

bool NullSoundDriver::createContext()
{
    // Each stage needs the one before it, so a context cannot exist without a device, nor be
    // current without existing.
    m_context = m_device && contextAvailable;
    return m_context;
}

bool NullSoundDriver::makeContextCurrent()
{
    m_current = m_context && contextCanBeMadeCurrent;
    return m_current;
}

void NullSoundDriver::closeDevice()
{
    // m_nextName is not reset, so names given out before the close do not come back to life after
    // a reopen.
    m_device = m_context = m_current = false;
    m_sources.clear();
    m_buffers.clear();
}

unsigned NullSoundDriver::genSource()
{
    // Without a current context no name is made and the caller gets 0. Sources and buffers share
    // one counter starting at 1, so a source and a buffer do not get the same name.
    if (!m_current) return 0;
    m_sources[m_nextName] = Source();
    return m_nextName++;
}

void NullSoundDriver::deleteSource(unsigned source)
{
    if (find(source)) m_sources.erase(source);
}

bool NullSoundDriver::isSource(unsigned source)
{
    // Does not go through find, because asking about an unknown name is no error.
    return m_current && m_sources.count(source) != 0;
}

void NullSoundDriver::play(unsigned source)
{
    Source* s = find(source);
    if (!s) return;
    // Counts every play call on a live source, including restarts and those with nothing to play.
    ++s->plays;
    // a play starts from the first queued buffer; with nothing to play the source stops at once
    s->processed = 0;
    s->state = s->buffer != 0 || !s->queue.empty() ? SourceState::Playing : SourceState::Stopped;
}

void NullSoundDriver::stop(unsigned source)
{
    Source* s = find(source);
    if (!s) return;
    s->state = SourceState::Stopped;
    // Marks the whole queue as played, so that all of it can be unqueued afterwards;
    // StreamSoundSource::stop relies on this.
    s->processed = static_cast<int>(s->queue.size());
}

void NullSoundDriver::setFloat(unsigned source, SourceFloat what, float value)
{
    if (Source* s = find(source)) s->floats[what] = value;
}

void NullSoundDriver::setFlag(unsigned source, SourceFlag what, bool value)
{
    if (Source* s = find(source)) s->flags[what] = value;
}

void NullSoundDriver::setBuffer(unsigned source, unsigned buffer)
{
    Source* s = find(source);
    if (!s) return;
    // Buffer 0 is accepted as a detach; any other name must exist. A refused call leaves the queue
    // and the old buffer as they were.
    if (s->state == SourceState::Playing || s->state == SourceState::Paused ||
        (buffer != 0 && !m_buffers.count(buffer))) {
        fail("Invalid Operation");
        return;
    }
    s->queue.clear();
    s->processed = 0;
    s->buffer = buffer;
}

SoundDriver::SourceState NullSoundDriver::state(unsigned source, SourceState fallback)
{
    const Source* s = find(source);
    return s ? s->state : fallback;
}

int NullSoundDriver::queuedBuffers(unsigned source)
{
    const Source* s = find(source);
    return s ? static_cast<int>(s->queue.size()) : 0;
}

int NullSoundDriver::processedBuffers(unsigned source)
{
    const Source* s = find(source);
    return s ? s->processed : 0;
}

void NullSoundDriver::queueBuffer(unsigned source, unsigned buffer)
{
    Source* s = find(source);
    if (!s) return;
    if (!m_buffers.count(buffer)) {
        fail("Invalid Name");
        return;
    }
    s->queue.push_back(buffer);
}

unsigned NullSoundDriver::unqueueBuffer(unsigned source)
{
    Source* s = find(source);
    if (!s) return 0;
    // Buffers come off oldest first and only once played. As processed is no larger than the
    // queue, a count above 0 means there is a front element.
    if (s->processed == 0) {
        fail("Invalid Value");
        return 0;
    }
    const unsigned buffer = s->queue.front();
    s->queue.pop_front();
    --s->processed;
    return buffer;
}

unsigned NullSoundDriver::genBuffer()
{
    if (!m_current) return 0;
    m_buffers[m_nextName] = Buffer();
    return m_nextName++;
}

void NullSoundDriver::deleteBuffer(unsigned buffer)
{
    if (!m_current) return;
    if (!m_buffers.erase(buffer)) fail("Invalid Name");
}

void NullSoundDriver::bufferData(unsigned buffer, SoundFormat format, const void* data, int size, int rate)
{
    if (!m_current) return;
    const auto it = m_buffers.find(buffer);
    // All checks come before the first write, so a failed call keeps the buffer's old contents.
    if (it == m_buffers.end()) return fail("Invalid Name");
    if (format == SoundFormat::Undetermined) return fail("Invalid Enum");
    if (!bufferDataError.empty()) return fail(bufferDataError);
    it->second.format = format;
    // Copies by length, so zero bytes in the samples are kept and the caller may reuse its block.
    it->second.data.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
    it->second.rate = rate;
}

std::string NullSoundDriver::takeError()
{
    std::string error;
    // The swap hands out the error and clears it in one go, which makes room for fail to keep the
    // next one.
    error.swap(m_error);
    return error;
}

NullSoundDriver::Source* NullSoundDriver::find(unsigned id)
{
    // Without a current context the lookup fails silently; only a wrong name under a current
    // context counts as an error.
    if (!m_current) return nullptr;
    const auto it = m_sources.find(id);
    if (it != m_sources.end()) return &it->second;
    fail("Invalid Name");
    return nullptr;
}

void NullSoundDriver::fail(const std::string& error)
{
    if (m_current && m_error.empty()) m_error = error;
}

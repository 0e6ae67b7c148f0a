/*
 * Copies decoded PCM into a library buffer: the file overload decodes everything into memory and
 * passes it to the raw overload, which uploads it through the driver of g_sounds.
 */
#include "sound/SoundBuffer.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "sound/SoundManager.h"

#include <vector>

SoundBuffer::SoundBuffer() : m_bufferId(g_sounds.driver().genBuffer()) {}

SoundBuffer::~SoundBuffer()
{
    if (m_bufferId != 0) g_sounds.driver().deleteBuffer(m_bufferId);
}

bool SoundBuffer::fillBuffer(const SoundFilePtr& file)
{
    const SoundFormat format = file->getAlFormat();
    if (format == SoundFormat::Undetermined) {
        g_logger.error(stdext::format("unable to determine sample format for '%s'", file->getName()));
        return false;
    }
    std::vector<char> samples(static_cast<std::size_t>(file->getSize()));
    // An empty vector skips the decoder and fails below like a read of 0 or -1. The upload takes
    // the bytes actually read, so a short decode adds no trailing silence.
    const int read = samples.empty() ? 0 : file->read(samples.data(), file->getSize());
    if (read <= 0) {
        g_logger.error(stdext::format("unable to fill audio buffer data for '%s'", file->getName()));
        return false;
    }
    return fillBuffer(format, samples.data(), read, file->getRate());
}

bool SoundBuffer::fillBuffer(SoundFormat format, const void* data, int size, int rate)
{
    SoundDriver& driver = g_sounds.driver();
    driver.bufferData(m_bufferId, format, data, size, rate);
    // bufferData returns nothing, so the error taken right after it is what tells whether the
    // upload worked.
    const std::string error = driver.takeError();
    if (!error.empty()) {
        g_logger.error(stdext::format("unable to fill audio buffer data: %s", error));
        return false;
    }
    return true;
}

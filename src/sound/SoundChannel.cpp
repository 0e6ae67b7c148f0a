/*
 * Decides what a lane plays and when. Direct calls and update both go through play, which keeps
 * the source g_sounds returns as the current one. The manager's poll runs update, which notices
 * that this source has ended and moves the queue on.
 */
#include "sound/SoundChannel.h"

#include "sound/SoundManager.h"

#include <cstdlib>
#include <utility>

SoundSourcePtr SoundChannel::play(const std::string& fileName, float fadeTime, float gain)
{
    if (!g_sounds.isAudioEnabled() || !m_enabled) return nullptr;
    if (m_currentSource) m_currentSource->stop();
    m_currentSource = g_sounds.play(fileName, fadeTime, gain * m_gain);
    return m_currentSource;
}

void SoundChannel::stop(float fadeTime)
{
    m_queue.clear();
    if (!m_currentSource) return;
    if (fadeTime > 0) {
        // it stays current until the fade has stopped it
        m_currentSource->setFading(SoundSource::FadeOut, fadeTime);
    } else {
        m_currentSource->stop();
        m_currentSource = nullptr;
    }
}

void SoundChannel::enqueue(const std::string& fileName, float fadeTime, float gain)
{
    if (gain == 0) gain = 1.0f;
    m_queue.push_back({g_sounds.resolveSoundFile(fileName), fadeTime, gain});
    // Entry i swaps with a random one from 0 to i: index 2 draws 0, 1 or 2 and may stay in place.
    for (std::size_t i = 1; i < m_queue.size(); ++i)
        std::swap(m_queue[i], m_queue[static_cast<std::size_t>(std::rand()) % (i + 1)]);
}

void SoundChannel::setGain(float gain)
{
    if (m_currentSource) m_currentSource->setGain(gain);
    m_gain = gain;
}

void SoundChannel::setEnabled(bool enable)
{
    if (enable == m_enabled) return;
    m_enabled = enable;
    if (enable) {
        update();
    } else if (m_currentSource) {
        // Unlike stop, this keeps the queue, so enabling again goes on with its front entry.
        m_currentSource->stop();
        m_currentSource = nullptr;
    }
}

void SoundChannel::update()
{
    if (m_currentSource && !m_currentSource->isPlaying()) m_currentSource = nullptr;
    if (m_currentSource || m_queue.empty() || !g_sounds.isAudioEnabled() || !m_enabled) return;
    QueueEntry entry = m_queue.front();
    m_queue.pop_front();
    // The entry goes to the back before it plays, so A, B, C becomes B, C, A and a file that fails
    // to start does not block the others.
    m_queue.push_back(entry);
    play(entry.fileName, entry.fadeTime, entry.gain);
}

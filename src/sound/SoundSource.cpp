/*
 * Plays one source of the audio library and works out its linear fade. Setters pass their values
 * to the driver under m_sourceId, and setGain also keeps the gain that setFading later takes as
 * the level to fade from or to. A fade advances only when update is called, which turns the time
 * since its start into a gain.
 */
#include "sound/SoundSource.h"

#include "foundation/Clock.h"
#include "sound/SoundManager.h"

namespace
{
// Fades run on the frame clock, the time line every poll of a frame shares.
float now()
{
    return static_cast<float>(g_clock.millis()) / 1000.0f;
}
} // namespace

SoundSource::SoundSource() : m_sourceId(g_sounds.driver().genSource())
{
    // A virtual call in a constructor runs this class's version; an override in a derived class is
    // not reached.
    setReferenceDistance(128.0f);
}

SoundSource::~SoundSource()
{
    // Sources made with WithoutSource keep the number 0 and own nothing to stop or delete.
    if (m_sourceId != 0) {
        // only this class's own stop: a derived part is gone already
        SoundSource::stop();
        g_sounds.driver().deleteSource(m_sourceId);
    }
}

void SoundSource::play()
{
    g_sounds.driver().play(m_sourceId);
}

void SoundSource::stop()
{
    SoundDriver& driver = g_sounds.driver();
    // The order matters: OpenAL refuses to change the buffer of a playing source or to delete a
    // buffer still attached. Releasing the reference may delete the buffer, so it comes last. A
    // plain source needs setBuffer again before it can replay.
    driver.stop(m_sourceId);
    if (m_buffer) {
        driver.setBuffer(m_sourceId, 0);
        m_buffer = nullptr;
    }
}

bool SoundSource::isBuffering()
{
    SoundDriver& driver = g_sounds.driver();
    // This check must come first: with the fallback Playing, a name the library does not know
    // could count as playing forever.
    if (!driver.isSource(m_sourceId)) return false;
    return driver.state(m_sourceId, SoundDriver::SourceState::Playing) != SoundDriver::SourceState::Stopped;
}

void SoundSource::setLooping(bool looping)
{
    g_sounds.driver().setFlag(m_sourceId, SoundDriver::SourceFlag::Looping, looping);
}

void SoundSource::setRelative(bool relative)
{
    g_sounds.driver().setFlag(m_sourceId, SoundDriver::SourceFlag::Relative, relative);
}

void SoundSource::setReferenceDistance(float distance)
{
    g_sounds.driver().setFloat(m_sourceId, SoundDriver::SourceFloat::ReferenceDistance, distance);
}

void SoundSource::setGain(float gain)
{
    g_sounds.driver().setFloat(m_sourceId, SoundDriver::SourceFloat::Gain, gain);
    // update computes its steps from m_fadeGain, so a gain set during a fade lasts only until the
    // next step.
    m_gain = gain;
}

void SoundSource::setPitch(float pitch)
{
    g_sounds.driver().setFloat(m_sourceId, SoundDriver::SourceFloat::Pitch, pitch);
}

void SoundSource::setPosition(const Point& position)
{
    g_sounds.driver().setVector(m_sourceId, SoundDriver::SourceVector::Position, static_cast<float>(position.x),
                                static_cast<float>(position.y), 0);
}

void SoundSource::setVelocity(const Point& velocity)
{
    g_sounds.driver().setVector(m_sourceId, SoundDriver::SourceVector::Velocity, static_cast<float>(velocity.x),
                                static_cast<float>(velocity.y), 0);
}

void SoundSource::setFading(FadeState state, float fadeTime)
{
    const float time = now();
    if (m_fadeState != NoFade) {
        // the new ramp starts where the running one is, measured by the running one's kind
        const float elapsed = m_fadeTime > 0 ? (time - m_fadeStartTime) / m_fadeTime : 1.0f;
        m_fadeStartTime = m_fadeState == FadeIn ? time - fadeTime * (1 - elapsed) : time - fadeTime * elapsed;
    } else {
        m_fadeStartTime = time;
    }
    m_fadeTime = fadeTime;
    m_fadeState = state;
    // This must happen before setGain(0), which overwrites m_gain. For a new fade-in at gain 0.8,
    // m_fadeGain keeps 0.8 while m_gain becomes 0.
    m_fadeGain = m_gain;
    if (state == FadeIn) setGain(0);
}

void SoundSource::update()
{
    if (m_fadeState == NoFade) return;
    // With a fade time of 0, elapsed has already reached it, so neither division below is run with
    // 0.
    const float elapsed = now() - m_fadeStartTime;
    if (m_fadeState == FadeIn) {
        // the gain stays at the last step of the ramp
        if (elapsed >= m_fadeTime)
            m_fadeState = NoFade;
        else
            setGain(m_fadeGain * elapsed / m_fadeTime);
    } else if (elapsed >= m_fadeTime) {
        // Puts back the gain from before the fade, so a later play does not start at the last
        // faint step. stop is virtual, so a derived source ends in its own way.
        setGain(m_fadeGain);
        stop();
        m_fadeState = NoFade;
    } else {
        // A fade-out of 2 seconds from 0.8 stands at 0.8 * 1.5 / 2 = 0.6 after half a second.
        setGain(m_fadeGain * (m_fadeTime - elapsed) / m_fadeTime);
    }
}

void SoundSource::setBuffer(const SoundBufferPtr& buffer)
{
    // The buffer must not be null. The new one is attached before the assignment releases the old
    // one, which may delete it.
    g_sounds.driver().setBuffer(m_sourceId, buffer->getBufferId());
    m_buffer = buffer;
}

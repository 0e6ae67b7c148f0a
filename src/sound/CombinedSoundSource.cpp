/*
 * Lets a group of sounds be handled as one source. Commands are passed through forEach to the
 * sources in m_sources, and the two state queries are true as soon as one source says so. No
 * setting is stored here, so each source keeps its own state.
 */
#include "sound/CombinedSoundSource.h"

#include <algorithm>

// Copies the pointers, not the sounds: later changes to the caller's vector have no effect here.
// The pointers must not be null, as the queries use them untested.
CombinedSoundSource::CombinedSoundSource(const std::vector<SoundSourcePtr>& sources)
    : SoundSource(WithoutSource{}), m_sources(sources)
{
}

void CombinedSoundSource::play()
{
    forEach([](SoundSource& s) { s.play(); });
}

void CombinedSoundSource::stop()
{
    forEach([](SoundSource& s) { s.stop(); });
}

bool CombinedSoundSource::isBuffering()
{
    return std::any_of(m_sources.begin(), m_sources.end(), [](const SoundSourcePtr& s) { return s->isBuffering(); });
}

// With three sources of which two have ended, the group still counts as playing; an empty group
// does not.
bool CombinedSoundSource::isPlaying()
{
    return std::any_of(m_sources.begin(), m_sources.end(), [](const SoundSourcePtr& s) { return s->isPlaying(); });
}

void CombinedSoundSource::setLooping(bool looping)
{
    forEach([looping](SoundSource& s) { s.setLooping(looping); });
}

void CombinedSoundSource::setRelative(bool relative)
{
    forEach([relative](SoundSource& s) { s.setRelative(relative); });
}

void CombinedSoundSource::setReferenceDistance(float distance)
{
    forEach([distance](SoundSource& s) { s.setReferenceDistance(distance); });
}

// The gain is passed on as given, not divided among the sources.
void CombinedSoundSource::setGain(float gain)
{
    forEach([gain](SoundSource& s) { s.setGain(gain); });
}

void CombinedSoundSource::setPitch(float pitch)
{
    forEach([pitch](SoundSource& s) { s.setPitch(pitch); });
}

void CombinedSoundSource::setPosition(const Point& position)
{
    forEach([&position](SoundSource& s) { s.setPosition(position); });
}

void CombinedSoundSource::setVelocity(const Point& velocity)
{
    forEach([&velocity](SoundSource& s) { s.setVelocity(velocity); });
}

void CombinedSoundSource::setFading(FadeState state, float fadeTime)
{
    forEach([state, fadeTime](SoundSource& s) { s.setFading(state, fadeTime); });
}

void CombinedSoundSource::update()
{
    forEach([](SoundSource& s) { s.update(); });
}

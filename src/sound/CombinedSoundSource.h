#pragma once

#include "sound/SoundSource.h"

#include <vector>

// Several sources that act as one: every operation goes to each of them. It owns no source of
// the audio library itself.
class CombinedSoundSource : public SoundSource
{
public:
    explicit CombinedSoundSource(const std::vector<SoundSourcePtr>& sources);

    void play() override;
    void stop() override;
    // while any of them is
    bool isBuffering() override;
    bool isPlaying() override;

    void setLooping(bool looping) override;
    void setRelative(bool relative) override;
    void setReferenceDistance(float distance) override;
    void setGain(float gain) override;
    void setPitch(float pitch) override;
    void setPosition(const Point& position) override;
    void setVelocity(const Point& velocity) override;
    void setFading(FadeState state, float fadeTime) override;
    void update() override;

    const std::vector<SoundSourcePtr>& getSources() const { return m_sources; }

private:
    template <typename F> void forEach(F operation)
    {
        for (const SoundSourcePtr& source : m_sources)
            operation(*source);
    }

    std::vector<SoundSourcePtr> m_sources;
};

using CombinedSoundSourcePtr = stdext::shared_object_ptr<CombinedSoundSource>;

#pragma once

#include "foundation/LuaObject.h"
#include "foundation/Point.h"
#include "sound/SoundBuffer.h"

#include <string>

// One sound being played: a source of the audio library with a gain and a linear fade. A plain
// source plays one preloaded buffer; the streamed and combined sources derive from it.
class SoundSource : public LuaObject
{
public:
    enum FadeState { NoFade, FadeIn, FadeOut };

    SoundSource();
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;
    ~SoundSource() override;

    virtual void play();
    virtual void stop();
    // true unless the library reports the source stopped; a source without a valid name (no
    // context) is never buffering, so the manager lets it go
    virtual bool isBuffering();
    virtual bool isPlaying() { return isBuffering(); }

    virtual void setLooping(bool looping);
    virtual void setRelative(bool relative);
    virtual void setReferenceDistance(float distance);
    virtual void setGain(float gain);
    virtual void setPitch(float pitch);
    virtual void setPosition(const Point& position);
    virtual void setVelocity(const Point& velocity);
    // Starts a fade, or turns the running one around from the gain it has reached.
    virtual void setFading(FadeState state, float fadeTime);
    // advances the fade; the manager calls it at each of its polls
    virtual void update();

    void setBuffer(const SoundBufferPtr& buffer);
    void setName(const std::string& name) { m_name = name; }
    std::string getName() const { return m_name; }
    float getGain() const { return m_gain; }
    FadeState getFadeState() const { return m_fadeState; }
    float getFadeStartTime() const { return m_fadeStartTime; }
    unsigned getSourceId() const { return m_sourceId; }
    SoundBufferPtr getBuffer() const { return m_buffer; }

protected:
    // for sources that play through others and own no source of the library
    struct WithoutSource {
    };
    explicit SoundSource(WithoutSource) {}

    unsigned m_sourceId = 0;

private:
    std::string m_name;
    SoundBufferPtr m_buffer;
    FadeState m_fadeState = NoFade;
    float m_fadeStartTime = 0;
    float m_fadeTime = 0;
    float m_fadeGain = 0;
    float m_gain = 1.0f;
};

using SoundSourcePtr = stdext::shared_object_ptr<SoundSource>;

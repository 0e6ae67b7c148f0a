#pragma once

#include "foundation/LuaObject.h"
#include "sound/SoundSource.h"

#include <deque>
#include <string>

// A numbered lane that plays one sound at a time with a gain of its own, directly or from its
// queue, which it plays as an endless shuffled playlist.
class SoundChannel : public LuaObject
{
public:
    explicit SoundChannel(int id) : m_id(id) {}

    // stops the current sound at once and plays the file at gain times the channel gain;
    // null while audio or the channel is off
    SoundSourcePtr play(const std::string& fileName, float fadeTime, float gain);
    // empties the queue; the current sound fades out over fadeTime, or stops at once
    void stop(float fadeTime);
    // adds the file and shuffles the whole queue; the next idle update plays the front entry
    void enqueue(const std::string& fileName, float fadeTime, float gain);
    void enable() { setEnabled(true); }
    void disable() { setEnabled(false); }
    // sets the current sound's gain to the given value itself, then the channel's
    void setGain(float gain);
    float getGain() const { return m_gain; }
    void setEnabled(bool enable);
    bool isEnabled() const { return m_enabled; }
    int getId() const { return m_id; }

    // the manager's poll: notices the end of the current sound and starts the next queued one
    void update();

    struct QueueEntry {
        std::string fileName;
        float fadeTime;
        float gain;
    };
    const std::deque<QueueEntry>& getQueue() const { return m_queue; }
    SoundSourcePtr getCurrentSource() const { return m_currentSource; }

private:
    int m_id;
    float m_gain = 1.0f;
    bool m_enabled = true;
    SoundSourcePtr m_currentSource;
    std::deque<QueueEntry> m_queue;
};

using SoundChannelPtr = stdext::shared_object_ptr<SoundChannel>;

#pragma once

#include "sound/SoundDriver.h"

#include <deque>
#include <map>
#include <string>

// A sound driver without sound for headless tests: it keeps sources, queues and buffers as the
// audio library would, while the test decides when queued buffers have played.
class NullSoundDriver : public SoundDriver
{
public:
    struct Source {
        SourceState state = SourceState::Initial;
        std::map<SourceFloat, float> floats;
        std::map<SourceFlag, bool> flags;
        unsigned buffer = 0;
        std::deque<unsigned> queue;
        int processed = 0;
        int plays = 0;
    };
    struct Buffer {
        SoundFormat format = SoundFormat::Undetermined;
        std::string data;
        int rate = 0;
    };

    // what the device does when asked
    bool deviceAvailable = true;
    bool contextAvailable = true;
    bool contextCanBeMadeCurrent = true;
    // when set, every bufferData fails with this error
    std::string bufferDataError;

    // The playing source has played count more of its queued buffers, or its one buffer; once
    // nothing is left to play it stops.
    void playOut(unsigned source, int count = 1);

    // null when no such name lives
    const Source* source(unsigned id) const;
    const Buffer* buffer(unsigned id) const;
    std::size_t sourceCount() const { return m_sources.size(); }
    std::size_t bufferCount() const { return m_buffers.size(); }
    float gain(unsigned source) const;

    bool openDevice() override;
    bool createContext() override;
    bool makeContextCurrent() override;
    void processContext() override {}
    void closeDevice() override;
    bool hasDevice() const override { return m_device; }
    bool hasContext() const override { return m_context; }
    std::string deviceError() override { return "Invalid Device"; }

    unsigned genSource() override;
    void deleteSource(unsigned source) override;
    bool isSource(unsigned source) override;
    void play(unsigned source) override;
    void stop(unsigned source) override;
    void setFloat(unsigned source, SourceFloat what, float value) override;
    void setFlag(unsigned source, SourceFlag what, bool value) override;
    void setVector(unsigned, SourceVector, float, float, float) override {}
    void setBuffer(unsigned source, unsigned buffer) override;
    SourceState state(unsigned source, SourceState fallback) override;
    int queuedBuffers(unsigned source) override;
    int processedBuffers(unsigned source) override;
    void queueBuffer(unsigned source, unsigned buffer) override;
    unsigned unqueueBuffer(unsigned source) override;

    unsigned genBuffer() override;
    void deleteBuffer(unsigned buffer) override;
    void bufferData(unsigned buffer, SoundFormat format, const void* data, int size, int rate) override;

    std::string takeError() override;

private:
    // the source of a call, null (and an error) for a name that does not live
    Source* find(unsigned id);
    // like the library, only the first error since the last take is kept
    void fail(const std::string& error);

    bool m_device = false;
    bool m_context = false;
    bool m_current = false;
    unsigned m_nextName = 1;
    std::map<unsigned, Source> m_sources;
    std::map<unsigned, Buffer> m_buffers;
    std::string m_error;
};

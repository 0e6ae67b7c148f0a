#pragma once

#include <memory>
#include <string>

// The PCM layouts a buffer can hold.
enum class SoundFormat { Undetermined, Mono8, Mono16, Stereo8, Stereo16 };

// What the sound classes ask of the audio library: one device with one context, sources and
// buffers named by numbers (0 is no name). The manager owns the one driver in use; the OpenAL
// driver is the program's, the null driver a scripted stand-in for tests.
class SoundDriver
{
public:
    enum class SourceState { Initial, Playing, Paused, Stopped };
    enum class SourceFloat { Gain, Pitch, ReferenceDistance };
    enum class SourceFlag { Looping, Relative };
    enum class SourceVector { Position, Velocity };

    virtual ~SoundDriver() = default;

    // the default device and its context
    virtual bool openDevice() = 0;
    virtual bool createContext() = 0;
    virtual bool makeContextCurrent() = 0;
    virtual void processContext() = 0;
    // clears the current context, destroys the context and closes the device, as far as they exist
    virtual void closeDevice() = 0;
    virtual bool hasDevice() const = 0;
    virtual bool hasContext() const = 0;
    // the device's last error as text
    virtual std::string deviceError() = 0;

    virtual unsigned genSource() = 0;
    virtual void deleteSource(unsigned source) = 0;
    // whether the number names a source of the current context
    virtual bool isSource(unsigned source) = 0;
    virtual void play(unsigned source) = 0;
    virtual void stop(unsigned source) = 0;
    virtual void setFloat(unsigned source, SourceFloat what, float value) = 0;
    virtual void setFlag(unsigned source, SourceFlag what, bool value) = 0;
    virtual void setVector(unsigned source, SourceVector what, float x, float y, float z) = 0;
    // the one buffer a source plays; 0 detaches it
    virtual void setBuffer(unsigned source, unsigned buffer) = 0;
    // the state, or fallback when the library does not tell
    virtual SourceState state(unsigned source, SourceState fallback) = 0;
    // 0 when the library does not tell
    virtual int queuedBuffers(unsigned source) = 0;
    virtual int processedBuffers(unsigned source) = 0;
    virtual void queueBuffer(unsigned source, unsigned buffer) = 0;
    // takes the oldest processed buffer off the queue and returns its name (0 when none came off)
    virtual unsigned unqueueBuffer(unsigned source) = 0;

    virtual unsigned genBuffer() = 0;
    virtual void deleteBuffer(unsigned buffer) = 0;
    virtual void bufferData(unsigned buffer, SoundFormat format, const void* data, int size, int rate) = 0;

    // the error recorded since the last call, as text; empty when there was none
    virtual std::string takeError() = 0;
};

using SoundDriverPtr = std::unique_ptr<SoundDriver>;

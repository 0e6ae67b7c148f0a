/*
 * Translates the driver interface into OpenAL calls, one source or buffer name at a time. The
 * device is opened first, then its context is created and made current; the source and buffer
 * calls act on whichever context is current. Those calls report no failure themselves: OpenAL
 * records the error until takeError fetches it, so a caller asks right after the call it wants to
 * check. Queries fall back to a given value, and a name that could not be made is 0.
 */
#include "sound/al/AlSoundDriver.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace
{
// An undetermined format becomes AL_NONE, which alBufferData rejects, so the failure shows up in
// takeError. Without a default label the compiler can warn when a new format is not handled.
ALenum alFormat(SoundFormat format)
{
    switch (format) {
    case SoundFormat::Mono8:
        return AL_FORMAT_MONO8;
    case SoundFormat::Mono16:
        return AL_FORMAT_MONO16;
    case SoundFormat::Stereo8:
        return AL_FORMAT_STEREO8;
    case SoundFormat::Stereo16:
        return AL_FORMAT_STEREO16;
    case SoundFormat::Undetermined:
        break;
    }
    return AL_NONE;
}

ALenum alParameter(SoundDriver::SourceFloat what)
{
    switch (what) {
    case SoundDriver::SourceFloat::Gain:
        return AL_GAIN;
    case SoundDriver::SourceFloat::Pitch:
        return AL_PITCH;
    case SoundDriver::SourceFloat::ReferenceDistance:
        break;
    }
    return AL_REFERENCE_DISTANCE;
}

// alGetSourcei leaves the value untouched when it fails, so presetting it makes the fallback the
// result for an invalid source.
int sourceInt(unsigned source, ALenum what, int fallback)
{
    ALint value = fallback;
    alGetSourcei(source, what, &value);
    return value;
}
} // namespace

AlSoundDriver::~AlSoundDriver()
{
    closeDevice();
}

bool AlSoundDriver::openDevice()
{
    m_device = alcOpenDevice(nullptr);
    return m_device != nullptr;
}

bool AlSoundDriver::createContext()
{
    m_context = alcCreateContext(m_device, nullptr);
    return m_context != nullptr;
}

bool AlSoundDriver::makeContextCurrent()
{
    return alcMakeContextCurrent(m_context) == ALC_TRUE;
}

void AlSoundDriver::processContext()
{
    alcProcessContext(m_context);
}

void AlSoundDriver::closeDevice()
{
    // The order matters: a context must not be current when it is destroyed, and the device has to
    // outlive its context. Clearing both pointers lets the destructor call this again after an
    // explicit close.
    alcMakeContextCurrent(nullptr);
    if (m_context) alcDestroyContext(m_context);
    if (m_device) alcCloseDevice(m_device);
    m_context = nullptr;
    m_device = nullptr;
}

std::string AlSoundDriver::deviceError()
{
    // alcGetError also accepts a null device, so the reason for a failed open can be read. Reading
    // clears the error, so a second call no longer reports it.
    const ALCchar* text = alcGetString(m_device, alcGetError(m_device));
    return text ? text : "";
}

unsigned AlSoundDriver::genSource()
{
    // A failed alGenSources writes nothing, so the caller gets 0, which isSource rejects.
    ALuint source = 0;
    alGenSources(1, &source);
    return source;
}

void AlSoundDriver::deleteSource(unsigned source)
{
    alDeleteSources(1, &source);
}

bool AlSoundDriver::isSource(unsigned source)
{
    return source != 0 && alIsSource(source) == AL_TRUE;
}

void AlSoundDriver::play(unsigned source)
{
    alSourcePlay(source);
}

void AlSoundDriver::stop(unsigned source)
{
    alSourceStop(source);
}

void AlSoundDriver::setFloat(unsigned source, SourceFloat what, float value)
{
    alSourcef(source, alParameter(what), value);
}

void AlSoundDriver::setFlag(unsigned source, SourceFlag what, bool value)
{
    // Any flag other than Looping ends up as AL_SOURCE_RELATIVE; a new flag needs its own case
    // here.
    alSourcei(source, what == SourceFlag::Looping ? AL_LOOPING : AL_SOURCE_RELATIVE, value ? AL_TRUE : AL_FALSE);
}

void AlSoundDriver::setVector(unsigned source, SourceVector what, float x, float y, float z)
{
    alSource3f(source, what == SourceVector::Position ? AL_POSITION : AL_VELOCITY, x, y, z);
}

void AlSoundDriver::setBuffer(unsigned source, unsigned buffer)
{
    // Buffer 0 detaches the current buffer and empties the queue. OpenAL refuses the change while
    // the source is playing or paused.
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
}

SoundDriver::SourceState AlSoundDriver::state(unsigned source, SourceState fallback)
{
    // AL_NONE matches none of the states below, so a failed query reaches the default label and
    // gives the caller's fallback.
    switch (sourceInt(source, AL_SOURCE_STATE, AL_NONE)) {
    case AL_INITIAL:
        return SourceState::Initial;
    case AL_PLAYING:
        return SourceState::Playing;
    case AL_PAUSED:
        return SourceState::Paused;
    case AL_STOPPED:
        return SourceState::Stopped;
    default:
        return fallback;
    }
}

int AlSoundDriver::queuedBuffers(unsigned source)
{
    return sourceInt(source, AL_BUFFERS_QUEUED, 0);
}

int AlSoundDriver::processedBuffers(unsigned source)
{
    // Played buffers stay in the queue, and in the count of queuedBuffers, until they are
    // unqueued.
    return sourceInt(source, AL_BUFFERS_PROCESSED, 0);
}

void AlSoundDriver::queueBuffer(unsigned source, unsigned buffer)
{
    alSourceQueueBuffers(source, 1, &buffer);
}

unsigned AlSoundDriver::unqueueBuffer(unsigned source)
{
    // Stays 0 when the call fails, for instance because no buffer has been played yet.
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source, 1, &buffer);
    return buffer;
}

unsigned AlSoundDriver::genBuffer()
{
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    return buffer;
}

void AlSoundDriver::deleteBuffer(unsigned buffer)
{
    alDeleteBuffers(1, &buffer);
}

void AlSoundDriver::bufferData(unsigned buffer, SoundFormat format, const void* data, int size, int rate)
{
    // OpenAL copies the data before it returns, so the caller may reuse its block at once.
    alBufferData(buffer, alFormat(format), data, size, rate);
}

std::string AlSoundDriver::takeError()
{
    // without a context the library keeps no error and names none
    if (!alcGetCurrentContext()) return "no current audio context";
    // Reading also resets the error, so the next call starts with a clear state.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return {};
    const ALchar* text = alGetString(error);
    return text ? text : "unknown error";
}

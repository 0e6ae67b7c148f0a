/*
 * Declares the driver that owns the OpenAL device and context as two raw pointers. openDevice,
 * createContext and makeContextCurrent have to succeed in that order before sources and buffers
 * can be made. closeDevice undoes them and the destructor calls it, so the owner need not close
 * first.
 */
#pragma once

#include "sound/SoundDriver.h"

// OpenAL's handle types, named as its header names them, so that header stays out of here.
struct ALCdevice_struct;
struct ALCcontext_struct;

// The sound driver over OpenAL Soft: the default device, one context, and the calls as they are.
class AlSoundDriver : public SoundDriver
{
public:
    AlSoundDriver() = default;
    // A copy would hold the same device and context and close them a second time.
    AlSoundDriver(const AlSoundDriver&) = delete;
    AlSoundDriver& operator=(const AlSoundDriver&) = delete;
    ~AlSoundDriver() override;

    bool openDevice() override;
    bool createContext() override;
    bool makeContextCurrent() override;
    void processContext() override;
    void closeDevice() override;
    // Tells only that a device was opened and not yet closed, not that it still works.
    bool hasDevice() const override { return m_device != nullptr; }
    bool hasContext() const override { return m_context != nullptr; }
    std::string deviceError() override;

    unsigned genSource() override;
    void deleteSource(unsigned source) override;
    bool isSource(unsigned source) override;
    void play(unsigned source) override;
    void stop(unsigned source) override;
    void setFloat(unsigned source, SourceFloat what, float value) override;
    void setFlag(unsigned source, SourceFlag what, bool value) override;
    void setVector(unsigned source, SourceVector what, float x, float y, float z) override;
    void setBuffer(unsigned source, unsigned buffer) override;
    // fallback is returned when the source cannot be queried or its state is unknown.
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
    // Both are owned here and null while closed; closeDevice releases them and sets them back to
    // null.
    ALCdevice_struct* m_device = nullptr;
    ALCcontext_struct* m_context = nullptr;
};

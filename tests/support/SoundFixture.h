#pragma once

#include "foundation/AsyncDispatcher.h"
#include "foundation/Clock.h"
#include "sound/SoundManager.h"
#include "sound/null/NullSoundDriver.h"
#include "support/LogCapture.h"
#include "support/ScratchResources.h"
#include "tools/OggFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

// The sound manager over the scripted null driver, a search path of generated sound files, the
// loading worker, a driven frame clock and the log lines of the test.
class SoundFixture : public ScratchResources
{
protected:
    SoundFixture() : ScratchResources(Searched) {}

    void SetUp() override
    {
        ScratchResources::SetUp();
        m_log.emplace();
        setTime(10000);
        g_asyncDispatcher.init();
        g_sounds.init(makeDriver());
    }

    void TearDown() override
    {
        // the application's order: the worker stops before the sound does
        g_asyncDispatcher.terminate();
        g_sounds.terminate();
        m_log.reset();
        ScratchResources::TearDown();
    }

    // what the device can do, before the manager opens it
    virtual void configureDriver(NullSoundDriver&) {}
    // the null driver; tests of the real output give OpenAL's
    virtual SoundDriverPtr makeDriver()
    {
        auto driver = std::make_unique<NullSoundDriver>();
        m_driver = driver.get();
        configureDriver(*m_driver);
        return driver;
    }

    // writes a file below the search path and returns its absolute name there
    std::string addFile(const std::string& name, const std::string& bytes)
    {
        dir.write(name, bytes);
        return "/" + name;
    }
    std::string addTone(const std::string& name, int channels, int rate, long frames)
    {
        oggfixture::Tone tone;
        tone.channels = channels;
        tone.rate = rate;
        tone.frames = frames;
        return addFile(name, oggfixture::tone(tone));
    }

    void setTime(int64 millis) { g_clock.update(millis * 1000); }
    void advance(int64 millis) { setTime(g_clock.millis() + millis); }
    // one poll a poll interval after the last
    void pollLater(int64 millis = SoundManager::PollInterval)
    {
        advance(millis);
        g_sounds.poll();
    }
    // the files being loaded have arrived and a poll has handed them over
    void settleLoads()
    {
        g_sounds.waitPendingLoads();
        pollLater();
    }

    NullSoundDriver& driver()
    {
        if (!m_driver) throw std::runtime_error("the test runs over another driver");
        return *m_driver;
    }
    const NullSoundDriver::Source& alSource(const SoundSourcePtr& source)
    {
        const NullSoundDriver::Source* s = driver().source(source->getSourceId());
        if (!s) throw std::runtime_error("the source has no name in the driver");
        return *s;
    }
    LogCapture& log() { return *m_log; }

private:
    NullSoundDriver* m_driver = nullptr;
    std::optional<LogCapture> m_log;
};

/*
 * Starts sounds, holds them while they play and drives them from poll. play resolves the name and
 * gets either a source over a cached buffer or a stream whose file is opened on the worker. poll
 * attaches files that have arrived, advances fades, drops ended sources and then lets the channels
 * start their next entries. Sources and buffers reach the device through the driver held here, so
 * one must be installed before any is made, and terminate lets go of them before it closes the
 * device.
 */
#include "sound/SoundManager.h"

#include "foundation/AsyncDispatcher.h"
#include "foundation/Clock.h"
#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"

#include <algorithm>

SoundManager g_sounds;

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() = default;

void SoundManager::setDriver(SoundDriverPtr driver)
{
    m_driver = std::move(driver);
}

SoundDriver& SoundManager::driver()
{
    if (!m_driver) throw stdext::exception("no sound driver was installed");
    return *m_driver;
}

void SoundManager::init(SoundDriverPtr driver)
{
    setDriver(std::move(driver));
    init();
}

void SoundManager::init()
{
    SoundDriver& device = driver();
    // This is only the switch: isAudioEnabled also asks for a device and a context, so it stays
    // false after either early return below.
    m_audioEnabled = true;
    m_lastRun = 0;
    if (!device.openDevice()) {
        g_logger.error("unable to open audio device");
        return;
    }
    if (!device.createContext()) {
        g_logger.error(stdext::format("unable to create audio context: %s", device.deviceError()));
        return;
    }
    if (!device.makeContextCurrent())
        g_logger.error(stdext::format("unable to make context current: %s", device.deviceError()));
}

void SoundManager::terminate()
{
    ensureContext();
    // A future that is not ready has no value yet, so without this wait takeLoadedFile would leave
    // an unfinished file behind.
    waitPendingLoads();
    // files that did arrive go here, on the main thread
    for (const auto& [source, future] : m_pendingLoads)
        takeLoadedFile(future);
    m_pendingLoads.clear();
    m_sources.clear();
    m_buffers.clear();
    m_channels.clear();
    m_audioEnabled = false;
    // Closing comes last because the destructors of sources and buffers still call the driver to
    // delete their names.
    if (m_driver) m_driver->closeDevice();
}

void SoundManager::waitPendingLoads()
{
    for (const auto& [source, future] : m_pendingLoads)
        future.wait();
}

SoundFilePtr SoundManager::takeLoadedFile(const LoadFuture& future)
{
    // a dropped task leaves a broken promise: no file
    if (!future.has_value()) return nullptr;
    const std::shared_ptr<LoadedFile>& loaded = future.get();
    if (!loaded) return nullptr;
    // The move empties the pointer inside the shared state, so whichever thread drops that state
    // last touches no reference count of the file. A second call for the same future returns null.
    SoundFilePtr file = std::move(loaded->file);
    return file;
}

void SoundManager::poll()
{
    const int64 now = g_clock.millis();
    // After a run at 1000 ms, a call at 1050 returns and one at 1100 works. The next interval
    // counts from now, so a long gap leads to one run, not several.
    if (now - m_lastRun < PollInterval) return;
    m_lastRun = now;

    ensureContext();

    // Files are attached before the sources are updated below, so a stream has its file by the
    // time this same poll updates it. The entry goes whether the load succeeded or failed.
    std::erase_if(m_pendingLoads, [](const auto& entry) {
        const auto& [source, future] = entry;
        if (!future.is_ready()) return false;
        if (SoundFilePtr file = takeLoadedFile(future))
            source->attachFile(file);
        else
            source->stop();
        return true;
    });

    // update runs before the check, so a plain source whose fade-out ends in this poll is stopped
    // and dropped at once.
    std::erase_if(m_sources, [](const SoundSourcePtr& source) {
        source->update();
        return !source->isPlaying();
    });

    // Channels come after the sweep: they may call play, which appends to m_sources and must not
    // do so while erase_if walks it. They also see sounds that ended in this poll.
    for (const auto& [id, channel] : m_channels)
        channel->update();

    if (hasContext()) m_driver->processContext();
}

SoundSourcePtr SoundManager::createSoundSource(const std::string& name)
{
    try {
        const auto cached = m_buffers.find(name);
        if (cached != m_buffers.end()) {
            SoundSourcePtr source(new SoundSource);
            // Sources playing the same preloaded sound share one buffer, kept alive by its
            // reference count.
            source->setBuffer(cached->second);
            return source;
        }
        StreamSoundSourcePtr source(new StreamSoundSource);
        // the worker gets the resolved name: it never asks which script runs
        LoadFuture future = g_asyncDispatcher.schedule([name]() -> std::shared_ptr<LoadedFile> {
            auto loaded = std::make_shared<LoadedFile>();
            try {
                loaded->file = SoundFile::loadSoundFile(name);
            } catch (const std::exception& e) {
                // The exception ends here, so the future still delivers a LoadedFile, with a null
                // file that poll takes as a failed load.
                g_logger.error(e.what());
            }
            return loaded;
        });
        // The pair keeps the stream alive until its load is done, even if the caller drops the
        // source.
        m_pendingLoads.emplace_back(source, std::move(future));
        return source;
    } catch (const std::exception& e) {
        g_logger.error(stdext::format("failed to load sound source: '%s'", e.what()));
        return nullptr;
    }
}

std::string SoundManager::resolveSoundFile(const std::string& fileName)
{
    // The result is also the key of m_buffers, so preload and play must both resolve a name here
    // to meet at the same entry.
    return g_resources.resolvePath(g_resources.guessFilePath(fileName, "ogg"));
}

bool SoundManager::hasContext() const
{
    return m_driver && m_driver->hasContext();
}

void SoundManager::ensureContext()
{
    if (hasContext()) m_driver->makeContextCurrent();
}

SoundSourcePtr SoundManager::play(const std::string& fileName, float fadeTime, float gain)
{
    if (!m_audioEnabled) return nullptr;
    ensureContext();
    if (gain == 0) gain = 1.0f;

    const std::string name = resolveSoundFile(fileName);
    SoundSourcePtr source = createSoundSource(name);
    if (!source) {
        g_logger.error(stdext::format("unable to play '%s'", name));
        return nullptr;
    }
    source->setName(name);
    source->setRelative(true);
    // The gain must precede the fade: setFading takes the current gain as its target and then sets
    // it to 0. Starting playback last lets a fade-in begin silent.
    source->setGain(gain);
    if (fadeTime > 0) source->setFading(SoundSource::FadeIn, fadeTime);
    source->play();
    m_sources.push_back(source);
    return source;
}

void SoundManager::preload(const std::string& fileName)
{
    const std::string name = resolveSoundFile(fileName);
    if (m_buffers.count(name)) return;
    ensureContext();

    const SoundFilePtr file = SoundFile::loadSoundFile(name);
    // The limit is on decoded bytes: mono 16-bit sound at 44100 Hz takes 88200 bytes a second, so
    // about 1.1 seconds fit. A longer sound is not cached and streams when played.
    if (!file || file->getSize() <= 0 || file->getSize() > MaxPreloadSize) return;
    SoundBufferPtr buffer(new SoundBuffer);
    if (buffer->fillBuffer(file)) m_buffers[name] = buffer;
}

SoundChannelPtr SoundManager::getChannel(int id)
{
    ensureContext();
    // The first use of an id creates a null entry, and the reference lets the next line fill it in
    // place.
    SoundChannelPtr& channel = m_channels[id];
    if (!channel) channel = SoundChannelPtr(new SoundChannel(id));
    return channel;
}

void SoundManager::stopAll()
{
    ensureContext();
    for (const SoundSourcePtr& source : m_sources)
        source->stop();
    // Stopping the sources alone would let the next poll start queued entries; stop(0) empties
    // each queue too.
    for (const auto& [id, channel] : m_channels)
        channel->stop(0);
}

void SoundManager::setAudioEnabled(bool enabled)
{
    if (enabled == m_audioEnabled) return;
    m_audioEnabled = enabled;
    if (enabled) return;
    ensureContext();
    // Channel queues stay as they are, so their playlists go on after audio is enabled again; the
    // sources stopped here do not resume.
    for (const SoundSourcePtr& source : m_sources)
        source->stop();
}

bool SoundManager::isAudioEnabled() const
{
    return m_driver && m_driver->hasDevice() && m_driver->hasContext() && m_audioEnabled;
}

#pragma once

#include "foundation/stdext/types.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundChannel.h"
#include "sound/SoundDriver.h"
#include "sound/SoundFile.h"
#include "sound/SoundSource.h"
#include "sound/StreamSoundSource.h"

#include <boost/thread/future.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The sound output: the device, the cache of preloaded sounds, the sources it started, the
// streams whose files still load on the worker, and the channels. Main thread only; the
// application calls init at start-up, poll every frame and terminate at shut-down.
class SoundManager
{
public:
    enum { PollInterval = 100, MaxPreloadSize = 100000 };

    SoundManager();
    ~SoundManager();

    // The driver in use from now on: the program installs its own at start-up, before init; a
    // test installs the one it needs. No source of the one before may live.
    void setDriver(SoundDriverPtr driver);
    // opens the installed driver's device (throws without one); a missing device is logged and
    // the program goes on silently
    void init();
    // installs the driver, then opens it
    void init(SoundDriverPtr driver);
    void terminate();
    // does its work at most every 100 ms of the frame clock
    void poll();

    // a preloaded buffer as a plain source, else a stream whose file starts loading now
    SoundSourcePtr createSoundSource(const std::string& name);
    // ".ogg" added when missing, then resolved against the running script
    std::string resolveSoundFile(const std::string& fileName);
    void ensureContext();
    // blocks until every file being loaded has arrived or failed
    void waitPendingLoads();

    SoundSourcePtr play(const std::string& fileName, float fadeTime, float gain);
    // decodes a short sound whole for later plays; what loading throws reaches the caller
    void preload(const std::string& fileName);
    SoundChannelPtr getChannel(int id);
    void stopAll();
    void enableAudio() { setAudioEnabled(true); }
    void disableAudio() { setAudioEnabled(false); }
    void setAudioEnabled(bool enabled);
    bool isAudioEnabled() const;

    // the installed driver; throws without one
    SoundDriver& driver();
    const std::vector<SoundSourcePtr>& getSources() const { return m_sources; }
    std::size_t getPendingLoadCount() const { return m_pendingLoads.size(); }
    bool isPreloaded(const std::string& resolvedName) const { return m_buffers.count(resolvedName) != 0; }

    // What a loading task hands over. The file's reference count is not atomic, so the main
    // thread moves the file out and the worker never touches it again.
    struct LoadedFile {
        SoundFilePtr file;
    };
    using LoadFuture = boost::shared_future<std::shared_ptr<LoadedFile>>;

private:
    // the file of a finished load, taken on the main thread; null when the load failed
    static SoundFilePtr takeLoadedFile(const LoadFuture& future);
    // false, too, while no driver is installed
    bool hasContext() const;

    SoundDriverPtr m_driver;
    // in the order the loads started
    std::vector<std::pair<StreamSoundSourcePtr, LoadFuture>> m_pendingLoads;
    std::unordered_map<std::string, SoundBufferPtr> m_buffers;
    std::vector<SoundSourcePtr> m_sources;
    std::unordered_map<int, SoundChannelPtr> m_channels;
    bool m_audioEnabled = true;
    int64 m_lastRun = 0;
};

extern SoundManager g_sounds;

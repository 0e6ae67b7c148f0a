/*
 * Checks the sound manager as a whole: opening a driver, choosing between preloaded sounds and
 * streams, polling, channels and shutting down. A play puts a source in the manager's list, and a
 * preloaded sound starts at once while a stream waits for its file to be loaded in the background.
 * A later poll drops sources that have ended. The null driver records what each source was told to
 * do, and the tests decide when time passes or loads arrive.
 */
#include "sound/SoundManager.h"
#include "support/CaseNames.h"
#include "support/SoundFixture.h"

#include "script/LuaInterface.h"
#include "support/ThrownBy.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using State = NullSoundDriver::SourceState;

class SoundManagerTest : public SoundFixture
{
protected:
    // The kind of source is not visible in its interface, so the cast is what tells a stream from
    // a plain source.
    bool isStream(const SoundSourcePtr& source) { return dynamic_cast<StreamSoundSource*>(source.get()) != nullptr; }
};

// The manager picks no driver of its own: it opens the one installed, and before that it starts
// nothing and reaches for none.
TEST(SoundManagerDriver, OpensOnlyTheDriverInstalled)
{
    SoundManager sounds;
    EXPECT_EQ(thrownBy([&] { sounds.init(); }), "no sound driver was installed");
    EXPECT_EQ(thrownBy([&] { sounds.driver(); }), "no sound driver was installed");
    EXPECT_FALSE(sounds.isAudioEnabled());
    // These calls must do nothing when there is no driver, whereas init and driver() throw.
    sounds.poll();
    sounds.stopAll();
    sounds.terminate();

    auto made = std::make_unique<NullSoundDriver>();
    // The raw pointer stays usable after the move because the manager keeps the driver, even past
    // terminate, as the last check needs.
    NullSoundDriver* driver = made.get();
    sounds.setDriver(std::move(made));
    EXPECT_EQ(&sounds.driver(), driver);
    EXPECT_FALSE(driver->hasDevice());
    sounds.init();
    EXPECT_TRUE(driver->hasDevice());
    EXPECT_TRUE(sounds.isAudioEnabled());
    sounds.terminate();
    EXPECT_FALSE(driver->hasDevice());
}

TEST_F(SoundManagerTest, ARelativeNamePlaysFromTheDirectoryOfTheRunningScript)
{
    g_lua.init();
    std::vector<std::string> names;
    // The function holds a reference to names, so the engine is terminated before names goes out
    // of scope.
    g_lua.registerGlobalFunction("playSound", [&names](LuaInterface* lua) {
        SoundSourcePtr source = g_sounds.play(lua->popString(), 0, 0);
        names.push_back(source ? source->getName() : "(nil)");
        return 0;
    });
    // The chunk name says where the running script lies. 'sounds/click' is therefore looked up
    // under /modules/ui and gets its .ogg added, while a name with a leading slash is used as it
    // is.
    g_lua.runBuffer("playSound('sounds/click') playSound('/sounds/click.ogg')", "@/modules/ui/ui.lua");
    g_lua.terminate();
    EXPECT_EQ(names, (std::vector<std::string>{"/modules/ui/sounds/click.ogg", "/sounds/click.ogg"}));
}

TEST_F(SoundManagerTest, TheLoadingWorkerNeverAsksWhichScriptRuns)
{
    addTone("modules/ui/sounds/click.ogg", 1, 22050, 80000);
    // The hook could be called from the loading thread if the rule were broken, so the list of
    // thread ids is guarded.
    std::mutex mutex;
    std::vector<std::thread::id> askedOn;
    g_resources.setSourcePathHook([&] {
        std::lock_guard<std::mutex> lock(mutex);
        askedOn.push_back(std::this_thread::get_id());
        return std::string("modules/ui");
    });
    SoundSourcePtr source = g_sounds.play("sounds/click", 0, 1.0f);
    settleLoads();
    // The hook refers to local variables and must be removed before they are gone.
    g_resources.setSourcePathHook(nullptr);
    // Exactly one entry with this thread's id means that the name was resolved once, inside play,
    // and never by the worker.
    EXPECT_EQ(askedOn, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(alSource(source).state, State::Playing);
}

TEST_F(SoundManagerTest, APreloadedSoundPlaysAtOnceAndAnyOtherStreamsOnceLoaded)
{
    addTone("short.ogg", 1, 22050, 1000);
    addTone("long.ogg", 1, 22050, 80000);
    g_sounds.preload("/short");
    // At 80000 * 2 = 160000 bytes the file is over the preload limit, so this call keeps nothing
    // and the later play has to stream it.
    g_sounds.preload("/long");

    SoundSourcePtr plain = g_sounds.play("/short", 0, 1.0f);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(isStream(plain));
    EXPECT_EQ(alSource(plain).state, State::Playing);
    EXPECT_TRUE(alSource(plain).flags.at(NullSoundDriver::SourceFlag::Relative));

    SoundSourcePtr streamed = g_sounds.play("/long", 0, 1.0f);
    ASSERT_TRUE(isStream(streamed));
    // The source exists right after play, but the driver is not told to start it until the file
    // has arrived.
    EXPECT_EQ(alSource(streamed).plays, 0);
    settleLoads();
    EXPECT_EQ(alSource(streamed).state, State::Playing);
    EXPECT_EQ(alSource(streamed).queue.size(), 2u);
    EXPECT_EQ(g_sounds.getPendingLoadCount(), 0u);
}

// The limit is inclusive: 50000 mono frames make 100000 bytes and are kept, 50001 make 100002 and
// are not. An empty file is not kept either, and none of these cases throws.
TEST_F(SoundManagerTest, PreloadKeepsAtMostOneHundredThousandDecodedBytes)
{
    addTone("limit.ogg", 1, 22050, 50000);
    addTone("over.ogg", 1, 22050, 50001);
    addTone("empty.ogg", 1, 22050, 0);
    g_sounds.preload("/limit");
    g_sounds.preload("/over");
    g_sounds.preload("/empty");
    EXPECT_TRUE(g_sounds.isPreloaded("/limit.ogg"));
    EXPECT_FALSE(g_sounds.isPreloaded("/over.ogg"));
    EXPECT_FALSE(g_sounds.isPreloaded("/empty.ogg"));
}

TEST_F(SoundManagerTest, APreloadFailureReachesTheCaller)
{
    addFile("noise.ogg", oggfixture::wave(22050, 10));
    // A preload reads the file in the call itself, so its error can be thrown to the caller.
    EXPECT_THROW(g_sounds.preload("/noise"), stdext::exception);
    EXPECT_FALSE(g_sounds.isPreloaded("/noise.ogg"));
}

TEST_F(SoundManagerTest, AGainOfZeroPlaysAtOne)
{
    addTone("a.ogg", 1, 22050, 1000);
    g_sounds.preload("/a");
    EXPECT_FLOAT_EQ(driver().gain(g_sounds.play("/a", 0, 0)->getSourceId()), 1.0f);
    EXPECT_FLOAT_EQ(driver().gain(g_sounds.play("/a", 0, 0.3f)->getSourceId()), 0.3f);
}

TEST_F(SoundManagerTest, APlayWithAFadeTimeFadesIn)
{
    addTone("a.ogg", 1, 22050, 1000);
    g_sounds.preload("/a");
    SoundSourcePtr source = g_sounds.play("/a", 1.0f, 0.8f);
    EXPECT_FLOAT_EQ(driver().gain(source->getSourceId()), 0.0f);
    pollLater(500);
    // Half of the one second fade has passed, so the gain is half of the target: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(driver().gain(source->getSourceId()), 0.4f);
}

TEST_F(SoundManagerTest, APollSoonerThanAnIntervalAfterTheLastDoesNothing)
{
    addTone("a.ogg", 1, 22050, 1000);
    g_sounds.preload("/a");
    // This poll sets the start of the interval that the next two are measured from.
    pollLater();
    SoundSourcePtr source = g_sounds.play("/a", 0, 1.0f);
    driver().playOut(source->getSourceId());
    pollLater(99);
    // The sound has ended, but 99 milliseconds are one short of the interval, so it is still
    // listed. The single millisecond after it completes 100.
    EXPECT_EQ(g_sounds.getSources().size(), 1u);
    pollLater(1);
    EXPECT_TRUE(g_sounds.getSources().empty());
}

TEST_F(SoundManagerTest, EndedSourcesLeaveTheListAndTheOthersKeepTheirOrder)
{
    addTone("a.ogg", 1, 22050, 1000);
    g_sounds.preload("/a");
    std::vector<SoundSourcePtr> sources;
    for (int i = 0; i < 3; ++i)
        sources.push_back(g_sounds.play("/a", 0, 1.0f));
    // Ending the middle one shows that removal closes the gap without swapping the remaining two.
    driver().playOut(sources[1]->getSourceId());
    pollLater();
    EXPECT_EQ(g_sounds.getSources(), (std::vector<SoundSourcePtr>{sources[0], sources[2]}));
}

TEST_F(SoundManagerTest, AStreamWhoseFileCannotBeLoadedIsLoggedStoppedAndDropped)
{
    addFile("broken.ogg", oggfixture::wave(22050, 10));
    SoundSourcePtr source = g_sounds.play("/broken", 0, 1.0f);
    // Loading happens after play has returned, so the caller gets a source even for a bad file.
    // The failure shows up later, in the log.
    ASSERT_TRUE(source);
    settleLoads();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(g_sounds.getSources().empty());
    EXPECT_EQ(log().texts(), std::vector<std::string>{"ERROR: unknown sound file format /broken.ogg"});
}

TEST_F(SoundManagerTest, AStreamStoppedBeforeItsFileArrivesNeverStarts)
{
    addTone("long.ogg", 1, 22050, 80000);
    SoundSourcePtr source = g_sounds.play("/long", 0, 1.0f);
    // The load is already under way and is not called back. When the file arrives, the stopped
    // source must ignore it.
    source->stop();
    settleLoads();
    EXPECT_EQ(alSource(source).plays, 0);
    EXPECT_TRUE(alSource(source).queue.empty());
    EXPECT_TRUE(g_sounds.getSources().empty());
}

TEST_F(SoundManagerTest, AChannelIsMadeOnceForItsId)
{
    SoundChannelPtr channel = g_sounds.getChannel(3);
    // Channels are kept by id, so settings such as gain and the queue survive between calls that
    // ask for the same one.
    EXPECT_EQ(g_sounds.getChannel(3), channel);
    EXPECT_EQ(channel->getId(), 3);
    EXPECT_FLOAT_EQ(channel->getGain(), 1.0f);
    EXPECT_TRUE(channel->isEnabled());
    EXPECT_NE(g_sounds.getChannel(4), channel);
}

TEST_F(SoundManagerTest, DisablingAudioStopsEverySourceAndRefusesPlays)
{
    addTone("a.ogg", 1, 22050, 1000);
    g_sounds.preload("/a");
    SoundSourcePtr source = g_sounds.play("/a", 0, 1.0f);
    g_sounds.disableAudio();
    EXPECT_FALSE(g_sounds.isAudioEnabled());
    EXPECT_EQ(alSource(source).state, State::Stopped);
    EXPECT_FALSE(g_sounds.play("/a", 0, 1.0f));
    g_sounds.setAudioEnabled(true);
    EXPECT_TRUE(g_sounds.isAudioEnabled());
    // Turning audio on again does not revive the stopped source; a new play is needed, and the
    // preloaded data is still there for it.
    EXPECT_TRUE(g_sounds.play("/a", 0, 1.0f));
}

TEST_F(SoundManagerTest, StopAllStopsEverySourceAndEmptiesTheChannelQueues)
{
    addTone("a.ogg", 1, 22050, 1000);
    g_sounds.preload("/a");
    SoundSourcePtr loose = g_sounds.play("/a", 0, 1.0f);
    SoundChannelPtr channel = g_sounds.getChannel(1);
    channel->enqueue("/a", 0, 0);
    channel->enqueue("/a", 0, 0);
    // Enqueued entries start only in a poll, so without this the channel would have no source to
    // stop.
    pollLater();
    SoundSourcePtr queued = channel->getCurrentSource();
    ASSERT_TRUE(queued);
    g_sounds.stopAll();
    EXPECT_EQ(alSource(loose).state, State::Stopped);
    EXPECT_EQ(alSource(queued).state, State::Stopped);
    EXPECT_TRUE(channel->getQueue().empty());
    // stopAll stops the sources but leaves their removal to the next poll, which is why the list
    // is checked only after it.
    pollLater();
    EXPECT_TRUE(g_sounds.getSources().empty());
    EXPECT_FALSE(channel->getCurrentSource());
}

TEST_F(SoundManagerTest, TerminateWaitsForLoadsAndLeavesAudioOff)
{
    addTone("long.ogg", 1, 22050, 80000);
    g_sounds.play("/long", 0, 1.0f);
    g_sounds.terminate();
    // No poll or settling comes in between, so terminate itself must have dealt with the load
    // still running.
    EXPECT_EQ(g_sounds.getPendingLoadCount(), 0u);
    EXPECT_FALSE(g_sounds.isAudioEnabled());
    EXPECT_FALSE(g_sounds.play("/long", 0, 1.0f));
}

// The three flags follow the order of opening: device, context, making it current. Once one is
// false, the later ones no longer matter.
struct DeviceFailure {
    const char* name;
    bool device;
    bool context;
    bool current;
    std::string logged;
    bool audioEnabled;
};

class SoundManagerDevice : public SoundFixture, public ::testing::WithParamInterface<DeviceFailure>
{
    // The flags have to be set before the manager opens the driver, which has already happened
    // when a test body begins.
    void configureDriver(NullSoundDriver& driver) override
    {
        driver.deviceAvailable = GetParam().device;
        driver.contextAvailable = GetParam().context;
        driver.contextCanBeMadeCurrent = GetParam().current;
    }
};

// Without a device or a context the program goes on: plays still give sources that the next
// poll drops, so repeated plays do not pile up.
TEST_P(SoundManagerDevice, FailuresAreLoggedAndThePlaysGoOn)
{
    const DeviceFailure& c = GetParam();
    EXPECT_EQ(log().take(), std::vector<std::string>{c.logged});
    EXPECT_EQ(g_sounds.isAudioEnabled(), c.audioEnabled);
    addTone("a.ogg", 1, 22050, 1000);
    // A channel refuses to play while audio is off, but the manager's own play below returns a
    // source in every case.
    EXPECT_EQ(g_sounds.getChannel(2)->play("/a", 0, 1.0f) != nullptr, c.audioEnabled);
    settleLoads();

    // Several rounds show that the list returns to empty each time, so that no sources are left
    // over to add up.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(g_sounds.play("/a", 0, 1.0f));
        EXPECT_EQ(g_sounds.getSources().size(), 1u);
        settleLoads();
        EXPECT_TRUE(g_sounds.getSources().empty());
    }
    EXPECT_TRUE(log().texts().empty());
}

// Failing to make the context current is the one failure that leaves audio enabled, so there the
// channel plays as well.
INSTANTIATE_TEST_SUITE_P(
    SoundManager, SoundManagerDevice,
    ::testing::Values(
        DeviceFailure{"NoDevice", false, false, false, "ERROR: unable to open audio device", false},
        DeviceFailure{"NoContext", true, false, false, "ERROR: unable to create audio context: Invalid Device", false},
        DeviceFailure{"NotCurrent", true, true, false, "ERROR: unable to make context current: Invalid Device", true}),
    CaseByName());

} // namespace

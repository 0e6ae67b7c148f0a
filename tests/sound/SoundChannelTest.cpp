/*
 * Checks how a channel plays one sound at a time, either directly through play or from its queue.
 * Enqueued entries wait for a poll, which starts the next one when nothing is playing, and a
 * played entry stays in the cycle. The tests move time forward with pollLater and use the null
 * driver to end a sound, so no real playback time passes. Gain, fading and enabling are checked
 * through the source the channel currently holds.
 */
#include "sound/SoundChannel.h"
#include "support/SoundFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using State = NullSoundDriver::SourceState;

// Channels over short preloaded sounds, so every sound is a plain source that plays at once.
class SoundChannelTest : public SoundFixture
{
protected:
    void SetUp() override
    {
        // The base setup has to come first, because adding files and preloading go through what it
        // prepares.
        SoundFixture::SetUp();
        for (const char* name : {"a", "b", "c", "d"}) {
            addTone(std::string(name) + ".ogg", 1, 22050, 1000);
            g_sounds.preload(std::string("/") + name);
        }
        channel = g_sounds.getChannel(1);
    }

    // the current sound plays to its end and the next poll notices
    void finishCurrent()
    {
        // A failed ASSERT leaves only this helper, not the test that called it, but it prevents
        // the null source from being used below.
        ASSERT_TRUE(channel->getCurrentSource());
        driver().playOut(channel->getCurrentSource()->getSourceId());
        pollLater();
    }
    std::string current() const
    {
        return channel->getCurrentSource() ? channel->getCurrentSource()->getName() : std::string("(none)");
    }
    // The channel must have a current source here, as it is used without a check. current() is the
    // one that copes with none.
    float currentGain() { return driver().gain(channel->getCurrentSource()->getSourceId()); }

    SoundChannelPtr channel;
};

TEST_F(SoundChannelTest, AQueuePlaysShuffledInQueueOrderAndCyclesForever)
{
    // A fixed seed makes the shuffle repeatable. The expected order is still read from the queue,
    // so the test does not depend on what the seed produces.
    std::srand(7);
    for (const char* name : {"/a", "/b", "/c"})
        channel->enqueue(name, 0, 0);
    std::vector<std::string> queued;
    for (const SoundChannel::QueueEntry& entry : channel->getQueue())
        queued.push_back(entry.fileName);

    std::vector<std::string> played;
    pollLater();
    // Six rounds over three entries make two full passes, which the two halves of played are
    // compared with below.
    for (int i = 0; i < 6; ++i) {
        played.push_back(current());
        finishCurrent();
    }
    EXPECT_EQ(std::vector<std::string>(played.begin(), played.begin() + 3), queued);
    EXPECT_EQ(std::vector<std::string>(played.begin() + 3, played.end()), queued);
    std::vector<std::string> sorted = queued;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"/a.ogg", "/b.ogg", "/c.ogg"}));
}

TEST_F(SoundChannelTest, EveryEnqueueShufflesTheWholeQueue)
{
    // over a few seeds the order of the calls cannot always survive
    int inCallOrder = 0;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::srand(seed);
        // A fresh channel for each seed starts with an empty queue, so no order carries over from
        // the previous round.
        SoundChannel lane(9);
        for (const char* name : {"/a", "/b", "/c", "/d"})
            lane.enqueue(name, 0, 0);
        std::vector<std::string> order;
        for (const SoundChannel::QueueEntry& entry : lane.getQueue())
            order.push_back(entry.fileName);
        if (order == std::vector<std::string>{"/a.ogg", "/b.ogg", "/c.ogg", "/d.ogg"}) ++inCallOrder;
    }
    // If enqueue only appended, all eight seeds would give the call order and the count would be
    // 8.
    EXPECT_LT(inCallOrder, 8);
}

TEST_F(SoundChannelTest, AReenabledChannelStartsTheNextEntryNotTheInterruptedOne)
{
    channel->enqueue("/a", 0, 0);
    channel->enqueue("/b", 0, 0);
    pollLater();
    const std::string first = current();
    channel->disable();
    EXPECT_EQ(current(), "(none)");
    // Enabling starts a sound directly, without a poll in between. With two entries, the next one
    // is necessarily the one that was not interrupted.
    channel->enable();
    EXPECT_NE(current(), first);
    EXPECT_NE(current(), "(none)");
}

TEST_F(SoundChannelTest, SetGainSetsTheCurrentSoundToItAndScalesTheNextEntries)
{
    channel->enqueue("/a", 0, 0.4f);
    pollLater();
    EXPECT_FLOAT_EQ(currentGain(), 0.4f);
    channel->setGain(0.5f);
    // The new gain replaces the current sound's gain and is not multiplied with it: 0.5, not 0.4 *
    // 0.5.
    EXPECT_FLOAT_EQ(currentGain(), 0.5f);
    finishCurrent();
    // The entry keeps its own gain of 0.4, and when it comes round again it starts at 0.4 * 0.5 =
    // 0.2.
    EXPECT_FLOAT_EQ(currentGain(), 0.2f);
}

TEST_F(SoundChannelTest, AGainOfZeroIsOneInPlayWhateverTheChannelGainAndScaledInEnqueue)
{
    channel->setGain(0.5f);
    channel->play("/a", 0, 0);
    // play takes a gain of 0 as 1 and leaves the channel's 0.5 out of it.
    EXPECT_FLOAT_EQ(currentGain(), 1.0f);
    channel->stop(0);
    channel->enqueue("/b", 0, 0);
    // The queue also stores 1 for a gain of 0, but the channel's gain is applied when the entry
    // starts, giving 1 * 0.5 = 0.5.
    EXPECT_FLOAT_EQ(channel->getQueue().front().gain, 1.0f);
    pollLater();
    EXPECT_FLOAT_EQ(currentGain(), 0.5f);
}

TEST_F(SoundChannelTest, APlayDuringAFadeOutStopsTheFadingSoundAtOnce)
{
    channel->enqueue("/a", 0, 0);
    pollLater();
    SoundSourcePtr fading = channel->getCurrentSource();
    channel->stop(2.0f);
    // The queue is emptied at once, while the current sound stays in the channel for as long as it
    // fades.
    EXPECT_TRUE(channel->getQueue().empty());
    EXPECT_EQ(channel->getCurrentSource(), fading);
    EXPECT_EQ(fading->getFadeState(), SoundSource::FadeOut);
    // One second into a fade of two the sound must still be playing, so that the play below really
    // interrupts it.
    pollLater(1000);
    EXPECT_EQ(alSource(fading).state, State::Playing);

    SoundSourcePtr next = channel->play("/b", 0, 1.0f);
    EXPECT_EQ(alSource(fading).state, State::Stopped);
    EXPECT_EQ(channel->getCurrentSource(), next);
    EXPECT_EQ(alSource(next).state, State::Playing);
}

TEST_F(SoundChannelTest, AFadedOutSoundLeavesTheChannelIdle)
{
    channel->play("/a", 0, 1.0f);
    channel->stop(1.0f);
    pollLater(1000);
    // The first poll reaches the end of the one second fade. This one gives the channel a turn
    // after the sound has ended, so that it can let go of it.
    pollLater();
    EXPECT_FALSE(channel->getCurrentSource());
}

TEST_F(SoundChannelTest, WithAudioOffNothingPlaysAndTheQueueWaits)
{
    channel->enqueue("/a", 0, 0);
    g_sounds.disableAudio();
    // A direct play is refused with null and is not kept for later, whereas the queued entry is
    // still there once audio is back.
    EXPECT_FALSE(channel->play("/b", 0, 1.0f));
    pollLater();
    EXPECT_FALSE(channel->getCurrentSource());
    g_sounds.enableAudio();
    pollLater();
    EXPECT_EQ(current(), "/a.ogg");
}

TEST_F(SoundChannelTest, ADisabledChannelPlaysNothing)
{
    channel->disable();
    EXPECT_FALSE(channel->play("/a", 0, 1.0f));
    EXPECT_FALSE(channel->isEnabled());
}

} // namespace

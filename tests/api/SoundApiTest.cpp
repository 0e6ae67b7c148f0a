/*
 * Plays sounds from script text over a scripted driver and checks which objects come back and what
 * state they report. SetUp adds two tones after the base fixture is ready. Sources come either
 * straight from g_sounds or through a numbered channel, and scripts keep both in globals, which is
 * why TearDown stops the sounds while the script state still exists.
 */
#include "support/FrameworkApiFixture.h"
#include "support/SoundFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Scripts playing sounds over the scripted driver: a short tone, which preloads, and a long one,
// which streams.
class SoundApiTest : public FrameworkApiFixtureOn<SoundFixture>
{
protected:
    void SetUp() override
    {
        FrameworkApiFixtureOn<SoundFixture>::SetUp();
        // The tones differ only in the last argument, 1000 against 80000, and that length decides
        // whether a preload is possible.
        addTone("short.ogg", 1, 22050, 1000);
        addTone("long.ogg", 1, 22050, 80000);
    }

    void TearDown() override
    {
        // the sources and channels scripts hold go with the script state
        run("g_sounds.stopAll()");
        FrameworkApiFixtureOn<SoundFixture>::TearDown();
    }
};

TEST_F(SoundApiTest, PlayedSourcesArriveWithTheirOwnClass)
{
    // The preload call matters: '/short' played without it arrives as a StreamSoundSource, as the
    // channel test shows.
    run("g_sounds.preload('/short') plain = g_sounds.play('/short', 0, 0) streamed = g_sounds.play('/long', 0, 1)");
    EXPECT_EQ(evalString("plain:getClassName() .. ' ' .. streamed:getClassName() .. ' ' .. tostring(plain == plain) .. "
                         "' ' .. tostring(plain == streamed)"),
              "SoundSource StreamSoundSource true false");
    // what every script object allows: fields of its own, and the inherited methods
    run("plain.label = 'click'");
    EXPECT_EQ(evalString("plain.label .. ' ' .. type(plain:getFieldsTable()) .. ' ' .. type(streamed:getUseCount())"),
              "click table number");
}

TEST_F(SoundApiTest, DisabledAudioPlaysNothing)
{
    // The flag and the result are saved while audio is off, then audio is turned on again in the
    // same script. Playing while disabled gives nil rather than raising an error.
    run("g_sounds.disableAudio() off = g_sounds.isAudioEnabled() nothing = g_sounds.play('/short', 0, 1) "
        "g_sounds.setAudioEnabled(true)");
    EXPECT_EQ(evalString("tostring(off) .. ' ' .. tostring(nothing) .. ' ' .. tostring(g_sounds.isAudioEnabled())"),
              "false nil true");
}

TEST_F(SoundApiTest, AChannelIsMadeOnceForItsId)
{
    // The gain is set before the second getChannel, so a channel made anew would fail the
    // comparison with music. off is read between disable and enable, which is why both states can
    // be checked afterwards.
    run("music = g_sounds.getChannel(3) music:setGain(0.5) again = g_sounds.getChannel(3) "
        "source = music:play('/short', 0, 1) music:disable() off = music:isEnabled() music:enable()");
    EXPECT_EQ(evalString("tostring(music == again) .. ' ' .. music:getId() .. ' ' .. music:getGain() .. ' ' .. "
                         "tostring(off) .. ' ' .. tostring(music:isEnabled()) .. ' ' .. music:getClassName() .. ' ' .. "
                         "tostring(g_sounds.getChannel(4) == music)"),
              "true 3 0.5 false true SoundChannel false");
    EXPECT_EQ(evalString("source:getClassName()"), "StreamSoundSource");
}

TEST_F(SoundApiTest, AChannelQueuesWhatItIsGiven)
{
    run("channel = g_sounds.getChannel(1) channel:enqueue('/short', 0, 1) channel:enqueue('/long', 0, 1)");
    // Both entries are still counted, so enqueue does not take the first one out at once.
    ASSERT_EQ(g_sounds.getChannel(1)->getQueue().size(), 2u);
    // stop clears what is waiting as well, not just a sound being played.
    run("channel:stop(0)");
    EXPECT_TRUE(g_sounds.getChannel(1)->getQueue().empty());
}

} // namespace

/*
 * Runs the sound manager against the real OpenAL library to check that the driver's calls have the
 * expected effect there. Sounds are generated as files, played through g_sounds and then examined
 * by asking the driver about the source's id. The log is checked as well, since the driver's
 * errors end up there as text.
 */
#include "sound/al/AlSoundDriver.h"
#include "support/SoundFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using State = SoundDriver::SourceState;

// The manager over OpenAL Soft's own null backend: a real mixer whose output goes nowhere.
class AlSoundDriverTest : public SoundFixture
{
protected:
    SoundDriverPtr makeDriver() override { return std::make_unique<AlSoundDriver>(); }
    SoundDriver& al() { return g_sounds.driver(); }
};

TEST_F(AlSoundDriverTest, OpensTheDefaultDeviceQuietly)
{
    EXPECT_TRUE(g_sounds.isAudioEnabled());
    EXPECT_TRUE(log().texts().empty());
}

TEST_F(AlSoundDriverTest, APreloadedSoundPlaysOnARealSource)
{
    addTone("a.ogg", 1, 22050, 22050);
    g_sounds.preload("/a");
    SoundSourcePtr source = g_sounds.play("/a", 0, 0.5f);
    ASSERT_TRUE(source);
    EXPECT_TRUE(al().isSource(source->getSourceId()));
    EXPECT_EQ(al().state(source->getSourceId(), State::Initial), State::Playing);
    source->stop();
    EXPECT_EQ(al().state(source->getSourceId(), State::Initial), State::Stopped);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AlSoundDriverTest, AStreamQueuesFourBlocksOnTheSource)
{
    // The frame count comes to three times StreamBlockSize. At 4 bytes per stereo frame that is
    // twelve blocks, so the queue can be filled with data to spare.
    addTone("long.ogg", 2, 44100, 4 * StreamSoundSource::StreamBlockSize / 4 * 3);
    SoundSourcePtr source = g_sounds.play("/long", 0, 1.0f);
    settleLoads();
    EXPECT_EQ(al().queuedBuffers(source->getSourceId()), StreamSoundSource::StreamBufferCount);
    EXPECT_TRUE(source->isPlaying());
    source->stop();
    // Stopping must also take the queued blocks off the source, not just silence it.
    EXPECT_EQ(al().queuedBuffers(source->getSourceId()), 0);
    EXPECT_TRUE(log().texts().empty());
}

TEST_F(AlSoundDriverTest, ErrorsOfTheLibraryComeBackAsText)
{
    SoundBufferPtr buffer(new SoundBuffer);
    EXPECT_TRUE(al().takeError().empty());
    const short pcm[2] = {};
    EXPECT_FALSE(buffer->fillBuffer(SoundFormat::Undetermined, pcm, sizeof(pcm), 22050));
    const std::vector<std::string> lines = log().texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("ERROR: unable to fill audio buffer data: ", 0), 0u) << lines[0];
    // The text must be longer than the fixed prefix, which shows that the library's own message
    // was appended.
    EXPECT_GT(lines[0].size(), std::string("ERROR: unable to fill audio buffer data: ").size());
}

TEST_F(AlSoundDriverTest, AfterTerminateNoSourceIsValid)
{
    SoundSourcePtr source(new SoundSource);
    // A source reports that it is playing as soon as it exists, without a call to play. This makes
    // the change after terminate visible.
    EXPECT_TRUE(source->isPlaying());
    g_sounds.terminate();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(g_sounds.isAudioEnabled());
}

} // namespace

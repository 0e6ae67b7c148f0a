/*
 * Checks how a streamed source feeds a queue of at most four buffers from a sound file, against a
 * driver that makes no sound. play() fills the queue, playOut() stands in for a device finishing
 * buffers, and update() takes the finished ones off, refills them and notices the end or a run
 * dry. The tests look at the driver's queue, state and play count between these calls, so a
 * playOut() shows its effect on the source only after the next update().
 */
#include "sound/StreamSoundSource.h"
#include "support/SoundFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using State = NullSoundDriver::SourceState;

class StreamSoundSourceTest : public SoundFixture
{
protected:
    // a stream over a mono 22050 Hz tone of the given decoded size, its file already loaded
    StreamSoundSourcePtr stream(long bytes)
    {
        // The tone is given in samples of two bytes, so 30000 bytes are 15000 samples; an odd size
        // would lose its last byte.
        SoundFilePtr file = SoundFile::loadSoundFile(addTone("stream.ogg", 1, 22050, bytes / 2));
        EXPECT_TRUE(file);
        StreamSoundSourcePtr source(new StreamSoundSource);
        source->attachFile(file);
        return source;
    }
    const NullSoundDriver::Source& al(const StreamSoundSourcePtr& source) { return alSource(source); }
    // the bytes of each queued buffer, in queue order
    std::vector<std::size_t> queuedSizes(const StreamSoundSourcePtr& source)
    {
        std::vector<std::size_t> sizes;
        for (unsigned buffer : al(source).queue)
            sizes.push_back(driver().buffer(buffer)->data.size());
        return sizes;
    }
};

// The short read already sets the end of file during play(), yet the source counts as playing
// until its one buffer has played out and an update has emptied the queue.
TEST_F(StreamSoundSourceTest, ASoundUnderOneBlockIsOnePartialBufferAndEndsAfterPlayingOut)
{
    StreamSoundSourcePtr source = stream(30000);
    source->play();
    EXPECT_EQ(queuedSizes(source), std::vector<std::size_t>{30000});
    EXPECT_TRUE(source->isEof());
    EXPECT_EQ(al(source).state, State::Playing);

    source->update();
    EXPECT_TRUE(source->isPlaying());
    driver().playOut(source->getSourceId());
    source->update();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(al(source).queue.empty());
}

// The end is found although the block was filled completely, and no empty second buffer is queued
// for it.
TEST_F(StreamSoundSourceTest, ASoundOfExactlyOneBlockQueuesOneFullBufferAndThenNothing)
{
    StreamSoundSourcePtr source = stream(StreamSoundSource::StreamBlockSize);
    source->play();
    EXPECT_EQ(queuedSizes(source), std::vector<std::size_t>{StreamSoundSource::StreamBlockSize});
    EXPECT_TRUE(source->isEof());
}

TEST_F(StreamSoundSourceTest, ALongSoundKeepsFourBuffersQueuedAndPlaysEveryByteOnce)
{
    // Seven full blocks and a rest make eight buffers, twice what the queue holds, so each buffer
    // has to be refilled. One plays out per poll, so eight polls finish the sound and the limit of
    // 20 only keeps a failure from looping forever.
    const long total = 7 * StreamSoundSource::StreamBlockSize + 1000;
    StreamSoundSourcePtr source = stream(total);
    source->play();
    EXPECT_EQ(al(source).queue.size(), 4u);

    std::size_t played = 0;
    for (int poll = 0; poll < 20 && source->isPlaying(); ++poll) {
        // what plays out now is the front buffer, before its refill
        if (!al(source).queue.empty()) played += driver().buffer(al(source).queue.front())->data.size();
        driver().playOut(source->getSourceId());
        source->update();
        EXPECT_LE(al(source).queue.size(), 4u);
    }
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(played, static_cast<std::size_t>(total));
    // Three buffers are still queued at each early poll, so the source does not run dry and is
    // started just once.
    EXPECT_EQ(al(source).plays, 1);
    EXPECT_TRUE(log().texts().empty());
}

TEST_F(StreamSoundSourceTest, APlayAfterTheEndStartsOver)
{
    StreamSoundSourcePtr source = stream(30000);
    source->play();
    driver().playOut(source->getSourceId());
    source->update();
    ASSERT_FALSE(source->isPlaying());
    // Starting again reads the file from its beginning, so the same 30000 bytes are queued
    // although the end had been reached.
    source->play();
    EXPECT_EQ(queuedSizes(source), std::vector<std::size_t>{30000});
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(StreamSoundSourceTest, APlayBeforeTheFileWaitsForItAndAStopCancelsTheWait)
{
    SoundFilePtr file = SoundFile::loadSoundFile(addTone("late.ogg", 1, 22050, 1000));
    StreamSoundSourcePtr waiting(new StreamSoundSource);
    waiting->play();
    EXPECT_TRUE(waiting->isAwaitingFile());
    EXPECT_TRUE(waiting->isPlaying());
    EXPECT_EQ(al(waiting).plays, 0);
    // Attaching the file carries out the pending play(); its 1000 samples are 2000 bytes and fit
    // one buffer.
    waiting->attachFile(file);
    EXPECT_EQ(al(waiting).plays, 1);
    EXPECT_EQ(al(waiting).queue.size(), 1u);

    StreamSoundSourcePtr stopped(new StreamSoundSource);
    stopped->play();
    stopped->stop();
    EXPECT_FALSE(stopped->isPlaying());
    stopped->attachFile(SoundFile::loadSoundFile("/late.ogg"));
    EXPECT_EQ(al(stopped).plays, 0);
    EXPECT_FALSE(stopped->isPlaying());
}

TEST_F(StreamSoundSourceTest, ARunDryIsLoggedWithItsTracebackAndRestarted)
{
    // Ten blocks leave six unread after the first four, so the file is not at its end and the stop
    // counts as an underrun.
    StreamSoundSourcePtr source = stream(10 * StreamSoundSource::StreamBlockSize);
    source->play();
    // every buffer played before a poll came: the poll refills them, the source stays stopped
    driver().playOut(source->getSourceId(), 4);
    source->update();
    EXPECT_EQ(al(source).state, State::Stopped);
    EXPECT_TRUE(log().texts().empty());
    // Only this second update finds the source stopped with a filled queue; it logs the underrun
    // and starts it again.
    source->update();
    EXPECT_EQ(log().texts(),
              std::vector<std::string>{"ERROR: audio buffer underrun\nat:\n\t[C++]: StreamSoundSource::update"});
    EXPECT_EQ(al(source).state, State::Playing);
    EXPECT_EQ(al(source).queue.size(), 4u);
}

TEST_F(StreamSoundSourceTest, AFailedFillIsLoggedAtEachRefillAndTheBufferStillQueued)
{
    StreamSoundSourcePtr source = stream(2 * StreamSoundSource::StreamBlockSize + 10);
    // Set before play(), since that is where the buffers are filled: two full blocks and 10 bytes
    // make three fills, and so three log lines.
    driver().bufferDataError = "Invalid Value";
    source->play();
    EXPECT_EQ(al(source).queue.size(), 3u);
    const std::string line = "ERROR: unable to refill audio buffer for '/stream.ogg': Invalid Value";
    EXPECT_EQ(log().texts(), std::vector<std::string>(3, line));
}

// OpenAL gives back only buffers it has finished with, and stopping a source marks its whole queue
// as finished.
TEST_F(StreamSoundSourceTest, AStopTakesEveryBufferOffTheQueue)
{
    StreamSoundSourcePtr source = stream(10 * StreamSoundSource::StreamBlockSize);
    source->play();
    source->stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(al(source).queue.empty());
    EXPECT_EQ(al(source).state, State::Stopped);
}

} // namespace

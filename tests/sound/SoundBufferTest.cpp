/*
 * Checks that a sound buffer hands a file's decoded samples to the driver and gives its library
 * buffer back when destroyed. The null driver keeps what it was given, so the tests can read the
 * bytes, format and rate, and it can be told to fail.
 */
#include "sound/SoundBuffer.h"
#include "support/CaseNames.h"
#include "support/SoundFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using SoundBufferTest = SoundFixture;

TEST_F(SoundBufferTest, HoldsExactlyTheDecodedBytesOfAFile)
{
    SoundFilePtr file = SoundFile::loadSoundFile(addTone("second.ogg", 1, 22050, 22050));
    ASSERT_TRUE(file);
    SoundBufferPtr buffer(new SoundBuffer);
    ASSERT_TRUE(buffer->fillBuffer(file));
    const NullSoundDriver::Buffer* data = driver().buffer(buffer->getBufferId());
    ASSERT_TRUE(data);
    // One second of mono at 22050 frames and 2 bytes per frame is 44100 bytes.
    EXPECT_EQ(data->data.size(), 44100u);
    EXPECT_EQ(data->format, SoundFormat::Mono16);
    EXPECT_EQ(data->rate, 22050);
}

// An empty libraryError means that the driver accepts the data, so the failure has to come from
// the file's own layout or length.
struct FillFailure {
    const char* name;
    int channels;
    long frames;
    std::string libraryError;
    std::string logged;
};

class SoundBufferFillFailure : public SoundBufferTest, public ::testing::WithParamInterface<FillFailure>
{
};

TEST_P(SoundBufferFillFailure, IsLoggedAndReported)
{
    const FillFailure& c = GetParam();
    SoundFilePtr file = SoundFile::loadSoundFile(addTone("f.ogg", c.channels, 22050, c.frames));
    ASSERT_TRUE(file);
    // The error is set after the file is loaded, so it affects only the fill that follows.
    driver().bufferDataError = c.libraryError;
    SoundBufferPtr buffer(new SoundBuffer);
    EXPECT_FALSE(buffer->fillBuffer(file));
    EXPECT_EQ(log().texts(), std::vector<std::string>{c.logged});
}

INSTANTIATE_TEST_SUITE_P(SoundBuffer, SoundBufferFillFailure,
                         ::testing::Values(FillFailure{"UnknownLayout", 3, 1000, "",
                                                       "ERROR: unable to determine sample format for '/f.ogg'"},
                                           FillFailure{"NoData", 1, 0, "",
                                                       "ERROR: unable to fill audio buffer data for '/f.ogg'"},
                                           FillFailure{"LibraryRefuses", 1, 1000, "Out of Memory",
                                                       "ERROR: unable to fill audio buffer data: Out of Memory"}),
                         CaseByName());

TEST_F(SoundBufferTest, DestructionDeletesTheBufferOfTheLibrary)
{
    // Counting relative to the start keeps the test independent of buffers that may already exist.
    const std::size_t before = driver().bufferCount();
    {
        SoundBufferPtr buffer(new SoundBuffer);
        EXPECT_EQ(driver().bufferCount(), before + 1);
    }
    EXPECT_EQ(driver().bufferCount(), before);
}

} // namespace

/*
 * Checks the gain ramps, play state and buffer handling of a plain sound source, and of two joined
 * into one, against a driver that makes no sound. The tests start a source through playing(), set
 * the clock by hand, call update() and read back the gain and state the driver holds. A fade moves
 * only when update() runs, so the times chosen for the updates decide which steps of a ramp are
 * seen.
 */
#include "sound/SoundSource.h"
#include "sound/CombinedSoundSource.h"
#include "support/SoundFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using State = NullSoundDriver::SourceState;

// times are float seconds since the program's start: a few digits are lost at ten seconds
constexpr float Tolerance = 1e-5f;

class SoundSourceTest : public SoundFixture
{
protected:
    // a plain source playing a short preloaded sound, as the manager starts it
    SoundSourcePtr playing(float gain, float fadeIn)
    {
        SoundBufferPtr buffer(new SoundBuffer);
        const short pcm[4] = {};
        EXPECT_TRUE(buffer->fillBuffer(SoundFormat::Mono16, pcm, sizeof(pcm), 22050));
        SoundSourcePtr source(new SoundSource);
        source->setBuffer(buffer);
        source->setGain(gain);
        // A fade-in of 0 sets no fade, so the source starts at its full gain. Otherwise the gain
        // set above is the level the ramp climbs towards.
        if (fadeIn > 0) source->setFading(SoundSource::FadeIn, fadeIn);
        source->play();
        return source;
    }
    // the gain after an update at the given time since the fade began
    float gainAt(const SoundSourcePtr& source, int64 start, int64 millis)
    {
        // The time is set from the fade's start, not added to the last one, so the calls of a test
        // do not accumulate.
        setTime(start + millis);
        source->update();
        return driver().gain(source->getSourceId());
    }
};

// The update that finds the time over ends the fade and leaves the gain alone. With updates at 900
// and 1000 ms it stays at 0.9 * 0.5 = 0.45 and does not reach 0.5.
TEST_F(SoundSourceTest, AFadeInStartsSilentRisesLinearlyAndEndsOnItsLastStep)
{
    const int64 start = g_clock.millis();
    SoundSourcePtr source = playing(0.5f, 1.0f);
    EXPECT_FLOAT_EQ(driver().gain(source->getSourceId()), 0.0f);
    EXPECT_NEAR(gainAt(source, start, 500), 0.25f, Tolerance);
    EXPECT_NEAR(gainAt(source, start, 900), 0.45f, Tolerance);
    EXPECT_NEAR(gainAt(source, start, 1000), 0.45f, Tolerance);
    EXPECT_EQ(source->getFadeState(), SoundSource::NoFade);
    EXPECT_NEAR(gainAt(source, start, 3000), 0.45f, Tolerance);
    EXPECT_EQ(alSource(source).state, State::Playing);
}

// The final step stops the source and puts 0.8 back, so a full gain does not mean that the source
// still sounds.
TEST_F(SoundSourceTest, AFadeOutFallsThenRestoresItsGainAndStops)
{
    SoundSourcePtr source = playing(0.8f, 0);
    const int64 start = g_clock.millis();
    source->setFading(SoundSource::FadeOut, 2.0f);
    EXPECT_NEAR(gainAt(source, start, 1000), 0.4f, Tolerance);
    EXPECT_EQ(alSource(source).state, State::Playing);
    EXPECT_NEAR(gainAt(source, start, 2000), 0.8f, Tolerance);
    EXPECT_EQ(alSource(source).state, State::Stopped);
    EXPECT_EQ(source->getFadeState(), SoundSource::NoFade);
    EXPECT_FALSE(source->isPlaying());
}

// At 300 ms the fade-in has covered 0.3 of its way, so the fade-out is dated back by 0.7 of its 2
// s, which is 1.4 s. At 800 ms 1.9 s count as gone, leaving 0.1 / 2 of the 0.15.
TEST_F(SoundSourceTest, AFadeOutDuringAFadeInStartsWhereTheFadeInWas)
{
    const int64 start = g_clock.millis();
    SoundSourcePtr source = playing(0.5f, 1.0f);
    EXPECT_NEAR(gainAt(source, start, 300), 0.15f, Tolerance);
    source->setFading(SoundSource::FadeOut, 2.0f);
    EXPECT_NEAR(source->getFadeStartTime(), static_cast<float>(start + 300) / 1000 - 1.4f, Tolerance);
    // the ramp goes on from 0.3 of the gain reached at the request
    EXPECT_NEAR(gainAt(source, start, 300), 0.3f * 0.15f, Tolerance);
    EXPECT_NEAR(gainAt(source, start, 800), 0.15f * 0.1f / 2.0f, Tolerance);
    // 0.6 s of the 2 s remained, so the first update from 0.6 s after the request ends it
    EXPECT_NEAR(gainAt(source, start, 950), 0.15f, Tolerance);
    EXPECT_EQ(alSource(source).state, State::Stopped);
}

TEST_F(SoundSourceTest, AStoppedSourceLetsGoOfItsBufferAndPlaysNothingAgain)
{
    SoundSourcePtr source = playing(1.0f, 0);
    ASSERT_TRUE(source->getBuffer());
    source->stop();
    EXPECT_FALSE(source->getBuffer());
    EXPECT_EQ(alSource(source).buffer, 0u);
    source->play();
    EXPECT_FALSE(source->isPlaying());
}

// isPlaying() is not the same as the driver's Playing state: a source with a valid name answers
// true before its first play().
TEST_F(SoundSourceTest, ASourceNeverPlayedCountsAsPlaying)
{
    SoundSourcePtr source(new SoundSource);
    EXPECT_EQ(alSource(source).state, State::Initial);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(alSource(source).floats.at(NullSoundDriver::SourceFloat::ReferenceDistance), 128.0f);
}

TEST_F(SoundSourceTest, DestructionDeletesTheSourceOfTheLibrary)
{
    const std::size_t before = driver().sourceCount();
    {
        SoundSourcePtr source = playing(1.0f, 0);
        EXPECT_EQ(driver().sourceCount(), before + 1);
    }
    EXPECT_EQ(driver().sourceCount(), before);
}

TEST_F(SoundSourceTest, ACombinedSourcePlaysAndFadesAllItsPartsAndPlaysWhileAnyDoes)
{
    SoundSourcePtr a = playing(1.0f, 0);
    SoundSourcePtr b = playing(1.0f, 0);
    CombinedSoundSource combined({a, b});
    EXPECT_EQ(combined.getSourceId(), 0u);
    combined.setGain(0.6f);
    EXPECT_FLOAT_EQ(driver().gain(a->getSourceId()), 0.6f);
    EXPECT_FLOAT_EQ(driver().gain(b->getSourceId()), 0.6f);
    // Only a ends here; b alone keeps the combined source playing.
    driver().playOut(a->getSourceId());
    EXPECT_TRUE(combined.isPlaying());
    combined.stop();
    EXPECT_FALSE(combined.isPlaying());
}

class SoundSourceWithoutContext : public SoundSourceTest
{
    // Without a current context the source gets the name 0, and isPlaying() then answers false
    // even before a stop.
    void configureDriver(NullSoundDriver& driver) override { driver.contextCanBeMadeCurrent = false; }
};

TEST_F(SoundSourceWithoutContext, ASourceWithoutAValidNameIsNotPlaying)
{
    SoundSourcePtr source(new SoundSource);
    EXPECT_EQ(source->getSourceId(), 0u);
    source->play();
    EXPECT_FALSE(source->isPlaying());
}

} // namespace

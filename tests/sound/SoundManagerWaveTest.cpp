#include "sound/al/AlSoundDriver.h"
#include "support/RunProgram.h"
#include "support/SoundFixture.h"

#include "foundation/stdext/time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr int Rate = 44100;

// OpenAL Soft's wave backend mixes in real time into a file, which sox then turns into plain
// samples. The backend and its file are chosen once, before the library's first call.
const ScratchDir& output()
{
    static const ScratchDir dir;
    return dir;
}
const bool waveBackend = [] {
    output().write("alsoft.conf", "[general]\nchannels = mono\nfrequency = 44100\nsample-type = int16\n"
                                  "[wave]\nfile = " +
                                      output() / "out.wav" + "\n");
    return ::setenv("ALSOFT_DRIVERS", "wave", 1) == 0 &&
           ::setenv("ALSOFT_CONF", (output() / "alsoft.conf").c_str(), 1) == 0;
}();

// The manager over the wave backend; here, and only here, time is the real one.
class SoundManagerWaveTest : public SoundFixture
{
protected:
    SoundDriverPtr makeDriver() override { return std::make_unique<AlSoundDriver>(); }

    // polls as the main loop would until the source ends, for at most the given seconds
    void playToTheEnd(const SoundSourcePtr& source, int seconds)
    {
        const int64 deadline = stdext::millis() + seconds * 1000;
        while (source->isPlaying() && stdext::millis() < deadline) {
            g_clock.update();
            g_sounds.poll();
            stdext::millisleep(5);
        }
        EXPECT_FALSE(source->isPlaying()) << "still playing after " << seconds << " s";
    }

    // what the device wrote, as mono samples at the device rate
    std::vector<int16_t> recorded()
    {
        g_sounds.terminate();
        int code = 0;
        const std::string raw = output() / "out.raw";
        const std::string said = runProgram({"sox", output() / "out.wav", "-t", "raw", "-e", "signed-integer", "-b",
                                             "16", "-c", "1", "-r", std::to_string(Rate), raw},
                                            code);
        EXPECT_EQ(code, 0) << "sox: " << said;
        std::ifstream in(raw, std::ios::binary);
        std::vector<int16_t> samples;
        for (int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof(s));)
            samples.push_back(s);
        return samples;
    }

    static double rms(const std::vector<int16_t>& samples, std::size_t from, std::size_t count)
    {
        double sum = 0;
        for (std::size_t i = from; i < from + count && i < samples.size(); ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        return std::sqrt(sum / static_cast<double>(count));
    }
    // the first and one past the last sample louder than the threshold
    static std::pair<std::size_t, std::size_t> loudSpan(const std::vector<int16_t>& samples, int threshold)
    {
        std::size_t first = samples.size(), last = 0;
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (std::abs(samples[i]) > threshold) {
                first = std::min(first, i);
                last = i + 1;
            }
        return {first, last};
    }
};

TEST_F(SoundManagerWaveTest, AStreamedToneComesOutWholeWithoutAGap)
{
    ASSERT_TRUE(waveBackend);
    ASSERT_TRUE(g_sounds.isAudioEnabled());
    addTone("tone.ogg", 2, Rate, 3 * Rate);
    g_clock.update();
    SoundSourcePtr source = g_sounds.play("/tone", 0, 1.0f);
    ASSERT_TRUE(source);
    playToTheEnd(source, 8);

    const std::vector<int16_t> samples = recorded();
    const auto [first, last] = loudSpan(samples, 1000);
    ASSERT_LT(first, last);
    EXPECT_NEAR(static_cast<double>(last - first) / Rate, 3.0, 0.05);
    // every 10 ms of the tone carries it, and its pitch is the tone's
    int crossings = 0;
    for (std::size_t at = first; at + Rate / 100 <= last; at += Rate / 100)
        EXPECT_GT(rms(samples, at, Rate / 100), 3000) << "a gap at " << static_cast<double>(at - first) / Rate << " s";
    for (std::size_t i = first + 1; i < last; ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    EXPECT_NEAR(crossings / 2.0 / (static_cast<double>(last - first) / Rate), 440.0, 5.0);
    for (const std::string& line : log().texts())
        EXPECT_EQ(line.find("underrun"), std::string::npos) << line;
}

TEST_F(SoundManagerWaveTest, AFadeInRisesFromWindowToWindow)
{
    ASSERT_TRUE(waveBackend);
    addTone("tone.ogg", 1, Rate, 2 * Rate);
    g_sounds.preload("/tone");
    g_clock.update();
    SoundSourcePtr source = g_sounds.play("/tone", 1.0f, 1.0f);
    ASSERT_TRUE(source);
    playToTheEnd(source, 6);

    const std::vector<int16_t> samples = recorded();
    // the end is loud, so the tone's start lies 2 s before it
    const std::size_t last = loudSpan(samples, 3000).second;
    ASSERT_GT(last, static_cast<std::size_t>(2 * Rate));
    const std::size_t start = last - 2 * Rate;
    std::vector<double> windows;
    for (int i = 0; i < 12; ++i)
        windows.push_back(rms(samples, start + static_cast<std::size_t>(i) * Rate / 10, Rate / 10));
    for (int i = 1; i < 10; ++i)
        EXPECT_GE(windows[i], windows[i - 1] * 0.95) << "window " << i;
    EXPECT_GT(windows[9], 4 * windows[1]);
    EXPECT_NEAR(windows[11], windows[10], windows[10] * 0.1);
}

} // namespace

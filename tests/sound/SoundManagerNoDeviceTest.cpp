/*
 * Checks that the sound manager keeps working when the real OpenAL library finds no device. The
 * missing backend is chosen through the environment before the library is first used, which
 * affects the whole process, so these tests cannot share a program with ones that need a device.
 */
#include "sound/al/AlSoundDriver.h"
#include "support/SoundFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// OpenAL Soft reads its backend list once, at its first call: set it before anything runs.
const bool noSuchDriver = ::setenv("ALSOFT_DRIVERS", "nosuchdriver", 1) == 0;

class SoundManagerNoDeviceTest : public SoundFixture
{
protected:
    SoundDriverPtr makeDriver() override { return std::make_unique<AlSoundDriver>(); }
};

TEST_F(SoundManagerNoDeviceTest, GoesOnSilentlyAndDropsWhatItPlays)
{
    ASSERT_TRUE(noSuchDriver);
    // take also empties the log, so each later check sees only new lines.
    EXPECT_EQ(log().take(), std::vector<std::string>{"ERROR: unable to open audio device"});
    EXPECT_FALSE(g_sounds.isAudioEnabled());
    EXPECT_FALSE(g_sounds.getChannel(1)->play("/a", 0, 1.0f));

    addTone("a.ogg", 1, 22050, 1000);
    addTone("b.ogg", 1, 22050, 1000);
    g_sounds.preload("/b");
    EXPECT_EQ(log().take(),
              std::vector<std::string>{"ERROR: unable to fill audio buffer data: no current audio context"});
    // The list covers a sound that was never preloaded, one whose preload failed, and a repeat.
    // None may stay in the list after the loads settle.
    for (const char* name : {"/a", "/b", "/a"}) {
        SoundSourcePtr source = g_sounds.play(name, 0, 1.0f);
        EXPECT_TRUE(source) << name;
        EXPECT_EQ(g_sounds.getSources().size(), 1u);
        settleLoads();
        EXPECT_TRUE(g_sounds.getSources().empty()) << name;
    }
    EXPECT_TRUE(log().texts().empty());
}

} // namespace

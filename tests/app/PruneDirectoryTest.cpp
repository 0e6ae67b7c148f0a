#include "support/RunProgram.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The step of the build that keeps the sample work directory a mirror of data/: run on a scratch
// directory with a list of what its sources still hold, as the build runs it.
TEST(PruneDirectory, RemovesWhatTheListDoesNotNameAndTheDirectoriesLeftEmpty)
{
    struct Entry {
        const char* path;
        bool listed;
    } entries[] = {
        {"init.lua", true},
        {"ui/window.qvui", true},
        {"ui/dropped.qvui", false},
        {"fonts/sans-mono-14.png", true},
        {"old/deeper/gone.lua", false},
        {"old/also.lua", false},
        {"name with spaces.lua", true},
        {".hidden", false},
    };
    ScratchDir sample;
    ScratchDir work;
    std::string list;
    for (const Entry& entry : entries) {
        sample.write(entry.path, entry.path);
        if (entry.listed) list += std::string(entry.path) + "\n";
    }
    const std::string listFile = work.write("sample-files.txt", list);

    int exitCode = -1;
    const std::string output = runProgram(
        {"cmake", "-DDIR=" + sample.path(), "-DKEEP=" + listFile, "-P", QRV_SOURCE_DIR "/cmake/PruneDirectory.cmake"},
        exitCode);
    ASSERT_EQ(exitCode, 0) << output;
    for (const Entry& entry : entries) {
        EXPECT_EQ(sample.exists(entry.path), entry.listed) << entry.path;
        if (entry.listed) {
            EXPECT_EQ(sample.read(entry.path), entry.path);
        }
    }
    EXPECT_TRUE(sample.exists("ui"));
    EXPECT_FALSE(sample.exists("old"));
}

} // namespace

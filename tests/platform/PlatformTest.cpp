/*
 * Checks g_platform against the running Linux system: processes it starts and finds, files it
 * handles, and values it takes from the environment and the kernel. The process tests work in a
 * scratch directory, where a script or a copied system program plays the program to start, and
 * scripts leave their findings in a file named record. The parent waits for the child before it
 * reads that file. Waiting also reaps the child, so a later wait in the same process can't pick it
 * up by mistake.
 */
#include "platform/Platform.h"

#include "support/ArgsRecorder.h"
#include "support/CaseNames.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using testing::ElementsAre;

// Runs in a scratch directory holding a stub program that records its arguments.
class PlatformTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(::chdir(dir.path().c_str()), 0);
        stub = writeStub("record-args");
    }
    // Runs before the members are destroyed, so the process has left the scratch directory by the
    // time dir goes away.
    void TearDown() override { ::chdir(m_oldDir.c_str()); }

    std::string writeStub(const std::string& name) { return writeArgsRecorder(dir, name); }

    // Set when the fixture is constructed, which is before SetUp changes the directory.
    std::string m_oldDir = std::filesystem::current_path().string();
    ScratchDir dir;
    std::string stub;
};

TEST_F(PlatformTest, SpawnedProcessGetsEachArgumentIntact)
{
    // A command line put together for a shell would change these: quotes, a double blank, a
    // variable, a command to run, and an empty argument that would vanish.
    const std::vector<std::string> args = {"say \"hi\" there", "two  words", "$HOME;`touch X`", ""};
    ASSERT_TRUE(g_platform.spawnProcess(stub, args));
    ASSERT_EQ(waitChild(), 0);
    EXPECT_EQ(splitRecord(dir.read("record")), args);
    // X would exist if a shell had run the touch inside the third argument.
    EXPECT_FALSE(dir.exists("X"));
}

TEST_F(PlatformTest, SpawnSearchesThePathForABareName)
{
    // The scratch directory comes first in the search, so the bare name leads to the stub.
    ScopedEnv path("PATH", (dir.path() + ":/usr/bin:/bin").c_str());
    ASSERT_TRUE(g_platform.spawnProcess("record-args", {"one"}));
    ASSERT_EQ(waitChild(), 0);
    EXPECT_THAT(splitRecord(dir.read("record")), ElementsAre("one"));
}

TEST_F(PlatformTest, SpawnedProcessInheritsNoOpenFiles)
{
    // inheritable, as our sockets and open files are, and numbered far from the shell's own
    constexpr int held = 201;
    const int file = ::open(dir.write("held.txt", "x").c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    // dup2 leaves close-on-exec off on the new descriptor, so it would survive an exec unless the
    // spawn closes it.
    ASSERT_EQ(::dup2(file, held), held);
    ::close(file);
    // In the script $$ is the shell's own process id, so it looks for descriptor 201 among its own
    // open files and writes down one word.
    const std::string probe =
        dir.write("probe", "#!/bin/sh\nif [ -e /proc/$$/fd/" + std::to_string(held) +
                               " ]; then printf inherited; else printf closed; fi > '" + (dir / "record") + "'\n");
    ::chmod(probe.c_str(), 0755);

    // The result is kept and checked only after the close, so a failed assertion doesn't leave the
    // descriptor open for later tests.
    const bool spawned = g_platform.spawnProcess(probe, {});
    ::close(held);
    ASSERT_TRUE(spawned);
    ASSERT_EQ(waitChild(), 0);
    EXPECT_EQ(dir.read("record"), "closed");
}

// The failure has to come back from the call itself, not just as the exit code of a child.
TEST_F(PlatformTest, SpawnOfAMissingProgramFails)
{
    EXPECT_FALSE(g_platform.spawnProcess(dir / "no-such-program", {}));
}

struct UrlCase {
    std::string url;
    std::string opened;
};

std::ostream& operator<<(std::ostream& out, const UrlCase& c)
{
    return out << c.url;
}

class OpenUrl : public PlatformTest, public testing::WithParamInterface<UrlCase>
{
};

TEST_P(OpenUrl, ReachesTheOpenerAsOneArgument)
{
    // Found ahead of any installed xdg-open, because the path set below begins with the scratch
    // directory.
    writeStub("xdg-open");
    ScopedEnv path("PATH", (dir.path() + ":/usr/bin:/bin").c_str());
    g_platform.openUrl(GetParam().url);
    ASSERT_EQ(waitChild(), 0);
    EXPECT_THAT(splitRecord(dir.read("record")), ElementsAre(GetParam().opened));
    EXPECT_FALSE(dir.exists("X"));
}

INSTANTIATE_TEST_SUITE_P(Urls, OpenUrl,
                         testing::Values(UrlCase{"example.org; touch X", "http://example.org; touch X"},
                                         UrlCase{"https://example.org/a?b=c", "https://example.org/a?b=c"},
                                         UrlCase{"http://example.org", "http://example.org"},
                                         UrlCase{"HTTPS://example.org", "http://HTTPS://example.org"},
                                         UrlCase{"$(touch X)", "http://$(touch X)"}),
                         caseNamesBy([](const UrlCase& c) { return c.url; }));

class ProcessByName : public PlatformTest, public testing::WithParamInterface<std::string>
{
};

TEST_P(ProcessByName, IsFoundAndKilled)
{
    // a private copy of sleep, so the name belongs to this test alone
    const std::string name = GetParam() + std::to_string(::getpid());
    const std::string program = dir / name;
    std::filesystem::copy_file("/bin/sleep", program);
    ::chmod(program.c_str(), 0755);
    EXPECT_FALSE(g_platform.isProcessRunning(name));
    ASSERT_TRUE(g_platform.spawnProcess(program, {"60"}));

    // The spawn returns while the kernel may still be setting up the new program's command
    // line, which is where a name longer than the kernel's record is found: wait, bounded.
    bool running = false;
    // At most 500 tries with 10 ms between them, so about 5 seconds before the test gives up.
    for (int attempt = 0; attempt < 500 && !(running = g_platform.isProcessRunning(name)); ++attempt)
        ::usleep(10000);
    EXPECT_TRUE(running);
    EXPECT_TRUE(g_platform.killProcess(name));
    int status = 0;
    // Reaps the killed child. The status must show death by a signal, since sleep would otherwise
    // end normally after its 60 seconds.
    ASSERT_GT(::waitpid(-1, &status, 0), 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(g_platform.isProcessRunning(name));
    EXPECT_FALSE(g_platform.killProcess(name));
}

// The kernel's own record of a name stops at 15 bytes; longer names are still found.
INSTANTIATE_TEST_SUITE_P(Names, ProcessByName, testing::Values("qrv", "qrv-longer-than-the-kernel-keeps-"),
                         caseNamesBy([](const std::string& name) { return name; }));

// An exited child that was not waited for yet still shows its name under /proc.
TEST_F(PlatformTest, ProcessThatHasExitedIsNotRunning)
{
    const std::string name = "qrvdone" + std::to_string(::getpid());
    const std::string program = dir / name;
    std::filesystem::copy_file("/bin/true", program);
    ::chmod(program.c_str(), 0755);
    ASSERT_TRUE(g_platform.spawnProcess(program, {}));
    siginfo_t exited = {};
    // WNOWAIT waits for the exit but leaves the child unreaped, so it stays a zombie during the
    // checks below. waitChild collects it at the end.
    ASSERT_EQ(::waitid(P_ALL, 0, &exited, WEXITED | WNOWAIT), 0);

    EXPECT_FALSE(g_platform.isProcessRunning(name));
    EXPECT_FALSE(g_platform.killProcess(name));
    EXPECT_EQ(waitChild(), 0);
}

// A null tmpdir stands for a variable that isn't set, which differs from one set to empty.
struct TempCase {
    const char* tmpdir;
    std::string path;
};

std::ostream& operator<<(std::ostream& out, const TempCase& c)
{
    // Streaming a null char pointer is undefined, so the unset case prints a word instead.
    return out << (c.tmpdir ? c.tmpdir : "(unset)");
}

class TempPath : public testing::TestWithParam<TempCase>
{
};

TEST_P(TempPath, EndsWithASlash)
{
    ScopedEnv tmpdir("TMPDIR", GetParam().tmpdir);
    EXPECT_EQ(g_platform.getTempPath(), GetParam().path);
}

// Unset and empty both fall back to /tmp/. A slash is added only where one is missing, so the last
// two cases give the same path.
INSTANTIATE_TEST_SUITE_P(Cases, TempPath,
                         testing::Values(TempCase{nullptr, "/tmp/"}, TempCase{"", "/tmp/"},
                                         TempCase{"/var/scratch", "/var/scratch/"},
                                         TempCase{"/var/scratch/", "/var/scratch/"}),
                         numberedCaseNamesBy([](const TempCase& c) { return c.tmpdir ? c.tmpdir : "unset"; }));

TEST_F(PlatformTest, CurrentDirEndsWithASlash)
{
    EXPECT_EQ(g_platform.getCurrentDir(), dir.path());
}

TEST_F(PlatformTest, FileExistsOnlyForFiles)
{
    dir.write("sub/file.txt", "x");
    EXPECT_TRUE(g_platform.fileExists(dir / "sub/file.txt"));
    EXPECT_FALSE(g_platform.fileExists(dir / "sub"));
    EXPECT_FALSE(g_platform.fileExists(dir / "missing.txt"));
}

TEST_F(PlatformTest, CopyOverwritesTheTarget)
{
    dir.write("from.txt", "new");
    // Longer than the new content, so a copy that didn't truncate would leave "new and longer".
    dir.write("to.txt", "old and longer");
    EXPECT_TRUE(g_platform.copyFile(dir / "from.txt", dir / "to.txt"));
    EXPECT_EQ(dir.read("to.txt"), "new");
    // A missing source must be noticed before the target is emptied, or the text checked below
    // would be lost.
    EXPECT_FALSE(g_platform.copyFile(dir / "missing.txt", dir / "to.txt"));
    EXPECT_EQ(dir.read("to.txt"), "new");
}

TEST_F(PlatformTest, RemovesFilesOnly)
{
    dir.write("gone.txt", "x");
    dir.write("sub/kept.txt", "x");
    EXPECT_TRUE(g_platform.removeFile(dir / "gone.txt"));
    EXPECT_FALSE(dir.exists("gone.txt"));
    EXPECT_FALSE(g_platform.removeFile(dir / "gone.txt"));
    // A directory is refused, and the file inside it has to survive the attempt.
    EXPECT_FALSE(g_platform.removeFile(dir / "sub"));
    EXPECT_TRUE(dir.exists("sub/kept.txt"));
}

TEST_F(PlatformTest, ModificationTimeIsSecondsSince1970)
{
    const std::string file = dir.write("stamp.txt", "t");
    // The access time comes first, the modification time second. They differ by 123 seconds, so
    // returning the wrong one would show.
    const struct utimbuf times = {1600000000, 1600000123};
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
    EXPECT_EQ(g_platform.getFileModificationTime(file), 1600000123);
    EXPECT_EQ(g_platform.getFileModificationTime(dir / "missing.txt"), 0);
}

struct CpuCase {
    std::string cpuInfo;
    std::string name;
};

std::ostream& operator<<(std::ostream& out, const CpuCase& c)
{
    return out << c.name;
}

class CpuName : public testing::TestWithParam<CpuCase>
{
};

TEST_P(CpuName, IsTheFirstModelName)
{
    EXPECT_EQ(Platform::parseCPUName(GetParam().cpuInfo), GetParam().name);
}

// The first entry has a "model" line ahead of "model name" and a second processor, so neither a
// loose match nor the last match passes. The others cover an empty value, a missing key, empty
// input and trailing blanks.
INSTANTIATE_TEST_SUITE_P(Cases, CpuName,
                         testing::Values(CpuCase{"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel\t\t: 85\n"
                                                 "model name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\nstepping\t: 7\n\n"
                                                 "processor\t: 1\nmodel name\t: Other CPU\n",
                                                 "Intel(R) Xeon(R) CPU @ 2.20GHz"},
                                         CpuCase{"processor\t: 0\nmodel\t\t: 85\nmodel name\t: \n", ""},
                                         CpuCase{"processor : 0\nBogoMIPS : 50.00\n", ""}, CpuCase{"", ""},
                                         CpuCase{"model name\t: AMD EPYC 7B13 64-Core Processor  \n",
                                                 "AMD EPYC 7B13 64-Core Processor"}),
                         numberedCaseNamesBy([](const CpuCase& c) { return c.name; }));

TEST(Platform, TotalMemoryIsWhatTheKernelCounts)
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    double kilobytes = 0;
    // Reads the first word of each line and skips the rest, stopping right behind "MemTotal:" so
    // that the number comes next. If the key isn't found, kilobytes stays 0 and the assertion
    // fails.
    while (meminfo >> key && key != "MemTotal:")
        meminfo.ignore(256, '\n');
    meminfo >> kilobytes;
    ASSERT_GT(kilobytes, 0);
    // The file counts in units of 1024 bytes, while the method returns bytes.
    EXPECT_EQ(g_platform.getTotalSystemMemory(), kilobytes * 1024);
}

// Blocks of a frame's size freed and taken again: the second time no page is faulted in anew.
TEST(Platform, FreedMemoryIsKeptForTheNextAllocations)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own pages";
#else
    ASSERT_TRUE(g_platform.keepFreedMemory(64));
    EXPECT_FALSE(g_platform.keepFreedMemory(0));
    constexpr size_t Blocks = 320, BlockSize = 64 * 1024;
    // Gives the number of page faults served without disk access during one round of taking,
    // filling and freeing all blocks.
    const auto faultsOfARound = [] {
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        std::vector<char*> blocks;
        for (size_t i = 0; i < Blocks; ++i) {
            blocks.push_back(static_cast<char*>(std::malloc(BlockSize)));
            // Fresh memory gets its pages only when touched, so without this write the round would
            // hardly cause faults.
            std::memset(blocks.back(), int(i), BlockSize);
        }
        for (char* block : blocks)
            std::free(block);
        ::getrusage(RUSAGE_SELF, &after);
        return after.ru_minflt - before.ru_minflt;
    };
    // The first round brings the pages in, so its count is dropped; only the second shows whether
    // they were kept.
    faultsOfARound();
    // 20 MB given back would be 5120 pages again
    EXPECT_LT(faultsOfARound(), 200);
#endif
}

TEST(Platform, NamesTheSystem)
{
    EXPECT_EQ(g_platform.getOSName(), "Linux");
}

TEST(Platform, CommandLineIsThisProcesssArguments)
{
    // Starts with a dummy entry, so the check on args[0] also proves that the old content is
    // replaced, not added to.
    std::vector<std::string> args = {"replaced"};
    g_platform.processArgs(args);
    ASSERT_FALSE(args.empty());
    EXPECT_TRUE(args[0].ends_with("platform_tests")) << args[0];
}

TEST(Platform, TracebackNamesTheNativeFunction)
{
    EXPECT_EQ(g_platform.traceback("Game::talk"), "\nat:\n\t[C++]: Game::talk");
}

} // namespace

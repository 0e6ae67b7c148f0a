/*
 * The tests drive the global g_resources against real temporary directories and check how it
 * finds, reads, writes and lists files. The ResourceManagerTest fixture starts it anew for each
 * test with one work directory mounted and shuts it down afterwards; derived fixtures add a
 * changed HOME, a nested write directory or parameters. Contents are put in place through
 * ScratchDir or zipArchive and read back through the virtual file system, or written through it
 * and checked on disk. Failures show as a false or empty result, a line collected by LogCapture,
 * or a message caught by thrownBy.
 */
#include "foundation/ResourceManager.h"

#include "support/CaseNames.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "support/ThrownBy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

// Appends the low width bytes of value, least significant first, as zip stores its numbers:
// 0x04034b50 with width 4 becomes the bytes 50 4b 03 04. The width must not exceed 4, or the shift
// would reach the 32 bits that value has.
void putLE(std::string& out, uint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        out += static_cast<char>(value >> (8 * i));
}

// A zip archive of stored (uncompressed) entries, enough for the file system to mount. Each
// entry claims overclaim bytes more than it holds, for archives that end too early.
std::string zipArchive(const std::vector<std::pair<std::string, std::string>>& entries, uint32 overclaim = 0)
{
    // Local headers and data go straight into archive while the matching central directory entries
    // gather in directory. A zip keeps its directory behind the last entry, so that text can only
    // be appended once the loop is done.
    std::string archive;
    std::string directory;
    for (const auto& [name, data] : entries) {
        // The checksum covers the data really present. With an overclaim only the size fields are
        // false, so the archive still mounts and the lie shows up when the entry is read.
        const uint32 crc =
            static_cast<uint32>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        // Taken before the header is appended, so it marks where this entry's local header starts.
        // The first entry gets 0; after an entry with a 5-byte name and 10 bytes of data the next
        // gets 30 + 5 + 10 = 45.
        const uint32 offset = static_cast<uint32>(archive.size());
        const uint32 size = static_cast<uint32>(data.size()) + overclaim;
        const uint32 nameLength = static_cast<uint32>(name.size());
        putLE(archive, 0x04034b50, 4);
        // The third of these fields is the compression method, 0 for stored, which is why the
        // compressed and uncompressed sizes written below are the same number.
        for (uint32 field : {20u, 0u, 0u, 0u, 0x21u})
            putLE(archive, field, 2);
        putLE(archive, crc, 4);
        putLE(archive, size, 4);
        putLE(archive, size, 4);
        putLE(archive, nameLength, 2);
        // A zero extra-field length means the name and then the data follow the 30-byte header
        // directly, as the next line appends them.
        putLE(archive, 0, 2);
        archive += name + data;

        putLE(directory, 0x02014b50, 4);
        for (uint32 field : {20u, 20u, 0u, 0u, 0u, 0x21u})
            putLE(directory, field, 2);
        putLE(directory, crc, 4);
        putLE(directory, size, 4);
        putLE(directory, size, 4);
        // Only the name length is non-zero here: with no extra field and no comment, the next
        // directory entry begins right after this one's name.
        for (uint32 field : {nameLength, 0u, 0u, 0u, 0u})
            putLE(directory, field, 2);
        putLE(directory, 0, 4);
        putLE(directory, offset, 4);
        directory += name;
    }
    // Must be measured before the directory is appended, because the end record has to say where
    // the directory begins.
    const uint32 directoryOffset = static_cast<uint32>(archive.size());
    archive += directory;
    putLE(archive, 0x06054b50, 4);
    const uint32 count = static_cast<uint32>(entries.size());
    // The two disk numbers are 0 for an archive in one piece, so the entries on this disk and the
    // entries in total are the same count.
    for (uint32 field : {0u, 0u, count, count})
        putLE(archive, field, 2);
    putLE(archive, static_cast<uint32>(directory.size()), 4);
    putLE(archive, directoryOffset, 4);
    putLE(archive, 0, 2);
    return archive;
}

// A temporary work directory holding init.lua, made the current directory and found as the
// work directory; log lines are collected.
class ResourceManagerTest : public testing::Test
{
protected:
    // The order matters: init.lua has to exist and the current directory has to be the scratch one
    // before discoverWorkDir looks for the file by name. A failed ASSERT here makes gtest skip the
    // test body.
    void SetUp() override
    {
        work.write("init.lua", "-- start\n");
        ASSERT_EQ(::chdir(work.path().c_str()), 0);
        // Drops the lines collected so far, so errors() reports only the start-up below and the
        // test itself.
        log.take();
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.discoverWorkDir("init.lua"));
    }

    void TearDown() override
    {
        // The hook sits in a global object and would otherwise still prefix relative names in the
        // next test.
        g_resources.setSourcePathHook(nullptr);
        // Shutting down and leaving the scratch directory both happen here because the ScratchDir
        // members are destroyed only after TearDown.
        g_resources.terminate();
        ::chdir(m_oldDir.c_str());
    }

    // Returns the error lines gathered since the last log.take(). Reading does not use them up, so
    // a test can check the size first and the text afterwards.
    std::vector<std::string> errors() { return log.texts(Fw::LogError); }

    // Makes relative names resolve below dir, as if a script there were running. The lambda holds
    // its own copy of dir, since it is called long after this function has returned.
    void scriptRunsIn(const std::string& dir)
    {
        g_resources.setSourcePathHook([dir] { return dir; });
    }

    // Initialized when the fixture is constructed, which is before SetUp changes the current
    // directory.
    std::string m_oldDir = std::filesystem::current_path().string();
    ScratchDir work;
    ScratchDir other;
    LogCapture log;
};

TEST_F(ResourceManagerTest, FindsTheWorkDirInTheCurrentDirectory)
{
    EXPECT_EQ(g_resources.getWorkDir(), work.path());
    EXPECT_EQ(g_resources.readFileContents("/init.lua"), "-- start\n");
    // the work directory is mounted directly, not recorded as a search path
    EXPECT_TRUE(g_resources.getSearchPaths().empty());
}

TEST_F(ResourceManagerTest, WorkDirNotFoundLeavesNothingMounted)
{
    // SetUp has already found a work directory, so the manager is restarted to look again from a
    // blank state.
    g_resources.terminate();
    g_resources.init(nullptr);
    EXPECT_FALSE(g_resources.discoverWorkDir("qrv-no-such-start-file.lua"));
    EXPECT_EQ(g_resources.getWorkDir(), "");
    EXPECT_FALSE(g_resources.fileExists("/init.lua"));
}

struct ResolveCase {
    std::string scriptDir;
    std::string path;
    std::string resolved;
};

// gtest prints a failing parameter through this operator; without it the struct would appear as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const ResolveCase& c)
{
    return out << c.scriptDir << " " << c.path;
}

class ResolvePath : public ResourceManagerTest, public testing::WithParamInterface<ResolveCase>
{
};

TEST_P(ResolvePath, JoinsTheRunningScriptsDirectory)
{
    // An empty scriptDir means that no hook is installed at all, which is the case where "a"
    // resolves to "/a".
    if (!GetParam().scriptDir.empty()) scriptRunsIn(GetParam().scriptDir);
    EXPECT_EQ(g_resources.resolvePath(GetParam().path), GetParam().resolved);
}

// The cases pin down the joining rules: an absolute path ignores the script directory, an empty
// path gives the directory with a slash after it, and doubled slashes are reduced in a single
// pass. So "/a//b" becomes "/a/b", while "/a///b" loses one slash and stays "/a//b".
INSTANTIATE_TEST_SUITE_P(Cases, ResolvePath,
                         testing::Values(ResolveCase{"", "/a//b", "/a/b"}, ResolveCase{"", "a", "/a"},
                                         ResolveCase{"/m", "", "/m/"},
                                         ResolveCase{"/modules/game", "images/x.png", "/modules/game/images/x.png"},
                                         ResolveCase{"/modules/game", "/abs/x.png", "/abs/x.png"},
                                         ResolveCase{"", "/a///b", "/a//b"}),
                         numberedCaseNamesBy([](const ResolveCase& c) { return c.scriptDir + " " + c.path; }));

TEST_F(ResourceManagerTest, TellsFilesFromDirectories)
{
    work.write("dir/file.txt", "x");
    EXPECT_TRUE(g_resources.fileExists("/dir/file.txt"));
    EXPECT_FALSE(g_resources.fileExists("/dir"));
    EXPECT_TRUE(g_resources.directoryExists("/dir"));
    EXPECT_FALSE(g_resources.directoryExists("/dir/file.txt"));
    EXPECT_FALSE(g_resources.fileExists("/dir/missing.txt"));
}

TEST_F(ResourceManagerTest, RelativeNamesAreFoundBelowTheRunningScript)
{
    work.write("modules/game/data.txt", "game data");
    scriptRunsIn("/modules/game");
    EXPECT_TRUE(g_resources.fileExists("data.txt"));
    EXPECT_EQ(g_resources.readFileContents("data.txt"), "game data");
}

struct FileTypeCase {
    std::string fileName;
    std::string type;
    bool isType;
    std::string guessed;
};

std::ostream& operator<<(std::ostream& out, const FileTypeCase& c)
{
    return out << c.fileName << " " << c.type;
}

// Does not use the ResourceManagerTest fixture: isFileType and guessFilePath are asked about names
// alone, with no file behind them and no init() by this fixture.
class FileTypes : public testing::TestWithParam<FileTypeCase>
{
};

TEST_P(FileTypes, ComparesTheExtensionExactly)
{
    EXPECT_EQ(g_resources.isFileType(GetParam().fileName, GetParam().type), GetParam().isType);
    EXPECT_EQ(g_resources.guessFilePath(GetParam().fileName, GetParam().type), GetParam().guessed);
}

// The type counts only after a dot and in the same case, and guessFilePath appends it whenever
// isFileType says no. Hence "x.PNG" turns into "x.PNG.png" and "xpng" into "xpng.png", while
// "x.png" stays as it is.
INSTANTIATE_TEST_SUITE_P(Cases, FileTypes,
                         testing::Values(FileTypeCase{"x", "png", false, "x.png"},
                                         FileTypeCase{"x.png", "png", true, "x.png"},
                                         FileTypeCase{"x.PNG", "png", false, "x.PNG.png"},
                                         FileTypeCase{"xpng", "png", false, "xpng.png"}),
                         caseNamesBy([](const FileTypeCase& c) { return c.fileName; }));

TEST_F(ResourceManagerTest, RealPathAppendsTheNameAsGiven)
{
    work.write("img.png", "p");
    // A name without a leading slash is looked up from the root when no script is running. A file
    // that is not found yields an empty directory, as the last check shows.
    EXPECT_EQ(g_resources.getRealDir("img.png"), work.path());
    EXPECT_EQ(g_resources.getRealPath("img.png"), work.path() + "/img.png");
    EXPECT_EQ(g_resources.getRealDir("/missing.png"), "");
}

TEST_F(ResourceManagerTest, FileTimeIsSecondsSince1970)
{
    const std::string file = work.write("modules/game/stamp.txt", "t");
    // Sets access and modification time alike to a known value, so the expected result does not
    // depend on when the test runs.
    const struct utimbuf times = {1700000000, 1700000000};
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
    EXPECT_EQ(g_resources.getFileTime("/modules/game/stamp.txt"), 1700000000);
    scriptRunsIn("/modules/game");
    EXPECT_EQ(g_resources.getFileTime("stamp.txt"), 1700000000);
    EXPECT_EQ(g_resources.getFileTime("/missing.txt"), 0);
}

// Only the virtual file system answers: a real file that is not in it has no time to tell.
TEST_F(ResourceManagerTest, FileTimeOutsideTheVirtualFileSystemIsZero)
{
    const std::string outside = other.write("outside.txt", "o");
    const struct utimbuf times = {1700000000, 1700000000};
    ASSERT_EQ(::utime(outside.c_str(), &times), 0);
    EXPECT_EQ(g_resources.getFileTime(outside), 0);
    // Climbing above the virtual root with ".." must not reach the real file either.
    EXPECT_EQ(g_resources.getFileTime("/../" + outside), 0);
}

// The file same.txt exists in a.zip, in b.zip and in the work directory, so reading it shows which
// is searched first. The suffix is compared with case, so c.ZIP is passed over, and the work
// directory itself is absent from the list of search paths.
TEST_F(ResourceManagerTest, PackagesAreSearchedInListingOrderBeforeTheWorkDir)
{
    work.write("same.txt", "from work dir");
    work.write("packages/a.zip", zipArchive({{"same.txt", "from a"}, {"only-a.txt", "a"}}));
    work.write("packages/b.zip", zipArchive({{"same.txt", "from b"}, {"only-b.txt", "b"}}));
    work.write("packages/c.ZIP", zipArchive({{"only-c.txt", "c"}}));
    g_resources.searchAndAddPackages("/packages", ".zip");

    EXPECT_EQ(g_resources.readFileContents("/same.txt"), "from a");
    EXPECT_TRUE(g_resources.fileExists("/only-b.txt"));
    EXPECT_FALSE(g_resources.fileExists("/only-c.txt"));
    EXPECT_THAT(g_resources.getSearchPaths(),
                ElementsAre(work.path() + "/packages/a.zip", work.path() + "/packages/b.zip"));
    EXPECT_THAT(errors(), testing::IsEmpty());
}

TEST_F(ResourceManagerTest, BrokenPackageIsLoggedAndTheOthersAdded)
{
    work.write("packages/a.zip", "this is no archive");
    work.write("packages/b.zip", zipArchive({{"only-b.txt", "b"}}));
    g_resources.searchAndAddPackages("/packages", ".zip");

    EXPECT_TRUE(g_resources.fileExists("/only-b.txt"));
    // Exactly one error is expected, naming the real path of the package; b.zip comes after the
    // broken one, so finding its file proves that the loop went on.
    EXPECT_THAT(errors(), ElementsAre(HasSubstr("Unable to read package '" + work.path() + "/packages/a.zip': ")));
}

TEST_F(ResourceManagerTest, SearchPathFallsBackToAKnownSearchPathPlusTheName)
{
    other.write("data/x.txt", "x");
    ASSERT_TRUE(g_resources.addSearchPath(other.path()));
    // Makes sure the name cannot be found from the current directory, so that only the fallback to
    // other.path() can make the next call succeed.
    ASSERT_FALSE(std::filesystem::exists(work / "data"));
    EXPECT_TRUE(g_resources.addSearchPath("data", true));
    // The new entry stands in front of the one it was derived from. The scratch path already ends
    // in a slash, so the name is added without one.
    EXPECT_THAT(g_resources.getSearchPaths(), ElementsAre(other.path() + "data", other.path()));
    EXPECT_TRUE(g_resources.fileExists("/x.txt"));
}

TEST_F(ResourceManagerTest, SearchPathThatCannotBeMountedIsRefused)
{
    // A refused path must not stay behind in the list, or later lookups and removals would count
    // on something never mounted.
    EXPECT_FALSE(g_resources.addSearchPath(other / "missing"));
    EXPECT_TRUE(g_resources.getSearchPaths().empty());
}

TEST_F(ResourceManagerTest, RemovingASearchPathUnmountsIt)
{
    other.write("x.txt", "x");
    ASSERT_TRUE(g_resources.addSearchPath(other.path()));
    EXPECT_TRUE(g_resources.removeSearchPath(other.path()));
    EXPECT_FALSE(g_resources.fileExists("/x.txt"));
    EXPECT_TRUE(g_resources.getSearchPaths().empty());
    // Removing a path that is no longer listed reports false.
    EXPECT_FALSE(g_resources.removeSearchPath(other.path()));
}

// Both write directories are mounted for reading too, so the exchange shows in three places:
// first.txt disappears, the search path lists only the new directory, and new.txt lands there. The
// work directory still wins for init.lua, which both hold, because the write directory is searched
// after it.
TEST_F(ResourceManagerTest, NewWriteDirReplacesTheOldAndIsSearchedLast)
{
    ScratchDir first;
    first.write("first.txt", "1");
    other.write("init.lua", "-- other\n");
    ASSERT_TRUE(g_resources.setWriteDir(first.path()));
    EXPECT_TRUE(g_resources.fileExists("/first.txt"));
    ASSERT_TRUE(g_resources.setWriteDir(other.path()));

    EXPECT_EQ(g_resources.getWriteDir(), other.path());
    EXPECT_THAT(g_resources.getSearchPaths(), ElementsAre(other.path()));
    EXPECT_FALSE(g_resources.fileExists("/first.txt"));
    EXPECT_EQ(g_resources.readFileContents("/init.lua"), "-- start\n");
    ASSERT_TRUE(g_resources.writeFileContents("new.txt", "n"));
    EXPECT_EQ(other.read("new.txt"), "n");
}

TEST_F(ResourceManagerTest, RefusedWriteDirKeepsTheOldOne)
{
    ASSERT_TRUE(g_resources.setWriteDir(other.path()));
    EXPECT_FALSE(g_resources.setWriteDir(other / "missing"));
    EXPECT_EQ(g_resources.getWriteDir(), other.path());
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_THAT(errors()[0], HasSubstr("Unable to set write directory '" + (other / "missing") + "': "));
    // getWriteDir could return the old name while nothing is open behind it, so a real write
    // confirms that the old directory still works.
    ASSERT_TRUE(g_resources.writeFileContents("after.txt", "still written"));
    EXPECT_EQ(other.read("after.txt"), "still written");
}

// Points HOME at a scratch directory for the length of a test, so that the user directory is never
// the real one.
class UserWriteDir : public ResourceManagerTest
{
protected:
    void SetUp() override
    {
        ResourceManagerTest::SetUp();
        const char* home = std::getenv("HOME");
        // Copied into a string at once, because the setenv call that follows may invalidate the
        // pointer getenv returned.
        m_oldHome = home ? home : "";
        ::setenv("HOME", other.path().c_str(), 1);
    }
    void TearDown() override
    {
        ::setenv("HOME", m_oldHome.c_str(), 1);
        ResourceManagerTest::TearDown();
    }

private:
    std::string m_oldHome;
};

TEST_F(UserWriteDir, IsMadeInTheHomeDirectory)
{
    EXPECT_EQ(g_resources.getUserDir(), other.path());
    ASSERT_TRUE(g_resources.setupUserWriteDir(".qrvtest"));
    // Compared without an extra slash, since the path taken from HOME already ends in one. When
    // HOME has no slash at its end, as in the next test, one is put in between.
    EXPECT_EQ(g_resources.getWriteDir(), other.path() + ".qrvtest");
    ASSERT_TRUE(g_resources.writeFileContents("settings.qvml", "s"));
    EXPECT_EQ(other.read(".qrvtest/settings.qvml"), "s");
    // a second start finds it in place
    EXPECT_TRUE(g_resources.setupUserWriteDir(".qrvtest"));
    EXPECT_TRUE(errors().empty());
}

// HOME names a directory that does not exist, so the directory below it cannot be created. One
// error must be logged, and the earlier write directory must remain both reported and usable.
TEST_F(UserWriteDir, ThatCannotBeMadeIsLoggedAndKeepsTheOldOne)
{
    ScratchDir old;
    ASSERT_TRUE(g_resources.setWriteDir(old.path()));
    ::setenv("HOME", (other / "missing").c_str(), 1);
    EXPECT_FALSE(g_resources.setupUserWriteDir(".qrvtest"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_THAT(errors()[0], HasSubstr("Unable to create write directory '" + (other / "missing") + "/.qrvtest': "));
    EXPECT_EQ(g_resources.getWriteDir(), old.path());
    ASSERT_TRUE(g_resources.writeFileContents("after.txt", "still written"));
    EXPECT_EQ(old.read("after.txt"), "still written");
}

TEST_F(ResourceManagerTest, WholeFilesRoundTripThroughTheWriteDir)
{
    ASSERT_TRUE(g_resources.setWriteDir(other.path()));
    // The length is passed explicitly because the text holds a NUL, at which a plain C string
    // would end. The bytes are a, NUL, b and 0xff.
    const std::string binary("a\0b\xff", 4);
    ASSERT_TRUE(g_resources.writeFileContents("saved.bin", binary));
    EXPECT_EQ(other.read("saved.bin"), binary);
    EXPECT_EQ(g_resources.readFileContents("/saved.bin"), binary);
    // Writing the same name again replaces the contents instead of adding to them: 7 bytes stand
    // where there were 4.
    ASSERT_TRUE(g_resources.writeFileContents("saved.bin", "shorter"));
    EXPECT_EQ(g_resources.readFileContents("/saved.bin"), "shorter");
}

TEST_F(ResourceManagerTest, FileThatEndsBeforeItsLengthIsAReadFailure)
{
    // The entry holds 16 bytes but claims 16 + 100000 = 100016. Behind its data come a 46-byte
    // directory header, the 9-byte name and the 22-byte end record, 77 in all, so a reader gets 16
    // + 77 = 93 bytes before the archive ends.
    work.write("broken.zip", zipArchive({{"short.txt", "only a few bytes"}}, 100000));
    ASSERT_TRUE(g_resources.addSearchPath(work / "broken.zip"));
    ASSERT_TRUE(g_resources.fileExists("/short.txt"));
    // the archive's own 77 bytes after the entry's data are all there is to read
    EXPECT_EQ(thrownBy([] { g_resources.readFileContents("/short.txt"); }),
              "unable to read file '/short.txt': only 93 of 100016 bytes read");
    // Opening succeeds, as the lookup relies on the directory entry; the shortfall surfaces only
    // when the stream is cached or read.
    FileStreamPtr stream = g_resources.openFile("/short.txt");
    EXPECT_EQ(thrownBy([&] { stream->cache(); }), "in file '/short.txt': unable to read file data");
    EXPECT_EQ(thrownBy([&] { stream->readBytes(100016); }), "in file '/short.txt': read failed");
}

TEST_F(ResourceManagerTest, EmptyFileReadsAsEmptyTextAndStream)
{
    work.write("empty.txt", "");
    EXPECT_EQ(g_resources.readFileContents("/empty.txt"), "");
    std::stringstream stream;
    g_resources.readFileStream("/empty.txt", stream);
    // The end-of-file state must be set even though no read has been tried, so a caller's loop on
    // an empty file stops at once.
    EXPECT_TRUE(stream.eof());
}

TEST_F(ResourceManagerTest, FileStreamIsReadableFromTheStartAfterAnEarlierEnd)
{
    work.write("text.txt", "line one\nline two\n");
    std::stringstream stream;
    std::string nothing;
    // Extracting from an empty stream sets its fail and end bits. readFileStream has to clear them
    // and leave the read position at the start, or the getline below would return nothing.
    stream >> nothing;
    ASSERT_TRUE(stream.fail());
    g_resources.readFileStream("/text.txt", stream);
    std::string line;
    std::getline(stream, line);
    EXPECT_EQ(line, "line one");
}

TEST_F(ResourceManagerTest, MissingFileCannotBeOpened)
{
    // The messages show the resolved name, with its leading slash, and not the name as it was
    // passed in.
    EXPECT_THAT(thrownBy([] { g_resources.readFileContents("nope.txt"); }),
                HasSubstr("unable to open file '/nope.txt': "));
    EXPECT_THAT(thrownBy([] { g_resources.openFile("nope.txt"); }), HasSubstr("unable to open file '/nope.txt': "));
}

TEST_F(ResourceManagerTest, OpenedStreamIsNamedByTheResolvedPath)
{
    work.write("modules/m/data.bin", "d");
    scriptRunsIn("/modules/m");
    FileStreamPtr stream = g_resources.openFile("data.bin");
    EXPECT_EQ(stream->name(), "/modules/m/data.bin");
    EXPECT_EQ(stream->getU8(), 'd');
}

TEST_F(ResourceManagerTest, CreatedAndAppendedFilesLandInTheWriteDir)
{
    ASSERT_TRUE(g_resources.setWriteDir(other.path()));
    FileStreamPtr created = g_resources.createFile("log.txt");
    // A created stream keeps the name as given, unlike an opened one, which carries the resolved
    // path.
    EXPECT_EQ(created->name(), "log.txt");
    created->write("one ", 4);
    // Closed before the file is opened again, so the first four bytes are in place when the second
    // stream appends behind them.
    created->close();
    FileStreamPtr appended = g_resources.appendFile("log.txt");
    appended->write("two", 3);
    appended->close();
    EXPECT_EQ(other.read("log.txt"), "one two");
}

// The fixture sets no write directory. The stream-returning calls report this by throwing and
// writeFileContents by returning false with a log line, so exactly one error is counted.
TEST_F(ResourceManagerTest, WritingWithoutAWriteDirFails)
{
    EXPECT_THAT(thrownBy([] { g_resources.createFile("x.txt"); }), HasSubstr("failed to create file 'x.txt': "));
    EXPECT_THAT(thrownBy([] { g_resources.appendFile("x.txt"); }), HasSubstr("failed to append file 'x.txt': "));
    EXPECT_FALSE(g_resources.writeFileContents("x.txt", "x"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_THAT(errors()[0], HasSubstr("x.txt"));
}

TEST_F(ResourceManagerTest, MakesAndDeletesInTheWriteDir)
{
    ASSERT_TRUE(g_resources.setWriteDir(other.path()));
    // Missing parent directories are made along the way: neither maps nor maps/cache exists yet.
    EXPECT_TRUE(g_resources.makeDir("maps/cache"));
    EXPECT_TRUE(std::filesystem::is_directory(other / "maps/cache"));
    ASSERT_TRUE(g_resources.writeFileContents("maps/cache/a.bin", "a"));
    EXPECT_TRUE(g_resources.deleteFile("/maps/cache/a.bin"));
    EXPECT_FALSE(other.exists("maps/cache/a.bin"));
    EXPECT_FALSE(g_resources.deleteFile("/maps/cache/a.bin"));
}

// The write directory lies one level below the scratch directory, so a path that climbed out would
// land in a place the test can inspect.
class ClimbingWritePath : public ResourceManagerTest, public testing::WithParamInterface<std::string>
{
protected:
    void SetUp() override
    {
        ResourceManagerTest::SetUp();
        // Written only so that the directory writedir exists before it is set as the write
        // directory.
        other.write("writedir/kept.txt", "");
        // A file for "../escaped.keep" to hit: it would be overwritten, extended or deleted if one
        // of the writers followed the path.
        other.write("escaped.keep", "keep");
        ASSERT_TRUE(g_resources.setWriteDir(other / "writedir"));
    }
};

TEST_P(ClimbingWritePath, IsRefusedByEveryWriter)
{
    const std::string path = GetParam();
    const std::string expected = "the path climbs out of the write directory";
    EXPECT_EQ(thrownBy([&] { g_resources.createFile(path); }), "failed to create file '" + path + "': " + expected);
    EXPECT_EQ(thrownBy([&] { g_resources.appendFile(path); }), "failed to append file '" + path + "': " + expected);
    EXPECT_FALSE(g_resources.writeFileContents(path, "x"));
    EXPECT_FALSE(g_resources.makeDir(path));
    EXPECT_FALSE(g_resources.deleteFile(path));
    // Three of the five calls log an error, one line each; createFile and appendFile carry theirs
    // in the exception.
    EXPECT_EQ(errors().size(), 3u);
    EXPECT_FALSE(other.exists("escaped"));
    EXPECT_EQ(other.read("escaped.keep"), "keep");
}

// "sub/../../escaped" goes down one level and up two, so it ends above the root although it does
// not begin with "..".
INSTANTIATE_TEST_SUITE_P(Paths, ClimbingWritePath,
                         testing::Values("../escaped", "/../escaped", "sub/../../escaped", "../escaped.keep"),
                         numberedCaseNamesBy([](const std::string& path) { return path; }));

// The file system takes C strings: a name holding a NUL would name the file before the NUL. Each
// operation refuses it with one error line and leaves the files as they were.
TEST_F(ResourceManagerTest, NamesHoldingANulAreRefusedEverywhere)
{
    work.write("sub/inner.txt", "inner");
    other.write("writedir/kept.txt", "kept");
    ASSERT_TRUE(g_resources.setWriteDir(other / "writedir"));
    // Lengths are given because the literals hold a NUL: 8 + 1 + 4 = 13 bytes here. The part
    // before the NUL names something that exists, so an operation that cut the name there would
    // mostly succeed and be noticed.
    const std::string file("init.lua\0junk", 13);
    const std::string dir("sub\0junk", 8);
    const std::string kept("kept.txt\0junk", 13);
    const std::string otherDir = other.path() + std::string("\0junk", 5);
    // Turns a throwing call into a yes or no: thrownBy returns this fixed text when nothing was
    // thrown, which here means the name was accepted.
    const auto opens = [](const std::function<void()>& open) { return thrownBy(open) == "(nothing thrown)"; };
    struct Case {
        const char* operation;
        // Runs the operation and returns true if it went through. The lambdas refer to the locals
        // above, so the table must not outlive this test.
        std::function<bool()> accepted;
        // Start of the expected log line, or null for operations that throw and log nothing.
        const char* error;
    } cases[] = {
        {"fileExists", [&] { return g_resources.fileExists(file); }, "Unable to look up file"},
        {"directoryExists", [&] { return g_resources.directoryExists(dir); }, "Unable to look up directory"},
        {"getRealDir", [&] { return !g_resources.getRealDir(file).empty(); }, "Unable to look up file"},
        {"getFileTime", [&] { return g_resources.getFileTime(file) != 0; }, "Unable to look up file"},
        {"listDirectoryFiles", [&] { return !g_resources.listDirectoryFiles(dir).empty(); },
         "Unable to list directory"},
        {"getDirectoryFiles", [&] { return !g_resources.getDirectoryFiles(work.path() + dir, true, false).empty(); },
         "Unable to list directory"},
        {"readFileContents", [&] { return opens([&] { g_resources.readFileContents(file); }); }, nullptr},
        {"openFile", [&] { return opens([&] { g_resources.openFile(file); }); }, nullptr},
        {"createFile", [&] { return opens([&] { g_resources.createFile(kept); }); }, nullptr},
        {"appendFile", [&] { return opens([&] { g_resources.appendFile(kept); }); }, nullptr},
        {"writeFileContents", [&] { return g_resources.writeFileContents(kept, "x"); }, "Unable to write file"},
        {"makeDir", [&] { return g_resources.makeDir(dir); }, "Unable to make directory"},
        {"deleteFile", [&] { return g_resources.deleteFile(kept); }, "Unable to delete file"},
        {"addSearchPath", [&] { return g_resources.addSearchPath(otherDir); }, "Unable to add search path"},
        {"removeSearchPath", [&] { return g_resources.removeSearchPath(otherDir); }, "Unable to remove search path"},
        {"setWriteDir", [&] { return g_resources.setWriteDir(otherDir); }, "Unable to set write directory"},
        {"discoverWorkDir", [&] { return g_resources.discoverWorkDir(file); }, "Unable to find the work directory by"},
    };
    for (const Case& c : cases) {
        // Empties the log so that each operation is judged by its own lines alone.
        log.take();
        EXPECT_FALSE(c.accepted()) << c.operation;
        const std::vector<std::string> lines = errors();
        if (c.error) {
            ASSERT_EQ(lines.size(), 1u) << c.operation;
            EXPECT_THAT(lines[0], HasSubstr(std::string(c.error) + " '"));
            // The NUL appears in messages as the four visible characters \x00, so the whole name
            // can be read, including what follows it.
            EXPECT_THAT(lines[0], HasSubstr("\\x00junk': the name holds a NUL character")) << c.operation;
        } else {
            EXPECT_TRUE(lines.empty()) << c.operation;
        }
    }
    EXPECT_THAT(thrownBy([&] { g_resources.readFileContents(file); }),
                testing::EndsWith("init.lua\\x00junk': the name holds a NUL character"));
    EXPECT_EQ(thrownBy([&] { g_resources.createFile(kept); }),
              "failed to create file 'kept.txt\\x00junk': the name holds a NUL character");
    // After all the refusals the existing file, the write directory and the mounted work directory
    // must be as before.
    EXPECT_EQ(other.read("writedir/kept.txt"), "kept");
    EXPECT_EQ(g_resources.getWriteDir(), other / "writedir");
    EXPECT_TRUE(g_resources.fileExists("init.lua"));
}

TEST_F(ResourceManagerTest, ListsVirtualDirectoriesOverTheWholeSearchPath)
{
    work.write("fonts/a.qvfont", "a");
    other.write("fonts/b.qvfont", "b");
    ASSERT_TRUE(g_resources.addSearchPath(other.path()));
    // The listing merges the directory of the same name from each mounted place and gives bare
    // names. The order is left open, and an unknown directory gives an empty list.
    EXPECT_THAT(g_resources.listDirectoryFiles("/fonts"), UnorderedElementsAre("a.qvfont", "b.qvfont"));
    EXPECT_TRUE(g_resources.listDirectoryFiles("/none").empty());
}

// The second argument chooses bare names over full paths, the third descends into subdirectories.
// Without descending, "sub" is itself an entry; with it, the files inside take its place, still by
// bare name.
TEST_F(ResourceManagerTest, ListsRealDirectoriesByNameOrFullPath)
{
    other.write("top.txt", "t");
    other.write("sub/inner.txt", "i");
    const std::string root = other / "";
    EXPECT_THAT(g_resources.getDirectoryFiles(other / "sub", true, false), ElementsAre("inner.txt"));
    EXPECT_THAT(g_resources.getDirectoryFiles(other / "sub", false, false), ElementsAre(other / "sub/inner.txt"));
    EXPECT_THAT(g_resources.getDirectoryFiles(root, true, false), UnorderedElementsAre("top.txt", "sub"));
    EXPECT_THAT(g_resources.getDirectoryFiles(root, true, true), UnorderedElementsAre("top.txt", "inner.txt"));
    EXPECT_TRUE(g_resources.getDirectoryFiles(other / "missing", true, true).empty());
}

TEST_F(ResourceManagerTest, ListedRealDirectoriesOpenThroughTheVirtualOne)
{
    other.write("sub/inner.txt", "inner");
    // Called for its side effect: listing mounts the directories it visits. inner.txt is then
    // found at the root, which takes sub being mounted and not just its parent.
    g_resources.getDirectoryFiles(other.path(), true, true);
    EXPECT_EQ(g_resources.readFileContents("/inner.txt"), "inner");
}

// Directories mounted by listing go behind what is already there: init.lua still comes from the
// work directory, while listed.txt, which exists only in the listed one, becomes readable.
TEST_F(ResourceManagerTest, ListedRealDirectoriesNeverShadowWhatAlreadyResolves)
{
    other.write("init.lua", "-- listed\n");
    other.write("listed.txt", "listed");
    g_resources.getDirectoryFiles(other.path(), true, false);
    EXPECT_EQ(g_resources.readFileContents("/init.lua"), "-- start\n");
    EXPECT_EQ(g_resources.readFileContents("/listed.txt"), "listed");
    EXPECT_THAT(g_resources.getSearchPaths(), ElementsAre(other.path()));
}

TEST_F(ResourceManagerTest, RealDirectoryLinkedIntoItselfIsListedOnce)
{
    other.write("loop/file.txt", "f");
    // The link leads back to its own parent, so a walk that did not recognize visited directories
    // would descend again and repeat file.txt.
    std::filesystem::create_directory_symlink(other / "loop", other / "loop/again");
    EXPECT_THAT(g_resources.getDirectoryFiles(other / "loop", true, true), ElementsAre("file.txt"));
}

TEST_F(ResourceManagerTest, WritesAWholeInputStreamAndKeepsItsPosition)
{
    ASSERT_TRUE(g_resources.setWriteDir(other.path()));
    std::istringstream in("stream contents");
    // Position 7 is just after "stream ". All 15 bytes must be written regardless, and the
    // position put back to 7 afterwards.
    in.seekg(7);
    ASSERT_TRUE(g_resources.writeFileStream("stream.txt", in));
    EXPECT_EQ(other.read("stream.txt"), "stream contents");
    EXPECT_EQ(in.tellg(), 7);
}

} // namespace

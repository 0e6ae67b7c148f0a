/*
 * Drives the one global g_minimap through its public calls and checks the records, the saved and
 * loaded bytes, the colours taken from pictures, the screen geometry and the painter calls. The
 * fixture empties and starts the minimap before a test and stops it afterwards, because its blocks
 * outlive a single test. Records go in through updateTile, loadQvmm or loadImage and are read back
 * through getTile or as a block's raw bytes. Refusals are judged by the return value where there
 * is one and by the captured log. Asking blockAt for a square on the map makes its block, so tests
 * for absence use hasBlockAt.
 */
#include "game/world/Minimap.h"
#include "foundation/ResourceManager.h"
#include "support/CaseNames.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"
#include "support/RecordingPainter.h"
#include "tools/fixturegen/QvmmFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// a record as the failures show it; beside its type, where GoogleTest looks for it
void PrintTo(const MinimapTile& tile, std::ostream* out)
{
    *out << "(" << int(tile.flags) << ", " << int(tile.color) << ", " << int(tile.speed) << ")";
}

// The minimap's records of seen squares, its file, the colouring from pictures, the geometry of
// its drawings and what it draws where no texture is needed.
namespace
{

using fixturegen::QvmmFile;
using fixturegen::QvmmRecord;

// Equals flags 0, colour 255 and speed 10, which is what a square without any record answers.
const MinimapTile Default;

class MinimapTest : public GameFiles
{
protected:
    // The base comes first because it prepares the files that the tests write and load. Cleaning
    // before init keeps blocks of an earlier test from being taken for this test's own.
    void SetUp() override
    {
        GameFiles::SetUp();
        // what a test of another suite in this program left behind is not this test's
        g_minimap.clean();
        g_minimap.init();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so the minimap stops while the base fixture still
        // stands.
        g_minimap.terminate();
        GameFiles::TearDown();
    }

    // Reads past the minimap's own loader, straight from the disk. Binary mode keeps line-end
    // translation away from the bytes, and a file that cannot be opened comes back as an empty
    // string.
    std::string readWritten(const std::string& name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // the squares of the block of pos as the file stores them, empty without a block
    static std::string squaresAt(const Position& pos)
    {
        // This check has to come first: blockAt would make the block it is asked for, and a test
        // of what a load brought in would then find a block of defaults.
        if (!g_minimap.hasBlockAt(pos)) return "";
        const MinimapBlock::Tiles& tiles = g_minimap.blockAt(pos)->getTiles();
        // A block is 64 x 64 squares of three bytes, flags, colour and speed, so the string holds
        // 12288 bytes, row after row.
        return std::string(reinterpret_cast<const char*>(tiles.data()), MinimapBlock::TileBytes);
    }

    // Takes the generator's description of a file through the disk, because loadQvmm reads by
    // path. The leading slash names the root of the resources, where dir's files are found.
    bool load(const QvmmFile& file)
    {
        dir.write("map.qvmm", fixturegen::qvmmFile(file));
        return g_minimap.loadQvmm("/map.qvmm");
    }

    // As a member it exists before SetUp runs and until after TearDown, so messages of a test's
    // whole run can be looked at.
    LogCapture log;
};

// ---- records

struct OffMap {
    const char* name;
    Position pos;
};

// Adds the parameter through WithParamInterface, since TestWithParam would bring in a second
// testing::Test base beside the fixture's.
class MinimapOffMap : public MinimapTest, public testing::WithParamInterface<OffMap>
{
};

TEST_P(MinimapOffMap, HasNoBlockAndAnswersTheDefault)
{
    const Position pos = GetParam().pos;
    // The record is a real, seen one, so if the position were let through it would show in the
    // reads below.
    g_minimap.updateTile(pos, MinimapTile::seen(24, true, true, 100));
    EXPECT_EQ(g_minimap.getTile(pos), Default);
    EXPECT_EQ(g_minimap.blockAt(pos), nullptr);
    EXPECT_FALSE(g_minimap.hasBlockAt(pos));
    // nothing was made in a block of some other square either
    EXPECT_FALSE(g_minimap.hasBlockAt(Position(0, 0, 7)));
    // Floor 0 catches a floor 16 cut to four bits, which would land (5, 5, 16) in this block. The
    // check on floor 7 catches a -1 whose division by 64 rounds to block 0.
    EXPECT_FALSE(g_minimap.hasBlockAt(Position(0, 0, 0)));
}

// The valid range is 0 to 65534 across and 0 to 15 for floors, so the entries stand just outside
// it. The coordinate 65535 is off the map although it fits in 16 bits.
const OffMap OffMapPositions[] = {
    {"x_minus_1", Position(-1, 5, 7)},     {"y_minus_1", Position(5, -1, 7)},  {"floor_16", Position(5, 5, 16)},
    {"floor_minus_1", Position(5, 5, -1)}, {"x_65535", Position(65535, 5, 7)}, {"unset", Position()},
};
INSTANTIATE_TEST_SUITE_P(Positions, MinimapOffMap, testing::ValuesIn(OffMapPositions), CaseByName());

TEST_F(MinimapTest, ANeverSeenSquareHasTheDefaultRecord)
{
    EXPECT_EQ(g_minimap.getTile(Position(100, 100, 7)), (MinimapTile{0, 255, 10}));
    // a block made by asking for it holds defaults only
    ASSERT_NE(g_minimap.blockAt(Position(100, 100, 7)), nullptr);
    // The block of (100, 100) covers 64 to 127 both ways, so 127 is its last square and 128
    // belongs to the next one.
    EXPECT_TRUE(g_minimap.hasBlockAt(Position(127, 127, 7)));
    EXPECT_FALSE(g_minimap.hasBlockAt(Position(128, 127, 7)));
    EXPECT_FALSE(g_minimap.hasBlockAt(Position(100, 100, 6)));
    EXPECT_EQ(g_minimap.getTile(Position(101, 100, 7)), (MinimapTile{0, 255, 10}));
    // Having been made is not having been seen; saving goes by the latter.
    EXPECT_FALSE(g_minimap.blockAt(Position(100, 100, 7))->wasSeen());
}

// The three arguments given to MinimapTile::seen beside a fixed colour 24, and the record they
// must make.
struct SeenCase {
    const char* name;
    bool walkable;
    bool pathable;
    int groundSpeed;
    MinimapTile record;
};

using MinimapSeen = testing::TestWithParam<SeenCase>;

// Speed is divided by ten, rounded up and held at 255: 151 gives 16, and 2600 would give 260 but
// gives 255. The flags start from 1 for seen, add 2 when not pathable and 4 when not walkable, so
// neither gives 7.
TEST_P(MinimapSeen, RecordsFlagsAndSpeedInTensRoundedUp)
{
    const SeenCase& c = GetParam();
    EXPECT_EQ(MinimapTile::seen(24, c.walkable, c.pathable, c.groundSpeed), c.record);
}

const SeenCase SeenCases[] = {
    {"walkable_150", true, true, 150, MinimapTile{1, 24, 15}},
    {"walkable_2600", true, true, 2600, MinimapTile{1, 24, 255}},
    {"speed_2550", true, true, 2550, MinimapTile{1, 24, 255}},
    {"speed_151_rounds_up", true, true, 151, MinimapTile{1, 24, 16}},
    {"no_ground", true, true, 0, MinimapTile{1, 24, 0}},
    {"not_walkable", false, true, 100, MinimapTile{5, 24, 10}},
    {"not_pathable", true, false, 100, MinimapTile{3, 24, 10}},
    {"neither", false, false, 100, MinimapTile{7, 24, 10}},
};
INSTANTIATE_TEST_SUITE_P(Records, MinimapSeen, testing::ValuesIn(SeenCases), CaseByName());

TEST_F(MinimapTest, ASquareOnceSeenKeepsItsRecordWhenItsTileGoes)
{
    // Lies inside its block, not on an edge, so the neighbours read below share the block and
    // prove that one square's record does not spread.
    const Position pos(1000, 2000, 7);
    const MinimapTile seen = MinimapTile::seen(24, true, false, 150);
    g_minimap.updateTile(pos, seen);
    ASSERT_EQ(g_minimap.getTile(pos), seen);
    EXPECT_TRUE(g_minimap.blockAt(pos)->wasSeen());
    // the map's refresh of a square without a tile
    g_minimap.updateTile(pos, MinimapTile());
    // An update with the default record is what the map sends when a tile leaves the view. It must
    // not wipe what the player has already explored.
    EXPECT_EQ(g_minimap.getTile(pos), seen);
    // its neighbours in the block stay unseen
    EXPECT_EQ(g_minimap.getTile(pos.translated(1, 0)), Default);
    EXPECT_EQ(g_minimap.getTile(pos.translated(0, 1)), Default);
    // a refresh without a tile where nothing was seen makes no block
    g_minimap.updateTile(Position(5000, 5000, 7), MinimapTile());
    EXPECT_FALSE(g_minimap.hasBlockAt(Position(5000, 5000, 7)));
}

// Follows the block's mark through its life: a new block starts out marked, getTexture clears the
// mark, and a changed colour sets it again. Flags and speed are not drawn, so changing them must
// not cost an upload.
TEST_F(MinimapTest, OnlyAColourChangeMarksTheBlockTexture)
{
    const Position pos(70, 70, 7);
    // uncoloured squares: the texture is dropped without the graphics
    g_minimap.updateTile(pos, MinimapTile::seen(255, true, true, 100));
    MinimapBlock* block = g_minimap.blockAt(pos);
    // The colour written was 255, the same as the default, so this mark comes from the block being
    // new and not from the update.
    EXPECT_TRUE(block->mustUpdate());
    // This call also clears the mark, so it has to stand between the two checks of mustUpdate.
    // With nothing but colour 255 in the block there is no texture to make.
    EXPECT_EQ(block->getTexture(), nullptr);
    EXPECT_FALSE(block->mustUpdate());

    g_minimap.updateTile(pos, MinimapTile::seen(255, false, false, 300));
    EXPECT_FALSE(block->mustUpdate());
    // A square never touched before, but its colour stays 255, so even a first sighting leaves the
    // texture valid.
    g_minimap.updateTile(pos.translated(1, 1), MinimapTile::seen(255, true, true, 120));
    EXPECT_FALSE(block->mustUpdate());
    // The flags and speed are those already stored; the step from 255 to 24 is the sole difference
    // and must be what marks the block.
    g_minimap.updateTile(pos, MinimapTile::seen(24, false, false, 300));
    EXPECT_TRUE(block->mustUpdate());
}

TEST_F(MinimapTest, CleanForgetsEveryFloor)
{
    // Floors 0 and 15 are the first and the last, so a loop that stops one short leaves a block
    // behind.
    g_minimap.updateTile(Position(10, 10, 0), MinimapTile::seen(24, true, true, 100));
    g_minimap.updateTile(Position(10, 10, 15), MinimapTile::seen(24, true, true, 100));
    g_minimap.clean();
    EXPECT_FALSE(g_minimap.hasBlockAt(Position(10, 10, 0)));
    EXPECT_FALSE(g_minimap.hasBlockAt(Position(10, 10, 15)));
    EXPECT_EQ(g_minimap.getTile(Position(10, 10, 15)), Default);
}

// ---- the QVMM file

TEST_F(MinimapTest, SavesSeenBlocksOnlyAndLoadsThemBack)
{
    // two seen blocks on floors 7 and 8, one made but never seen
    const Position first(1000, 1000, 7), second(2100, 300, 8), unseen(5000, 5000, 7);
    g_minimap.updateTile(first, MinimapTile::seen(24, true, true, 150));
    // The values are at their limits on purpose: 2600 is stored as 255 and not walkable gives
    // flags 5, which is what the reload must return.
    g_minimap.updateTile(first.translated(3, 9), MinimapTile::seen(86, false, true, 2600));
    g_minimap.updateTile(second, MinimapTile::seen(200, true, false, 90));
    // The call is made for its side effect: it creates a block of defaults that saving has to
    // leave out.
    g_minimap.blockAt(unseen);
    // A block's corner is its coordinates rounded down to a multiple of 64: 1000 gives 15 * 64 =
    // 960, 2100 gives 2048 and 300 gives 256.
    const Position firstOrigin(960, 960, 7), secondOrigin(2048, 256, 8);
    // Copied before the clean below, since the references behind getTiles would not outlast the
    // blocks.
    const std::string firstSquares = squaresAt(firstOrigin), secondSquares = squaresAt(secondOrigin);
    ASSERT_EQ(firstSquares.size(), 12288u);
    ASSERT_EQ(secondSquares.size(), 12288u);

    g_minimap.saveQvmm("/saved.qvmm");
    EXPECT_THAT(log.texts(), testing::IsEmpty());
    const std::string saved = readWritten("saved.qvmm");
    // the head: signature, data offset 22, version 1, flags 0, description
    ASSERT_GE(saved.size(), 22u);
    // Little-endian fields: four letters, two bytes of offset, two of version, four of flags, two
    // for the length 8 and then the eight letters, 22 in all. The explicit length is needed
    // because the literal holds zero bytes, at which a plain string would end.
    EXPECT_EQ(saved.substr(0, 22), std::string("QVMM\x16\x00\x01\x00\x00\x00\x00\x00\x08\x00QVMM 1.0", 22));
    // Five 0xFF bytes close the list of records; a file that lacks them is refused, as the bad
    // files show.
    EXPECT_EQ(saved.substr(saved.size() - 5), "\xFF\xFF\xFF\xFF\xFF");

    // Without this the comparisons below would pass on the old blocks even if the load did
    // nothing.
    g_minimap.clean();
    ASSERT_TRUE(g_minimap.loadQvmm("/saved.qvmm"));
    // Compared inside EXPECT_TRUE so a failure does not print two strings of 12288 bytes.
    EXPECT_TRUE(squaresAt(firstOrigin) == firstSquares);
    EXPECT_TRUE(squaresAt(secondOrigin) == secondSquares);
    EXPECT_EQ(g_minimap.getTile(first.translated(3, 9)), (MinimapTile{5, 86, 255}));
    EXPECT_FALSE(g_minimap.hasBlockAt(unseen));
    // Being seen is worked out again from the loaded squares, so a loaded block is saved the next
    // time too. It is also marked, because its colours have not reached a texture yet.
    EXPECT_TRUE(g_minimap.blockAt(second)->wasSeen());
    EXPECT_TRUE(g_minimap.blockAt(second)->mustUpdate());
    EXPECT_THAT(log.texts(), testing::IsEmpty());

    // the records are the blocks in the file's own layout, deflated
    QvmmFile expected;
    expected.records = {fixturegen::blockRecord(960, 960, 7, firstSquares),
                        fixturegen::blockRecord(2048, 256, 8, secondSquares)};
    // Equality of whole files also fixes what the reload cannot show: the order of the blocks,
    // floor 7 before floor 8, and the way they are deflated. The generator's defaults have to
    // describe the same head.
    EXPECT_TRUE(saved == fixturegen::qvmmFile(expected));
}

TEST_F(MinimapTest, LoadsWhatTheGeneratorWrites)
{
    // One set of squares serves both blocks, so a difference between them can come only from where
    // they lie.
    const std::string squares = fixturegen::terrainSquares(3);
    QvmmFile file;
    // a data offset past a longer description, and flags that mean nothing
    file.description = "made elsewhere, longer";
    // An unknown flag must not make the file unreadable, so the loader is given a value with many
    // bits set.
    file.flags = 0xDEADBEEF;
    // 65472 is 1023 * 64, the corner of the last block on the map, and 0 and 15 are the outermost
    // floors.
    file.records = {fixturegen::blockRecord(64, 128, 0, squares), fixturegen::blockRecord(65472, 65472, 15, squares)};
    ASSERT_TRUE(load(file));
    EXPECT_TRUE(squaresAt(Position(64, 128, 0)) == squares);
    EXPECT_TRUE(squaresAt(Position(65472, 65472, 15)) == squares);
    EXPECT_FALSE(g_minimap.hasBlockAt(Position(64, 128, 1)));
    // Squares are stored along x first, so (65, 128) is the second square of the block and owns
    // bytes 3, 4 and 5.
    EXPECT_EQ(g_minimap.getTile(Position(65, 128, 0)),
              (MinimapTile{uint8(squares[3]), uint8(squares[4]), uint8(squares[5])}));
    // the last column of the last blocks is off the map
    EXPECT_EQ(g_minimap.getTile(Position(65535, 65472, 15)), Default);
}

struct BadFile {
    const char* name;
    QvmmFile file;
    // The text after the common prefix; empty where the words come from the stream and only the
    // prefix is checked.
    std::string error;
};

// Puts a good block at (0, 0, 7) ahead of the given record, so a test can tell a load that stopped
// at the second record from one that took nothing.
QvmmFile withRecord(QvmmRecord record)
{
    QvmmFile file;
    file.records = {fixturegen::blockRecord(0, 0, 7, fixturegen::terrainSquares(1)), record};
    return file;
}

// Both records are good here, so the head alone is to blame for the refusal.
QvmmFile withHead(std::string signature, unsigned version)
{
    QvmmFile file = withRecord(fixturegen::blockRecord(64, 0, 7, fixturegen::terrainSquares(2)));
    file.signature = signature;
    file.version = version;
    return file;
}

// Both records are good and are read before the missing end is noticed, which is why the test does
// not ask for the second block to be absent.
QvmmFile withoutEnd()
{
    QvmmFile file = withRecord(fixturegen::blockRecord(64, 0, 7, fixturegen::terrainSquares(2)));
    file.endMarker = false;
    return file;
}

// The content is beside the point; the cases vary how many bytes come out of the inflating.
std::string squaresOf(size_t bytes)
{
    return std::string(bytes, '\x01');
}

const std::string BadSize = "invalid compressed block size in QVMM minimap";
const std::string BadData = "invalid compressed data in QVMM minimap";
const std::string BadHead = "invalid floor or position in QVMM minimap";

// The inflated sizes 12287 and 12289 enclose the one accepted, 12288. The last field of a record,
// where set, replaces the length written in front of its data: 0 for no data, 500 for the cut
// case. Floor 16 and x 65535 are the first values off the map.
const BadFile BadFiles[] = {
    {"version_2", withHead("QVMM", 2), "QVMM version not supported"},
    {"signature", withHead("QVMX", 1), "invalid QVMM file"},
    {"length_0", withRecord({64, 0, 7, "", 0u}), BadSize},
    {"length_12305", withRecord({64, 0, 7, std::string(12305, 'x'), std::nullopt}), BadSize},
    {"not_zlib", withRecord({64, 0, 7, "not a zlib stream", std::nullopt}), BadData},
    {"inflates_to_12287", withRecord({64, 0, 7, fixturegen::deflated(squaresOf(12287)), std::nullopt}), BadData},
    {"inflates_to_12289", withRecord({64, 0, 7, fixturegen::deflated(squaresOf(12289)), std::nullopt}), BadData},
    {"cut_inside_the_data", withRecord({64, 0, 7, fixturegen::deflated(squaresOf(12288)), 500u}), BadData},
    {"floor_16", withRecord(fixturegen::blockRecord(64, 0, 16, squaresOf(12288))), BadHead},
    {"x_65535", withRecord(fixturegen::blockRecord(65535, 0, 7, squaresOf(12288))), BadHead},
    {"no_end_marker", withoutEnd(), ""},
};

class MinimapBadFile : public MinimapTest, public testing::WithParamInterface<BadFile>
{
};

TEST_P(MinimapBadFile, IsRefusedWithOneErrorKeepingTheBlocksBefore)
{
    const BadFile& c = GetParam();
    // a block seen before loading stays too
    g_minimap.updateTile(Position(3000, 3000, 7), MinimapTile::seen(24, true, true, 100));
    EXPECT_FALSE(load(c.file));
    const std::vector<std::string> errors = log.texts(Fw::LogError);
    // An assertion and not an expectation, since errors[0] is read below.
    ASSERT_EQ(errors.size(), 1u);
    // Counts messages of any level, so a refusal may not bring a warning along with its error.
    EXPECT_EQ(log.texts().size(), 1u);
    if (c.error.empty())
        // the stream's own words about reading past the end
        EXPECT_THAT(errors[0], testing::StartsWith("ERROR: failed to load QVMM minimap: "));
    else
        EXPECT_EQ(errors[0], "ERROR: failed to load QVMM minimap: " + c.error);
    EXPECT_EQ(g_minimap.getTile(Position(3000, 3000, 7)), (MinimapTile{1, 24, 10}));
    // the good first block stays, unless the head was refused; the bad second one is not there
    EXPECT_EQ(g_minimap.hasBlockAt(Position(0, 0, 7)), c.file.signature == "QVMM" && c.file.version == 1);
    // Records are taken in as they are read and not rolled back, so a file that fails only at its
    // end has already delivered the second block.
    if (c.file.endMarker) {
        EXPECT_FALSE(g_minimap.hasBlockAt(Position(64, 0, 7)));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MinimapBadFile, testing::ValuesIn(BadFiles), CaseByName());

TEST_F(MinimapTest, AMissingFileIsRefusedInTheResourcesWords)
{
    EXPECT_FALSE(g_minimap.loadQvmm("/none.qvmm"));
    // The missing file raises no exception here: it becomes a false return and one logged error,
    // like a damaged file.
    const std::vector<std::string> errors = log.texts(Fw::LogError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], testing::StartsWith("ERROR: failed to load QVMM minimap: unable to open file '/none.qvmm'"));
}

TEST_F(MinimapTest, SavesOnlyInsideTheWriteDirectory)
{
    g_minimap.updateTile(Position(10, 10, 7), MinimapTile::seen(24, true, true, 100));
    // The path climbs out of the scratch directory. The test takes no result from saveQvmm, so the
    // log and the disk are what tell of the refusal.
    g_minimap.saveQvmm("../outside.qvmm");
    const std::vector<std::string> errors = log.texts(Fw::LogError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], testing::StartsWith("ERROR: failed to save QVMM minimap: failed to create file"));
    // Looks at the parent of the scratch directory itself, past the resources, so a file written
    // there despite the error would be found.
    EXPECT_FALSE(std::ifstream(dir / "../outside.qvmm").good());
}

// ---- pictures

class MinimapImage : public MinimapTest
{
protected:
    // a picture of width x height pixels in the scratch directory
    void picture(uint32 width, uint32 height, const std::function<Rgba(uint32, uint32)>& pixel)
    {
        // The picture is put together chunk by chunk, so its pixels, alpha included, reach the
        // loader exactly as the function gives them.
        dir.write("picture.png",
                  PngFile().ihdr(width, height).idat(zlibCompress(rgbaRows(width, height, pixel))).iend().bytes);
    }
};

TEST_F(MinimapImage, ColoursUnseenSquaresButLeavesSeenOnesWaterAndClearPixels)
{
    // columns: red, water, clear, green; two rows
    const Rgba colours[4] = {{255, 0, 0, 255}, {0x33, 0x00, 0xcc, 255}, {10, 10, 10, 0}, {0, 255, 0, 255}};
    // The row is ignored, so both rows carry the same four colours and one of them can hold a
    // square already seen.
    picture(4, 2, [&](uint32 x, uint32) { return colours[x]; });
    const Position topLeft(100, 200, 7);
    const MinimapTile seen = MinimapTile::seen(86, false, true, 150);
    g_minimap.updateTile(topLeft.translated(0, 1), seen);

    // The name has no extension; the loader has to find picture.png by itself.
    ASSERT_TRUE(g_minimap.loadImage("/picture", topLeft, 1.0f));
    EXPECT_THAT(log.texts(), testing::IsEmpty());
    // Red 255 falls in step 5 of 0 to 5, and 5 * 36 = 180. The flags stay 0, so a coloured square
    // still counts as unseen.
    EXPECT_EQ(g_minimap.getTile(topLeft), (MinimapTile{0, 180, 10}));
    EXPECT_EQ(g_minimap.getTile(topLeft.translated(0, 1)), seen);
    EXPECT_EQ(g_minimap.getTile(topLeft.translated(1, 0)), Default);
    EXPECT_EQ(g_minimap.getTile(topLeft.translated(2, 0)), Default);
    // Green in step 5 gives 5 * 6 = 30; the second row shows that y is applied as well as x.
    EXPECT_EQ(g_minimap.getTile(topLeft.translated(3, 1)), (MinimapTile{0, 30, 10}));
    EXPECT_EQ(g_minimap.getTile(topLeft.translated(4, 0)), Default);
    // The first square below the picture; with the one to its right it shows that nothing beyond 4
    // x 2 is coloured.
    EXPECT_EQ(g_minimap.getTile(topLeft.translated(0, 2)), Default);
}

TEST_F(MinimapImage, ScalesColoursSaturatingAndTakesTinyFactorsAsOne)
{
    picture(1, 1, [](uint32, uint32) { return Rgba{200, 110, 0, 255}; });
    const Position pos(10, 10, 7);
    // The same square is coloured three times in this test. That works because a picture leaves it
    // unseen, and unseen squares may be coloured again.
    ASSERT_TRUE(g_minimap.loadImage("/picture.png", pos, 2.0f));
    // red 400 saturates at 255, green 220
    EXPECT_EQ(g_minimap.getTile(pos).color, 5 * 36 + 4 * 6);
    ASSERT_TRUE(g_minimap.loadImage("/picture.png", pos, 0.5f));
    // Halving gives red 100 and green 55, both in step 1 of width 51, hence 42.
    EXPECT_EQ(g_minimap.getTile(pos).color, 1 * 36 + 1 * 6);
    ASSERT_TRUE(g_minimap.loadImage("/picture.png", pos, 0.01f));
    // Multiplied by 0.01 the colour would be nearly black. Taken as 1 it stays 200 and 110, steps
    // 3 and 2, hence 120.
    EXPECT_EQ(g_minimap.getTile(pos).color, 3 * 36 + 2 * 6);
}

TEST_F(MinimapImage, LeavesOutPixelsBeyondTheMapsEdge)
{
    picture(3, 3, [](uint32, uint32) { return Rgba{255, 255, 255, 255}; });
    // Three pixels from 65533 reach 65535, one past the last square, so the last row and column
    // have to be dropped.
    ASSERT_TRUE(g_minimap.loadImage("/picture.png", Position(65533, 65533, 7), 1.0f));
    // White is step 5 in each channel: 5 * 36 + 5 * 6 + 5 = 215.
    EXPECT_EQ(g_minimap.getTile(Position(65534, 65534, 7)).color, 215);
    EXPECT_EQ(g_minimap.getTile(Position(65533, 65533, 7)).color, 215);
    // nothing wrapped onto the other edges
    EXPECT_FALSE(g_minimap.hasBlockAt(Position(0, 0, 7)));
    EXPECT_FALSE(g_minimap.hasBlockAt(Position(0, 65533, 7)));
    EXPECT_FALSE(g_minimap.hasBlockAt(Position(65533, 0, 7)));
    // The columns fall on x -2, -1 and 0, so the third is the first one on the map.
    ASSERT_TRUE(g_minimap.loadImage("/picture.png", Position(-2, 0, 7), 1.0f));
    EXPECT_EQ(g_minimap.getTile(Position(0, 0, 7)).color, 215);
    // An x of -2 wrapped to 16 bits would be 65534, which lies in this block.
    EXPECT_FALSE(g_minimap.hasBlockAt(Position(65472, 0, 7)));
    // a picture's squares are not seen: they are not saved
    EXPECT_FALSE(g_minimap.blockAt(Position(0, 0, 7))->wasSeen());
}

TEST_F(MinimapImage, AnUnreadablePictureIsRefused)
{
    // The file exists but cannot be decoded, while /missing does not exist; both end in the same
    // message with their own path.
    dir.write("broken.png", "not a picture");
    EXPECT_FALSE(g_minimap.loadImage("/broken.png", Position(0, 0, 7), 1.0f));
    EXPECT_FALSE(g_minimap.loadImage("/missing", Position(0, 0, 7), 1.0f));
    const std::vector<std::string> errors = log.texts(Fw::LogError);
    // Decoding may log errors of its own, so the count is left open and the two expected messages
    // are looked for.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "ERROR: failed to load QVMM minimap: unable to load image '/missing'");
    EXPECT_THAT(errors, testing::Contains("ERROR: failed to load QVMM minimap: unable to load image '/broken.png'"));
}

// ---- drawing

struct Geometry {
    const char* name;
    Rect screen;
    Position center;
    float scale;
    Position pos;
    Point point;
    Rect rect;
};

using MinimapGeometry = testing::TestWithParam<Geometry>;

// Checks a square's middle on the screen, the rectangle around it and the way back from the point
// to the square. The rectangle measures 32 squares times the scale.
TEST_P(MinimapGeometry, PlacesSquaresOnTheScreenAndBack)
{
    const Geometry& c = GetParam();
    EXPECT_EQ(g_minimap.getTilePoint(c.pos, c.screen, c.center, c.scale), c.point);
    EXPECT_EQ(g_minimap.getTileRect(c.pos, c.screen, c.center, c.scale), c.rect);
    // An answer of (-1, -1) with an empty rectangle means no place on the screen, so there is
    // nothing to turn back into a position.
    if (c.rect.isValid()) {
        EXPECT_EQ(g_minimap.getTilePosition(c.point, c.screen, c.center, c.scale), c.pos);
    }
}

// In scale_2_moved the area starts at 1000 - 24 = 976, so x 990 is 14 squares in: 14 * 2 = 28,
// plus 1 for the middle of a two-pixel square, plus the screen's 10 gives 39. The 64-pixel
// rectangle then starts 31 before that, at 8.
const Geometry Geometries[] = {
    // 50 squares across at scale 2: the area starts 24 squares left of the centre
    {"scale_2_centre", Rect(0, 0, Size(100, 100)), Position(1000, 1000, 7), 2.0f, Position(1000, 1000, 7),
     Point(49, 49), Rect(18, 18, Size(64, 64))},
    {"scale_2_moved", Rect(10, 20, Size(100, 100)), Position(1000, 1000, 7), 2.0f, Position(990, 1010, 7),
     Point(39, 89), Rect(8, 58, Size(64, 64))},
    {"scale_half", Rect(0, 0, Size(101, 101)), Position(500, 500, 7), 0.5f, Position(500, 500, 7), Point(50, 50),
     Rect(43, 43, Size(16, 16))},
    {"scale_1", Rect(0, 0, Size(9, 9)), Position(0, 0, 0), 1.0f, Position(0, 0, 0), Point(4, 4),
     Rect(-11, -11, Size(32, 32))},
    {"other_floor", Rect(0, 0, Size(100, 100)), Position(1000, 1000, 7), 2.0f, Position(1000, 1000, 6), Point(-1, -1),
     Rect()},
    {"empty_screen", Rect(), Position(1000, 1000, 7), 2.0f, Position(1000, 1000, 7), Point(-1, -1), Rect()},
};
INSTANTIATE_TEST_SUITE_P(Drawings, MinimapGeometry, testing::ValuesIn(Geometries), CaseByName());

TEST(MinimapGeometry, AScreenPointOfAnEmptyDrawingIsNoPosition)
{
    EXPECT_EQ(g_minimap.getTilePosition(Point(5, 5), Rect(), Position(100, 100, 7), 1.0f), Position());
    // coordinates wrap as the file's 16-bit fields do
    EXPECT_EQ(g_minimap.getTilePosition(Point(0, 0), Rect(0, 0, Size(11, 11)), Position(2, 2, 7), 1.0f),
              Position(65533, 65533, 7));
}

class MinimapDrawing : public MinimapTest
{
protected:
    // Collects the calls that draw makes as text. take() hands them over and empties the list, so
    // a later check sees just its own drawing.
    RecordingPainter painter;
};

TEST_F(MinimapDrawing, OnlyFillsBelowAPixelABlockOrOffTheMap)
{
    // seen squares without colour have no texture to draw, so the graphics can stay down
    g_minimap.updateTile(Position(1000, 1000, 7), MinimapTile::seen(255, true, true, 100));
    const Rect screen(10, 20, Size(128, 64));
    // The background is filled first, then the colour goes back to white so that it would not tint
    // textures, and the clip is set for them. The corners are inclusive: 10 + 128 - 1 = 137 and 20
    // + 64 - 1 = 83.
    const std::vector<std::string> fillOnly = {"color #102030ff", "fill 10,20-137,83", "color #ffffffff",
                                               "clip 10,20-137,83"};
    // A block is 64 squares wide, so these scales make it half a pixel and exactly one pixel; both
    // are too small to draw. The third centre lies off the map at a scale that would do.
    const std::vector<std::pair<Position, float>> cases = {
        {Position(1000, 1000, 7), 1.0f / 128}, {Position(1000, 1000, 7), 1.0f / 64}, {Position(-5, 1000, 7), 1.0f}};
    for (const auto& [center, scale] : cases) {
        g_minimap.draw(screen, center, scale, Color(uint8(0x10), uint8(0x20), uint8(0x30)));
        EXPECT_EQ(painter.take(), fillOnly) << scale;
        EXPECT_EQ(painter.getColor(), Color::white);
        // The clip set during the drawing must not linger for whatever is painted next.
        EXPECT_FALSE(painter.getClipRect().isValid());
    }
    // the block was not even looked at
    EXPECT_TRUE(g_minimap.blockAt(Position(1000, 1000, 7))->mustUpdate());
    // The contrast to the cases above: at scale 1 the block is asked for its texture, which clears
    // its mark, yet without colours no texture call follows.
    g_minimap.draw(screen, Position(1000, 1000, 7), 1.0f, Color::black);
    EXPECT_FALSE(g_minimap.blockAt(Position(1000, 1000, 7))->mustUpdate());
    EXPECT_THAT(painter.take(), testing::Not(testing::Contains(testing::StartsWith("texture"))));

    // An empty target returns before the fill, so not even a colour change is recorded.
    g_minimap.draw(Rect(), Position(1000, 1000, 7), 1.0f, Color::black);
    EXPECT_THAT(painter.take(), testing::IsEmpty());
}

} // namespace

/*
 * Drives g_map's cache loading and saving through files in the fixture's directory. For a load, a
 * QrvmFile value is serialised by the generator, written out and read into g_map, after which tile
 * stacks, update notifications or log texts are compared. For a save, the written bytes are held
 * against the serialisation of an expected QrvmFile. Log and update recorders are created after
 * the map is prepared, so they hold only what the call under test causes.
 */
#include "support/CaseNames.h"
#include "support/LogCapture.h"
#include "support/MapFixture.h"
#include "support/OnlineGame.h"
#include "support/TileUpdateLog.h"
#include "tools/fixturegen/QrvmFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The map cache: tiles read in wholesale with their items, the records it skips, the files it
// refuses, and what it writes, byte by byte against the generator's own writer.
namespace
{

using namespace fixturegen;
using Lines = std::vector<std::string>;
// client id and count
using Stack = std::vector<std::pair<int, int>>;

class MapCacheFileTest : public MapFixture
{
protected:
    bool load(const QrvmFile& file)
    {
        dir.write("map.qrvm", qrvmFile(file));
        return g_map.loadQrvm("/map.qrvm");
    }

    // Bottom of the list first, in the tile's own order. A missing tile and a tile without items
    // both give an empty stack, so tests that care about the difference ask g_map.getTile as well.
    static Stack stackOf(const Position& pos)
    {
        Stack stack;
        if (const TilePtr& tile = g_map.getTile(pos))
            for (const ItemPtr& item : tile->getItems())
                stack.emplace_back(int(item->getId()), int(item->getCountOrSubType()));
        return stack;
    }

    // the file's signature is the dat file's own
    static QrvmFile cache(std::vector<QrvmTile> tiles)
    {
        QrvmFile file;
        // A matching signature keeps the load free of the mismatch warning, which the tests
        // expecting an empty log rely on.
        file.datSignature = g_things.getDatSignature();
        file.tiles = std::move(tiles);
        return file;
    }
};

TEST_F(MapCacheFileTest, TilesAreReadWholesaleInTheOrderOfTheirItems)
{
    const Position cached(10, 10, 7), untouched(11, 10, 7);
    // This Plain must be gone after the load: the record for the position replaces the tile's
    // content instead of adding to it.
    g_map.addThing(item(Plain), cached, -1);
    g_map.addThing(item(Ground), untouched, -1);
    TileUpdateLog views;
    LogCapture log;
    // the order of the file, not the items' stack priorities
    EXPECT_TRUE(load(cache({QrvmTile{10, 10, 7, {{Plain, 3}, {Ground, 1}, {Splash, 7}}}, QrvmTile{12, 10, 6, {}}})));
    EXPECT_EQ(stackOf(cached), (Stack{{Plain, 3}, {Ground, 1}, {Splash, 7}}));
    EXPECT_EQ(stackOf(untouched), (Stack{{Ground, 1}}));
    // A record without items still creates its tile and is reported as an update.
    EXPECT_TRUE(g_map.getTile(Position(12, 10, 6)));
    EXPECT_EQ(views.updates, (std::vector<TileUpdateLog::Update>{{cached, true}, {Position(12, 10, 6), true}}));
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(MapCacheFileTest, RecordsOffTheMapAndUnknownItemsArePassedOver)
{
    // an id beyond the thing types and the id 0 take no stack position
    EXPECT_TRUE(load(cache({QrvmTile{10, 10, 16, {{Ground, 1}, {Plain, 1}}},
                            QrvmTile{10, 10, 7, {{0, 1}, {Ground, 1}, {9999, 4}, {Plain, 2}}}})));
    EXPECT_EQ(stackOf(Position(10, 10, 7)), (Stack{{Ground, 1}, {Plain, 2}}));
    // Floor 16 has to be dropped, not clamped: clamping would put its items on floor 15.
    EXPECT_FALSE(g_map.getTile(Position(10, 10, 15)));
}

TEST_F(MapCacheFileTest, ACacheOfAnotherThingFileLoadsWithAWarning)
{
    QrvmFile file = cache({QrvmTile{1, 1, 7, {{Ground, 1}}}});
    file.datSignature += 1;
    LogCapture log;
    EXPECT_TRUE(load(file));
    EXPECT_EQ(stackOf(Position(1, 1, 7)), (Stack{{Ground, 1}}));
    EXPECT_EQ(log.texts(), (Lines{"WARNING: qrvm map loaded was created with a different dat signature"}));
}

struct RefusalCase {
    std::string name;
    QrvmFile file;
    std::string error;
    // whether the first tile was read before the fault
    bool keepsTile;
    // bytes cut off the end
    std::size_t cut = 0;
};

class MapCacheFileRefusals : public MapCacheFileTest, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(MapCacheFileRefusals, EndTheLoadWithOneErrorAndKeepTheTilesBefore)
{
    std::string bytes = qrvmFile(GetParam().file);
    // The cut must not exceed the file's length, as the unsigned subtraction would wrap to a huge
    // size.
    bytes.resize(bytes.size() - GetParam().cut);
    dir.write("map.qrvm", bytes);
    LogCapture log;
    EXPECT_FALSE(g_map.loadQrvm("/map.qrvm"));
    // Only errors are compared, because these files carry no signature taken from g_things and a
    // mismatch warning may be logged too.
    EXPECT_EQ(log.texts(Fw::LogError), (Lines{"ERROR: failed to load QRVM map: " + GetParam().error}));
    EXPECT_EQ(stackOf(Position(1, 1, 7)), GetParam().keepsTile ? (Stack{{Ground, 1}}) : Stack());
}

// Called while the namespace's constants are initialised, before any SetUp has loaded the things,
// hence the literal id 100, which has to equal Ground for the kept tile to match. The second tile
// gives a fault somewhere to fall after the first has been read.
QrvmFile refusedCache(const std::string& magic, unsigned version)
{
    QrvmFile file;
    file.magic = magic;
    file.version = version;
    file.tiles = {QrvmTile{1, 1, 7, {{100, 1}}}, QrvmTile{2, 1, 7, {{100, 1}}}};
    return file;
}

const RefusalCase RefusalCases[] = {
    {"magic", refusedCache("QRVN", 1), "invalid qrvm file", false},
    {"version", refusedCache("QRVM", 2), "qrvm version not supported", false},
    {"cut_in_a_record", refusedCache("QRVM", 1), "in file '/map.qrvm': read failed", true, 6},
    {"no_end_record",
     [] {
         // Without the end record the bytes stop right after the second tile, so the reader runs
         // out while looking for another record.
         QrvmFile file = refusedCache("QRVM", 1);
         file.endRecord = false;
         return file;
     }(),
     "in file '/map.qrvm': read failed", true},
};
INSTANTIATE_TEST_SUITE_P(Files, MapCacheFileRefusals, testing::ValuesIn(RefusalCases), CaseByName());

TEST_F(MapCacheFileTest, AMissingFileIsRefused)
{
    LogCapture log;
    EXPECT_FALSE(g_map.loadQrvm("/absent.qrvm"));
    // Exactly one message is allowed, but only its beginning is fixed.
    EXPECT_THAT(log.texts(), testing::ElementsAre(testing::StartsWith(
                                 "ERROR: failed to load QRVM map: unable to open file '/absent.qrvm'")));
}

TEST_F(MapCacheFileTest, AnEmptyMapIsTheHeadAndTheEndRecord)
{
    OnlineGame game;
    game.worldName = "Vorlan";
    g_map.saveQrvm("maps/empty.qrvm");
    QrvmFile expected;
    expected.datSignature = g_things.getDatSignature();
    expected.worldName = "Vorlan";
    EXPECT_EQ(dir.read("maps/empty.qrvm"), qrvmFile(expected));
}

TEST_F(MapCacheFileTest, TilesAreSavedWithTheirItemsAndCountsCutTo255)
{
    const Position pos(10, 10, 7);
    g_map.addThing(item(Ground), pos, -1);
    const ItemPtr splash = item(Splash);
    // 300 does not fit the saved count, so it becomes 255 with a warning, while Plain's 255 is the
    // largest that passes silently.
    splash->setCount(300);
    g_map.addThing(splash, pos, -1);
    const ItemPtr plain = item(Plain);
    plain->setCount(255);
    g_map.addThing(plain, pos, -1);
    // a tile with nothing on it is not saved
    g_map.createTile(Position(11, 10, 7));
    LogCapture log;
    g_map.saveQrvm("/map.qrvm");
    // Plain was added last yet is expected before Splash: position -1 leaves the placing to the
    // map, and the save follows the resulting stack.
    EXPECT_EQ(dir.read("map.qrvm"), qrvmFile(cache({QrvmTile{10, 10, 7, {{Ground, 1}, {Plain, 255}, {Splash, 255}}}})));
    EXPECT_EQ(log.texts(), (Lines{"WARNING: item count 300 at 10 10 7 saved as 255"}));
}

TEST_F(MapCacheFileTest, ANameThatClimbsOutIsRefused)
{
    LogCapture log;
    g_map.saveQrvm("../x.qrvm");
    EXPECT_THAT(log.texts(Fw::LogError),
                testing::Contains("ERROR: failed to save QRVM map: failed to create file '../x.qrvm': the path climbs "
                                  "out of the write directory"));
}

TEST_F(MapCacheFileTest, ScriptsSaveAndLoadTheCache)
{
    // The script cleans the map between saving and loading, so the Ground found afterwards can
    // only have come from the file.
    g_map.addThing(item(Ground), Position(3, 3, 7), -1);
    EXPECT_EQ(
        evalString("(function() g_map.saveQrvm('/s.qrvm') g_map.clean() return tostring(g_map.loadQrvm('/s.qrvm')) "
                   "end)()"),
        "true");
    EXPECT_EQ(stackOf(Position(3, 3, 7)), (Stack{{Ground, 1}}));
}

} // namespace

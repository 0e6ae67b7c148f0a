/*
 * Feeds the client hand-built map messages and checks which tiles exist, what lies on them and
 * where the centre ends up. Most layouts start by narrowing the aware range, because it decides
 * how many tiles a message must describe; tile records then follow in reading order, with skip
 * counts for the tiles left out. Expected positions are worked out from the start position and
 * compared in sorted order. Several tests append a short light message, which comes out right only
 * if the data before it took exactly its own bytes.
 */
#include "game/session/MapMessageFixture.h"
#include "game/world/MapObserver.h"
#include "support/CaseNames.h"
#include "support/TileUpdateLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// The server's descriptions of the map: tiles with their skip counts, the floors around the
// centre, the slices and floor changes that follow the player, and the aware range.
namespace
{

using ProtocolGameMap = MapMessageFixture;

// One column by two rows on eight floors makes 16 tiles. The message uses them up as 1 ended tile,
// 3 skipped, 1 with Bottom and 11 skipped: the second tile of floor 5 and two on each of floors 4
// to 0. Skipped tiles are cleaned, not left alone, which is why five of them are filled first.
TEST_F(ProtocolGameMap, AnEndMarkerCleansTheTilesItSkipsOnToTheNextFloor)
{
    // two tiles a floor, each floor one further down and right than the one below it
    setAwareRange(0, 0, 0, 1);
    for (const Position& p : {centre(0, 0), centre(0, 1), centre(1, 1, 6), centre(1, 2, 6), centre(2, 3, 5)})
        g_map.addThing(Item::create(Ground), p, -1);

    // the first tile ends with 3 more empty ones: its floor's second and both of floor 6
    EXPECT_TRUE(parse(bytes({100}) + pos(centre()) + endOfTile(3) + tileOf(Bottom, 11)));
    EXPECT_EQ(errors(), std::vector<std::string>());
    for (const Position& p : {centre(0, 0), centre(0, 1), centre(1, 1, 6), centre(1, 2, 6), centre(2, 3, 5)})
        EXPECT_EQ(idsAt(p), std::vector<int>()) << p;
    EXPECT_EQ(idsAt(centre(2, 2, 5)), std::vector<int>{Bottom});
}

struct FloorsCase {
    std::string name;
    int z;
    // floor and offset, in the order they are read
    std::vector<std::pair<int, int>> floors;
};

std::ostream& operator<<(std::ostream& out, const FloorsCase& c)
{
    return out << c.name;
}

// A centre on floor 7 takes floors 7 to 0; an underground one takes two floors either side, cut
// off at 15. The offset is the centre's floor less the floor read: centred on 8, floor 6 is
// shifted by 2 and floor 10 by -2. Around 14 there is no floor 16, so four floors are read.
const FloorsCase FloorsCases[] = {
    {"ground_floor", 7, {{7, 0}, {6, 1}, {5, 2}, {4, 3}, {3, 4}, {2, 5}, {1, 6}, {0, 7}}},
    {"first_underground", 8, {{6, 2}, {7, 1}, {8, 0}, {9, -1}, {10, -2}}},
    {"near_the_bottom", 14, {{12, 2}, {13, 1}, {14, 0}, {15, -1}}},
};

class DescribedFloors : public ProtocolGameMap, public testing::WithParamInterface<FloorsCase>
{
};

TEST_P(DescribedFloors, AreReadInOrderEachShiftedByItsOffset)
{
    const FloorsCase& c = GetParam();
    // With a range of one tile, each floor takes exactly one record, so record i belongs to entry
    // i of the case's floors.
    setAwareRange(0, 0, 0, 0);
    std::string message = bytes({100}) + pos(centre(0, 0, c.z));
    for (std::size_t i = 0; i < c.floors.size(); ++i)
        message += tileOf(floorItem(i));
    EXPECT_TRUE(parse(message));
    EXPECT_EQ(errors(), std::vector<std::string>());

    std::vector<Position> expected;
    for (std::size_t i = 0; i < c.floors.size(); ++i) {
        const auto [floor, offset] = c.floors[i];
        const Position p = centre(offset, offset, floor);
        EXPECT_EQ(idsAt(p), std::vector<int>{floorItem(i)}) << p;
        expected.push_back(p);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tilePositions(), expected);
    EXPECT_EQ(g_map.getCentralPosition(), centre(0, 0, c.z));
}

INSTANTIATE_TEST_SUITE_P(Centres, DescribedFloors, testing::ValuesIn(FloorsCases), CaseByName());

TEST_F(ProtocolGameMap, AFloorIsReadColumnByColumn)
{
    // Two columns by two rows, with y running fastest: the second record is the tile below the
    // first, and the third starts the next column.
    setAwareRange(0, 1, 0, 1);
    // the three floors' rest, four tiles each, skipped by the last tile of floor 7
    EXPECT_TRUE(
        parse(bytes({100}) + pos(centre()) + tileOf(Ground) + tileOf(Border) + tileOf(Bottom) + tileOf(Top, 7 * 4)));
    EXPECT_EQ(idsAt(centre(0, 0)), std::vector<int>{Ground});
    EXPECT_EQ(idsAt(centre(0, 1)), std::vector<int>{Border});
    EXPECT_EQ(idsAt(centre(1, 0)), std::vector<int>{Bottom});
    EXPECT_EQ(idsAt(centre(1, 1)), std::vector<int>{Top});
}

struct CrowdCase {
    std::string name;
    bool environment;
    std::vector<int> loggedStackPositions;
};

std::ostream& operator<<(std::ostream& out, const CrowdCase& c)
{
    return out << c.name;
}

// Twelve things take stack positions 0 to 11, and those above 10 are logged, here just 11. The
// environment value uses up a position of its own, so the things then take 1 to 12 and both 11 and
// 12 are logged.
const CrowdCase CrowdCases[] = {
    {"plain", false, {11}},
    {"after_the_environment_value", true, {11, 12}},
};

class CrowdedTile : public ProtocolGameMap, public testing::WithParamInterface<CrowdCase>
{
};

TEST_P(CrowdedTile, LogsEachThingPastTheTenthAndHandsEveryOneToTheMap)
{
    const CrowdCase& c = GetParam();
    g_game.setFeature(Qrv::GameTileEnvironmentValue, c.environment);
    const Position p = centre(1, 1);
    std::string message = bytes({105}) + pos(p);
    if (c.environment) message += le16(0x1234);
    for (int i = 0; i < 12; ++i)
        message += plainItem(Bag);
    message += endOfTile();

    TileUpdateLog views;
    EXPECT_TRUE(parse(message));
    std::vector<std::string> expected;
    for (const int stackPos : c.loggedStackPositions)
        expected.push_back("ERROR: too many things, pos=101 101 7, stackpos=" + std::to_string(stackPos));
    EXPECT_EQ(errors(), expected);
    // one update for each thing added; the tile keeps what it can hold
    EXPECT_EQ(views.updates.size(), 12u);
    EXPECT_EQ(idsAt(p), std::vector<int>(Tile::MaxThings, Bag));
}

INSTANTIATE_TEST_SUITE_P(Features, CrowdedTile, testing::ValuesIn(CrowdCases), CaseByName());

TEST_F(ProtocolGameMap, TilesOffTheMapAreReadAndCountedButNeverMade)
{
    // the area's first column lies at x = -1
    g_map.setCentralPosition(Position(1, 1, 7));
    // Two tiles to the left of x = 1 give the columns -1, 0 and 1. The Ground record belongs to -1
    // and is dropped, Border lands on 0 and Bottom on 1, and its 21 skips three tiles on each of
    // the other seven floors.
    setAwareRange(2, 0, 0, 0);
    EXPECT_TRUE(parse(bytes({100}) + pos(Position(1, 1, 7)) + tileOf(Ground) + tileOf(Border) + tileOf(Bottom, 21)));
    EXPECT_EQ(tilePositions(), (std::vector<Position>{Position(0, 1, 7), Position(1, 1, 7)}));
    EXPECT_EQ(idsAt(Position(0, 1, 7)), std::vector<int>{Border});

    // a skip begun off the map cleans the tile after it
    EXPECT_TRUE(parse(bytes({100}) + pos(Position(1, 1, 7)) + endOfTile(1) + tileOf(Top, 21)));
    // Border from the first message is gone: the skip of 1 ran from x = -1 on to x = 0, and the
    // cleaned tile is no longer listed.
    EXPECT_EQ(tilePositions(), std::vector<Position>{Position(1, 1, 7)});
    EXPECT_EQ(idsAt(Position(1, 1, 7)), std::vector<int>{Top});
    EXPECT_EQ(errors(), std::vector<std::string>());
}

// what the views heard, in order: "tile" for each tile, "centre" for each new centre
class ViewOrder : public MapObserver
{
public:
    ViewOrder() { g_map.addMapView(this); }
    ~ViewOrder() override { g_map.removeMapView(this); }
    // The map knows this object by its address from constructor to destructor. A copy would miss
    // the registration and still remove itself at its end.
    ViewOrder(const ViewOrder&) = delete;
    ViewOrder& operator=(const ViewOrder&) = delete;

    void onTileUpdate(const Position&, bool) override { heard.push_back("tile"); }
    void onMapCenterChange(const Position&) override { heard.push_back("centre"); }

    std::vector<std::string> heard;
};

// A slice is the row or column just beyond the old view. With 1 up and 2 down, a step north puts
// the new row at -1 - 1 = -2 and a step south at 1 + 2 = 3. Its length is that of the view, 1 + 1
// + 2 = 4 tiles.
struct SliceCase {
    std::string name;
    int opcode;
    // the start is sent with feature 31, else it is the map's centre
    bool sent;
    // the area's first tile from the start, its size, and the new centre from the start
    int dx, dy, width, height, moveX, moveY;
};

std::ostream& operator<<(std::ostream& out, const SliceCase& c)
{
    return out << c.name;
}

// an aware range of 1 left, 2 right, 1 up and 2 down
const SliceCase SliceCases[] = {
    {"north", 101, false, -1, -2, 4, 1, 0, -1},     {"east", 102, false, 3, -1, 1, 4, 1, 0},
    {"south", 103, false, -1, 3, 4, 1, 0, 1},       {"west", 104, false, -2, -1, 1, 4, -1, 0},
    {"north_sent", 101, true, -1, -2, 4, 1, 0, -1}, {"east_sent", 102, true, 3, -1, 1, 4, 1, 0},
    {"south_sent", 103, true, -1, 3, 4, 1, 0, 1},   {"west_sent", 104, true, -2, -1, 1, 4, -1, 0},
};

class MapSlice : public ProtocolGameMap, public testing::WithParamInterface<SliceCase>
{
};

TEST_P(MapSlice, DescribesTheEdgeComingIntoViewThenMovesTheCentre)
{
    const SliceCase& c = GetParam();
    setAwareRange(1, 2, 1, 2);
    g_game.setFeature(Qrv::GameMapMessagePosition, c.sent);
    // The sent start lies far from the map's own centre, so tiles in the right place show that the
    // sent position was used.
    const Position start = c.sent ? Position(200, 300, 7) : centre();
    std::string message = bytes({c.opcode});
    if (c.sent) message += pos(start);
    // four tiles on floor 7, the last skipping the four of each floor above
    for (int i = 0; i < 3; ++i)
        message += tileOf(Ground);
    message += tileOf(Ground, 7 * 4);

    ViewOrder views;
    EXPECT_TRUE(parse(message));
    EXPECT_EQ(errors(), std::vector<std::string>());
    std::vector<Position> expected;
    for (int x = 0; x < c.width; ++x)
        for (int y = 0; y < c.height; ++y)
            expected.push_back(start.translated(c.dx + x, c.dy + y));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tilePositions(), expected);
    EXPECT_EQ(g_map.getCentralPosition(), start.translated(c.moveX, c.moveY));
    ASSERT_FALSE(views.heard.empty());
    // The centre has to move once, after the tiles, so that a view reacting to the new centre
    // finds the edge already filled.
    EXPECT_EQ(views.heard.back(), "centre");
    EXPECT_EQ(std::count(views.heard.begin(), views.heard.end(), "centre"), 1);
}

INSTANTIATE_TEST_SUITE_P(Directions, MapSlice, testing::ValuesIn(SliceCases), CaseByName());

// In tiles, x and y are offsets from the start while z is the floor itself; newZ is likewise a
// floor and not a difference.
struct FloorChangeCase {
    std::string name;
    int opcode;
    int z;
    bool sent;
    // the tiles read, from the start, in the order they are read
    std::vector<Position> tiles;
    // the new centre from the start
    int moveX, moveY, newZ;
};

std::ostream& operator<<(std::ostream& out, const FloorChangeCase& c)
{
    return out << c.name;
}

// From 8 up to 7, floors 7 and 6 were already in view, so 5 to 0 are read, each shifted by the old
// floor less its own: 8 - 5 = 3. From 10 up, just floor 7 is new, two above the new centre. From 7
// down, 8, 9 and 10 are new; deeper, it is the one floor three below the old centre, such as 12
// from 9. From 14 that would be 17, so nothing is read. The centre shifts by +1 in x and y on the
// way up and by -1 on the way down.
const FloorChangeCase FloorChangeCases[] = {
    {"up_to_the_surface", 190, 8, false, {{3, 3, 5}, {4, 4, 4}, {5, 5, 3}, {6, 6, 2}, {7, 7, 1}, {8, 8, 0}}, 1, 1, 7},
    {"up_to_the_surface_sent",
     190,
     8,
     true,
     {{3, 3, 5}, {4, 4, 4}, {5, 5, 3}, {6, 6, 2}, {7, 7, 1}, {8, 8, 0}},
     1,
     1,
     7},
    {"up_underground", 190, 10, false, {{3, 3, 7}}, 1, 1, 9},
    {"up_above_the_surface", 190, 7, false, {}, 1, 1, 6},
    {"down_underground", 191, 7, false, {{-1, -1, 8}, {-2, -2, 9}, {-3, -3, 10}}, -1, -1, 8},
    {"down_underground_sent", 191, 7, true, {{-1, -1, 8}, {-2, -2, 9}, {-3, -3, 10}}, -1, -1, 8},
    {"down_deeper", 191, 9, false, {{-3, -3, 12}}, -1, -1, 10},
    {"down_to_13", 191, 12, false, {{-3, -3, 15}}, -1, -1, 13},
    {"down_to_the_lowest", 191, 14, false, {}, -1, -1, 15},
};

class FloorChange : public ProtocolGameMap, public testing::WithParamInterface<FloorChangeCase>
{
};

TEST_P(FloorChange, ReadsTheFloorsComingIntoViewThenMovesTheCentre)
{
    const FloorChangeCase& c = GetParam();
    setAwareRange(0, 0, 0, 0);
    g_map.setCentralPosition(centre(0, 0, c.z));
    g_game.setFeature(Qrv::GameMapMessagePosition, c.sent);
    const Position start = c.sent ? Position(150, 160, int16(c.z)) : centre(0, 0, c.z);
    std::string message = bytes({c.opcode});
    if (c.sent) message += pos(start);
    for (std::size_t i = 0; i < c.tiles.size(); ++i)
        message += tileOf(floorItem(i));
    // read next: nothing more was taken for the floors
    message += bytes({130, 5, 215});

    // A floor too many would swallow the light message, and one too few would leave tile bytes to
    // be taken for an opcode. Both show here, even in the cases that read no floors.
    EXPECT_TRUE(parse(message));
    EXPECT_EQ(errors(), std::vector<std::string>());
    std::vector<Position> expected;
    for (std::size_t i = 0; i < c.tiles.size(); ++i) {
        const Position p(start.x + c.tiles[i].x, start.y + c.tiles[i].y, c.tiles[i].z);
        EXPECT_EQ(idsAt(p), std::vector<int>{floorItem(i)}) << p;
        expected.push_back(p);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tilePositions(), expected);
    EXPECT_EQ(g_map.getCentralPosition(), Position(start.x + c.moveX, start.y + c.moveY, int16(c.newZ)));
    EXPECT_EQ(g_map.getLight(), (Light{5, 215}));
}

INSTANTIATE_TEST_SUITE_P(Floors, FloorChange, testing::ValuesIn(FloorChangeCases), CaseByName());

struct AwareRangeCase {
    std::string name;
    int x, y;
    int left, right, top, bottom;
};

std::ostream& operator<<(std::ostream& out, const AwareRangeCase& c)
{
    return out << c.name;
}

// The centre takes one tile, the right and bottom sides half the size rounded down, and the left
// and top sides the remainder. For 18 that is 9 right and 18 - 1 - 9 = 8 left; for 17 it is 8 and
// 8.
const AwareRangeCase AwareRangeCases[] = {
    {"even", 18, 14, 8, 9, 6, 7},
    {"odd", 17, 17, 8, 8, 8, 8},
    {"one_tile", 1, 1, 0, 0, 0, 0},
    {"widest", 255, 254, 127, 127, 126, 127},
};

class AwareRangeMessage : public ProtocolGameMap, public testing::WithParamInterface<AwareRangeCase>
{
};

TEST_P(AwareRangeMessage, SplitsEachRangeAroundTheCentreAndTellsTheScripts)
{
    const AwareRangeCase& c = GetParam();
    run("function g_game.onMapChangeAwareRange(...) record('onMapChangeAwareRange', ...) end");
    EXPECT_TRUE(parse(bytes({51, c.x, c.y})));
    const AwareRange& range = g_map.getAwareRange();
    EXPECT_EQ(range.left, c.left);
    EXPECT_EQ(range.right, c.right);
    EXPECT_EQ(range.top, c.top);
    EXPECT_EQ(range.bottom, c.bottom);
    // The scripts are given the two sizes as they came, not the four sides made from them.
    EXPECT_EQ(events(), std::vector<std::string>{"onMapChangeAwareRange(" + std::to_string(c.x) + "," +
                                                 std::to_string(c.y) + ")"});
}

INSTANTIATE_TEST_SUITE_P(Ranges, AwareRangeMessage, testing::ValuesIn(AwareRangeCases), CaseByName());

TEST_F(ProtocolGameMap, AnAwareRangeWithoutAColumnOrARowIsRefused)
{
    run("function g_game.onMapChangeAwareRange(...) record('onMapChangeAwareRange', ...) end");
    // Three messages in one buffer: a refused range still has both its bytes read, or the light at
    // the end would be misread.
    EXPECT_TRUE(parse(bytes({51, 0, 5, 51, 5, 0, 130, 5, 215})));
    EXPECT_EQ(errors(),
              (std::vector<std::string>{"ERROR: invalid aware range 0 x 5", "ERROR: invalid aware range 5 x 0"}));
    const AwareRange& range = g_map.getAwareRange();
    EXPECT_EQ(std::vector<int>({range.left, range.right, range.top, range.bottom}), std::vector<int>({15, 16, 8, 9}));
    EXPECT_EQ(events(), std::vector<std::string>());
    EXPECT_EQ(g_map.getLight(), (Light{5, 215}));
}

// centre is where the map stands before the message, and error is how the logged line must end,
// after the parser's own text.
struct HostileCentreCase {
    std::string name;
    Position centre;
    bool sent;
    std::string message;
    std::string error;
};

std::ostream& operator<<(std::ostream& out, const HostileCentreCase& c)
{
    return out << c.name;
}

// Takes plain integers, so that a column of 65535 or a floor of 255 reaches the parser as those
// bytes.
std::string position(int x, int y, int z)
{
    return le16(uint16(x)) + le16(uint16(y)) + char(z);
}

// What counts is the centre that would result, whether it is sent or reached by a move. A start at
// row 65534 passes, but one step south makes it 65535, which is refused; going up from floor 0
// gives -1 and down from 15 gives 16.
const HostileCentreCase HostileCentreCases[] = {
    {"description_at_floor_255", Position(100, 100, 7), false, bytes({100}) + position(100, 100, 255) + le16(0xFF00),
     "invalid central position 100 100 255"},
    {"description_past_the_last_column", Position(100, 100, 7), false,
     bytes({100}) + position(65535, 100, 7) + le16(0xFF00), "invalid central position 65535 100 7"},
    {"up_from_floor_0", Position(100, 100, 0), false, bytes({190}), "invalid central position 101 101 -1"},
    {"up_from_floor_0_sent", Position(100, 100, 7), true, bytes({190}) + position(50, 50, 0),
     "invalid central position 51 51 -1"},
    {"down_past_floor_15", Position(100, 100, 15), false, bytes({191}), "invalid central position 99 99 16"},
    {"west_of_the_first_column", Position(0, 100, 7), false, bytes({104}) + le16(0xFF00),
     "invalid central position -1 100 7"},
    {"north_of_the_first_row_sent", Position(100, 100, 7), true, bytes({101}) + position(5, 0, 7) + le16(0xFF00),
     "invalid central position 5 -1 7"},
    {"south_past_the_last_row_sent", Position(100, 100, 7), true, bytes({103}) + position(5, 65534, 7) + le16(0xFF00),
     "invalid central position 5 65535 7"},
};

class HostileCentre : public ProtocolGameMap, public testing::WithParamInterface<HostileCentreCase>
{
};

TEST_P(HostileCentre, DropsTheMessageAndLeavesCentreAndTilesAsTheyWere)
{
    const HostileCentreCase& c = GetParam();
    g_map.setCentralPosition(c.centre);
    g_game.setFeature(Qrv::GameMapMessagePosition, c.sent);
    g_map.addThing(Item::create(Ground), c.centre, -1);
    // Taken after the ground is laid, so that comparing with it later reveals added tiles as well
    // as lost ones.
    const std::vector<Position> before = tilePositions();

    parse(c.message + bytes({130, 5, 215}));
    EXPECT_THAT(errors(),
                testing::ElementsAre(testing::AllOf(testing::StartsWith("ERROR: ProtocolGame parse message exception"),
                                                    testing::EndsWith("): " + c.error))));
    EXPECT_EQ(g_map.getCentralPosition(), c.centre);
    EXPECT_EQ(tilePositions(), before);
    EXPECT_EQ(idsAt(c.centre), std::vector<int>{Ground});
    // the rest of the message went with it; the next one is read
    EXPECT_EQ(g_map.getLight(), Light());
    EXPECT_TRUE(parse(bytes({130, 5, 215})));
    EXPECT_EQ(g_map.getLight(), (Light{5, 215}));
}

INSTANTIATE_TEST_SUITE_P(Messages, HostileCentre, testing::ValuesIn(HostileCentreCases), CaseByName());

} // namespace

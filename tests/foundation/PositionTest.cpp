/*
 * Checks Position mostly through tables of inputs and expected results: which positions count as
 * set or on the map, how they order and hash, and how steps, angles and directions connect two of
 * them. x grows to the east and y to the south, so north is y - 1. Range rules differ between
 * methods: plain translation accepts coordinates outside the map, while a covering step that would
 * leave its ranges is refused.
 */
#include "foundation/Position.h"

#include <gtest/gtest.h>

#include <numbers>
#include <sstream>
#include <string>
#include <unordered_set>

namespace
{

TEST(Position, DefaultIsTheUnsetPosition)
{
    Position pos;
    EXPECT_EQ(pos, Position(65535, 65535, 255));
    EXPECT_NE(pos, Position(65535, 65535, 7));
}

TEST(Position, TextFormIsThreeDecimalsSeparatedByBlanks)
{
    std::ostringstream out;
    out << Position(1000, -2, 7);
    EXPECT_EQ(out.str(), "1000 -2 7");
}

// The two flags are separate answers: a position that differs from the unset one is valid even
// when it lies off the map.
struct KindCase {
    Position pos;
    bool valid;
    bool onMap;
};

TEST(Position, OnlyTheUnsetPositionIsInvalidAndMapPositionsHoldTheirRanges)
{
    // The rows sit on the edges. On the map x and y run from 0 to 65534 and z from 0 to 15, so a
    // single coordinate of 65535, or a floor of 16, is enough to fall off. Changing z of the unset
    // position from 255 to 254 already makes it valid.
    const KindCase cases[] = {
        {Position(), false, false},
        {Position(65535, 65535, 254), true, false},
        {Position(0, 0, 0), true, true},
        {Position(65534, 65534, 15), true, true},
        {Position(65535, 0, 7), true, false},
        {Position(0, 65535, 7), true, false},
        {Position(-1, 5, 7), true, false},
        {Position(5, -1, 7), true, false},
        {Position(5, 5, 16), true, false},
        // a negative floor reads as a large unsigned one
        {Position(5, 5, -1), true, false},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(c.pos.isValid(), c.valid) << c.pos;
        EXPECT_EQ(c.pos.isMapPosition(), c.onMap) << c.pos;
    }
}

TEST(Position, OrdersByXThenYThenZ)
{
    EXPECT_NE(Position(1, 2, 7), Position(1, 2, 8));
    EXPECT_LT(Position(1, 2, 7), Position(1, 2, 8));
    EXPECT_LT(Position(1, 2, 9), Position(1, 3, 0));
    EXPECT_LT(Position(1, 9, 9), Position(2, 0, 0));
    EXPECT_FALSE(Position(1, 2, 7) < Position(1, 2, 7));
}

TEST(Position, HashShiftsXAndYInThirtyTwoBits)
{
    const PositionHasher hash;
    // x counts shifted by 17 bits and y by 4, then z is added: 131072 + 32 + 7 = 131111.
    EXPECT_EQ(hash(Position(1, 2, 7)), 131111u);
    // z is sign-extended, the sum wraps in 32 bits
    EXPECT_EQ(hash(Position(0, 0, -1)), 0xFFFFFFFFu);
    // Bit 15 of x moves to bit 32 and is lost, so z = 1 is all that remains.
    EXPECT_EQ(hash(Position(1 << 15, 0, 1)), 1u);
    std::unordered_set<Position, PositionHasher> set{Position(1, 2, 7), Position(1, 2, 8)};
    EXPECT_EQ(set.count(Position(1, 2, 8)), 1u);
    EXPECT_EQ(set.count(Position(2, 1, 7)), 0u);
}

TEST(Position, DistanceIgnoresTheFloor)
{
    // The differences 3 and 4 give 5 although the floors are 2 apart, and swapping the ends
    // changes nothing.
    EXPECT_FLOAT_EQ(Position(0, 0, 7).distance(Position(3, 4, 9)), 5.0f);
    EXPECT_FLOAT_EQ(Position(3, 4, 9).distance(Position(0, 0, 7)), 5.0f);
    // differences whose squares leave 32 bits
    EXPECT_FLOAT_EQ(Position(0, 0, 7).distance(Position(65535, 0, 7)), 65535.0f);
}

struct StepCase {
    // Held as an int so that the table can also carry 9 and -1, which name no direction and must
    // leave the position where it is.
    int direction;
    Position to;
};

TEST(Position, TranslatesOneStepByDirection)
{
    const Position from(10, 10, 7);
    const StepCase cases[] = {
        {Qrv::North, {10, 9, 7}},
        {Qrv::East, {11, 10, 7}},
        {Qrv::South, {10, 11, 7}},
        {Qrv::West, {9, 10, 7}},
        {Qrv::NorthEast, {11, 9, 7}},
        {Qrv::SouthEast, {11, 11, 7}},
        {Qrv::SouthWest, {9, 11, 7}},
        {Qrv::NorthWest, {9, 9, 7}},
        {Qrv::InvalidDirection, from},
        {9, from},
        {-1, from},
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(from.translatedToDirection(Qrv::Direction(c.direction)), c.to) << c.direction;
    // Translation does no range check: a step north-west from the origin yields negative
    // coordinates instead of staying put.
    EXPECT_EQ(Position(0, 0, 0).translatedToDirection(Qrv::NorthWest), Position(-1, -1, 0));
    EXPECT_EQ(from.translated(-3, 4, 1), Position(7, 14, 8));
    // wraps instead of overflowing
    EXPECT_EQ(Position(INT32_MAX, 0, 7).translated(1, 0), Position(INT32_MIN, 0, 7));
}

struct CoveringCase {
    Position from;
    bool up;
    int n;
    bool moved;
    Position to;
};

TEST(Position, StepsCoveringFloorsOnlyInsideTheRanges)
{
    // A step up adds n to x and y and takes n from z, and a step down does the reverse: 10, 10, 7
    // taken 8 down is 2, 2, 15. x may reach 65535 here, although that is no map position, but
    // 65536, -1 and floors outside 0 to 15 are refused.
    const CoveringCase cases[] = {
        {{10, 10, 8}, true, 1, true, {11, 11, 7}},        {{10, 10, 7}, true, 7, true, {17, 17, 0}},
        {{65535, 10, 7}, true, 1, false, {65535, 10, 7}}, {{65534, 10, 7}, true, 1, true, {65535, 11, 6}},
        {{10, 10, 0}, true, 1, false, {10, 10, 0}},       {{10, 10, 7}, false, 1, true, {9, 9, 8}},
        {{0, 10, 7}, false, 1, false, {0, 10, 7}},        {{10, 10, 15}, false, 1, false, {10, 10, 15}},
        {{10, 10, 7}, false, 8, true, {2, 2, 15}},
    };
    for (const CoveringCase& c : cases) {
        // The step changes the position in place, so a copy is used; after a refused step the copy
        // must still equal the start.
        Position pos = c.from;
        EXPECT_EQ(c.up ? pos.stepUpCovering(c.n) : pos.stepDownCovering(c.n), c.moved) << c.from;
        EXPECT_EQ(pos, c.to) << c.from;
    }
}

struct AngleCase {
    Position to;
    float angle;
    Qrv::Direction direction;
};

TEST(Position, AnglesAndDirectionsFromOnePositionToAnother)
{
    const Position from(5, 5, 7);
    const float pi = std::numbers::pi_v<float>;
    // Angles are radians counted counter-clockwise from east, from 0 to below 2 pi. Because y
    // grows southwards, 6, 4 lies one east and one north of 5, 5 and gives pi / 4. With equal x
    // and y there is no angle, which -1 reports.
    const AngleCase cases[] = {
        {{6, 5, 7}, 0.0f, Qrv::East},
        {{6, 4, 7}, pi / 4, Qrv::NorthEast},
        {{5, 4, 7}, pi / 2, Qrv::North},
        {{4, 4, 7}, 3 * pi / 4, Qrv::NorthWest},
        {{4, 5, 7}, pi, Qrv::West},
        {{4, 6, 7}, 5 * pi / 4, Qrv::SouthWest},
        {{5, 6, 7}, 3 * pi / 2, Qrv::South},
        {{6, 6, 7}, 7 * pi / 4, Qrv::SouthEast},
        // the floor plays no part; the position itself is East
        {{5, 5, 3}, -1.0f, Qrv::East},
        {{5, 5, 7}, -1.0f, Qrv::East},
        // a shallow angle below north-east still counts as east
        {{105, 4, 7}, 0.0099996668f, Qrv::East},
    };
    for (const AngleCase& c : cases) {
        EXPECT_FLOAT_EQ(Position::getAngleFromPositions(from, c.to), c.angle) << c.to;
        EXPECT_EQ(Position::getDirectionFromPositions(from, c.to), c.direction) << c.to;
    }
}

} // namespace

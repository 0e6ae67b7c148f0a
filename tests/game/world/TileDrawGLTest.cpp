/*
 * Draws single map tiles filled with things that log where they are painted, and compares that
 * log, the painter's calls, the light sources and the effect queue with exact values. A test
 * places its things from the ground upwards, builds a RecordingPainter, draws the tile at Dest and
 * reads back what was recorded. Expected coordinates are Dest moved left and up by the lift
 * gathered so far, 8 pixels for the ground and 8 for each box, times the scale. The parameterised
 * suites keep their situations in value lists, so a new one is mostly a new row.
 */
#include "game/assets/GameConst.h"
#include "game/assets/LightView.h"
#include "game/world/Effect.h"
#include "game/world/Tile.h"
#include "support/CaseNames.h"
#include "support/DrawnWorld.h"
#include "support/RecordingPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// A tile paints its layers from the ground up, each lifted by what lies below, cuts piles of
// small items, tints grounds by zone, queues the effects that must lie over the floor and draws
// the neighbours a big corpse painted over again.
namespace
{

constexpr int AllLayers = 0x7F | Qrv::DrawFlagAnimations;
const Position Here(100, 100, 7);
const Point Dest(200, 200);
// one of the effects that lie over the whole floor
constexpr int OverFloorEffect = 1032;

class TileDrawing : public DrawnWorld
{
protected:
    static TilePtr here() { return g_map.getTile(Here); }
    // Counts only lines that begin with the word: rfind with start 0 can match nowhere but at the
    // front.
    static int textures(const Lines& calls)
    {
        return int(std::count_if(calls.begin(), calls.end(),
                                 [](const std::string& line) { return line.rfind("texture", 0) == 0; }));
    }
};

struct LiftCase {
    // gtest wants the names a generator returns to be unique within the suite and made of letters,
    // digits and underscores, so keep these free of spaces.
    std::string name;
    int boxes;
    float scale;
    std::string creatureAt;
};

class TileLifts : public TileDrawing, public testing::WithParamInterface<LiftCase>
{
};

TEST_P(TileLifts, TheCreatureByWhatLiesBelowItUpTo24Pixels)
{
    const LiftCase& c = GetParam();
    place(logged(Ground), Here);
    for (int i = 0; i < c.boxes; ++i)
        place(logged(Box), Here);
    place(loggedCreature("walker"), Here);
    RecordingPainter painter;
    here()->draw(Dest, c.scale, AllLayers);
    // The last entry is the creature's, because the ground and the boxes below it are painted
    // first.
    EXPECT_EQ(log.back(), "walker " + c.creatureAt);
}

// One box gives 200 - (8 + 8) = 184. Eight boxes would add up to 8 + 64 = 72 but the lift stops at
// 24, so 176. At half size the lift of 16 shrinks to 8, so 192.
INSTANTIATE_TEST_SUITE_P(Tiles, TileLifts,
                         testing::Values(LiftCase{"GroundAndBox", 1, 1.0f, "184,184"},
                                         LiftCase{"GroundAndEightBoxes", 8, 1.0f, "176,176"},
                                         LiftCase{"HalfSize", 1, 0.5f, "192,192"}),
                         CaseByName());

TEST_F(TileDrawing, DrawsOnlyTheFiveNewestSmallItemsOfAPileButCountsTheLightsOfAll)
{
    place(logged(Ground), Here);
    for (int i = 0; i < 8; ++i)
        place(logged(Lamp), Here);
    LightView lights;
    lights.setBlendMethod(LightView::BlendMax);
    RecordingPainter painter;
    here()->draw(Dest, 1.0f, AllLayers, &lights);
    // the items stand on the ground's 8 pixels, then on nothing more: lamps do not lift
    EXPECT_EQ(taken(), (Lines{"100 200,200 lit", "105 192,192 lit", "105 192,192 lit", "105 192,192 lit",
                              "105 192,192 lit", "105 192,192 lit"}));
    // Eight lamps less the five painted leave three sources, which the tile adds itself for the
    // lamps it cuts; the painted ones just log "lit". The centre is the lifted corner plus half a
    // 32 pixel tile: 192 + 16 = 208.
    ASSERT_EQ(lights.getLightSources().size(), 3u);
    EXPECT_EQ(lights.getLightSources()[0].center, Point(208, 208));
}

struct ZoneCase {
    std::string name;
    // Zones switched on in the map. The tile carries both flags 0x1 and 0x40 in every case, so
    // this list alone decides which tint can appear.
    std::vector<uint32> shown;
    int drawFlags;
    // the ground's tint, nothing when it is not drawn
    std::string ground;
};

class TileZones : public TileDrawing, public testing::WithParamInterface<ZoneCase>
{
};

// Zone 0x40 is red and 0x1 is blue, so the logged colour tells which one won. With both shown red
// is expected, whatever the order of the list. The wall's line has no tint, which shows that the
// colour and opacity end with the ground.
TEST_P(TileZones, TintTheGroundByTheFirstZoneShown)
{
    const ZoneCase& c = GetParam();
    for (const uint32 zone : c.shown) {
        g_map.setShowZone(zone, true);
        g_map.setZoneColor(zone, zone == 0x40 ? Color(uint8(255), uint8(0), uint8(0))
                                              : Color(uint8(0), uint8(0), uint8(255)));
    }
    g_map.setZoneOpacity(0.5f);
    place(logged(Ground), Here);
    place(logged(Wall), Here);
    here()->setFlags(0x1 | 0x40);
    RecordingPainter painter;
    here()->draw(Dest, 1.0f, c.drawFlags);
    Lines expected;
    if (!c.ground.empty()) expected.push_back("100 200,200 " + c.ground);
    // the ground lifts the wall whether it is drawn or not
    expected.push_back("103 192,192");
    EXPECT_EQ(taken(), expected);
    // The tint must not leak into whatever is painted after this tile, so colour and opacity have
    // to be back at their defaults.
    EXPECT_EQ(painter.getColor(), Color::white);
    EXPECT_EQ(painter.getOpacity(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Tiles, TileZones,
                         testing::Values(ZoneCase{"HouseBeforeProtection", {0x1, 0x40}, AllLayers, "#ff0000ff@0.5"},
                                         ZoneCase{"ProtectionAlone", {0x1}, AllLayers, "#0000ffff@0.5"},
                                         ZoneCase{"NoGroundNoTint", {0x1, 0x40}, Qrv::DrawFlagOnBottom, ""}),
                         CaseByName());

struct QueueCase {
    std::string name;
    int effectId;
    bool queue;
    int extraFlags;
    // Entries expected in the queue, with the textures painted at once in the next field. An
    // effect over the floor is either queued or painted, except in a neighbour redraw, where both
    // stay 0.
    size_t queued;
    int painted;
};

class TileEffects : public TileDrawing, public testing::WithParamInterface<QueueCase>
{
};

TEST_P(TileEffects, GoToTheQueueWhenTheyMustLieOverTheFloor)
{
    const QueueCase& c = GetParam();
    const EffectPtr effect = Effect::create();
    effect->setId(uint32(c.effectId));
    place(effect, Here);
    EffectQueue queue;
    RecordingPainter painter;
    here()->draw(Dest, 1.0f, Qrv::DrawFlagEffects | Qrv::DrawFlagAnimations | c.extraFlags, nullptr,
                 c.queue ? &queue : nullptr);
    EXPECT_EQ(queue.size(), c.queued);
    EXPECT_EQ(textures(painter.take()), c.painted);
    // Guards the index below, since in most cases the queue is rightly empty.
    if (!queue.empty()) {
        EXPECT_EQ(queue[0].effect, effect);
        EXPECT_EQ(queue[0].dest, Dest);
    }
}

INSTANTIATE_TEST_SUITE_P(Tiles, TileEffects,
                         testing::Values(QueueCase{"FloorEffectQueued", OverFloorEffect, true, 0, 1, 0},
                                         QueueCase{"FloorEffectLeftOutOfANeighbourRedraw", OverFloorEffect, true,
                                                   Qrv::DrawFlagNeighbourRedraw, 0, 0},
                                         QueueCase{"FloorEffectWithoutAQueueDrawnAtOnce", OverFloorEffect, false, 0, 0,
                                                   1},
                                         QueueCase{"PlainEffectDrawnAtOnce", 5, true, 0, 0, 1}),
                         CaseByName());

// Two neighbours hold something the redraw paints again, a creature and an on-top awning, and a
// third holds only ground and must add no line.
TEST_F(TileDrawing, ABigCorpseRedrawsTheNeighboursItMayCoverWithoutLights)
{
    const Position above = Here.translated(-1, -1);
    const Position left = Here.translated(-2, 0);
    place(logged(Ground), above);
    place(loggedCreature("neighbour"), above);
    place(logged(Ground), left);
    place(logged(Awning), left);
    // nothing the redraw would draw
    place(logged(Ground), Here.translated(0, -1));
    place(logged(Ground), Here);
    place(logged(Corpse), Here);
    LightView lights;
    RecordingPainter painter;
    here()->draw(Dest, 1.0f, AllLayers, &lights);
    // The redraw shifts Dest by 32 pixels for each tile: 200 - 64 = 136 for the awning, 200 - 32 =
    // 168 for the creature, which here gets no lift from its own ground. Both lack "lit" although
    // the draw was given lights. The tile further left comes first.
    EXPECT_EQ(taken(), (Lines{"100 200,200 lit", "106 192,192 lit", "108 136,200", "neighbour 168,168"}));
}

TEST_F(TileDrawing, OnTopThingsGoLastAtTheTileWithoutLift)
{
    place(logged(Ground), Here);
    place(logged(Box), Here);
    place(logged(Awning), Here);
    RecordingPainter painter;
    here()->draw(Dest, 1.0f, AllLayers);
    EXPECT_EQ(taken(), (Lines{"100 200,200", "101 192,192", "108 200,200"}));
    // The first taken() emptied the log, so only this draw counts. The awning stays at 200,200 in
    // both draws, although ground and box together lift by 16.
    here()->draw(Dest, 1.0f, Qrv::DrawFlagOnTop);
    EXPECT_EQ(taken(), (Lines{"108 200,200"}));
}

struct LavaCase {
    std::string name;
    int id;
    // Time left of the 3000 ms when the draw comes. The clock receives the elapsed part times
    // 1000: 925 left means 2075 ms gone, passed as 2075000. A negative value lies past the end.
    int64 millisLeft;
    std::vector<std::string> lines;
};

class TileLava : public TileDrawing, public testing::WithParamInterface<LavaCase>
{
};

// The sheet's cells are 32 pixels: cell 60017 is column 2, row 1; the wave's frame f sits at
// rows row + 4 f, the closing band at row + 60.
TEST_P(TileLava, ShowsTheWaveThenTheClosingBandAndEndsByItself)
{
    const LavaCase& c = GetParam();
    // One colour is enough, since source rectangles are compared and not pixels. With 15 cells to
    // a row, 17 = 1 * 15 + 2 gives column 2, row 1, so the source starts at 64,32.
    dir.write("images/lava_wave.png", png(15 * 32, 64 * 32, [](uint32, uint32) { return ::Rgba{255, 90, 0, 255}; }));
    place(logged(Ground), Here);
    here()->showLavaVisual(c.id, 3000);
    // no event has run when the draw comes
    g_clock.update((3000 - c.millisLeft) * 1000);
    RecordingPainter painter;
    here()->draw(Dest, 1.0f, Qrv::DrawFlagGround);
    std::vector<std::string> textures;
    for (const std::string& line : painter.take())
        if (line.rfind("texture", 0) == 0 || line.rfind("opacity", 0) == 0) textures.push_back(line);
    EXPECT_EQ(textures, c.lines);
    // After the end the id must read 0 though no event ran to clear it, so the visual ends by the
    // clock alone.
    EXPECT_EQ(here()->getLavaVisualId(), c.millisLeft > 0 ? c.id : 0);
    EXPECT_EQ(painter.getOpacity(), 1.0f);
}

// The closing band sits at row 1 + 60 = 61, so its source starts at 61 * 32 = 1952, while frame 0
// of the wave starts at 32. With 925 ms left both show: the band first at full opacity, then the
// wave over it at half. Every sequence that paints ends with opacity 1, and the case past the end
// makes no such calls at all.
INSTANTIATE_TEST_SUITE_P(
    Tiles, TileLava,
    testing::Values(
        LavaCase{"FullWave", 60017, 2000, {"opacity 1", "texture 200,200-231,231 from 64,32-95,63", "opacity 1"}},
        LavaCase{"BandAndFadingWave",
                 60017,
                 925,
                 {"opacity 1", "texture 200,200-231,231 from 64,1952-95,1983", "opacity 0.5",
                  "texture 200,200-231,231 from 64,32-95,63", "opacity 1"}},
        LavaCase{
            "ClosingBandAlone", 60017, 700, {"opacity 1", "texture 200,200-231,231 from 64,1952-95,1983", "opacity 1"}},
        LavaCase{"ClosingBandFading",
                 60017,
                 200,
                 {"opacity 0.5", "texture 200,200-231,231 from 64,1952-95,1983", "opacity 1"}},
        LavaCase{"Over", 60017, -1, {}}),
    CaseByName());

} // namespace

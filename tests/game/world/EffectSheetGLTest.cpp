/*
 * Reads which part of a sheet an effect draws and where it lands on screen, and checks that a
 * missing sheet does not change how long the effect stays. The fixture starts the global clock at
 * 0 and the tests add their effect at that moment, so the time handed to drawAt is also the
 * effect's age. Drawing follows the clock without a poll, while removal from the tile waits for
 * the dispatcher to be polled.
 */
#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/Effect.h"
#include "game/world/Map.h"
#include "game/world/Tile.h"
#include "support/GraphicsFixture.h"
#include "support/LogCapture.h"
#include "support/PngBytes.h"
#include "support/RecordingPainter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The two effects drawn from sheets of their own: the spear impact's sheet is written by the
// test, the air maelstrom's is missing. Each sheet is looked up once per process.
namespace
{

class EffectSheetGLTest : public GraphicsFixture
{
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        g_things.init();
        // four frames of 80 pixels to a row, two rows
        dir.write("images/eclipse_spear_impact.png",
                  pngOf(320, 160, std::vector<uint8>(size_t(320) * 160 * 4, uint8(200))));
        g_clock.update(0);
    }
    void TearDown() override
    {
        // One hour in microseconds is 3,600,000,000, too much for a 32-bit int, hence the int64.
        // The jump makes pending removals due, so the poll can run them before the map is cleaned.
        g_clock.update(int64(3600) * 1000 * 1000);
        g_dispatcher.poll();
        g_map.clean();
        g_clock.update(0);
        g_things.terminate();
        GraphicsFixture::TearDown();
    }

    static std::vector<RecordingPainter::Draw> drawAt(const EffectPtr& effect, int64 ms, float scale, bool animate)
    {
        g_clock.update(ms * 1000);
        RecordingPainter painter;
        effect->drawEffect(Point(100, 200), scale, animate, 0, 0);
        return painter.draws();
    }
};

struct FrameCase {
    int64 ms;
    bool animate;
    Rect source;
};

TEST_F(EffectSheetGLTest, ASpearImpactShowsEightFramesOf90Milliseconds)
{
    const EffectPtr impact = Effect::create();
    impact->setSpearImpact();
    g_map.addThing(impact, Position(100, 100, 7), -1);
    // The frame is ms / 90, its column frame % 4 and its row frame / 4: 270 gives frame 3 at x
    // 240, 360 gives frame 4 at the start of the second row. Without animation, 500 shows frame 0
    // instead of 5.
    const FrameCase cases[] = {
        {0, true, Rect(0, 0, Size(80, 80))},    {89, true, Rect(0, 0, Size(80, 80))},
        {90, true, Rect(80, 0, Size(80, 80))},  {270, true, Rect(240, 0, Size(80, 80))},
        {360, true, Rect(0, 80, Size(80, 80))}, {719, true, Rect(240, 80, Size(80, 80))},
        {500, false, Rect(0, 0, Size(80, 80))},
    };
    for (const FrameCase& c : cases) {
        const auto draws = drawAt(impact, c.ms, 1.0f, c.animate);
        ASSERT_EQ(draws.size(), 1u) << c.ms;
        EXPECT_EQ(draws[0].source, c.source) << c.ms;
        // the frame's point (40, 64) on the tile's centre
        EXPECT_EQ(draws[0].rect, Rect(100 + 16 - 40, 200 + 16 - 64, Size(80, 80))) << c.ms;
    }
    // Tile centre, frame point and size grow by 1.5: 16 to 24, (40, 64) to (60, 96), 80 to 120.
    const auto scaled = drawAt(impact, 100, 1.5f, true);
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_EQ(scaled[0].rect, Rect(100 + 24 - 60, 200 + 24 - 96, Size(120, 120)));
    EXPECT_TRUE(drawAt(impact, 720, 1.0f, true).empty()) << "drawn after its end";
}

TEST_F(EffectSheetGLTest, AMaelstromWithoutItsSheetDrawsNothingAndStillEndsOnTime)
{
    LogCapture log;
    const Position pos(100, 100, 7);
    const EffectPtr maelstrom = Effect::create();
    maelstrom->setAirMaelstrom();
    g_map.addThing(maelstrom, pos, -1);
    EXPECT_TRUE(drawAt(maelstrom, 100, 1.0f, true).empty());
    EXPECT_TRUE(drawAt(maelstrom, 200, 1.0f, false).empty());
    // Two draws but one error, because the failed lookup is not repeated. An earlier draw of the
    // maelstrom in the same process would leave this log empty.
    EXPECT_EQ(log.texts(Fw::LogError),
              (std::vector<std::string>{"ERROR: Unable to load texture '/images/air_maelstrom': "
                                        "unable to open file '/images/air_maelstrom.png': not found"}));
    g_clock.update(3999 * 1000);
    g_dispatcher.poll();
    EXPECT_EQ(g_map.getTile(pos)->getThingCount(), 1);
    g_clock.update(4000 * 1000);
    g_dispatcher.poll();
    EXPECT_EQ(g_map.getTile(pos)->getThingCount(), 0);
}

} // namespace

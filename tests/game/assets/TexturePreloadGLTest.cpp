#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/assets/TextureBudget.h"
#include "game/assets/ThingType.h"
#include "support/GameFixture.h"
#include "support/GraphicsFixture.h"
#include "support/SimulatedTime.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The textures of the items the map receives, built a few at a time between frames on driven
// time. VORLAN_TEXTURE_PRELOAD is read once per process: each value is a run of its own, which
// picks the cases that hold for it.
namespace
{

using Queue = std::vector<std::pair<uint16, int>>;

class TexturePreload : public GameFixtureOn<ScriptFixtureOn<GraphicsFixture>>
{
protected:
    void SetUp() override
    {
        GameFixtureOn<ScriptFixtureOn<GraphicsFixture>>::SetUp();
        m_start = time.now();
        at(0);
    }
    void TearDown() override
    {
        g_things.resetTexturePreload();
        GameFixtureOn<ScriptFixtureOn<GraphicsFixture>>::TearDown();
    }

    // items 100 on, count of them with the phases
    void loadItems(int count, int phases)
    {
        fixturegen::Thing item;
        item.phases = phases;
        item.withSprites(1);
        fixturegen::DatFile file;
        file.things[0].assign(size_t(count), item);
        ASSERT_TRUE(loadDat(file, fixturegen::Layout::of(860)));
        ASSERT_TRUE(loadSpr({fixturegen::solid({200, 40, 40})}, fixturegen::SprLayout{false, true}));
    }

    // the frame clock at ms since the set-up, and the dispatcher's poll of that frame
    void at(int64 ms)
    {
        time.advance(m_start + ms * 1000 - time.now());
        g_clock.update();
        g_dispatcher.poll();
    }

    static bool built(uint16 id, int phase) { return g_things.getThingType(id, ThingCategoryItem)->hasTexture(phase); }

    SimulatedTime time;

private:
    int64 m_start = 0;
};

TEST_F(TexturePreload, OffQueuesNothing)
{
    loadItems(2, 1);
    g_things.queueMapTexture(100);
    EXPECT_TRUE(g_things.getPreloadQueue().empty());
    EXPECT_FALSE(g_things.isPreloadPending());
    at(10);
    EXPECT_FALSE(built(100, 0));
}

TEST_F(TexturePreload, OnQueuesAnItemOnceWhatEverTimesItIsOffered)
{
    loadItems(2, 3);
    g_things.queueMapTexture(101);
    g_things.queueMapTexture(100);
    g_things.queueMapTexture(101);
    EXPECT_EQ(g_things.getPreloadQueue(), (Queue{{101, 0}, {100, 0}}));
    EXPECT_TRUE(g_things.isPreloadPending());
}

TEST_F(TexturePreload, OnIgnoresWhatHasNothingToBuild)
{
    g_things.queueMapTexture(100);
    EXPECT_TRUE(g_things.getPreloadQueue().empty());
    loadItems(2, 1);
    g_things.getThingType(101, ThingCategoryItem)->getTexture(0);
    // no id, one past the list, one built already
    for (uint16 id : {0, 102, 101})
        g_things.queueMapTexture(id);
    EXPECT_TRUE(g_things.getPreloadQueue().empty());
    EXPECT_FALSE(g_things.isPreloadPending());
}

TEST_F(TexturePreload, OnBuildsTwoAtATimeAfterOneAndThenEveryTwoMilliseconds)
{
    loadItems(2, 3);
    g_things.queueMapTexture(100);
    g_things.queueMapTexture(101);
    // how many phases of each item are built by then: the items' phases take turns
    const std::pair<int64, int> steps[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}};
    for (const auto& [ms, phases] : steps) {
        at(ms);
        for (uint16 id : {100, 101})
            for (int phase = 0; phase < 3; ++phase)
                EXPECT_EQ(built(id, phase), phase < phases) << "at " << ms << " ms: " << id << " phase " << phase;
        if (ms == 1) {
            EXPECT_EQ(g_things.getPreloadQueue(), (Queue{{100, 1}, {101, 1}}));
        }
    }
    // done: nothing queued, nothing pending, and nothing to queue again
    EXPECT_TRUE(g_things.getPreloadQueue().empty());
    EXPECT_FALSE(g_things.isPreloadPending());
    g_things.queueMapTexture(100);
    EXPECT_TRUE(g_things.getPreloadQueue().empty());
}

TEST_F(TexturePreload, OnStopsABatchAtItsMillisecond)
{
    loadItems(3, 1);
    for (uint16 id : {100, 101, 102})
        g_things.queueMapTexture(id);
    // a build that takes longer than the batch may
    time.setCostPerReading(600);
    at(1);
    EXPECT_TRUE(built(100, 0));
    EXPECT_FALSE(built(101, 0));
    EXPECT_EQ(g_things.getPreloadQueue(), (Queue{{101, 0}, {102, 0}}));
    // the build counts toward the frame's budget
    EXPECT_GT(g_textureBudget.frameTotal(), 0);
}

TEST_F(TexturePreload, OnDropsNewItemsWhileTheQueueIsFull)
{
    loadItems(257, 1);
    for (uint16 id = 100; id < 357; ++id)
        g_things.queueMapTexture(id);
    const Queue queue = g_things.getPreloadQueue();
    ASSERT_EQ(queue.size(), 256u);
    EXPECT_EQ(queue.back(), (std::pair<uint16, int>{355, 0}));
}

TEST_F(TexturePreload, OnANewFileCancelsThePendingBatch)
{
    loadItems(2, 1);
    g_things.queueMapTexture(100);
    loadItems(2, 1);
    EXPECT_TRUE(g_things.getPreloadQueue().empty());
    EXPECT_FALSE(g_things.isPreloadPending());
    at(5);
    EXPECT_FALSE(built(100, 0));
    // and the new file's items queue as before
    g_things.queueMapTexture(100);
    EXPECT_EQ(g_things.getPreloadQueue(), (Queue{{100, 0}}));
}

} // namespace

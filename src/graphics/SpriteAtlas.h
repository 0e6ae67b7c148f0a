#pragma once

#include "foundation/Image.h"
#include "foundation/Point.h"
#include "foundation/stdext/types.h"
#include "graphics/GraphicsDeclarations.h"

#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Places slots in a square from the top left, row after row: a slot goes right of the last one
// while it fits, else it starts a new row (shelf) below the tallest slot of the current one.
class ShelfPacker
{
public:
    explicit ShelfPacker(int side = 0) : m_side(side) {}

    // The slot's top left, or nothing (and no change) when it does not fit any more.
    std::optional<Point> allocate(int width, int height);
    // empty again, with that side
    void reset(int side) { *this = ShelfPacker(side); }
    int getSide() const { return m_side; }

private:
    int m_side;
    int m_cursorX = 0;
    int m_shelfY = 0;
    int m_shelfHeight = 0;
};

// One page: a square texture and the sprites placed on it, which it keeps alive.
struct AtlasPage {
    TexturePtr texture;
    ShelfPacker packer;
    // g_clock milliseconds
    int64 lastUsed = 0;
    std::vector<TexturePtr> sprites;
};

// Where a sprite lies: its page and its top left there (the border excluded), its size.
struct AtlasEntry {
    TexturePtr pageTexture;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int pageIndex = 0;
};

// Packs the small textures of the map's sprites into a few large pages, so that sprites next to
// each other on the map share one texture and their draws can be merged. The painter draws from
// a page only pixel for pixel, so the pages sample the nearest texel. Every sprite keeps a
// two-pixel border of its own edge pixels, so rounding at its edge never reads a neighbour.
// When the pages are full, the page unused longest (at least 3 s of g_clock) is emptied, and the
// sprites that lost their place, or found none, are added again a few per map draw when they are
// drawn. Off when VORLAN_SPRITE_ATLAS starts with '0'. Refusals only count in the render
// profile: a sprite outside the atlas is drawn from its own texture. Main thread only.
class SpriteAtlas
{
public:
    enum {
        MaxPageSide = 4096,
        MaxSpriteSide = 256,
        // on every side of a sprite
        Border = 2,
        EvictableAfterMs = 3000,
        ReaddsPerPass = 32,
        MaxQueued = 1024
    };
    static constexpr int64 PassBudgetNs = 2000000;
    // nanoseconds of a monotonic clock
    using BudgetClock = std::function<int64()>;

    static SpriteAtlas& instance();
    // the smaller of the driver's texture limit and 4096
    static int pageSize();
    static int maxPageCount();

    // Right after a sprite texture was made from the image's RGBA pixels.
    void addTexture(const TexturePtr& texture, const ImagePtr& image);
    // Null when the sprite is not in the atlas.
    const AtlasEntry* find(const Texture* texture) const;
    // A hit was drawn from the page.
    void markUsed(int pageIndex);
    // A sprite drawn from its own texture: when it waits for a place, it is added at the next pass.
    void enqueue(const TexturePtr& texture);
    // Once per map draw: some of the queued sprites added again, within the budget.
    void processPending();
    // everything dropped, the pages included
    void clear();

    // For tests: the clock of the pass budget (the steady clock by default; null restores it).
    void setBudgetClock(BudgetClock clock);

    const std::vector<AtlasPage>& getPages() const { return m_pages; }
    bool isWaiting(const Texture* texture) const;
    // the queue from its front
    std::vector<Texture*> getQueue() const;

private:
    struct Slot {
        Point topLeft;
        int pageIndex;
    };

    std::optional<Slot> allocate(int width, int height);
    void upload(const TexturePtr& texture, const ImagePtr& image, const Slot& slot);
    bool evictLeastRecentlyUsed();
    // false when the sprite cannot be placed now: it goes back to the front of the queue
    bool readd(const TexturePtr& texture, bool& evicted);
    void pushFront(const TexturePtr& texture);
    int64 budgetNow() const;

    std::vector<AtlasPage> m_pages;
    std::unordered_map<const Texture*, AtlasEntry> m_entries;
    std::unordered_map<const Texture*, TexturePtr> m_waiting;
    std::deque<TexturePtr> m_queue;
    std::unordered_set<const Texture*> m_queued;
    BudgetClock m_budgetClock;
};

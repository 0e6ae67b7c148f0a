/*
 * Copies small RGBA textures into shared page textures and remembers where each one landed.
 * addTexture asks allocate for a slot and hands it to upload, or parks the texture in m_waiting
 * when no page has room. A waiting texture that is drawn goes through enqueue into m_queue, and
 * processPending later reads its pixels back from the driver and places it, emptying a stale page
 * if it must. The maps are keyed by raw pointers, which stay valid because a page's sprite list or
 * m_waiting holds a reference to the same texture.
 */
#include "graphics/SpriteAtlas.h"

#include "foundation/Clock.h"
#include "foundation/RenderProfile.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Texture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace
{

SpriteAtlas g_spriteAtlas;

using RenderProfile::g_renderProfile;

// Read once: off when set and starting with '0'.
bool atlasSwitchedOn()
{
    const char* value = std::getenv("VORLAN_SPRITE_ATLAS");
    return !value || value[0] != '0';
}

// A sprite of this size fits a page with its border.
bool fitsAPage(int width, int height)
{
    const int side = SpriteAtlas::pageSize();
    // The border counts on both sides: on a page of side 256 a sprite 252 wide fits exactly (252 +
    // 4), one of 253 does not.
    return width >= 1 && height >= 1 && width <= SpriteAtlas::MaxSpriteSide && height <= SpriteAtlas::MaxSpriteSide &&
           width + 2 * SpriteAtlas::Border <= side && height + 2 * SpriteAtlas::Border <= side;
}

} // namespace

std::optional<Point> ShelfPacker::allocate(int width, int height)
{
    // A slot wider than the page has to be refused here, because the wrap below would put it at x
    // 0 without checking its width again.
    if (width <= 0 || height <= 0 || width > m_side || height > m_side) return std::nullopt;
    // Works on copies, so a refusal further down leaves the packer as it was. With side 256,
    // cursor 200 and a shelf 36 high at y 0, a 60x20 slot would end at 260, so it goes to (0, 36)
    // and starts a shelf 20 high. What was left of the old shelf stays unused until reset.
    int x = m_cursorX, y = m_shelfY, shelfHeight = m_shelfHeight;
    if (x + width > m_side) {
        y += shelfHeight;
        x = 0;
        shelfHeight = 0;
    }
    if (y + height > m_side) return std::nullopt;
    m_cursorX = x + width;
    m_shelfY = y;
    m_shelfHeight = std::max(shelfHeight, height);
    return Point(x, y);
}

SpriteAtlas& SpriteAtlas::instance()
{
    return g_spriteAtlas;
}

int SpriteAtlas::pageSize()
{
    return std::min(g_graphics.getMaxTextureSize(), int(MaxPageSide));
}

int SpriteAtlas::maxPageCount()
{
    // The count falls as the side grows, to bound memory: at four bytes per pixel, two pages of
    // 4096 take 128 MiB, while four of 2048 or sixteen of 1024 take 64 MiB.
    const int side = pageSize();
    if (side >= 4096) return 2;
    if (side >= 2048) return 4;
    if (side >= 1024) return 16;
    return 64;
}

void SpriteAtlas::addTexture(const TexturePtr& texture, const ImagePtr& image)
{
    static const bool switchedOn = atlasSwitchedOn();
    RenderProfile::Stats& stats = g_renderProfile.stats;
    RenderProfile::ScopedTimer timer(stats.atlasAddNs);
    if (!switchedOn || !texture || !image || texture->getId() == 0) {
        RenderProfile::count(stats.rejectedOther);
        return;
    }
    // a page of 255 or less is no use, whatever the sprite
    if (image->getBpp() != 4 || pageSize() <= 255 || !fitsAPage(image->getWidth(), image->getHeight())) {
        // A texture refused here or above is not put in m_waiting, so enqueue ignores it and it
        // keeps being drawn on its own.
        RenderProfile::count(stats.rejectedSize);
        return;
    }
    const std::optional<Slot> slot = allocate(image->getWidth() + 2 * Border, image->getHeight() + 2 * Border);
    if (!slot) {
        RenderProfile::count(stats.rejectedFull);
        // Only the texture is kept, not the image; readd gets the pixels back from the driver.
        m_waiting[texture.get()] = texture;
        return;
    }
    upload(texture, image, *slot);
}

const AtlasEntry* SpriteAtlas::find(const Texture* texture) const
{
    // The pointer stays good while other sprites are added, but not past the eviction of this
    // entry or clear.
    const auto it = m_entries.find(texture);
    return it == m_entries.end() ? nullptr : &it->second;
}

void SpriteAtlas::markUsed(int pageIndex)
{
    if (pageIndex >= 0 && pageIndex < int(m_pages.size())) m_pages[size_t(pageIndex)].lastUsed = g_clock.millis();
}

void SpriteAtlas::enqueue(const TexturePtr& texture)
{
    if (m_waiting.empty() || m_queue.size() >= MaxQueued) return;
    const auto waiting = m_waiting.find(texture.get());
    // The insert into m_queued doubles as the test for a sprite already queued, so one drawn many
    // times takes a single place.
    if (waiting == m_waiting.end() || !m_queued.insert(texture.get()).second) return;
    m_queue.push_back(waiting->second);
}

void SpriteAtlas::processPending()
{
    if (m_queue.empty()) return;
    const int64 start = budgetNow();
    int processed = 0;
    bool evicted = false;
    // The time is checked before each sprite, so the last one may overrun the 2 ms. Dropped
    // sprites do not count towards the 32.
    while (!m_queue.empty() && processed < ReaddsPerPass && budgetNow() - start < PassBudgetNs) {
        const TexturePtr texture = m_queue.front();
        m_queue.pop_front();
        m_queued.erase(texture.get());
        // A texture can change between queueing and this pass, for instance by a reload with
        // another size. The GL size must cover the pixel size, since readd copies full sprite rows
        // out of a buffer of GL size.
        if (!texture || texture->getId() == 0 || m_entries.count(texture.get()) ||
            !fitsAPage(texture->getWidth(), texture->getHeight()) ||
            texture->getGLSize().width() < texture->getWidth() ||
            texture->getGLSize().height() < texture->getHeight()) {
            m_waiting.erase(texture.get());
            continue;
        }
        // A failure ends the pass: the sprite keeps its turn at the front and is still in
        // m_waiting, which readd clears only on success.
        if (!readd(texture, evicted)) {
            pushFront(texture);
            return;
        }
        ++processed;
    }
}

bool SpriteAtlas::readd(const TexturePtr& texture, bool& evicted)
{
    const int width = texture->getWidth(), height = texture->getHeight();
    std::optional<Slot> slot = allocate(width + 2 * Border, height + 2 * Border);
    if (!slot) {
        // one page a pass at most
        if (evicted || !evictLeastRecentlyUsed()) return false;
        slot = allocate(width + 2 * Border, height + 2 * Border);
        if (!slot) return false;
        evicted = true;
    }

    const Size glSize = texture->getGLSize();
    // The driver returns the whole texture, padding included. A 48x20 sprite in a 64x32 texture
    // needs 8192 bytes here, and of each 256-byte row the first 192 are copied.
    std::vector<uint8> pixels(size_t(glSize.width()) * glSize.height() * 4, 0);
    texture->bind();
    graphicsdriver::readTexture(pixels.data());
    ImagePtr image(new Image(texture->getSize()));
    const size_t row = size_t(width) * 4, glRow = size_t(glSize.width()) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(image->getPixel(0, y), &pixels[y * glRow], row);

    upload(texture, image, *slot);
    m_waiting.erase(texture.get());
    RenderProfile::count(g_renderProfile.stats.readds);
    return true;
}

void SpriteAtlas::clear()
{
    // These go together: entries hold page indices, and the raw keys in m_queued rely on
    // references held by the other containers. The budget clock is kept.
    m_entries.clear();
    m_pages.clear();
    m_waiting.clear();
    m_queue.clear();
    m_queued.clear();
    g_renderProfile.atlasPages = 0;
}

void SpriteAtlas::setBudgetClock(BudgetClock clock)
{
    m_budgetClock = std::move(clock);
}

bool SpriteAtlas::isWaiting(const Texture* texture) const
{
    return m_waiting.count(texture) != 0;
}

std::vector<Texture*> SpriteAtlas::getQueue() const
{
    std::vector<Texture*> queue;
    for (const TexturePtr& texture : m_queue)
        queue.push_back(texture.get());
    return queue;
}

std::optional<SpriteAtlas::Slot> SpriteAtlas::allocate(int width, int height)
{
    // First fit in page order, with width and height including the border: a 32x32 sprite asks for
    // 36x36. A new page is made only when no existing one has room.
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (const std::optional<Point> place = m_pages[i].packer.allocate(width, height)) return Slot{*place, int(i)};
    if (int(m_pages.size()) >= maxPageCount()) return std::nullopt;

    const int side = pageSize();
    AtlasPage page;
    page.texture = TexturePtr(new Texture(Size(side, side)));
    // drawn only pixel for pixel, where the nearest texel is what smooth filtering reads, for far
    // less work per pixel in a software renderer
    page.texture->setSmooth(false);
    page.packer = ShelfPacker(side);
    // Counts as used now, so a new page cannot be evicted in its first 3 seconds.
    page.lastUsed = g_clock.millis();
    // Pages are only appended, or all dropped by clear, so the page index stored in an entry keeps
    // its meaning.
    m_pages.push_back(std::move(page));
    g_renderProfile.atlasPages = uint32(m_pages.size());
    const std::optional<Point> place = m_pages.back().packer.allocate(width, height);
    if (!place) return std::nullopt;
    return Slot{*place, int(m_pages.size()) - 1};
}

void SpriteAtlas::upload(const TexturePtr& texture, const ImagePtr& image, const Slot& slot)
{
    // the sprite in the middle, its edge pixels repeated outwards over the border
    const int width = image->getWidth(), height = image->getHeight();
    // Clamping makes the border: for a sprite 32 wide, columns 0 and 1 read source column 0, and
    // columns 34 and 35 read column 31.
    Image bordered(Size(width + 2 * Border, height + 2 * Border));
    for (int y = 0; y < bordered.getHeight(); ++y)
        for (int x = 0; x < bordered.getWidth(); ++x)
            bordered.setPixel(
                x, y, image->getPixel(std::clamp(x - Border, 0, width - 1), std::clamp(y - Border, 0, height - 1)));

    AtlasPage& page = m_pages[size_t(slot.pageIndex)];
    page.texture->bind();
    graphicsdriver::updateTexture(slot.topLeft.x, slot.topLeft.y, bordered.getSize(), bordered.getPixelData());
    // This reference keeps the key of the entry below from outliving its texture.
    page.sprites.push_back(texture);
    page.lastUsed = g_clock.millis();
    // The entry points past the border: a slot at (36, 0) is recorded as (38, 2).
    m_entries[texture.get()] =
        AtlasEntry{page.texture, slot.topLeft.x + Border, slot.topLeft.y + Border, width, height, slot.pageIndex};
    RenderProfile::count(g_renderProfile.stats.atlasAdds);
}

bool SpriteAtlas::evictLeastRecentlyUsed()
{
    // Fails when every page was used within the last 3000 ms, which keeps pages still being drawn
    // from losing their sprites. On equal times the lower index is taken.
    const int64 now = g_clock.millis();
    AtlasPage* oldest = nullptr;
    for (AtlasPage& page : m_pages)
        if (now - page.lastUsed >= EvictableAfterMs && (!oldest || page.lastUsed < oldest->lastUsed)) oldest = &page;
    if (!oldest) return false;
    for (const TexturePtr& sprite : oldest->sprites) {
        m_entries.erase(sprite.get());
        // The waiting map takes its reference before the page's list is cleared, so the texture
        // survives and can be queued at its next draw.
        m_waiting[sprite.get()] = sprite;
    }
    oldest->sprites.clear();
    // the old pixels stay until new sprites cover them
    oldest->packer.reset(oldest->packer.getSide());
    // Gives the emptied page another 3 seconds before it can be chosen again.
    oldest->lastUsed = now;
    RenderProfile::count(g_renderProfile.stats.evictions);
    return true;
}

void SpriteAtlas::pushFront(const TexturePtr& texture)
{
    // processPending removed the pointer when it popped the sprite; without this, the next draw
    // would queue it twice.
    m_queued.insert(texture.get());
    m_queue.push_front(texture);
}

int64 SpriteAtlas::budgetNow() const
{
    // The budget is in nanoseconds, finer than the milliseconds that g_clock gives for page ages.
    if (m_budgetClock) return m_budgetClock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

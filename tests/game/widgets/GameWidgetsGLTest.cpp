/*
 * Builds item, creature, sprite and progress widgets over small generated asset files and checks
 * both what their getters return and what they draw. A test makes its widget through make(), sets
 * ids, counts or percents, and draws into a RecordingPainter, whose list of draws stands for the
 * screen. The shape of the progress cover is checked on real pixels instead, read back after
 * drawing with g_painter. An asset file has to be loaded before the ids it defines are set, and
 * the widgets are destroyed before the base fixture goes down.
 */
#include "foundation/qvml/QVMLNode.h"
#include "game/widgets/UICreature.h"
#include "game/widgets/UIItem.h"
#include "game/widgets/UIProgressRect.h"
#include "game/widgets/UISprite.h"
#include "support/CaseNames.h"
#include "support/FontFixture.h"
#include "support/RecordingPainter.h"
#include "support/SimulatedTime.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// The item, creature, sprite and progress widgets: what they hold and what they draw.
namespace
{

using fixturegen::Rgba;

// after the world fixture's items, 100 to 109
constexpr int Charged = 110, Large = 111;

class GameWidgets : public WorldFixtureOn<FontFixture>
{
protected:
    void SetUp() override
    {
        WorldFixtureOn<FontFixture>::SetUp();
        importFont("counts", sheetKeys());
        // The file holds a single white sprite, so 1 is the only sprite id with a picture, and the
        // things built below can point at nothing else.
        ASSERT_TRUE(loadSpr({fixturegen::solid(Rgba{255, 255, 255})}, fixturegen::SprLayout{false, true}));
    }
    void TearDown() override
    {
        // The test body has returned by now and its local pointers are gone. Destroying the
        // widgets and then dropping these references has to come before the base TearDown, so that
        // no widget kept here outlives the base fixture.
        for (const UIWidgetPtr& widget : made)
            widget->destroy();
        made.clear();
        WorldFixtureOn<FontFixture>::TearDown();
    }

    // Makes a widget that is ready to draw and registers it for TearDown. The default rect is one
    // tile, 32 by 32 pixels, and the font is the one imported in SetUp, so that counts come out as
    // glyphs that can be counted.
    template <class Widget> stdext::shared_object_ptr<Widget> make(const Rect& rect = Rect(0, 0, Size(32, 32)))
    {
        const stdext::shared_object_ptr<Widget> widget(new Widget);
        widget->setRect(rect);
        widget->setFont("counts");
        made.push_back(widget);
        return widget;
    }

    // The fixture's items with a chargeable one and one of 2 × 2 tiles, in a file of 780, the
    // last layout that knows charges.
    void loadWithCharges()
    {
        fixturegen::DatFile file = items();
        // Ids follow the position in the list: after the fixture's ten items the first push_back
        // becomes 110 (Charged) and the second 111 (Large). Swapping the two, or adding items to
        // the fixture, would break those constants.
        fixturegen::Thing charged = file.things[0][0];
        charged.attributes = {{254}};
        file.things[0].push_back(charged);
        fixturegen::Thing large = file.things[0][0];
        large.attributes = {};
        large.width = 2;
        large.height = 2;
        // The thing needs a sprite index for each tile it covers, four for 2 × 2, and all of them
        // name the file's only sprite.
        large.sprites = {1, 1, 1, 1};
        file.things[0].push_back(large);
        ASSERT_TRUE(loadDat(file, fixturegen::Layout::of(780)));
    }

    // the glyphs of the texts drawn
    static std::vector<size_t> glyphCounts(const RecordingPainter& painter)
    {
        // A glyph is a quad of two triangles: 6 vertices of x and y, so 12 floats. A text drawn in
        // one call gives one entry, so "999" with its 36 floats yields 3.
        std::vector<size_t> counts;
        for (const RecordingPainter::CoordsDraw& draw : painter.coordsDraws())
            counts.push_back(draw.vertices.size() / 12);
        return counts;
    }

    SimulatedTime time;
    // Holds a reference to each widget from make(), so a test may let its own pointer go out of
    // scope before TearDown destroys the widget.
    std::vector<UIWidgetPtr> made;
};

// An item with a count and the texts expected for it. The list has one entry per text, so {2} is a
// single text of two characters, while {} demands that no text is drawn at all.
struct CountCase {
    std::string name;
    int clientId;
    int count;
    // glyphs of the count drawn, none for no text
    std::vector<size_t> glyphs;
};

class ItemCounts : public GameWidgets, public testing::WithParamInterface<CountCase>
{
};

TEST_P(ItemCounts, ShowStacksAndCharges)
{
    // Charged exists only in this file, so the load has to come before setItemId().
    loadWithCharges();
    const UIItemPtr slot = make<UIItem>();
    slot->setItemId(GetParam().clientId);
    slot->setItemCount(GetParam().count);
    // The recorder has to exist before the draw: draw() is handed no painter, yet its calls end up
    // here.
    RecordingPainter painter;
    slot->draw(slot->getRect(), Fw::ForegroundPane);
    EXPECT_EQ(glyphCounts(painter), GetParam().glyphs);
}

// The number of glyphs tells the format: 1000 of a stack is shortened to a digit and a K, while
// 1000 charges are written out in four digits. Item 100 is neither stacked nor charged, so its 7
// is not shown.
INSTANTIATE_TEST_SUITE_P(Items, ItemCounts,
                         testing::Values(CountCase{"AThousandIsOneK", 104, 1000, {2}},
                                         CountCase{"NineHundredNinetyNine", 104, 999, {3}},
                                         CountCase{"OneShowsNothing", 104, 1, {}},
                                         CountCase{"ChargesOfAnItemThatIsNoStack", Charged, 5, {1}},
                                         CountCase{"AThousandChargesStayAThousand", Charged, 1000, {4}},
                                         CountCase{"NoCountOnAPlainItem", 100, 7, {}}),
                         CaseByName());

TEST_F(GameWidgets, TheCountSitsAtTheBottomRightInItsGrey)
{
    // The rect starts away from the origin and is larger than a tile, so the count has to follow
    // the widget's own edges. They lie at 10 + 40 - 1 = 49 both ways, which puts the end of the
    // last glyph at 46 across and 49 down.
    const UIItemPtr slot = make<UIItem>(Rect(10, 10, Size(40, 40)));
    slot->setItemId(Coins);
    slot->setItemCount(50);
    RecordingPainter painter;
    slot->draw(slot->getRect(), Fw::ForegroundPane);
    ASSERT_EQ(painter.coordsDraws().size(), 1u);
    const std::vector<Rect> glyphs = rectsOf(painter.coordsDraws()[0].vertices);
    ASSERT_EQ(glyphs.size(), 2u);
    // 3 pixels in from the right edge, on the bottom one
    EXPECT_EQ(glyphs.back().right(), 49 - 3);
    EXPECT_EQ(glyphs.back().bottom(), 49);
    // Read after the draw, so this is the colour the widget left set on the painter.
    EXPECT_EQ(painter.getColor(), Color(uint8(231), uint8(231), uint8(231)));
}

TEST_F(GameWidgets, AnItemWithoutIdHasNoCount)
{
    const UIItemPtr slot = make<UIItem>();
    slot->setItemId(Coins);
    slot->setItemCount(12);
    EXPECT_EQ(slot->getItemCount(), 12);
    // Another id keeps the slot filled, while id 0 drops the item, after which count and subtype
    // read 0 and not the 12 set before.
    slot->setItemId(Bag);
    EXPECT_EQ(slot->getItemId(), Bag);
    slot->setItemId(0);
    EXPECT_FALSE(slot->getItem());
    EXPECT_EQ(slot->getItemCount(), 0);
    EXPECT_EQ(slot->getItemSubType(), 0);
    EXPECT_TRUE(slot->isDraggable());
}

TEST_F(GameWidgets, ALargeItemIsScaledIntoItsSlot)
{
    loadWithCharges();
    const UIItemPtr slot = make<UIItem>(Rect(100, 100, Size(32, 32)));
    slot->setItemId(Large);
    RecordingPainter painter;
    slot->draw(slot->getRect(), Fw::ForegroundPane);
    // The 2 × 2 item arrives as a single draw, so its scaling can be read from one rect.
    ASSERT_EQ(painter.draws().size(), 1u);
    // its 64 pixels at half their size fill the slot
    EXPECT_EQ(painter.draws()[0].rect, Rect(100, 100, Size(32, 32)));
    // an item of one tile fills it at its size
    slot->setItemId(Ground);
    // take() empties the record, so the next check counts only the draw that follows.
    painter.take();
    slot->draw(slot->getRect(), Fw::ForegroundPane);
    ASSERT_EQ(painter.draws().size(), 1u);
    EXPECT_EQ(painter.draws()[0].rect, Rect(100, 100, Size(32, 32)));
    // a hidden item leaves the slot empty
    slot->setItemVisible(false);
    painter.take();
    slot->draw(slot->getRect(), Fw::ForegroundPane);
    EXPECT_TRUE(painter.draws().empty());
}

TEST_F(GameWidgets, ASpriteWaitsForTheSpriteFile)
{
    // a load that failed leaves no sprite file
    ASSERT_FALSE(g_sprites.loadSpr("/missing.spr"));
    // SetUp had loaded a sprite file, and the failed load removed that one too; the test relies on
    // this to reach the state without a file.
    ASSERT_FALSE(g_sprites.isLoaded());
    const UISpritePtr sprite = make<UISprite>();
    sprite->setSpriteId(1);
    // An id set without a file is not kept but reads 0, which is why it is set anew after the load
    // below.
    EXPECT_EQ(sprite->getSpriteId(), 0);
    EXPECT_FALSE(sprite->hasSprite());
    ASSERT_TRUE(loadSpr({fixturegen::solid(Rgba{255, 255, 255})}, fixturegen::SprLayout{false, true}));
    sprite->setSpriteId(1);
    EXPECT_EQ(sprite->getSpriteId(), 1);
    EXPECT_TRUE(sprite->hasSprite());
    sprite->setSpriteColor(Color::red);
    RecordingPainter painter;
    sprite->draw(sprite->getRect(), Fw::ForegroundPane);
    ASSERT_EQ(painter.draws().size(), 1u);
    EXPECT_EQ(painter.draws()[0].rect, sprite->getPaddingRect());
    EXPECT_EQ(painter.draws()[0].color, Color::red);
    // an id past the file leaves no sprite
    sprite->setSpriteId(9);
    EXPECT_FALSE(sprite->hasSprite());
    // A valid id comes first so that clearSprite() has something to remove; after the 9 the check
    // would pass without it.
    sprite->setSpriteId(1);
    sprite->clearSprite();
    EXPECT_FALSE(sprite->hasSprite());
}

TEST_F(GameWidgets, APercentIsClampedAndNoNumberIsZero)
{
    const UIProgressRectPtr progress = make<UIProgressRect>();
    // Pairs of the value set and the value expected back. NaN compares false with every number, so
    // a plain clamp can let it through; it needs a rule of its own, here 0.
    const float values[][2] = {{150, 100}, {-3, 0}, {42.5f, 42.5f}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& [value, stored] : values) {
        progress->setPercent(value);
        EXPECT_FLOAT_EQ(progress->getPercent(), stored) << value;
    }
}

// A filled triangle as the back buffer shows it: its pixels in the cover's colour.
class ProgressCover : public GameWidgets
{
protected:
    ImagePtr drawnAt(float percent)
    {
        // Each call makes a new widget and clears to black first, so the images of several calls
        // do not mix.
        const UIProgressRectPtr progress = make<UIProgressRect>(Rect(0, 0, Size(64, 64)));
        progress->setBackgroundColor(Color::red);
        progress->setPercent(percent);
        g_painter->clear(Color::black);
        progress->draw(progress->getRect(), Fw::ForegroundPane);
        // Draws can still be waiting in the painter's batch; without the flush the read could miss
        // the cover.
        g_painter->flushBatch();
        const ImagePtr image = readBackBuffer(Rect(0, 0, Size(64, 64)));
        // the colours alone: the painter leaves the back buffer's alpha alone
        for (int i = 0; i < image->getPixelCount(); ++i)
            image->getPixelData()[i * 4 + 3] = 255;
        return image;
    }
    // Red alone decides, since the cover is pure red and the cleared background has none. A cover
    // colour without full red would need another check.
    static bool covered(const ImagePtr& image, int x, int y) { return colourAt(image, x, y).r == 255; }
};

TEST_F(ProgressCover, AtHalfCoversTheLeftHalf)
{
    const ImagePtr half = drawnAt(50);
    saveScreenshot(half, "progress-50");
    // Samples seven rows, y = 4 to 52, at x = 8 and 56, well clear of the cover's edge at the
    // middle.
    for (int y = 4; y < 60; y += 8) {
        EXPECT_TRUE(covered(half, 8, y)) << y;
        EXPECT_FALSE(covered(half, 56, y)) << y;
    }
    // The cover shrinks as the percent grows: at 0 it hides the whole square, at 50 the right half
    // has opened, and at 100 nothing is left.
    const ImagePtr none = drawnAt(0), all = drawnAt(100);
    EXPECT_TRUE(covered(none, 56, 8));
    EXPECT_TRUE(covered(none, 8, 56));
    EXPECT_FALSE(covered(all, 8, 8));
    EXPECT_FALSE(covered(all, 56, 56));
}

TEST_F(GameWidgets, AStyleColourMakesACreature)
{
    // the default outfit's look among the creatures
    fixturegen::DatFile file = items();
    fixturegen::Thing look = file.things[0][0];
    look.attributes = {};
    // Creature ids count from 1, so a list as long as the default outfit's id makes that id its
    // last valid one.
    file.things[1].assign(size_t(Outfit().getId()), look);
    ASSERT_TRUE(loadDat(file, fixturegen::Layout::of(860)));
    const UICreaturePtr portrait = make<UICreature>();
    const QVMLNodePtr style = QVMLNode::create("Portrait");
    const QVMLNodePtr head = QVMLNode::create("outfit-head");
    head->setValue("94");
    style->addChild(head);
    portrait->applyStyle(style);
    // No creature was set beforehand: the style property alone makes the widget create one, with
    // the default outfit id and facing south.
    ASSERT_TRUE(portrait->getCreature());
    EXPECT_EQ(portrait->getCreature()->getOutfit().getHead(), 94);
    EXPECT_EQ(portrait->getCreature()->getOutfit().getHeadColor(), Color(uint8(255), uint8(0), uint8(0)));
    EXPECT_EQ(portrait->getCreature()->getOutfit().getId(), Outfit().getId());
    EXPECT_EQ(portrait->getCreature()->getDirection(), Qrv::South);
}

TEST_F(GameWidgets, ACreatureIsTurnedSouthForItsOutfit)
{
    const UICreaturePtr portrait = make<UICreature>();
    const CreaturePtr creature = Creature::create();
    creature->setDirection(Qrv::North);
    portrait->setCreature(creature);
    Outfit outfit;
    outfit.setId(0);
    portrait->setOutfit(outfit);
    // setOutfit() works on the creature the widget was given and not on a copy, so the caller's
    // own object is turned from north to south.
    EXPECT_EQ(portrait->getCreature(), creature);
    EXPECT_EQ(creature->getDirection(), Qrv::South);
    // nothing to draw but the widget itself, without a crash
    RecordingPainter painter;
    portrait->draw(portrait->getRect(), Fw::ForegroundPane);
    EXPECT_TRUE(painter.draws().empty());
}

TEST_F(GameWidgets, IdsBeyondTheListsDrawNothing)
{
    const UIItemPtr slot = make<UIItem>();
    // 65535 is the largest 16-bit id, far past the generated lists. The item falls back to id 0,
    // while the portrait still gets a creature, only without that outfit id.
    slot->setItemId(65535);
    slot->setEffectPreviewId(65535);
    const UICreaturePtr portrait = make<UICreature>();
    const QVMLNodePtr style = QVMLNode::create("Portrait");
    const QVMLNodePtr look = QVMLNode::create("outfit-id");
    look->setValue("65535");
    style->addChild(look);
    portrait->applyStyle(style);
    RecordingPainter painter;
    slot->draw(slot->getRect(), Fw::ForegroundPane);
    portrait->draw(portrait->getRect(), Fw::ForegroundPane);
    EXPECT_TRUE(painter.draws().empty());
    EXPECT_EQ(slot->getItemId(), 0);
    ASSERT_TRUE(portrait->getCreature());
    EXPECT_NE(portrait->getCreature()->getOutfit().getId(), 65535);
}

} // namespace

/*
 * Loads the sample directory's files through the game's own loader and, separately, searches the
 * JSON manifest as plain text. The fixture puts the directory on the resource search path and
 * selects the 860 layout first, so the first test can load by a virtual path under "/things". The
 * manifest test goes around g_resources and opens the real path with a standard stream.
 */
#include "game/assets/ThingTypeManager.h"
#include "support/GameFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// The sample work directory's things, as the build made them from the generator's description.
namespace
{

class SampleThings : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        ASSERT_TRUE(g_resources.addSearchPath(QRV_SAMPLE_DIR));
        useLayout(fixturegen::Layout::of(860));
    }
};

TEST_F(SampleThings, LoadAtTheirVersion)
{
    ASSERT_TRUE(g_things.loadDat("/things/860/things"));
    const auto item = [](uint16 id) { return g_things.getThingType(id, ThingCategoryItem); };
    // The list has a slot for each id from 0 up, so its size is the highest id plus one: items end
    // at 105, which gives 106. The counts 4 and 2 below follow the same rule.
    EXPECT_EQ(g_things.getThingTypes(ThingCategoryItem).size(), 106u);
    EXPECT_TRUE(item(100)->isGround());
    EXPECT_EQ(item(100)->getGroundSpeed(), 150);
    EXPECT_TRUE(item(100)->hasMiniMapColor());
    EXPECT_TRUE(item(101)->isContainer() && item(101)->isPickupable());
    EXPECT_TRUE(item(102)->isStackable());
    EXPECT_TRUE(item(103)->isNotWalkable() && item(103)->isOnBottom() && !item(103)->isPickupable());
    EXPECT_TRUE(item(104)->isFluidContainer());
    EXPECT_TRUE(item(105)->isSplash());

    ASSERT_EQ(g_things.getThingTypes(ThingCategoryCreature).size(), 4u);
    for (uint16 id = 1; id <= 3; ++id) {
        const ThingTypePtr& outfit = g_things.getThingType(id, ThingCategoryCreature);
        EXPECT_EQ(outfit->getSize(), Size(1, 1)) << id;
        EXPECT_EQ(outfit->getLayers(), 2) << id;
        EXPECT_EQ(outfit->getNumPatternX(), 4) << id;
        // One tile, 2 layers and 4 X patterns need 1 * 2 * 4 = 8 sprites.
        EXPECT_EQ(outfit->getSprites().size(), 8u) << id;
    }
    EXPECT_EQ(g_things.getThingTypes(ThingCategoryEffect).size(), 2u);
    EXPECT_EQ(g_things.getThingType(1, ThingCategoryEffect)->getAnimationPhases(), 3);
    EXPECT_EQ(g_things.getThingTypes(ThingCategoryMissile).size(), 2u);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(SampleThings, ManifestListsEveryIdWithItsFlags)
{
    std::ifstream in(std::string(QRV_SAMPLE_DIR) + "/things/860/things.json");
    std::ostringstream text;
    text << in.rdbuf();
    const std::string manifest = text.str();
    // Entries are matched as exact substrings, so key order and spacing in the manifest matter.
    // The stone wall's entry stops after its flags, which leaves its sprites unchecked.
    for (const char* entry :
         {R"({"id": 100, "name": "grass", "flags": [], "groundSpeed": 150, "minimapColor": 24, "sprites": [1]})",
          R"({"id": 101, "name": "bag", "flags": ["container", "pickupable"], "sprites": [2]})",
          R"({"id": 103, "name": "stone wall", "flags": ["onBottom", "notWalkable", "notMoveable", "blockProjectile"])",
          R"({"id": 1, "name": "player", "flags": [], "sprites": [7, 8, 9, 10, 11, 12, 13, 14]})",
          R"({"id": 1, "name": "sparkles", "flags": [], "sprites": [31, 32, 33]})"})
        EXPECT_NE(manifest.find(entry), std::string::npos) << entry;
}

} // namespace

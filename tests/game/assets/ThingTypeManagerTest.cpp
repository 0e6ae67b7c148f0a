/*
 * Loads generated thing-type files into the global g_things and checks the lists it builds, the
 * lookups over them, the files it saves and the overrides it applies. The fixture replaces the
 * script side's g_things with a table that records reported loads, and newLog hands out the log
 * lines added since it was last called. Tests that expect particular messages therefore drain the
 * log before the step they check. The layout in force steers both reading and saving, so it has to
 * be set before either one.
 */
#include "game/assets/ThingTypeManager.h"
#include "support/GameFixture.h"
#include "support/ThrownBy.h"
#include "tools/fixturegen/Seeds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The thing-type file loaded into the four lists and saved from them, lookups, and the markup
// overrides.
namespace
{

using fixturegen::DatFile;
using fixturegen::Layout;
using Lines = std::vector<std::string>;

class ThingTypeFiles : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The base set-up has to come first, because this line already needs a running script
        // state. The callback appends each file name it is given, so loaded() shows which loads
        // were reported and in what order.
        run("loaded = {} g_things = {onLoadDat = function(file) loaded[#loaded + 1] = file end}");
    }

    std::string loaded() { return evalString("table.concat(loaded, ', ')"); }

    // the small file loaded at 860, and the overrides markup applied to it
    bool loadQvml(const std::string& markup)
    {
        // An ASSERT macro returns without a value and cannot be used in a function returning bool,
        // so a failed load is recorded here and the function carries on.
        EXPECT_TRUE(loadDat(fixturegen::smallDat(), Layout::of(860)));
        logLines();
        dir.write("overrides.qvml", markup);
        return g_things.loadQvml("/overrides");
    }

    // the log since the last call
    Lines newLog()
    {
        Lines lines = logLines();
        // Skips the m_seen lines already handed out. This relies on the log only growing during a
        // test; a shorter log would put the start past the end.
        Lines fresh(lines.begin() + long(m_seen), lines.end());
        m_seen = lines.size();
        return fresh;
    }

private:
    // Lines returned so far by newLog. It starts at 0 for every test, since gtest builds a new
    // fixture object each time.
    size_t m_seen = 0;
};

TEST_F(ThingTypeFiles, LoadEveryCategoryIntoSlotsByIdWithNullSlotsBelow)
{
    ASSERT_TRUE(loadDat(fixturegen::smallDat(), Layout::of(860)));
    EXPECT_TRUE(g_things.isDatLoaded());
    EXPECT_EQ(g_things.getDatSignature(), 0x4D51u);
    // A list is one longer than its highest id, because the id is the index. Items 100 to 102 need
    // 103 slots, and the single thing with id 1 in each other category needs 2.
    const size_t sizes[] = {103, 2, 2, 2};
    for (int category = 0; category < 4; ++category) {
        const ThingTypeList& list = g_things.getThingTypes(ThingCategory(category));
        ASSERT_EQ(list.size(), sizes[category]) << category;
        // Items are numbered from 100 and the other categories from 1, so slots 0 to 99 or slot 0
        // alone hold no thing.
        const size_t first = category == 0 ? 100 : 1;
        for (size_t id = 0; id < list.size(); ++id) {
            EXPECT_EQ(list[id]->isNull(), id < first) << category << " " << id;
            if (id >= first) {
                EXPECT_EQ(list[id]->getId(), id);
                EXPECT_EQ(list[id]->getCategory(), category);
            }
        }
    }
    EXPECT_EQ(g_things.getThingType(100, ThingCategoryItem)->getGroundSpeed(), 150);
    EXPECT_TRUE(g_things.getThingType(102, ThingCategoryItem)->isStackable());
    EXPECT_EQ(g_things.getThingType(1, ThingCategoryCreature)->getLayers(), 2);
    EXPECT_EQ(g_things.getThingType(1, ThingCategoryMissile)->getNumPatternY(), 3);
    EXPECT_TRUE(newLog().empty());
}

TEST_F(ThingTypeFiles, HighestItemBelowTheFirstLeavesOnlyNullSlots)
{
    DatFile file = fixturegen::smallDat();
    // With no items the highest item id is 99, one below the first, which still leaves the slots 0
    // to 99.
    file.things[0].clear();
    ASSERT_TRUE(loadDat(file, Layout::of(860)));
    const ThingTypeList& items = g_things.getThingTypes(ThingCategoryItem);
    ASSERT_EQ(items.size(), 100u);
    // Compares pointers: the empty slots all share the one null thing type instead of holding null
    // things of their own.
    for (const ThingTypePtr& item : items)
        EXPECT_EQ(item, g_things.getNullThingType());
}

TEST_F(ThingTypeFiles, LookupsAnswerTheNullThingTypeOutsideTheLists)
{
    ASSERT_TRUE(loadDat(fixturegen::smallDat(), Layout::of(860)));
    const ThingTypePtr& null = g_things.getNullThingType();
    ASSERT_TRUE(null);
    EXPECT_TRUE(null->isNull());

    // Ids 0 and 50 lie inside the list and reach null slots, so nothing is logged. Id 103 equals
    // the list's size and is the first one past it, which does give an error line.
    EXPECT_EQ(g_things.getThingType(0, ThingCategoryItem), null);
    EXPECT_EQ(g_things.getThingType(50, ThingCategoryItem), null);
    EXPECT_TRUE(newLog().empty());
    EXPECT_EQ(g_things.getThingType(103, ThingCategoryItem), null);
    EXPECT_EQ(g_things.getThingType(1, ThingCategory(4)), null);
    EXPECT_EQ(newLog(), (Lines{"ERROR: invalid thing type client id 103 in category 0",
                               "ERROR: invalid thing type client id 1 in category 4"}));
    // the raw lookup says nothing past the list
    EXPECT_EQ(g_things.rawGetThingType(103, ThingCategoryItem), null);
    EXPECT_EQ(g_things.rawGetThingType(1, ThingCategory(4)), null);
    EXPECT_EQ(g_things.rawGetThingType(102, ThingCategoryItem), g_things.getThingType(102, ThingCategoryItem));
    EXPECT_TRUE(newLog().empty());

    // Id 0 is refused although the list has a slot for it, so a valid id is more than an index
    // within range.
    EXPECT_FALSE(g_things.isValidDatId(0, ThingCategoryItem));
    EXPECT_TRUE(g_things.isValidDatId(102, ThingCategoryItem));
    EXPECT_FALSE(g_things.isValidDatId(103, ThingCategoryItem));
    EXPECT_TRUE(g_things.isValidDatId(1, ThingCategoryEffect));
    EXPECT_FALSE(g_things.isValidDatId(1, ThingCategory(4)));

    // An unknown category throws when its list is asked for, since a reference must be returned,
    // while the search by attribute answers with an empty list.
    EXPECT_EQ(thrownBy([] { g_things.getThingTypes(ThingCategory(4)); }), "invalid thing type category 4");
    EXPECT_TRUE(g_things.findThingTypeByAttr(ThingAttrGround, ThingCategory(4)).empty());
    const ThingTypeList pickupable = g_things.findThingTypeByAttr(ThingAttrPickupable, ThingCategoryItem);
    ASSERT_EQ(pickupable.size(), 1u);
    EXPECT_EQ(pickupable[0]->getId(), 102);
    const ThingTypeList notWalkable = g_things.findThingTypeByAttr(ThingAttrNotWalkable, ThingCategoryItem);
    ASSERT_EQ(notWalkable.size(), 1u);
    EXPECT_EQ(notWalkable[0]->getId(), 101);
}

TEST_F(ThingTypeFiles, NameWithoutExtensionLoadsTheDatFileAndReportsIt)
{
    dir.write("x.dat", fixturegen::datFile(fixturegen::smallDat(), Layout::of(860)));
    // The manager is called directly here, so the layout must be put in force by hand before the
    // load.
    useLayout(Layout::of(860));
    EXPECT_TRUE(g_things.loadDat("x"));
    // The callback gets the name with the extension added but otherwise as the caller wrote it:
    // "x" arrives as "x.dat", without a leading slash.
    EXPECT_EQ(loaded(), "x.dat");
    EXPECT_TRUE(g_things.loadDat("/x.dat"));
    EXPECT_EQ(loaded(), "x.dat, /x.dat");
}

// One file that must not load. Empty bytes mean that no file is written at all, and an empty error
// means that only the start of the log line is compared.
struct FailureCase {
    std::string name;
    std::string bytes;
    std::string error;
};

TEST_F(ThingTypeFiles, FailuresAreLoggedAndLeaveTheDatNotLoaded)
{
    const std::string good = fixturegen::datFile(fixturegen::smallDat(), Layout::of(860));
    DatFile corrupt = fixturegen::smallDat();
    // Index 1 is item 101, because the item records start at id 100. Item 100 before it stays
    // readable, which the checks after the loop use.
    corrupt.things[0][1] = fixturegen::flagRepeated(255);
    const FailureCase cases[] = {
        {"missing.dat", "", ""},
        {"short.dat", good.substr(0, 10), "in file '/short.dat': read failed"},
        {"cut.dat", good.substr(0, good.size() - 1), "in file '/cut.dat': read failed"},
        {"corrupt.dat", fixturegen::datFile(corrupt, Layout::of(860)),
         "corrupt data (id: 101, category: 0, count: 255, lastAttr: 5)"},
    };
    useLayout(Layout::of(860));
    dir.write("good.dat", good);
    for (const FailureCase& c : cases) {
        // A good load before each case sets the loaded flag and the signature, so the checks below
        // show that the failing load itself resets them.
        ASSERT_TRUE(g_things.loadDat("/good.dat"));
        newLog();
        if (!c.bytes.empty()) dir.write(c.name, c.bytes);
        EXPECT_FALSE(g_things.loadDat("/" + c.name)) << c.name;
        EXPECT_FALSE(g_things.isDatLoaded()) << c.name;
        // The signature is the file's first four bytes and is kept even when the rest fails. The
        // missing file gives 0, not the value left by the good load.
        EXPECT_EQ(g_things.getDatSignature(), c.bytes.size() >= 4 ? 0x4D51u : 0u) << c.name;
        const Lines log = newLog();
        ASSERT_EQ(log.size(), 1u) << c.name;
        const std::string expected = "ERROR: Failed to read dat '/" + c.name + "': ";
        EXPECT_EQ(log[0].substr(0, expected.size()), expected);
        if (!c.error.empty()) {
            EXPECT_EQ(log[0], expected + c.error + "'");
        }
    }
    // what was read before the bad record stays
    EXPECT_EQ(g_things.getThingType(100, ThingCategoryItem)->getGroundSpeed(), 150);
    // The good file had just filled this slot, so a null thing here shows that the failed load had
    // already replaced the old list. This depends on corrupt.dat being the last case.
    EXPECT_TRUE(g_things.getThingType(101, ThingCategoryItem)->isNull());
    // Four cases give four good loads and nothing else: a failed load never reaches the callback.
    EXPECT_EQ(loaded(), "/good.dat, /good.dat, /good.dat, /good.dat");
    // Saving without a loaded file throws to the caller, unlike a file that cannot be created,
    // which is only logged.
    EXPECT_EQ(thrownBy([] { g_things.saveDat("/again.dat"); }), "failed to save, dat is not loaded");
    EXPECT_FALSE(dir.exists("again.dat"));
}

class ThingTypeSaving : public ThingTypeFiles, public testing::WithParamInterface<int>
{
};

// Both write the attributes in ascending order, each under its lowest code.
TEST_P(ThingTypeSaving, WritesTheGeneratorsFile)
{
    const Layout layout = Layout::of(GetParam());
    ASSERT_TRUE(loadDat(fixturegen::smallDat(), layout));
    g_things.saveDat("/saved.dat");
    // The whole file is compared byte for byte, so a change in the order or code of any attribute
    // shows up here.
    EXPECT_EQ(dir.read("saved.dat"), fixturegen::datFile(fixturegen::smallDat(), layout));
    EXPECT_TRUE(newLog().empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, ThingTypeSaving, testing::Values(750, 760, 780, 860, 1010, 1051),
                         [](const testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param); });

TEST_F(ThingTypeFiles, SavesALoadedFileInTheLayoutOfTheVersionInForce)
{
    ASSERT_TRUE(loadDat(fixturegen::smallDat(), Layout::of(860)));
    // The layout changes between loading and saving. The things keep no layout of their own, so
    // the 860 file comes out exactly as the generator writes it for 1010.
    useLayout(Layout::of(1010));
    g_things.saveDat("/saved.dat");
    EXPECT_EQ(dir.read("saved.dat"), fixturegen::datFile(fixturegen::smallDat(), Layout::of(1010)));
}

TEST_F(ThingTypeFiles, SavingWhereNoFileCanBeMadeIsLogged)
{
    ASSERT_TRUE(loadDat(fixturegen::smallDat(), Layout::of(860)));
    newLog();
    g_things.saveDat("../outside.dat");
    const Lines log = newLog();
    ASSERT_EQ(log.size(), 1u);
    // Only the start of the line is compared; the reason after the last colon is left open.
    EXPECT_EQ(log[0].rfind("ERROR: Failed to save '../outside.dat': failed to create file '../outside.dat': ", 0), 0u)
        << log[0];
}

TEST_F(ThingTypeFiles, OverridesSetTheirKeysOnLoadedThings)
{
    // The nesting is category, id, key. The key "unknown" is passed over without an error or a log
    // line, as the empty log at the end shows.
    ASSERT_TRUE(loadQvml("items\n"
                         "  100\n    opacity: 0.5\n    notprewalkable: true\n    image: /images/grass\n"
                         "    full-ground: true\n    unknown: 3\n"
                         "  101\n    full-ground: false\n    notprewalkable: false\n"
                         "creatures\n  1\n    opacity: 0.25\n"
                         "missiles\n  1\n    full-ground: false\n"));
    const ThingTypePtr& grass = g_things.getThingType(100, ThingCategoryItem);
    EXPECT_EQ(grass->getOpacity(), 0.5f);
    EXPECT_TRUE(grass->getAttr<bool>(ThingAttrNotPreWalkable));
    EXPECT_EQ(grass->getCustomImage(), "/images/grass");
    EXPECT_TRUE(grass->isFullGround());
    const ThingTypePtr& wall = g_things.getThingType(101, ThingCategoryItem);
    // False is stored as a value here: the attribute is present and reads false. Setting
    // full-ground to false removes the attribute instead.
    EXPECT_TRUE(wall->hasAttribute(ThingAttrNotPreWalkable));
    EXPECT_FALSE(wall->getAttr<bool>(ThingAttrNotPreWalkable));
    EXPECT_EQ(wall->getOpacity(), 1.0f);
    EXPECT_EQ(g_things.getThingType(1, ThingCategoryCreature)->getOpacity(), 0.25f);
    EXPECT_FALSE(g_things.getThingType(1, ThingCategoryMissile)->isFullGround());
    EXPECT_TRUE(newLog().empty());
}

TEST_F(ThingTypeFiles, FullGroundFalseRemovesTheAttribute)
{
    DatFile file = fixturegen::smallDat();
    // Attribute 30 is the full ground. Item 100 must have it before the override, or the check at
    // the end would hold even if nothing were removed.
    file.things[0][0].attributes.push_back({30});
    ASSERT_TRUE(loadDat(file, Layout::of(860)));
    dir.write("overrides.qvml", "items\n  100\n    full-ground: false\n");
    ASSERT_TRUE(g_things.loadQvml("/overrides.qvml"));
    EXPECT_FALSE(g_things.getThingType(100, ThingCategoryItem)->isFullGround());
}

// Markup whose first entry is good and whose later entry fails. The error is searched for anywhere
// in the last log line.
struct OverrideFailure {
    std::string name;
    std::string markup;
    // what follows "Failed to read dat qvml '/overrides.qvml': "
    std::string error;
};

TEST_F(ThingTypeFiles, BadOverridesStopTheLoadAndKeepWhatCameBefore)
{
    const OverrideFailure cases[] = {
        {"an item below the first id", "items\n  100\n    opacity: 0.5\n  50\n    opacity: 0.1\n", "thing not found"},
        {"an id past the list", "effects\n  1\n    opacity: 0.5\n  9\n    opacity: 0.1\n", "thing not found"},
        {"a category of no name", "items\n  100\n    opacity: 0.5\ngrounds\n  1\n    opacity: 1\n",
         "not a valid thing category"},
        {"an id past 16 bits", "items\n  100\n    opacity: 0.5\n  70000\n    opacity: 1\n",
         "failed to cast value of type 'std::string' to type 'unsigned short'"},
        {"an id with letters", "items\n  100\n    opacity: 0.5\n  10a\n    opacity: 1\n",
         "failed to cast value of type 'std::string' to type 'unsigned short'"},
        {"a value that does not convert", "items\n  100\n    opacity: 0.5\n  101\n    opacity: thin\n",
         "failed to cast node value 'thin' to type 'float'"},
    };
    for (const OverrideFailure& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round loads the small file again, which sets every opacity back to 1, so an
        // override from the previous case cannot leak into this one.
        EXPECT_FALSE(loadQvml(c.markup));
        // the lookup of an id past the list logs its own line first
        Lines log = newLog();
        ASSERT_FALSE(log.empty());
        const std::string expected = "ERROR: Failed to read dat qvml '/overrides.qvml': ";
        EXPECT_EQ(log.back().substr(0, expected.size()), expected);
        EXPECT_NE(log.back().find(c.error), std::string::npos) << log.back();
        EXPECT_EQ(log.back().back(), '\'');
        // Each case sets one of these two things to 0.5 before it fails and leaves the other at 1,
        // so the sum is 0.5 + 1 = 1.5 whichever it was. Both values are exact as floats, which
        // makes the equality sound.
        EXPECT_EQ(g_things.getThingType(100, ThingCategoryItem)->getOpacity() +
                      g_things.getThingType(1, ThingCategoryEffect)->getOpacity(),
                  1.5f);
    }
}

TEST_F(ThingTypeFiles, MissingOverridesFileIsLogged)
{
    EXPECT_FALSE(g_things.loadQvml("/none"));
    const Lines log = newLog();
    ASSERT_FALSE(log.empty());
    // The extension is added to the name before the file is opened, so the message names
    // /none.qvml.
    EXPECT_EQ(log.back().rfind("ERROR: Failed to read dat qvml '/none.qvml': ", 0), 0u) << log.back();
}

} // namespace

/*
 * Builds the seed corpora of the fuzz targets as one list of target, name and bytes. seeds() is
 * the entry point: it makes some seeds itself and passes its vector to the add...Seeds helpers,
 * which append theirs. Where a target reads a selector byte first, a small helper puts it in front
 * of the file, packed to match the unpacking functions in the header. Many broken inputs derive
 * from a good one by cutting it or changing one field, so a reader gets some way in before it
 * fails. smallDat(), itemXmlQvb() and mapFuzzQvb() also serve as base files that targets load
 * beneath their input, so the ids in the seeds have to match them.
 */
#include "tools/fixturegen/Seeds.h"

#include "tools/fixturegen/ItemNodeFixture.h"
#include "tools/fixturegen/QrvmFixture.h"
#include "tools/fixturegen/QvbFixture.h"
#include "tools/fixturegen/QvbmFixture.h"
#include "tools/fixturegen/QvmmFixture.h"
#include "tools/fixturegen/XmlFixture.h"

namespace fixturegen
{

namespace
{

// The inverse of datFuzzSetupOf(): index 1 with 32-bit sprite ids and no animation block packs to
// 1 | 4 = 5. The same two flags go into the layout, so the file is written the way the selector
// announces it. versionIndex must be 0 to 3, as a larger one would read past FuzzedVersions and
// spill into the flag bits.
std::string datInput(int versionIndex, const DatFile& file, bool spriteIdsU32, bool animationBlock)
{
    const std::uint8_t selector = std::uint8_t(versionIndex | (spriteIdsU32 ? 4 : 0) | (animationBlock ? 8 : 0));
    const Layout layout{FuzzedVersions[versionIndex], spriteIdsU32, animationBlock};
    return std::string(1, char(selector)) + datFile(file, layout);
}

// the node from its type byte on, as the item node target reads it
std::string itemNodeInput(const ItemNode& node)
{
    return itemNode(node).substr(1);
}

// items in items, depth levels below the top one
ItemNode nestedItems(int depth)
{
    // The recursion ends at depth 0 with an item that holds nothing, so depth counts the levels
    // below the top: nestedItems(17) is a chain of 18 items.
    ItemNode node{6, ItemNodeServerIds + 1, {{23, u32Value(0)}}, {}};
    if (depth > 0) node.items = {nestedItems(depth - 1)};
    return node;
}

std::string withVersion(int versionIndex, const std::string& file)
{
    // The byte is the index into FuzzedVersions, not the version itself: 1010 is written as 2.
    // itemFileFuzzVersionOf() keeps only the low two bits, so an index from 0 to 3 comes back
    // unchanged.
    return std::string(1, char(versionIndex)) + file;
}

// the first hundred under both offsets, then items in order, and the attributes the reader
// skips or only notes; an offset that is none under the version gives no gap before the rest,
// which would cost each run of the targets tens of thousands of item types
std::vector<QvbItem> qvbSeedItems()
{
    QvbItem writable = qvbItem(6, 102, 2102, "letter");
    // Inserted at the front, so the reader meets this attribute before those that qvbItem() wrote;
    // the one for the skipped item below goes behind them instead.
    writable.attributes.insert(writable.attributes.begin(), {29, u16Value(0)});
    QvbItem skipped = qvbItem(13, 103, 2103, "door");
    skipped.attributes.push_back({40, "\xFE\xFD\xFF"});
    // The count constructor is needed for a single zero byte: a "\0" literal would be read as a C
    // string and give an empty trailer.
    skipped.trailer = std::string(1, '\0');
    return {qvbItem(0, 30005, 2005, "new five"),
            qvbItem(0, 20006, 2006, "old six"),
            qvbItem(0, 100, 2100, "ground"),
            qvbItem(5, 101, 2101, "wall"),
            writable,
            skipped};
}

XmlElement xmlItem(const std::vector<std::pair<std::string, std::string>>& attributes,
                   const std::vector<XmlElement>& keys = {})
{
    return XmlElement{"item", attributes, keys};
}

std::string itemXml(const std::vector<XmlElement>& items)
{
    return xmlText(XmlElement{"items", {}, items});
}

void addItemFileSeeds(std::vector<Seed>& seeds)
{
    // The file is written once and only the selector byte changes, so the four small seeds show
    // the same bytes read under each version.
    const std::string qvb = qvbFile(QvbRoot{}, qvbSeedItems());
    for (int version = 0; version < 4; ++version)
        seeds.push_back({"qvb", "small-" + std::to_string(FuzzedVersions[version]), withVersion(version, qvb)});
    // The second ids run 100, 101, 105, which leaves 102 to 104 without an entry.
    seeds.push_back({"qvb", "gap",
                     withVersion(2, qvbFile(QvbRoot{}, {qvbItem(0, 100, 2100, "ground"), qvbItem(0, 101, 2101, "wall"),
                                                        qvbItem(0, 105, 2105, "coins")}))});
    QvbRoot bare;
    bare.attribute = 0;
    seeds.push_back({"qvb", "no-version", withVersion(2, qvbFile(bare, qvbSeedItems()))});
    QvbRoot badLength;
    badLength.versionLength = 139;
    seeds.push_back({"qvb", "bad-version-length", withVersion(2, qvbFile(badLength, qvbSeedItems()))});
    // The cut is made before the selector is added, so half of the file itself remains behind the
    // version byte.
    seeds.push_back({"qvb", "truncated", withVersion(2, truncated(qvb, qvb.size() / 2))});

    // Mixes the ways to name ids: a single id, a list with a range, and paired fromid and toid
    // lists, where 102;200 with 103;210 spans 102 to 103 and 200 to 210. 102 and 103 are named by
    // two entries, and 104 and the 200s are in none of the qvbSeedItems(). Some keys come without
    // a value, the description needs escaping, and the last child is no item at all.
    const std::string usual = itemXml(
        {xmlItem({{"id", "100"}, {"name", "ground"}}, {itemKey("description", "A <plain> & \"flat\" ground.")}),
         xmlItem({{"id", "101;102-104"}, {"name", "wall"}}, {itemKey("Armor"), itemKey("type", "Door")}),
         xmlItem({{"fromid", "102;200"}, {"toid", "103;210"}, {"name", "coins"}},
                 {itemKey("charges"), itemKey("type", "magicfield"), itemKey("weapontype"), itemKey("ammotype")}),
         xmlItem({{"id", "30005;20006"}, {"name", "offset"}}, {itemKey("type", "teleport"), itemKey("type", "key")}),
         XmlElement{"group", {{"id", "100"}}, {}}});
    for (int version = 0; version < 4; ++version)
        seeds.push_back({"item_xml", "usual-" + std::to_string(FuzzedVersions[version]), withVersion(version, usual)});
    // Both ranges run over 65535, the largest 16-bit id. 4000000000 also exceeds a signed 32-bit
    // number while still fitting an unsigned one. The 1 after the second range shows whether the
    // rest of the list is still read.
    seeds.push_back({"item_xml", "cut-range",
                     withVersion(2, itemXml({xmlItem({{"fromid", "65530"}, {"toid", "4000000000"}, {"name", "cut"}}),
                                             xmlItem({{"id", "65535-70000;1"}, {"name", "cut"}})}))});
    // One fault per item: a range with two dashes, two starts against one end, a start without an
    // end, and an id that is no number.
    seeds.push_back(
        {"item_xml", "bad-ids",
         withVersion(2, itemXml({xmlItem({{"id", "100;1-2-3"}}), xmlItem({{"fromid", "1;2"}, {"toid", "3"}}),
                                 xmlItem({{"fromid", "1"}}), xmlItem({{"id", "abc"}})}))});
    seeds.push_back(
        {"item_xml", "bad-root", withVersion(2, xmlText(XmlElement{"things", {}, {xmlItem({{"id", "100"}})}}))});
    // Written by hand because xmlText() closes every element it opens; here the item is left open
    // when its parent ends.
    seeds.push_back({"item_xml", "unclosed", withVersion(2, "<items><item id=\"100\" name=\"x\"></items>")});
}

DatFile oneItem(const Thing& thing)
{
    DatFile file;
    file.things[0].push_back(thing);
    return file;
}

// Packs the bits that sprFuzzSetupOf() reads: a 32-bit count sets 1 and alpha sets 2, so a layout
// with both starts with 3.
std::string sprInput(const SprLayout& layout, const std::string& file)
{
    return std::string(1, char((layout.countU32 ? 1 : 0) | (layout.alpha ? 2 : 0))) + file;
}

// The second picture is empty and becomes a sprite with offset 0. The disc has alpha 160, which
// survives only in the layouts with alpha, and the checkers mix pixels of alpha 0 with coloured
// ones, so that sprite needs many runs.
std::vector<Picture> smallSprites()
{
    return {solid(Rgba{200, 60, 20}),
            {},
            disc(Rgba{20, 90, 200, 160}, 11),
            checkers(Rgba{0, 0, 0, 0}, Rgba{250, 250, 0}, 4),
            outfitMask(),
            noise(Rgba{90, 140, 70}, 30, 7)};
}

void addSprSeeds(std::vector<Seed>& seeds)
{
    const SprLayout layouts[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const SprLayout& layout : layouts) {
        const std::string name = std::string(layout.countU32 ? "u32" : "u16") + (layout.alpha ? "-rgba" : "-rgb");
        seeds.push_back({"spr", "small-" + name, sprInput(layout, sprFile(0x5350, smallSprites(), layout))});
    }
    const SprLayout plain;
    const std::string file = sprFile(0x5350, smallSprites(), plain);
    seeds.push_back({"spr", "truncated", sprInput(plain, truncated(file, file.size() - 40))});
    const std::vector<StoredSprite> two = {storedSprite(solid(Rgba{1, 2, 3}), false), storedSprite({}, false)};
    // The header claims 4000 sprites but the table has two offsets. sprFile() places the data by
    // the real table, so the first sprite still lies where its offset says, at 6 + 2 * 4 = 14; a
    // reader that goes by the count takes sprite bytes for offsets.
    seeds.push_back({"spr", "short-table", sprInput(plain, sprFile(0x5350, two, plain, 4000))});
    // Built from runs directly, since storedSprite() stops at the last pixel of a picture. The
    // first run ends at pixel 1000 + 40 = 1040, and the second adds 5 + 1, reaching 1046.
    const StoredSprite past{
        runBytes({PixelRun{1000, std::vector<Rgba>(40, Rgba{9, 8, 7})}, PixelRun{5, {Rgba{}}}}, false), std::nullopt,
        false};
    seeds.push_back({"spr", "runs-past-the-end", sprInput(plain, sprFile(0x5350, {past}, plain))});
}

} // namespace

// Each item has the same number for both ids, and 100 to 102 are the ids that the tiles in
// addMapSeeds() use, so changing them here turns the items of those maps into unknown ones.
std::string mapFuzzQvb()
{
    QvbRoot root;
    root.major = MapFuzzQvbMajor;
    return qvbFile(root, {qvbItem(0, 100, 100, "ground"), qvbItem(5, 101, 101, "wall"), qvbItem(6, 102, 102, "coins")});
}

// The same items as in the qvb seeds, because the item XML seeds name their ids, among them 30005
// and 20006.
std::string itemXmlQvb()
{
    return qvbFile(QvbRoot{}, qvbSeedItems());
}

// Each withSprites() takes the first sprite id of a thing, and the starts follow from the sizes
// before them: the ground has 1, the wall 2 and 3 for its width of 2, the coins 4 to 11 for 4 * 2
// patterns, the outfit 12 to 27 for 2 layers * 4 patterns * 2 phases, the effect 28 to 30 and the
// missile 31 to 39. After changing a size or a phase count, move every later start, or ids overlap
// or leave gaps.
DatFile smallDat()
{
    DatFile file;
    Thing ground;
    ground.attributes = {{0, {150}}, {28, {24}}};
    ground.withSprites(1);
    Thing wall;
    wall.attributes = {{2}, {12}, {13}, {21, {4, 215}}, {24, {8, 8}}, {25, {16}}};
    wall.width = 2;
    wall.realSize = 64;
    wall.withSprites(2);
    Thing coins;
    coins.attributes = {{5}, {16}, {33, {6, 3031, 3031, 0, 0}, "gold coin"}};
    coins.patternX = 4;
    coins.patternY = 2;
    coins.withSprites(4);
    file.things[0] = {ground, wall, coins};

    Thing outfit;
    outfit.layers = 2;
    outfit.patternX = 4;
    outfit.phases = 2;
    // One pair of durations per phase; the list has to grow or shrink together with phases, here
    // and for the effect below.
    outfit.animation = Animation{0, 0, 0, {{100, 200}, {100, 200}}};
    outfit.withSprites(12);
    file.things[1] = {outfit};

    Thing effect;
    effect.phases = 3;
    effect.animation = Animation{1, 1, 0, {{75, 75}, {75, 75}, {75, 75}}};
    effect.withSprites(28);
    file.things[2] = {effect};

    Thing missile;
    missile.patternX = missile.patternY = 3;
    missile.withSprites(31);
    file.things[3] = {missile};
    return file;
}

namespace
{

// the map file target's: a small floor, a map of every node, one of version 1, one cut short and
// one with a bad node; the map cache target's: tiles, one cut short, one of another version
void addMapSeeds(std::vector<Seed>& seeds)
{
    const std::string floor = qvbmFile(floorMap(3, 2, 100, 102));
    seeds.push_back({"qvbm", "floor", floor});
    seeds.push_back({"qvbm", "truncated", truncated(floor, floor.size() - 9)});

    // The value 0xFEFD contains the byte FE, which also opens a node in the raw bytes of the
    // bad-town seed. The width 0x1FF and the area positions 0xFF00 and 0xFE00 likewise contain FE
    // or FF, so numbers like these test that values are kept apart from node marks.
    const ItemNode coins{6, 102, {{15, u8Value(7)}, {22, u16Value(7)}, {4, u16Value(0xFEFD)}}, {}};
    const ItemNode bag{6, 102, {{23, u32Value(0)}}, {coins, ItemNode{6, 102, {{23, u32Value(0)}}, {coins}}}};
    QvbmFile every;
    every.identifier = "QVBM";
    every.width = 0x1FF;
    every.height = 300;
    every.texts = {{1, "every\nnode"}, {11, "every-spawns.xml"}, {13, "every-houses.xml"}};
    // The third value of a tile can be absent, 7 or 0, so that zero is told apart from nothing.
    // The last two areas differ in level, 15 against 16; 16 is also the floor of the minimap
    // target's off-map seed.
    every.areas = {
        QvbmArea{0xFF00,
                 0xFE00,
                 7,
                 {QvbmTile{0xFF, 0xFE, std::nullopt, {tileFlags(0x2D), tileItem(100)}, {bag, coins}, std::nullopt},
                  QvbmTile{1, 2, 7u, {tileItem(100)}, {ItemNode{6, 101, {{14, u8Value(3)}}, {}}, coins}, std::nullopt},
                  QvbmTile{2, 2, 0u, {tileFlags(0x40)}, {coins}, std::nullopt}}},
        QvbmArea{0, 0, 15, {QvbmTile{3, 3, std::nullopt, {tileFlags(0x10)}, {}, std::nullopt}}},
        QvbmArea{0, 0, 16, {QvbmTile{3, 3, std::nullopt, {tileItem(100)}, {}, std::nullopt}}},
    };
    // Town id 2 occurs twice, and not in ascending order. Of the waypoints, one has no name and
    // two share a position.
    every.towns = {
        {QvbmTown{2, "Harbour", 10, 20, 7}, QvbmTown{1, "Anvil", 0xFFFE, 1, 6}, QvbmTown{2, "Twice", 1, 1, 7}}};
    every.waypoints = {{QvbmWaypoint{"temple", 10, 10, 7}, QvbmWaypoint{"", 1, 1, 7}, QvbmWaypoint{"gate", 10, 10, 7}}};
    seeds.push_back({"qvbm", "every-node", qvbmFile(every)});
    QvbmFile older = every;
    older.version = 1;
    // reset() removes the waypoints altogether, which differs from keeping an empty list. The
    // change is made on a copy, so the bad-town file below still has them.
    older.waypoints.reset();
    seeds.push_back({"qvbm", "version-1", qvbmFile(older)});
    QvbmFile bad = every;
    // Two nested nodes given as raw bytes: each FE opens one with its type byte behind it, and the
    // two FF close them, leaving the inner one without content. The literal has no zero byte, so
    // the string keeps all six.
    bad.moreNodes = {std::string("\xFE\x0C\xFE\x0E\xFF\xFF")};
    seeds.push_back({"qvbm", "bad-town", qvbmFile(bad)});

    QrvmFile cache;
    cache.worldName = "Vorlan";
    // Item 9000 is in none of the small lists, one tile is at level 16, and the last tile holds no
    // items.
    cache.tiles = {QrvmTile{10, 10, 7, {{100, 1}, {102, 44}, {0, 1}, {9000, 2}}}, QrvmTile{10, 10, 16, {{100, 1}}},
                   QrvmTile{0xFFFE, 0xFFFE, 15, {{101, 1}, {102, 255}}}, QrvmTile{11, 10, 7, {}}};
    const std::string cached = qrvmFile(cache);
    seeds.push_back({"qrvm", "tiles", cached});
    seeds.push_back({"qrvm", "truncated", truncated(cached, cached.size() - 8)});
    // Changed only after the cache was written to a string, so the two seeds above keep the
    // default version.
    cache.version = 2;
    seeds.push_back({"qrvm", "version-2", qrvmFile(cache)});
}

// the boss list target's: one that reads and one that does not
void addBossListSeeds(std::vector<Seed>& seeds)
{
    seeds.push_back(
        {"boss_list", "parts", "P:\n  - Grim Warden\nA:\n  - Ash Tyrant\n  - Pale Widow\nB:\n  - Old Moss\n"});
    // The unknown part follows a good one, so the reader has already accepted an entry when it
    // fails.
    seeds.push_back({"boss_list", "unknown-part", "P:\n  - Grim Warden\nQ:\n  - Rat\n"});
}

// the tile stack target's: a common stack, one pushed past ten things, one past 255 effects and
// walkers, and lava overlays over time
void addTileStackSeeds(std::vector<Seed>& seeds)
{
    // Writes the operation byte and then the low byte of each argument. Nothing records how many
    // arguments follow, so the list must have the length given at TileOp: one byte too few and the
    // next operation is read as an argument.
    const auto op = [](std::string& out, TileOp code, std::initializer_list<int> bytes = {}) {
        out += char(code);
        for (const int b : bytes)
            out += char(b & 0xFF);
    };
    // Stack positions are signed and little-endian: 255, 0 is 255, while 0xFF, 0xFF is -1 and
    // 0xFE, 0xFF is -2. Creature 0 is added, removed, and added again once the version has
    // changed.
    std::string common;
    op(common, TileAddItem, {0, 255, 0});
    op(common, TileAddItem, {1, 0xFF, 0xFF});
    op(common, TileAddCreature, {0, 0xFE, 0xFF});
    op(common, TileAddCreature, {1, 255, 0});
    op(common, TileAddItem, {2, 2, 0});
    op(common, TileToggleWalker, {2});
    op(common, TileRemoveCreature, {0});
    op(common, TileTime, {10, 0});
    op(common, TileVersion, {1});
    op(common, TileAddCreature, {0, 255, 0});
    op(common, TileRemoveAt, {1});
    op(common, TileClean);
    seeds.push_back({"tile_stack", "common", common});
    std::string pushed;
    for (int i = 0; i < 12; ++i)
        op(pushed, TileAddItem, {i % 3, 50, 0});
    op(pushed, TileAddCreature, {3, 10, 0});
    seeds.push_back({"tile_stack", "eleven", pushed});
    std::string crowded;
    // 260 rounds go past 255, the most one byte can count; i % 4 names each of the four creatures
    // 65 times.
    for (int i = 0; i < 260; ++i) {
        op(crowded, TileAddEffect);
        op(crowded, TileToggleWalker, {i % 4});
    }
    seeds.push_back({"tile_stack", "crowded", crowded});
    std::string lava;
    // Ids and durations in little-endian pairs: 0x60, 0xEA is 60000 and 0xE8, 0x03 is 1000 ms. The
    // second overlay starts at 500 ms, before the first has run out. The third starts at 1000 ms,
    // just as the first one's time is up, and lasts 3001 ms, while the clock stops at 3000, so it
    // outlasts the seed.
    op(lava, TileLava, {0x60, 0xEA, 0xE8, 0x03});
    op(lava, TileTime, {0xF4, 0x01});
    op(lava, TileLava, {0x61, 0xEA, 0xE8, 0x03});
    op(lava, TileTime, {0xF4, 0x01});
    op(lava, TileLava, {100, 0, 0xB9, 0x0B});
    op(lava, TileTime, {0xD0, 0x07});
    seeds.push_back({"tile_stack", "lava", lava});
}

// the world's XML targets': files that read, and ones that fail at a node of their own
void addWorldXmlSeeds(std::vector<Seed>& seeds)
{
    seeds.push_back(
        {"creature_xml", "monster",
         "<?xml version=\"1.0\"?>\n<monster name=\" dEMON lORD \">\n  <health now=\"10\"/>\n"
         "  <look type=\"35\" head=\"20\" body=\"30\" legs=\"40\" feet=\"50\" addons=\"3\"/>\n</monster>\n"});
    seeds.push_back({"creature_xml", "item-look", "<npc name=\"Mimic\"><look type=\"0\" typeex=\"2148\"/></npc>"});
    seeds.push_back({"creature_xml", "no-look", "<npc name=\"Ghost\"><voices/></npc>"});
    // The children include a negative offset, a level other than the centre's, and one 5 squares
    // off where the radius is 3, without a spawn time. The second spawn has radius -1 and no
    // children.
    seeds.push_back({"spawn_xml", "spawns",
                     "<?xml version=\"1.0\"?>\n<spawns>\n"
                     "  <spawn centerx=\"100\" centery=\"200\" centerz=\"7\" radius=\"3\">\n"
                     "    <monster name=\"rat\" x=\"-1\" y=\"2\" z=\"7\" spawntime=\"60\" direction=\"2\"/>\n"
                     "    <npc name=\"Dragon\" x=\"0\" y=\"0\" z=\"6\" spawntime=\"30\"/>\n"
                     "    <monster name=\"rat\" x=\"5\" y=\"0\" z=\"7\"/>\n  </spawn>\n"
                     "  <spawn centerx=\"100\" centery=\"200\" centerz=\"7\" radius=\"-1\"/>\n</spawns>\n"});
    seeds.push_back({"spawn_xml", "bad-subnode",
                     "<spawns><spawn centerx=\"1\" centery=\"1\" centerz=\"7\"><item/></spawn></spawns>"});
    // The second house leaves out name, entry, town and size, has a negative rent, and writes
    // guildhall as "true" where the first has "1".
    seeds.push_back(
        {"house_xml", "houses",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<houses>\n"
         "  <house name=\"Sea View\" houseid=\"12\" entryx=\"300\" entryy=\"301\" entryz=\"6\" rent=\"5000\" "
         "townid=\"2\" size=\"17\" guildhall=\"1\"/>\n"
         "  <house houseid=\"7\" guildhall=\"true\" rent=\"-1\"/>\n</houses>\n"});
    seeds.push_back({"house_xml", "bad-child", "<houses><house houseid=\"1\"/><town/></houses>"});
}

} // namespace

std::vector<Seed> seeds()
{
    std::vector<Seed> seeds;
    const DatFile small = smallDat();
    for (int version = 0; version < 4; ++version) {
        const std::string number = std::to_string(FuzzedVersions[version]);
        const Layout usual = Layout::of(FuzzedVersions[version]);
        const std::string file = datInput(version, small, usual.spriteIdsU32, usual.animationBlock);
        seeds.push_back({"dat", "small-" + number, file});
        // Both flags are turned round in the selector and the file alike, so this is a well-formed
        // file in a layout its version does not normally have.
        seeds.push_back({"dat", "small-" + number + "-switched",
                         datInput(version, small, !usual.spriteIdsU32, !usual.animationBlock)});
        seeds.push_back({"dat", "truncated-" + number, truncated(file, file.size() / 2)});
    }
    seeds.push_back({"dat", "attributes-255", datInput(1, oneItem(flagRepeated(255)), false, false)});
    seeds.push_back({"dat", "sprites-4097", datInput(1, oneItem(tooManySprites()), false, false)});

    seeds.push_back({"things_qvml", "overrides",
                     "items\n  100\n    opacity: 0.5\n    notprewalkable: true\n  101\n    full-ground: false\n"
                     "    image: /images/wall\ncreatures\n  1\n    opacity: 0.25\n"});
    // The small file has a single effect, so this id names nothing; the next seed fails one level
    // higher, at the category.
    seeds.push_back({"things_qvml", "missing-thing", "effects\n  7\n    opacity: 1\n"});
    seeds.push_back({"things_qvml", "bad-category", "grounds\n  100\n    opacity: 1\n"});

    // The third item type, 1000 + 2, which stands for item 102 of the small file.
    const std::uint16_t coins = ItemNodeServerIds + 2;
    const std::vector<ItemAttribute> counts = {{15, u8Value(30)}, {22, u16Value(300)}};
    seeds.push_back({"item_node", "plain", itemNodeInput({6, coins, counts, {}})});
    std::vector<ItemAttribute> every = counts;
    for (const ItemAttribute& attribute : everyKeptItemAttribute())
        every.push_back(attribute);
    seeds.push_back({"item_node", "every-attribute", itemNodeInput({6, coins, every, {}})});
    // Placed before and after the nested items, so the reader must return to the right level to
    // find the second one.
    const ItemNode inside = {6, coins, counts, {}};
    seeds.push_back({"item_node", "holding",
                     itemNodeInput({6, ItemNodeServerIds, {{23, u32Value(1)}}, {inside, nestedItems(2), inside}})});
    seeds.push_back({"item_node", "nested-17", itemNodeInput(nestedItems(17))});
    seeds.push_back({"item_node", "bad-code", itemNodeInput({6, coins, {{4, u16Value(1)}, {9, u16Value(1)}}, {}})});
    addItemFileSeeds(seeds);
    addSprSeeds(seeds);

    QvmmFile minimap;
    minimap.records = {blockRecord(1024, 1024, 7, terrainSquares(1)), blockRecord(1088, 1024, 8, terrainSquares(2))};
    const std::string twoBlocks = qvmmFile(minimap);
    seeds.push_back({"qvmm", "two-blocks", twoBlocks});
    seeds.push_back({"qvmm", "truncated", truncated(twoBlocks, twoBlocks.size() - 100)});
    // Only the second record changes, here and for the short block, so a good record always comes
    // first.
    minimap.records[1].floor = 16;
    seeds.push_back({"qvmm", "off-map", qvmmFile(minimap)});
    // One byte less than 64 * 64 * 3 = 12288. The compressed data is intact, so the shortfall
    // shows only once it is inflated. Replacing the whole record also undoes the floor set above.
    minimap.records[1] = {0, 0, 7, deflated(std::string(12287, '\x01')), std::nullopt};
    seeds.push_back({"qvmm", "short-block", qvmmFile(minimap)});

    addBossListSeeds(seeds);
    addTileStackSeeds(seeds);
    addMapSeeds(seeds);
    addWorldXmlSeeds(seeds);
    return seeds;
}

} // namespace fixturegen

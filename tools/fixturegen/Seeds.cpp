#include "tools/fixturegen/Seeds.h"

#include "tools/fixturegen/ItemNodeFixture.h"
#include "tools/fixturegen/QvbFixture.h"
#include "tools/fixturegen/QvmmFixture.h"
#include "tools/fixturegen/XmlFixture.h"

namespace fixturegen
{

namespace
{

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
    ItemNode node{6, ItemNodeServerIds + 1, {{23, u32Value(0)}}, {}};
    if (depth > 0) node.items = {nestedItems(depth - 1)};
    return node;
}

std::string withVersion(int versionIndex, const std::string& file)
{
    return std::string(1, char(versionIndex)) + file;
}

// the first hundred under both offsets, then items in order, and the attributes the reader
// skips or only notes; an offset that is none under the version gives no gap before the rest,
// which would cost each run of the targets tens of thousands of item types
std::vector<QvbItem> qvbSeedItems()
{
    QvbItem writable = qvbItem(6, 102, 2102, "letter");
    writable.attributes.insert(writable.attributes.begin(), {29, u16Value(0)});
    QvbItem skipped = qvbItem(13, 103, 2103, "door");
    skipped.attributes.push_back({40, "\xFE\xFD\xFF"});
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
    const std::string qvb = qvbFile(QvbRoot{}, qvbSeedItems());
    for (int version = 0; version < 4; ++version)
        seeds.push_back({"qvb", "small-" + std::to_string(FuzzedVersions[version]), withVersion(version, qvb)});
    seeds.push_back({"qvb", "gap",
                     withVersion(2, qvbFile(QvbRoot{}, {qvbItem(0, 100, 2100, "ground"), qvbItem(0, 101, 2101, "wall"),
                                                        qvbItem(0, 105, 2105, "coins")}))});
    QvbRoot bare;
    bare.attribute = 0;
    seeds.push_back({"qvb", "no-version", withVersion(2, qvbFile(bare, qvbSeedItems()))});
    QvbRoot badLength;
    badLength.versionLength = 139;
    seeds.push_back({"qvb", "bad-version-length", withVersion(2, qvbFile(badLength, qvbSeedItems()))});
    seeds.push_back({"qvb", "truncated", withVersion(2, truncated(qvb, qvb.size() / 2))});

    const std::string usual = itemXml(
        {xmlItem({{"id", "100"}, {"name", "ground"}}, {itemKey("description", "A <plain> & \"flat\" ground.")}),
         xmlItem({{"id", "101;102-104"}, {"name", "wall"}}, {itemKey("Armor"), itemKey("type", "Door")}),
         xmlItem({{"fromid", "102;200"}, {"toid", "103;210"}, {"name", "coins"}},
                 {itemKey("charges"), itemKey("type", "magicfield"), itemKey("weapontype"), itemKey("ammotype")}),
         xmlItem({{"id", "30005;20006"}, {"name", "offset"}}, {itemKey("type", "teleport"), itemKey("type", "key")}),
         XmlElement{"group", {{"id", "100"}}, {}}});
    for (int version = 0; version < 4; ++version)
        seeds.push_back({"item_xml", "usual-" + std::to_string(FuzzedVersions[version]), withVersion(version, usual)});
    seeds.push_back({"item_xml", "cut-range",
                     withVersion(2, itemXml({xmlItem({{"fromid", "65530"}, {"toid", "4000000000"}, {"name", "cut"}}),
                                             xmlItem({{"id", "65535-70000;1"}, {"name", "cut"}})}))});
    seeds.push_back(
        {"item_xml", "bad-ids",
         withVersion(2, itemXml({xmlItem({{"id", "100;1-2-3"}}), xmlItem({{"fromid", "1;2"}, {"toid", "3"}}),
                                 xmlItem({{"fromid", "1"}}), xmlItem({{"id", "abc"}})}))});
    seeds.push_back(
        {"item_xml", "bad-root", withVersion(2, xmlText(XmlElement{"things", {}, {xmlItem({{"id", "100"}})}}))});
    seeds.push_back({"item_xml", "unclosed", withVersion(2, "<items><item id=\"100\" name=\"x\"></items>")});
}

DatFile oneItem(const Thing& thing)
{
    DatFile file;
    file.things[0].push_back(thing);
    return file;
}

std::string sprInput(const SprLayout& layout, const std::string& file)
{
    return std::string(1, char((layout.countU32 ? 1 : 0) | (layout.alpha ? 2 : 0))) + file;
}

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
    seeds.push_back({"spr", "short-table", sprInput(plain, sprFile(0x5350, two, plain, 4000))});
    const StoredSprite past{
        runBytes({PixelRun{1000, std::vector<Rgba>(40, Rgba{9, 8, 7})}, PixelRun{5, {Rgba{}}}}, false), std::nullopt,
        false};
    seeds.push_back({"spr", "runs-past-the-end", sprInput(plain, sprFile(0x5350, {past}, plain))});
}

} // namespace

std::string itemXmlQvb()
{
    return qvbFile(QvbRoot{}, qvbSeedItems());
}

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

// the boss list target's: one that reads and one that does not
void addBossListSeeds(std::vector<Seed>& seeds)
{
    seeds.push_back(
        {"boss_list", "parts", "P:\n  - Grim Warden\nA:\n  - Ash Tyrant\n  - Pale Widow\nB:\n  - Old Moss\n"});
    seeds.push_back({"boss_list", "unknown-part", "P:\n  - Grim Warden\nQ:\n  - Rat\n"});
}

// the tile stack target's: a common stack, one pushed past ten things, one past 255 effects and
// walkers, and lava overlays over time
void addTileStackSeeds(std::vector<Seed>& seeds)
{
    const auto op = [](std::string& out, TileOp code, std::initializer_list<int> bytes = {}) {
        out += char(code);
        for (const int b : bytes)
            out += char(b & 0xFF);
    };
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
    for (int i = 0; i < 260; ++i) {
        op(crowded, TileAddEffect);
        op(crowded, TileToggleWalker, {i % 4});
    }
    seeds.push_back({"tile_stack", "crowded", crowded});
    std::string lava;
    op(lava, TileLava, {0x60, 0xEA, 0xE8, 0x03});
    op(lava, TileTime, {0xF4, 0x01});
    op(lava, TileLava, {0x61, 0xEA, 0xE8, 0x03});
    op(lava, TileTime, {0xF4, 0x01});
    op(lava, TileLava, {100, 0, 0xB9, 0x0B});
    op(lava, TileTime, {0xD0, 0x07});
    seeds.push_back({"tile_stack", "lava", lava});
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
        seeds.push_back({"dat", "small-" + number + "-switched",
                         datInput(version, small, !usual.spriteIdsU32, !usual.animationBlock)});
        seeds.push_back({"dat", "truncated-" + number, truncated(file, file.size() / 2)});
    }
    seeds.push_back({"dat", "attributes-255", datInput(1, oneItem(flagRepeated(255)), false, false)});
    seeds.push_back({"dat", "sprites-4097", datInput(1, oneItem(tooManySprites()), false, false)});

    seeds.push_back({"things_qvml", "overrides",
                     "items\n  100\n    opacity: 0.5\n    notprewalkable: true\n  101\n    full-ground: false\n"
                     "    image: /images/wall\ncreatures\n  1\n    opacity: 0.25\n"});
    seeds.push_back({"things_qvml", "missing-thing", "effects\n  7\n    opacity: 1\n"});
    seeds.push_back({"things_qvml", "bad-category", "grounds\n  100\n    opacity: 1\n"});

    const std::uint16_t coins = ItemNodeServerIds + 2;
    const std::vector<ItemAttribute> counts = {{15, u8Value(30)}, {22, u16Value(300)}};
    seeds.push_back({"item_node", "plain", itemNodeInput({6, coins, counts, {}})});
    std::vector<ItemAttribute> every = counts;
    for (const ItemAttribute& attribute : everyKeptItemAttribute())
        every.push_back(attribute);
    seeds.push_back({"item_node", "every-attribute", itemNodeInput({6, coins, every, {}})});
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
    minimap.records[1].floor = 16;
    seeds.push_back({"qvmm", "off-map", qvmmFile(minimap)});
    minimap.records[1] = {0, 0, 7, deflated(std::string(12287, '\x01')), std::nullopt};
    seeds.push_back({"qvmm", "short-block", qvmmFile(minimap)});

    addBossListSeeds(seeds);
    addTileStackSeeds(seeds);
    return seeds;
}

} // namespace fixturegen

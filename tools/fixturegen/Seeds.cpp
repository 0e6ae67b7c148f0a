#include "tools/fixturegen/Seeds.h"

#include "tools/fixturegen/ItemNodeFixture.h"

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

DatFile oneItem(const Thing& thing)
{
    DatFile file;
    file.things[0].push_back(thing);
    return file;
}

} // namespace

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
    return seeds;
}

} // namespace fixturegen

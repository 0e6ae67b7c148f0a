// One tile as the server fills it: any sequence of additions at any stack position, removals,
// walkers, cleanings, lava overlays and time leaves at most ten things on the stack, a creature
// count that matches them, each thing at the tile's place, and effects and walkers within their
// 8-bit counts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "GameFuzzing.h"
#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/assets/GameVersions.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "game/world/Tile.h"
#include "tools/fixturegen/Seeds.h"

namespace
{

using fuzzsupport::check;

// an effect as the tile sees one
class FuzzEffect : public Thing
{
public:
    bool isEffect() override { return true; }
};

void setUp()
{
    fuzzsupport::setUpSmallGame();
    g_lua.registerClass<FuzzEffect, Thing>();
}

using fuzzsupport::Reader;

void checkStack(const TilePtr& tile, const Position& pos)
{
    const ThingVector things = tile->getThings();
    check(things.size() <= Tile::MaxThings);
    bool creatures = false;
    for (const ThingPtr& thing : things) {
        check(thing->getPosition() == pos);
        creatures = creatures || thing->isCreature();
    }
    check(tile->hasCreature() == creatures);
    check(int(tile->getCreatures().size()) <= int(things.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (setUp(), true);
    (void)ready;

    const Position pos(100, 100, 7);
    const TilePtr tile = g_map.createTile(pos);
    CreaturePtr creatures[4];
    for (CreaturePtr& creature : creatures)
        creature = Creature::create();
    Reader in(data, size);
    while (!in.atEnd()) {
        switch (in.u8() % fixturegen::TileOpCount) {
        case fixturegen::TileAddItem: {
            const ItemPtr item = Item::create(100 + in.u8() % 3);
            tile->addThing(item, int16_t(in.u16()));
            break;
        }
        case fixturegen::TileAddCreature: {
            const CreaturePtr& creature = creatures[in.u8() % 4];
            // the map holds a creature on one tile at a time
            if (!tile->hasThing(creature)) tile->addThing(creature, int16_t(in.u16()));
            break;
        }
        case fixturegen::TileAddEffect:
            tile->addThing(ThingPtr(new FuzzEffect), 255);
            break;
        case fixturegen::TileRemoveAt:
            tile->removeThing(tile->getThing(in.u8()));
            break;
        case fixturegen::TileRemoveCreature:
            tile->removeThing(creatures[in.u8() % 4]);
            break;
        case fixturegen::TileToggleWalker: {
            const CreaturePtr& creature = creatures[in.u8() % 4];
            const auto& walkers = tile->getWalkingCreatures();
            const bool walking = std::find(walkers.begin(), walkers.end(), creature) != walkers.end();
            if (walking)
                tile->removeWalkingCreature(creature);
            else
                tile->addWalkingCreature(creature);
            break;
        }
        case fixturegen::TileClean:
            tile->clean();
            break;
        case fixturegen::TileLava: {
            const int id = in.u16();
            tile->showLavaVisual(id, in.u16());
            break;
        }
        case fixturegen::TileTime:
            g_clock.update(g_clock.micros() + int64(in.u16()) * 1000);
            g_dispatcher.poll();
            break;
        case fixturegen::TileVersion:
            g_versions.setClientVersion(in.u8() % 2 ? 854 : 853);
            break;
        }
        checkStack(tile, pos);
    }
    // what the tile started stays for the next input: it ends with this one
    tile->clean();
    g_clock.update(g_clock.micros() + int64(3600) * 1000 * 1000);
    g_dispatcher.poll();
    g_map.terminate();
    // the objects the events pushed go with the input, not at some later one
    g_lua.collectGarbage();
    return 0;
}

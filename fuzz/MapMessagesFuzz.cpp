// The server's map messages to a player online on a known map: descriptions, slices, floor
// changes, tiles, things added, changed, removed and moved, light, effects, texts, missiles and the
// aware range, with and without the features that change their layouts (the position of slices
// and floor changes, 16-bit effects, the tile's environment value). Whatever the bytes, the
// centre stays a map position, the aware range is not negative, and every tile lies on the map
// with at most ten things, each at the tile's place.
#include <cstddef>
#include <cstdint>

#include "OnlineGameFuzzing.h"
#include "game/world/Tile.h"

namespace
{

using fuzzsupport::check;

void checkMap()
{
    check(g_map.getCentralPosition().isMapPosition());
    const AwareRange& range = g_map.getAwareRange();
    check(range.left >= 0 && range.right >= 0 && range.top >= 0 && range.bottom >= 0);
    for (const TilePtr& tile : g_map.getTiles(-1)) {
        const Position& pos = tile->getPosition();
        check(pos.isMapPosition());
        check(g_map.getTile(pos) == tile);
        const ThingVector things = tile->getThings();
        check(things.size() <= Tile::MaxThings);
        for (const ThingPtr& thing : things)
            check(thing->getPosition() == pos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzzsupport::startOnlineGames(), true);
    (void)ready;
    fuzzsupport::parseFamilyMessage(
        data, size, {51, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 130, 131, 132, 133, 190, 191},
        {Qrv::GameMapMessagePosition, Qrv::GameMagicEffectU16, Qrv::GameTileEnvironmentValue}, checkMap);
    return 0;
}

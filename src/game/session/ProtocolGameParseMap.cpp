/*
 * Applies the server's map messages to g_map: tile contents, moves of the view, creatures, light
 * and short-lived effects. Tile data comes as a run: setTileDescription returns how many of the
 * following tiles are empty, setFloorDescription clears that many, and describeFloors carries the
 * rest to the next floor, so tiles must be visited in the server's order. Moves and floor changes
 * describe what newly comes into view, reckoned from the old centre and the aware range, and then
 * store the new centre. Things that end up ignored are still read, because the message goes on
 * behind them.
 */
#include "game/session/ProtocolGame.h"

#include "foundation/EventDispatcher.h"
#include "foundation/Logger.h"
#include "foundation/stdext/cast.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "game/session/Game.h"
#include "game/world/AnimatedText.h"
#include "game/world/Creature.h"
#include "game/world/Effect.h"
#include "game/world/IlvraTargetAura.h"
#include "game/world/LocalPlayer.h"
#include "game/world/Map.h"
#include "game/world/Missile.h"
#include "game/world/Tile.h"
#include "script/LuaInterface.h"

namespace
{

// the floor below which the world is underground
constexpr int GroundFloor = 7;
constexpr int LowestFloor = Map::FloorCount - 1;
// a tile holds no more things than these stack positions
constexpr int MaxTileStack = 256;
// from here on a tile's things are more than the client shows
constexpr int LastShownStackPos = 10;

// The centre the message moves the map to; one off the map would describe tiles around nowhere,
// so the message goes before anything of it is applied.
void requireMapPosition(const Position& centre)
{
    if (!centre.isMapPosition())
        throw stdext::exception(stdext::format("invalid central position %s", stdext::to_string(centre)));
}

void logError(const std::string& message, const char* function)
{
    // The function name is passed in because __PRETTY_FUNCTION__ names the function it is written
    // in; used here it would name logError for all callers.
    g_logger.logWithTraceback(Fw::LogError, message, function);
}

void raiseMapEvent(const char* field)
{
    // Only the pointer is captured and the event runs later, so field must stay valid until then;
    // the callers pass string literals, which do.
    g_dispatcher.addEvent([field] { g_lua.callGlobalField("g_game", field); });
}

} // namespace

int ProtocolGame::setTileDescription(const InputMessagePtr& msg, Position position)
{
    // The message describes the tile afresh, so what was on it goes first.
    g_map.cleanTile(position);
    const bool environment = g_versions.getFeature(Qrv::GameTileEnvironmentValue);
    bool environmentRead = false;
    for (int stackPos = 0; stackPos < MaxTileStack; ++stackPos) {
        // Peeked, not read: below the marker range these two bytes may begin the next thing, which
        // getThing has to read itself.
        const uint16 marker = msg->peekU16();
        if (marker >= TileEndMarker) {
            msg->getU16();
            // A low byte of 3 makes setFloorDescription clear the next three tiles without reading
            // anything for them.
            return marker & 0xFF;
        }
        // Tested after the marker, so a tile that ends at once is not expected to carry the value.
        if (environment && !environmentRead) {
            // the server's value for the tile, which nothing here shows
            msg->getU16();
            environmentRead = true;
            continue;
        }
        // Logged, but the thing is still read and added: leaving its bytes unread would throw off
        // what follows.
        if (stackPos > LastShownStackPos)
            logError(stdext::format("too many things, pos=%s, stackpos=%d", stdext::to_string(position), stackPos),
                     __PRETTY_FUNCTION__);
        g_map.addThing(getThing(msg), position, stackPos);
    }
    // No marker came within the limit, so the next tile is read as if no empty ones lay between.
    return 0;
}

// Walks column by column with y running fastest, since the skip counts run in that order. offset
// shifts both axes, as floors above or below the viewer appear displaced. With skip 2 on entry the
// first two tiles are cleared and the third is read. The count still open at the end is returned
// for the next floor.
int ProtocolGame::setFloorDescription(const InputMessagePtr& msg, int x, int y, int z, int width, int height,
                                      int offset, int skip)
{
    for (int nx = 0; nx < width; ++nx)
        for (int ny = 0; ny < height; ++ny) {
            const Position position(x + nx + offset, y + ny + offset, int16(z));
            if (skip > 0) {
                g_map.cleanTile(position);
                --skip;
            } else {
                skip = setTileDescription(msg, position);
            }
        }
    return skip;
}

namespace
{

// The floors from first to last, either way, each seen from floor z: one skip count runs across
// them.
void describeFloors(ProtocolGame& protocol, const InputMessagePtr& msg, int x, int y, int z, int width, int height,
                    int first, int last)
{
    // Going from 7 to 0 the step is -1 and the loop stops at -1; equal ends give one floor. Seen
    // from floor 7, floor 5 gets offset 2.
    const int step = first <= last ? 1 : -1;
    int skip = 0;
    for (int floor = first; floor != last + step; floor += step)
        skip = protocol.setFloorDescription(msg, x, y, floor, width, height, z - floor, skip);
}

} // namespace

void ProtocolGame::setMapDescription(const InputMessagePtr& msg, int x, int y, int z, int width, int height)
{
    // Underground, floor 8 takes in 6 to 10 in rising numbers, with the far end cut at the lowest
    // floor. On the surface it is 7 to 0 whatever z is.
    if (z > GroundFloor)
        describeFloors(*this, msg, x, y, z, width, height, z - 2, std::min(z + 2, LowestFloor));
    else
        describeFloors(*this, msg, x, y, z, width, height, GroundFloor, 0);
}

void ProtocolGame::parseChangeMapAwareRange(const InputMessagePtr& msg)
{
    const int xRange = msg->getU8();
    const int yRange = msg->getU8();
    // no columns or no rows: the client would keep less than the tile it stands on
    if (xRange == 0 || yRange == 0) {
        logError(stdext::format("invalid aware range %d x %d", xRange, yRange), __PRETTY_FUNCTION__);
        return;
    }
    AwareRange range;
    // An even range cannot be centred, so the extra column goes right: 18 gives 9 - 1 = 8 left and
    // 9 right, and 8 + 1 + 9 = 18. An odd 15 gives 7 and 7. Rows work the same way, with the extra
    // one at the bottom.
    range.left = xRange / 2 - (xRange + 1) % 2;
    range.right = xRange / 2;
    range.top = yRange / 2 - (yRange + 1) % 2;
    range.bottom = yRange / 2;
    g_map.setAwareRange(range);
    g_lua.callGlobalField("g_game", "onMapChangeAwareRange", xRange, yRange);
}

void ProtocolGame::parseMapDescription(const InputMessagePtr& msg)
{
    const Position centre = getPosition(msg);
    requireMapPosition(centre);
    const LocalPlayerPtr& player = g_game.getLocalPlayer();
    // Until the map is known, the player's position is taken from the centre; later descriptions
    // do not touch it here.
    if (!m_mapKnown && player) {
        // one the server already put on a tile leaves it: a thing on a tile has the tile's position
        if (const TilePtr tile = player->getTile(); tile && tile->hasThing(player)) g_map.removeThing(player);
        player->setPosition(centre);
    }
    g_map.setCentralPosition(centre);
    // In the sizes below, the + 1 counts the centre's own column and row.
    const AwareRange& range = g_map.getAwareRange();
    setMapDescription(msg, centre.x - range.left, centre.y - range.top, centre.z, range.left + range.right + 1,
                      range.top + range.bottom + 1);
    // the scripts hear of it once the whole message is read
    if (!m_mapKnown) {
        raiseMapEvent("onMapKnown");
        m_mapKnown = true;
    }
    raiseMapEvent("onMapDescription");
}

Position ProtocolGame::readMapMoveStart(const InputMessagePtr& msg)
{
    // When the message has no position the start is the map's stored centre, so each move must
    // store its new centre or the next one would be counted from the wrong tile.
    return g_versions.getFeature(Qrv::GameMapMessagePosition) ? getPosition(msg) : g_map.getCentralPosition();
}

// Expects a step along one axis, as the four callers give. With a range of 8 left, 9 right, 6 up
// and 7 down, a step east from 100, 100 has its centre at x 101 and reads the column x = 110 from
// y = 94, 14 tiles high.
void ProtocolGame::parseMapMove(const InputMessagePtr& msg, int dx, int dy)
{
    const Position start = readMapMoveStart(msg);
    const Position centre = start.translated(dx, dy);
    requireMapPosition(centre);
    // the edge of the centre's new aware area on the side it stepped to
    const AwareRange& range = g_map.getAwareRange();
    const int x = dx > 0 ? centre.x + range.right : centre.x - range.left;
    const int y = dy > 0 ? centre.y + range.bottom : centre.y - range.top;
    const int width = dx != 0 ? 1 : range.left + range.right + 1;
    const int height = dy != 0 ? 1 : range.top + range.bottom + 1;
    setMapDescription(msg, x, y, start.z, width, height);
    g_map.setCentralPosition(centre);
}

void ProtocolGame::parseMapMoveNorth(const InputMessagePtr& msg)
{
    // y grows to the south, so north is -1.
    parseMapMove(msg, 0, -1);
}

void ProtocolGame::parseMapMoveEast(const InputMessagePtr& msg)
{
    parseMapMove(msg, 1, 0);
}

void ProtocolGame::parseMapMoveSouth(const InputMessagePtr& msg)
{
    parseMapMove(msg, 0, 1);
}

void ProtocolGame::parseMapMoveWest(const InputMessagePtr& msg)
{
    parseMapMove(msg, -1, 0);
}

void ProtocolGame::parseFloorChangeUp(const InputMessagePtr& msg)
{
    const Position start = readMapMoveStart(msg);
    // From floor 8 the view held 6 to 10, so reaching 7 adds 5 to 0; going from 9 to 8 adds 6.
    const int z = start.z - 1;
    const Position centre(start.x + 1, start.y + 1, int16(z));
    requireMapPosition(centre);
    const AwareRange& range = g_map.getAwareRange();
    const int width = range.left + range.right + 1, height = range.top + range.bottom + 1;
    // The corner comes from the old start and the offsets from start.z, which matches the shifted
    // centre. From x 100 on floor 8 with 8 tiles to the left, floor 5 begins at 100 - 8 + 3 = 95,
    // the same as from the new centre: 101 - 8 + 2.
    const int x = start.x - range.left, y = start.y - range.top;
    // back on the surface every floor above comes into view; underground the one two above
    if (z == GroundFloor)
        describeFloors(*this, msg, x, y, start.z, width, height, GroundFloor - 2, 0);
    else if (z > GroundFloor)
        describeFloors(*this, msg, x, y, start.z, width, height, z - 2, z - 2);
    // When z is above the surface no tiles are read, since floors 7 to 0 were in view already.
    g_map.setCentralPosition(centre);
}

void ProtocolGame::parseFloorChangeDown(const InputMessagePtr& msg)
{
    const Position start = readMapMoveStart(msg);
    // From 7 to 8 the message brings floors 8 to 10, from 8 to 9 just floor 11. A step that ends
    // at 7 or above brings none, nor does one so deep that z + 2 would pass the lowest floor.
    const int z = start.z + 1;
    const Position centre(start.x - 1, start.y - 1, int16(z));
    requireMapPosition(centre);
    const AwareRange& range = g_map.getAwareRange();
    const int width = range.left + range.right + 1, height = range.top + range.bottom + 1;
    // With start x 100 and 8 tiles to the left, floor 8 begins at 100 - 8 - 1 = 91, the same as
    // from the new centre: 99 - 8.
    const int x = start.x - range.left, y = start.y - range.top;
    // going underground the three floors below come into view, further down the one two below
    if (z == GroundFloor + 1)
        describeFloors(*this, msg, x, y, start.z, width, height, z, z + 2);
    else if (z > GroundFloor + 1 && z + 2 <= LowestFloor)
        describeFloors(*this, msg, x, y, start.z, width, height, z + 2, z + 2);
    g_map.setCentralPosition(centre);
}

void ProtocolGame::parseUpdateTile(const InputMessagePtr& msg)
{
    // The returned skip count has no use here, as a single tile is described.
    setTileDescription(msg, getPosition(msg));
}

void ProtocolGame::parseTileAddThing(const InputMessagePtr& msg)
{
    const Position position = getPosition(msg);
    // Versions up to 840 send no stack position, and -1 says so to the map.
    const int stackPos = g_versions.getClientVersion() > 840 ? msg->getU8() : -1;
    const ThingPtr thing = getThing(msg);
    if (g_map.isAwareOfPosition(position)) g_map.addThing(thing, position, stackPos);
}

void ProtocolGame::parseTileTransformThing(const InputMessagePtr& msg)
{
    // a creature named by id leaves the position unset, which is never aware
    Position position;
    const ThingPtr thing = getMappedThing(msg, &position);
    const ThingPtr newThing = getThing(msg);
    if (!thing) {
        // A miss on a tile outside the aware area stays silent, as the client need not know what
        // is there.
        if (g_map.isAwareOfPosition(position)) logError("no thing", __PRETTY_FUNCTION__);
        return;
    }
    // Both are taken before the removal, while the old thing still stands on its tile, so that the
    // new one goes into the same place in the stack.
    const Position at = thing->getPosition();
    const int stackPos = thing->getStackPos();
    if (!g_map.removeThing(thing)) logError("unable to remove thing", __PRETTY_FUNCTION__);
    g_map.addThing(newThing, at, stackPos);
}

void ProtocolGame::parseTileRemoveThing(const InputMessagePtr& msg)
{
    Position position;
    const ThingPtr thing = getMappedThing(msg, &position);
    if (!thing) {
        if (g_map.isAwareOfPosition(position)) logError("no thing", __PRETTY_FUNCTION__);
        return;
    }
    if (!g_map.removeThing(thing)) logError("unable to remove thing", __PRETTY_FUNCTION__);
}

void ProtocolGame::parseCreatureMove(const InputMessagePtr& msg)
{
    Position position;
    const ThingPtr thing = getMappedThing(msg, &position);
    const Position newPosition = getPosition(msg);
    if (!thing || !thing->isCreature()) {
        // Logged if either end of the move is in the aware area, since the creature should then be
        // known.
        if (g_map.isAwareOfPosition(position) || g_map.isAwareOfPosition(newPosition))
            logError("no creature found to move", __PRETTY_FUNCTION__);
        return;
    }
    const CreaturePtr creature = thing->self_static_cast<Creature>();
    // Giving up here keeps the creature from being added at the new place while it still stands at
    // the old one.
    if (!g_map.removeThing(creature)) {
        logError("unable to remove creature", __PRETTY_FUNCTION__);
        return;
    }
    // it reappears as a step from the tile it left
    creature->setAllowAppearWalk(true);
    g_map.addThing(creature, newPosition, -1);
}

void ProtocolGame::parseWorldLight(const InputMessagePtr& msg)
{
    Light light;
    light.intensity = msg->getU8();
    light.color = msg->getU8();
    g_map.setLight(light);
}

void ProtocolGame::parseMagicEffect(const InputMessagePtr& msg)
{
    const Position position = getPosition(msg);
    const int id = g_versions.getFeature(Qrv::GameMagicEffectU16) ? msg->getU16() : msg->getU8();
    // Unlike an unknown missile, an unknown effect is dropped without a log.
    if (!g_things.isValidDatId(uint16(id), ThingCategoryEffect)) return;
    // the marker shows on the target up and left of it, as its aura in place of the effect
    if (id == TargetMarkerEffect && position.x > 0 && position.y > 0)
        if (const TilePtr& tile = g_map.getTile(position.translated(-1, -1)))
            for (const CreaturePtr& creature : tile->getCreatures())
                if (creature->isMonster() || creature->isPlayer()) {
                    // For a marker at 101, 201 the tile is 100, 200, and the first monster or
                    // player in its list takes the aura. With none there, the marker goes on to be
                    // shown as a normal effect.
                    g_targetAura.start(creature);
                    return;
                }
    const EffectPtr effect = Effect::create();
    effect->setId(uint32(id));
    g_map.addThing(effect, position, -1);
}

void ProtocolGame::parseAnimatedText(const InputMessagePtr& msg)
{
    const Position position = getPosition(msg);
    const int color = msg->getU8();
    const std::string text = msg->getString();
    const AnimatedTextPtr animatedText(new AnimatedText);
    animatedText->setColor(color);
    animatedText->setText(text);
    g_map.addThing(animatedText, position, -1);
}

void ProtocolGame::parseDistanceMissile(const InputMessagePtr& msg)
{
    const Position from = getPosition(msg);
    const Position to = getPosition(msg);
    const int id = msg->getU8();
    if (!g_things.isValidDatId(uint16(id), ThingCategoryMissile)) {
        logError(stdext::format("invalid missile id %d", id), __PRETTY_FUNCTION__);
        return;
    }
    const MissilePtr missile = Missile::create();
    missile->setId(uint32(id));
    // The path is set before the missile goes on the map, which is given just the starting
    // position.
    missile->setPath(from, to);
    g_map.addThing(missile, from, -1);
}

/*
 * Reads creature records out of game messages and brings the map's creatures up to date with them.
 * getCreature picks a reader by a two-byte marker: a new creature is made and put in the map, a
 * known one is looked up, and both go on to readCreatureState, while a turn has its own short
 * record and ends there. The records carry no length, so the readers must take exactly the bytes
 * that the client version and features call for, even when the map lacks the creature. After a
 * known or turn marker the result can be null.
 */
#include "game/session/ProtocolGame.h"

#include "foundation/Logger.h"
#include "foundation/stdext/exception.h"
#include "game/assets/GameVersions.h"
#include "game/session/Game.h"
#include "game/world/Creature.h"
#include "game/world/LocalPlayer.h"
#include "game/world/Map.h"
#include "net/InputMessageCursor.h"

namespace
{

// the id ranges the server gives players and monsters; every other id is an NPC's
constexpr uint32 FirstPlayerId = 0x10000000;
constexpr uint32 FirstMonsterId = 0x40000000;
constexpr uint32 LastMonsterId = 0x7FFFFFFF;
// the mark colour that hides the square
constexpr int NoMark = 255;

// The upper bound is left out because it already belongs to the monsters: 0x3FFFFFFF is a player,
// 0x40000000 is not.
bool isPlayerId(uint32 id)
{
    return id >= FirstPlayerId && id < FirstMonsterId;
}

// Ids below the players and above the monsters both reach the last line: 0x00000005 and 0x80000000
// each give an Npc.
CreaturePtr creatureOfKind(uint32 id)
{
    if (isPlayerId(id)) return CreaturePtr(new Player);
    if (id >= FirstMonsterId && id <= LastMonsterId) return CreaturePtr(new Monster);
    return CreaturePtr(new Npc);
}

} // namespace

Qrv::Direction ProtocolGame::getDirection(const InputMessagePtr& msg)
{
    return directionOf(msg->getU8());
}

// Every byte from InvalidDirection up becomes InvalidDirection, so the cast never produces another
// value outside the enum.
Qrv::Direction ProtocolGame::directionOf(uint8 value)
{
    return value < Qrv::InvalidDirection ? Qrv::Direction(value) : Qrv::InvalidDirection;
}

void ProtocolGame::setStaticMark(const CreaturePtr& creature, int color)
{
    if (color == NoMark) {
        creature->hideStaticSquare();
    } else {
        creature->showStaticSquare(Color::fromPaletteIndex(color));
    }
}

CreaturePtr ProtocolGame::getCreature(const InputMessagePtr& msg, int marker)
{
    InputMessageCursor in(*msg);
    // Zero stands for a marker that is still in the message; a caller that has already read it
    // passes it in, and reading again would eat the record's first bytes.
    if (marker == 0) marker = in.getU16();
    if (marker == CreatureTurnMarker) return readCreatureTurn(in);
    CreaturePtr creature;
    if (marker == UnknownCreatureMarker) {
        creature = readNewCreature(in);
    } else if (marker == KnownCreatureMarker) {
        creature = readKnownCreature(in);
    } else {
        throw stdext::exception("invalid creature opcode");
    }
    // Also runs with a null creature, since its bytes must be taken before whatever follows in the
    // message.
    readCreatureState(in, creature, marker == UnknownCreatureMarker);
    return creature;
}

CreaturePtr ProtocolGame::readNewCreature(InputMessageCursor& in)
{
    // The first id names the creature that makes room. It goes before the new one is added, so an
    // equal id in both places cannot remove the newcomer.
    g_map.removeCreatureById(in.getU32());
    const uint32 id = in.getU32();
    const std::string name = g_game.formatCreatureName(in.getString());
    // the player's own character, also before the server gave it its id
    const LocalPlayerPtr& player = g_game.getLocalPlayer();
    // The local player keeps its one object instead of getting a second Player. While its id is
    // still 0, an equal name with id 0x10000005 matches, but the same name with 0x40000005 does
    // not, being a monster's.
    const bool own =
        player && (id == player->getId() || (isPlayerId(id) && player->getId() == 0 && name == player->getName()));
    const CreaturePtr creature = own ? CreaturePtr(player) : creatureOfKind(id);
    creature->setId(id);
    creature->setName(name);
    // known before its fields are read, so their events find it in the map
    g_map.addCreature(creature);
    return creature;
}

CreaturePtr ProtocolGame::readKnownCreature(InputMessageCursor& in)
{
    const CreaturePtr creature = g_map.getCreatureById(in.getU32());
    if (!creature)
        g_logger.logWithTraceback(Fw::LogError, "server said that a creature is known, but it's not",
                                  __PRETTY_FUNCTION__);
    return creature;
}

CreaturePtr ProtocolGame::readCreatureTurn(InputMessageCursor& in)
{
    const CreaturePtr creature = g_map.getCreatureById(in.getU32());
    if (!creature) g_logger.logWithTraceback(Fw::LogError, "invalid creature", __PRETTY_FUNCTION__);
    // Read before the null check, as is the byte below, to keep the read position right for an
    // unknown creature.
    const Qrv::Direction direction = directionOf(in.getU8());
    if (creature) creature->turnTo(direction);
    if (g_versions.getClientVersion() > 952) {
        const bool unpassable = in.getU8() != 0;
        if (creature) creature->setPassable(!unpassable);
    }
    return creature;
}

void ProtocolGame::readCreatureState(InputMessageCursor& in, const CreaturePtr& creature, bool unknown)
{
    const uint8 healthPercent = in.getU8();
    const Qrv::Direction direction = directionOf(in.getU8());
    const Outfit outfit = readOutfit(in);
    Light light;
    light.intensity = in.getU8();
    light.color = in.getU8();
    const uint16 speed = in.getU16();
    const uint8 skull = in.getU8();
    const uint8 shield = in.getU8();
    const uint8 vocationEmblem = in.getU8();
    const uint8 auraFlags = in.getU8();
    // A known creature's record has no emblem byte, so setEmblem is skipped for it and its present
    // emblem stays.
    const bool hasEmblem = unknown && g_versions.getFeature(Qrv::GameCreatureEmblems);
    const uint8 emblem = hasEmblem ? in.getU8() : 0;
    const bool marked = g_versions.getFeature(Qrv::GameThingMarks);
    // the server's own byte
    if (marked) in.getU8();
    const bool hasIcon = g_versions.getFeature(Qrv::GameCreatureIcons);
    const uint8 icon = hasIcon ? in.getU8() : 0;
    if (marked) {
        const uint8 mark = in.getU8();
        // the helpers' count is not shown
        in.getU16();
        if (creature) setStaticMark(creature, mark);
    }
    // older servers send no such byte: every creature blocks the way
    const bool passable = g_versions.getClientVersion() > 853 && in.getU8() == 0;
    // The whole record has been read by here, so leaving early costs the next reader nothing.
    if (!creature) return;

    creature->setHealthPercent(healthPercent);
    creature->setDirection(direction);
    creature->setOutfit(outfit);
    creature->setSpeed(speed);
    creature->setSkull(skull);
    creature->setShield(shield);
    creature->setVocationEmblem(vocationEmblem);
    creature->setAuraFlags(auraFlags);
    creature->setLight(light);
    creature->setPassable(passable);
    if (hasEmblem) creature->setEmblem(emblem);
    if (hasIcon) creature->setIcon(icon);
    if (creature->isLocalPlayer()) {
        const LocalPlayerPtr player = creature->self_static_cast<LocalPlayer>();
        if (!player->isKnown()) player->setKnown(true);
    }
}

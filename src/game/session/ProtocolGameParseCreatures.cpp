#include "game/session/ProtocolGame.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameVersions.h"
#include "game/session/Game.h"
#include "game/world/Creature.h"
#include "game/world/Map.h"

#include <vector>

namespace
{

// more than this many trappers is the server's fault, told but read all the same
constexpr int MaxTrappers = 8;
// from this client version on, the marks message names one creature without a count
constexpr int SingleMarkVersion = 1035;
constexpr int TimedMark = 1;

// the creature of the id, or null with the error logged as the caller's
CreaturePtr knownCreature(uint32 id, const char* caller)
{
    const CreaturePtr creature = g_map.getCreatureById(id);
    if (!creature) g_logger.logWithTraceback(Fw::LogError, "could not get creature", caller);
    return creature;
}

// the byte after the id, handed to the setter of the creature when the map knows it
void setOnKnown(const InputMessagePtr& msg, void (Creature::*set)(uint8), const char* caller)
{
    const uint32 id = msg->getU32();
    const uint8 value = msg->getU8();
    if (const CreaturePtr creature = knownCreature(id, caller)) (creature.get()->*set)(value);
}

} // namespace

void ProtocolGame::parseCreatureVocationEmblem(const InputMessagePtr& msg)
{
    setOnKnown(msg, &Creature::setVocationEmblem, __PRETTY_FUNCTION__);
}

void ProtocolGame::parseCreatureMark(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const int color = msg->getU8();
    if (const CreaturePtr creature = knownCreature(id, __PRETTY_FUNCTION__)) creature->addTimedSquare(color);
}

void ProtocolGame::parseTrappers(const InputMessagePtr& msg)
{
    const int count = msg->getU8();
    if (count > MaxTrappers) g_logger.logWithTraceback(Fw::LogError, "too many trappers", __PRETTY_FUNCTION__);
    // the client shows no trappers: an unknown one is told, a known one left as it is
    for (int i = 0; i < count; ++i)
        knownCreature(msg->getU32(), __PRETTY_FUNCTION__);
}

void ProtocolGame::parseCreatureHealth(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const uint8 percent = msg->getU8();
    // the server tells of creatures as they leave sight: an unknown one is no error
    if (const CreaturePtr creature = g_map.getCreatureById(id)) creature->setHealthPercent(percent);
}

void ProtocolGame::parseCreatureLight(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    Light light;
    light.intensity = msg->getU8();
    light.color = msg->getU8();
    if (const CreaturePtr creature = knownCreature(id, __PRETTY_FUNCTION__)) creature->setLight(light);
}

void ProtocolGame::parseCreatureOutfit(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const Outfit outfit = getOutfit(msg);
    if (const CreaturePtr creature = knownCreature(id, __PRETTY_FUNCTION__)) creature->setOutfit(outfit);
}

void ProtocolGame::parseCreatureSpeed(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const uint16 speed = msg->getU16();
    if (const CreaturePtr creature = g_map.getCreatureById(id)) creature->setSpeed(speed);
}

void ProtocolGame::parseCreatureSkulls(const InputMessagePtr& msg)
{
    setOnKnown(msg, &Creature::setSkull, __PRETTY_FUNCTION__);
}

void ProtocolGame::parseCreatureShields(const InputMessagePtr& msg)
{
    setOnKnown(msg, &Creature::setShield, __PRETTY_FUNCTION__);
}

void ProtocolGame::parseCreatureUnpass(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const bool unpassable = msg->getU8() != 0;
    if (const CreaturePtr creature = knownCreature(id, __PRETTY_FUNCTION__)) creature->setPassable(!unpassable);
}

void ProtocolGame::parseCreaturesMark(const InputMessagePtr& msg)
{
    const int count = g_versions.getClientVersion() >= SingleMarkVersion ? 1 : msg->getU8();
    for (int i = 0; i < count; ++i) {
        const uint32 id = msg->getU32();
        const int type = msg->getU8();
        const int color = msg->getU8();
        const CreaturePtr creature = knownCreature(id, __PRETTY_FUNCTION__);
        if (!creature) continue;
        if (type == TimedMark) {
            creature->addTimedSquare(color);
        } else {
            setStaticMark(creature, color);
        }
    }
}

void ProtocolGame::parsePlayerHelpers(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const int helpers = msg->getU16();
    if (g_map.getCreatureById(id)) {
        g_game.processPlayerHelpers(helpers);
    } else {
        g_logger.logWithTraceback(Fw::LogError, stdext::format("could not get creature with id %d", int(id)),
                                  __PRETTY_FUNCTION__);
    }
}

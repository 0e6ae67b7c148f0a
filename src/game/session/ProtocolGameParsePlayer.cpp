/*
 * Reads what the server says about the player: inventory, stats, skills, states, cooldowns, fight
 * modes, walking and the outfit window. Which fields a message has and how wide they are depends
 * on the version features, so each read must stay in its place and behind its own test, or the
 * fields after it come out wrong. Values go on to the local player, to g_game or to the scripts.
 * Parsers that set several values on the player finish reading first and ask for the player
 * afterwards, so nothing is set while reads are outstanding.
 */
#include "game/session/ProtocolGame.h"

#include "foundation/stdext/exception.h"
#include "game/assets/GameVersions.h"
#include "game/session/Game.h"
#include "game/world/Item.h"
#include "game/world/LocalPlayer.h"
#include "script/LuaInterface.h"

#include <array>
#include <string>
#include <vector>

namespace
{

// A message about the player before the session has one cannot be applied; it ends the message.
const LocalPlayerPtr& localPlayer()
{
    // The result is never null, so the parsers use it without a test of their own.
    const LocalPlayerPtr& player = g_game.getLocalPlayer();
    if (!player) throw stdext::exception("no local player");
    return player;
}

bool feature(Qrv::GameFeature feature)
{
    return g_versions.getFeature(feature);
}

// the width of a value that grew with the versions
double readWide(const InputMessagePtr& msg, bool wide)
{
    // A double holds every 32-bit value exactly, so nothing is lost in the conversion.
    return wide ? msg->getU32() : msg->getU16();
}

} // namespace

void ProtocolGame::parseAddInventoryItem(const InputMessagePtr& msg)
{
    const int slot = msg->getU8();
    const ItemPtr item = getItem(msg, 0);
    g_game.processInventoryChange(slot, item);
}

void ProtocolGame::parseRemoveInventoryItem(const InputMessagePtr& msg)
{
    const int slot = msg->getU8();
    // A null item is how an emptied slot is told to the game.
    g_game.processInventoryChange(slot, nullptr);
}

void ProtocolGame::parsePlayerInfo(const InputMessagePtr& msg)
{
    const bool premium = msg->getU8() != 0;
    const int vocation = msg->getU8();
    // the server's own value, not shown
    if (feature(Qrv::GamePlayerInfoValue)) msg->getU32();
    const int count = msg->getU16();
    // grown as read: the count cannot make the list larger than the message
    std::vector<int> spells;
    // The count takes two bytes but each spell just one, so the ids run from 0 to 255.
    for (int i = 0; i < count; ++i)
        spells.push_back(msg->getU8());
    const LocalPlayerPtr& player = localPlayer();
    player->setPremium(premium);
    player->setVocation(vocation);
    player->setSpells(spells);
}

void ProtocolGame::parsePlayerStats(const InputMessagePtr& msg)
{
    // One feature decides the width of four values: health, mana and the maximum of each.
    const bool widePoints = feature(Qrv::GameHealthManaU32);
    const double health = readWide(msg, widePoints);
    const double maxHealth = readWide(msg, widePoints);
    // Sent in hundredths: 40050 becomes 400.5.
    const double freeCapacity = readWide(msg, feature(Qrv::GameFreeCapacityU32)) / 100.0;
    const double totalCapacity = feature(Qrv::GameTotalCapacity) ? msg->getU32() / 100.0 : 0;
    // Whole numbers stay exact in a double up to 2^53, about 9 * 10^15; larger ones are rounded.
    const double experience = feature(Qrv::GameExperienceU64) ? double(msg->getU64()) : msg->getU32();
    const double level = msg->getU16();
    const double levelPercent = msg->getU8();
    const double mana = readWide(msg, widePoints);
    const double maxMana = readWide(msg, widePoints);
    const double magicLevel = msg->getU8();
    // Without the feature no byte is read and the base equals the current level, so the two show
    // no difference.
    const double baseMagicLevel = feature(Qrv::GameBaseSkills) ? msg->getU8() : magicLevel;
    const double magicLevelPercent = msg->getU8();
    const double soul = msg->getU8();
    // From here to training, a field the version does not send is set to 0.
    const double stamina = feature(Qrv::GameStamina) ? msg->getU16() : 0;
    const double baseSpeed = feature(Qrv::GameBaseSkills) ? msg->getU16() : 0;
    const double regeneration = feature(Qrv::GameRegenerationTime) ? msg->getU16() : 0;
    const double training = feature(Qrv::GameOfflineTrainingTime) ? msg->getU16() : 0;

    const LocalPlayerPtr& player = localPlayer();
    player->setHealth(health, maxHealth);
    player->setFreeCapacity(freeCapacity);
    player->setTotalCapacity(totalCapacity);
    player->setExperience(experience);
    player->setLevel(level, levelPercent);
    player->setMana(mana, maxMana);
    player->setMagicLevel(magicLevel, magicLevelPercent);
    player->setBaseMagicLevel(baseMagicLevel);
    player->setStamina(stamina);
    player->setSoul(soul);
    player->setBaseSpeed(baseSpeed);
    player->setRegenerationTime(regeneration);
    player->setOfflineTrainingTime(training);
}

void ProtocolGame::parsePlayerSkills(const InputMessagePtr& msg)
{
    struct Skill {
        int level, baseLevel, percent;
    };
    // LastSkill is itself a valid index, hence the + 1 here and the <= in the loop below.
    std::array<Skill, Qrv::LastSkill + 1> skills{};
    for (Skill& skill : skills) {
        skill.level = feature(Qrv::GameSkillsU16) ? msg->getU16() : msg->getU8();
        // Kept when no base level is sent. The base has a width feature of its own, so a skill
        // takes from 2 bytes, a narrow level and the percent, up to 5, two wide levels and the
        // percent.
        skill.baseLevel = skill.level;
        if (feature(Qrv::GameBaseSkills))
            skill.baseLevel = feature(Qrv::GameBaseSkillsU16) ? msg->getU16() : msg->getU8();
        skill.percent = msg->getU8();
    }
    const LocalPlayerPtr& player = localPlayer();
    for (int i = 0; i <= Qrv::LastSkill; ++i) {
        player->setSkill(Qrv::Skill(i), skills[i].level, skills[i].percent);
        player->setBaseSkill(Qrv::Skill(i), skills[i].baseLevel);
    }
}

void ProtocolGame::parsePlayerState(const InputMessagePtr& msg)
{
    const int states = feature(Qrv::GamePlayerStatesU16) ? msg->getU16() : msg->getU8();
    localPlayer()->setStates(states);
}

void ProtocolGame::parsePlayerCancelAttack(const InputMessagePtr& msg)
{
    // without numbered requests any cancel is the latest one's
    const uint32 sequence = feature(Qrv::GameAttackSequence) ? msg->getU32() : 0;
    g_game.processAttackCancel(sequence);
}

void ProtocolGame::parseSpellCooldown(const InputMessagePtr& msg)
{
    const int spellId = msg->getU8();
    const uint32 time = msg->getU32();
    // Nothing is kept here: the id and time go straight to the scripts, which have to do the
    // counting down.
    g_lua.callGlobalField("g_game", "onSpellCooldown", spellId, time);
}

void ProtocolGame::parseSpellGroupCooldown(const InputMessagePtr& msg)
{
    const int groupId = msg->getU8();
    const uint32 time = msg->getU32();
    g_lua.callGlobalField("g_game", "onSpellGroupCooldown", groupId, time);
}

void ProtocolGame::parseMultiUseCooldown(const InputMessagePtr& msg)
{
    const uint32 time = msg->getU32();
    g_lua.callGlobalField("g_game", "onMultiUseCooldown", time);
}

void ProtocolGame::parsePlayerModes(const InputMessagePtr& msg)
{
    const int fightMode = msg->getU8();
    const int chaseMode = msg->getU8();
    const bool safeFight = msg->getU8() != 0;
    // Without the feature no byte is consumed and 0 is passed on.
    const int pvpMode = feature(Qrv::GamePvpMode) ? msg->getU8() : 0;
    g_game.processPlayerModes(fightMode, chaseMode, safeFight, pvpMode);
}

void ProtocolGame::parseCancelWalk(const InputMessagePtr& msg)
{
    g_game.processWalkCancel(getDirection(msg));
}

void ProtocolGame::parseWalkWait(const InputMessagePtr& msg)
{
    // Two bytes limit a single lock to 65535.
    const int millis = msg->getU16();
    localPlayer()->lockWalk(millis);
}

void ProtocolGame::parseOpenOutfitWindow(const InputMessagePtr& msg)
{
    const Outfit current = getOutfit(msg);
    std::vector<Game::OutfitOffer> outfits;
    if (feature(Qrv::GameOutfitList)) {
        const int count = msg->getU8();
        for (int i = 0; i < count; ++i) {
            // Each field is read in its own statement because C++ leaves the evaluation order of
            // function arguments open; read inside the call, the name could be taken before the
            // type.
            const int lookType = msg->getU16();
            std::string name = msg->getString();
            const int addons = msg->getU8();
            outfits.emplace_back(lookType, std::move(name), addons);
        }
    } else {
        const bool wide = feature(Qrv::GameLookTypeU16);
        const int first = wide ? msg->getU16() : msg->getU8();
        const int last = wide ? msg->getU16() : msg->getU8();
        // Both ends count: 128 to 134 gives seven offers, with empty names and no addons, and a
        // first above last gives none. The counter is an int, so the loop still ends when last is
        // 65535.
        for (int lookType = first; lookType <= last; ++lookType)
            outfits.emplace_back(lookType, std::string(), 0);
    }
    std::vector<Game::IdName> mounts;
    if (feature(Qrv::GameMounts)) {
        const int count = msg->getU8();
        for (int i = 0; i < count; ++i) {
            // Taken ahead of the call so that the id is read before the name.
            const int id = msg->getU16();
            mounts.emplace_back(id, msg->getString());
        }
    }
    // mounts is empty when the version has no mounts, so the window needs no separate flag for it.
    g_game.processOpenOutfitWindow(current, outfits, mounts);
}

/*
 * Stores the local player's stats, skills and inventory, and drives the player's steps and
 * automatic walks. The stat setters store a changed value first and then call a Lua field with new
 * and old values, so a handler that reads the player back finds the new state. A manual step can
 * be shown before the server answers: preWalk starts it, then walk confirms or replaces it, or
 * cancelWalk takes it back. An automatic walk goes from autoWalk through an asynchronous path
 * search to onAutoWalkPath, which sends one leg of steps; onPositionChange asks for the next leg
 * when that one ends short of the destination. The flags and the walk timer are shared by all of
 * this, so their order of change matters.
 */
#include "game/world/LocalPlayer.h"

#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Logger.h"
#include "game/world/GameLink.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "script/LuaInterface.h"

#include <algorithm>
#include <cstdlib>

namespace
{

constexpr int TilePixels = 32;

bool isSkill(Qrv::Skill skill)
{
    return skill >= 0 && skill <= Qrv::LastSkill;
}

// Empties the member as well as cancelling, and the scheduled callbacks empty theirs when they
// run, so a non-null event means a call is still outstanding.
void cancel(ScheduledEventPtr& event)
{
    if (event) event->cancel();
    event = nullptr;
}

} // namespace

void LocalPlayer::changeValue(double& field, double value, const LuaFieldName& event)
{
    if (field == value) return;
    const double old = field;
    field = value;
    callLuaField(event, value, old);
}

// One event covers both values and fires when either differs: going from level 8 at 10% to level 8
// at 20% passes 8, 20, 8, 10. The result tells the caller whether anything changed.
bool LocalPlayer::changePair(double& first, double& second, double value, double secondValue, const LuaFieldName& event)
{
    if (first == value && second == secondValue) return false;
    const double old = first, oldSecond = second;
    first = value;
    second = secondValue;
    callLuaField(event, value, secondValue, old, oldSecond);
    return true;
}

void LocalPlayer::setHealth(double health, double maxHealth)
{
    // A repeat of the same zero health and maximum is no change, so it does not renew the walk
    // lock.
    if (changePair(m_health, m_maxHealth, health, maxHealth, "onHealthChange") && health == 0) {
        // the dead take no step
        if (m_preWalking) stopWalk();
        lockWalk();
    }
}

void LocalPlayer::setMana(double mana, double maxMana)
{
    changePair(m_mana, m_maxMana, mana, maxMana, "onManaChange");
}

void LocalPlayer::setLevel(double level, double percent)
{
    changePair(m_level, m_levelPercent, level, percent, "onLevelChange");
}

void LocalPlayer::setMagicLevel(double level, double percent)
{
    changePair(m_magicLevel, m_magicLevelPercent, level, percent, "onMagicLevelChange");
}

void LocalPlayer::setBaseMagicLevel(double level)
{
    changeValue(m_baseMagicLevel, level, "onBaseMagicLevelChange");
}

void LocalPlayer::setFreeCapacity(double value)
{
    changeValue(m_freeCapacity, value, "onFreeCapacityChange");
}

void LocalPlayer::setTotalCapacity(double value)
{
    changeValue(m_totalCapacity, value, "onTotalCapacityChange");
}

void LocalPlayer::setExperience(double value)
{
    changeValue(m_experience, value, "onExperienceChange");
}

void LocalPlayer::setSoul(double value)
{
    changeValue(m_soul, value, "onSoulChange");
}

void LocalPlayer::setStamina(double value)
{
    changeValue(m_stamina, value, "onStaminaChange");
}

void LocalPlayer::setBaseSpeed(double value)
{
    changeValue(m_baseSpeed, value, "onBaseSpeedChange");
}

void LocalPlayer::setRegenerationTime(double value)
{
    changeValue(m_regenerationTime, value, "onRegenerationChange");
}

void LocalPlayer::setOfflineTrainingTime(double value)
{
    changeValue(m_offlineTrainingTime, value, "onOfflineTrainingChange");
}

void LocalPlayer::setStates(int states)
{
    if (m_states == states) return;
    const int old = m_states;
    m_states = states;
    callLuaField("onStatesChange", states, old);
}

void LocalPlayer::setVocation(int vocation)
{
    if (m_vocation == vocation) return;
    const int old = m_vocation;
    m_vocation = vocation;
    callLuaField("onVocationChange", vocation, old);
}

void LocalPlayer::setPremium(bool premium)
{
    if (m_premium == premium) return;
    m_premium = premium;
    callLuaField("onPremiumChange", premium);
}

void LocalPlayer::setSkill(Qrv::Skill skill, int level, int percent)
{
    // The skill indexes fixed arrays, so a bad one is logged and dropped here, while the getters
    // answer -1 for it without logging.
    if (!isSkill(skill)) {
        g_logger.logWithTraceback(Fw::LogError, "invalid skill", __PRETTY_FUNCTION__);
        return;
    }
    const int oldLevel = m_skillLevel[skill], oldPercent = m_skillLevelPercent[skill];
    if (oldLevel == level && oldPercent == percent) return;
    m_skillLevel[skill] = level;
    m_skillLevelPercent[skill] = percent;
    callLuaField("onSkillChange", int(skill), level, percent, oldLevel, oldPercent);
}

void LocalPlayer::setBaseSkill(Qrv::Skill skill, int level)
{
    if (!isSkill(skill)) {
        g_logger.logWithTraceback(Fw::LogError, "invalid skill", __PRETTY_FUNCTION__);
        return;
    }
    const int old = m_skillBaseLevel[skill];
    if (old == level) return;
    m_skillBaseLevel[skill] = level;
    callLuaField("onBaseSkillChange", int(skill), level, old);
}

void LocalPlayer::setInventoryItem(Qrv::InventorySlot slot, const ItemPtr& item)
{
    if (slot < 0 || slot > Qrv::LastInventorySlot) {
        g_logger.logWithTraceback(Fw::LogError, "invalid slot", __PRETTY_FUNCTION__);
        return;
    }
    if (m_inventory[slot] == item) return;
    const ItemPtr old = m_inventory[slot];
    m_inventory[slot] = item;
    callLuaField("onInventoryChange", int(slot), item, old);
}

void LocalPlayer::setSpells(const std::vector<int>& spells)
{
    if (m_spells == spells) return;
    const std::vector<int> old = m_spells;
    m_spells = spells;
    callLuaField("onSpellsChange", spells, old);
}

int LocalPlayer::getSkillLevel(Qrv::Skill skill) const
{
    return isSkill(skill) ? m_skillLevel[skill] : -1;
}

int LocalPlayer::getSkillBaseLevel(Qrv::Skill skill) const
{
    return isSkill(skill) ? m_skillBaseLevel[skill] : -1;
}

int LocalPlayer::getSkillLevelPercent(Qrv::Skill skill) const
{
    return isSkill(skill) ? m_skillLevelPercent[skill] : -1;
}

ItemPtr LocalPlayer::getInventoryItem(Qrv::InventorySlot slot) const
{
    if (slot < 0 || slot > Qrv::LastInventorySlot) return nullptr;
    return m_inventory[slot];
}

void LocalPlayer::lockWalk(int millis)
{
    // The later expiry wins, so a short lock cannot cut a longer one: with 800 ms left, a new lock
    // of 300 ms changes nothing.
    m_walkLockExpiry = std::max(m_walkLockExpiry, g_clock.millis() + millis);
}

bool LocalPlayer::isWalkLocked() const
{
    return m_walkLockExpiry != 0 && g_clock.millis() < m_walkLockExpiry;
}

void LocalPlayer::preWalk(Qrv::Direction direction)
{
    const Position destination = m_position.translatedToDirection(direction);
    // While a shown step still waits for its answer, a further one is only noted and does not move
    // the player; canWalk reads that note.
    if (m_preWalking && !m_lastPreWalkDone) {
        m_secondPreWalk = true;
        return;
    }
    m_preWalking = true;
    // The pending end of server walking is dropped, so the flag stays set through this step if it
    // was set; terminateWalk schedules the end anew.
    cancel(m_serverWalkEndEvent);
    m_lastPreWalkDone = false;
    m_lastPreWalkDestination = destination;
    // The base method is called directly because the override would take this call for the
    // server's answer to the step just marked.
    Creature::walk(m_position, destination);
}

// The direction plays no part. A manual step needs the last one's duration to have passed, and an
// unanswered shown step blocks until PreWalkTimeoutMs beyond its duration. A step still in
// progress after that lets a new one through only if it has timed out and no second step was noted
// meanwhile.
bool LocalPlayer::canWalk(Qrv::Direction)
{
    if (isWalkLocked() || getSpeed() == 0) return false;
    const int duration = getStepDuration();
    const int64 elapsed = m_walkTimer.ticksElapsed();
    if (elapsed < duration && !isAutoWalking()) return false;
    const bool timedOut = m_walking && m_preWalking && elapsed >= int64(duration) + PreWalkTimeoutMs;
    if (m_preWalking && !m_lastPreWalkDone && !timedOut) return false;
    if (!m_walking || isAutoWalking()) return true;
    return timedOut && !m_secondPreWalk;
}

// The server refused a step: the one on screen is taken back and walking is locked for
// CancelLockMs. An automatic walk keeps its destination and is tried again after AutoWalkRetryMs.
void LocalPlayer::cancelWalk(Qrv::Direction direction)
{
    if (m_walking && m_preWalking) stopWalk();
    m_lastPreWalkDone = true;
    lockWalk(CancelLockMs);
    if (isAutoWalking()) {
        GameLink::installed().stop();
        // An earlier retry is replaced, so several refusals in a row lead to one new attempt.
        cancel(m_autoWalkRetryEvent);
        m_autoWalkRetryEvent = g_dispatcher.scheduleEvent(
            [self = self_static_cast<LocalPlayer>()] {
                self->m_autoWalkRetryEvent = nullptr;
                if (self->m_autoWalkDestination.isValid()) self->autoWalk(self->m_autoWalkDestination);
            },
            AutoWalkRetryMs);
    }
    if (direction != Qrv::InvalidDirection) setDirection(direction);
    callLuaField("onCancelWalk", int(direction));
}

void LocalPlayer::walk(const Position& oldPos, const Position& newPos)
{
    if (m_preWalking) {
        // Cleared before updateWalk below, which otherwise would still add the old tile's offset
        // and could not end the step.
        m_preWalking = false;
        m_secondPreWalk = false;
        m_lastPreWalkDone = true;
        // the server confirms the step already on screen
        if (newPos == m_lastPreWalkDestination)
            updateWalk();
        else
            Creature::walk(oldPos, newPos);
        return;
    }
    m_serverWalking = true;
    // Another server step before the delayed end keeps the server walking flag set without a gap.
    cancel(m_serverWalkEndEvent);
    Creature::walk(oldPos, newPos);
}

void LocalPlayer::stopWalk()
{
    Creature::stopWalk();
    m_lastPreWalkDone = true;
    m_lastPreWalkDestination = Position();
}

void LocalPlayer::updateWalkOffset(int walkedPixels)
{
    Creature::updateWalkOffset(walkedPixels);
    if (!m_preWalking) return;
    // still on the old tile: the offset leads away from it
    const Position& from = getLastStepFromPosition();
    const Position& to = getLastStepToPosition();
    // For a step east this adds 32 to x, so a base offset of -24 becomes 8 pixels away from the
    // old tile.
    m_walkOffset += Point((to.x - from.x) * TilePixels, (to.y - from.y) * TilePixels);
}

void LocalPlayer::updateWalk()
{
    const int duration = m_updateStepDuration = getStepDuration();
    const int64 elapsed = m_walkTimer.ticksElapsed();
    // a step too short to divide is done at once
    int pixels = TilePixels;
    // With a duration of 200 ms a pixel takes 6.25 ms, so 50 ms give 8 pixels; the cap holds a
    // late step at 32.
    if (duration > 0) pixels = int(std::min<double>(double(elapsed) / (double(duration) / TilePixels), TilePixels));
    updateWalkAnimation(pixels);
    updateWalkOffset(pixels);
    updateWalkingTile();
    // A shown step the server has not answered is not ended here, but stays at its full 32 pixels
    // until walk or a stop settles it.
    if (m_walking && !m_preWalking && elapsed >= duration) terminateWalk();
}

void LocalPlayer::terminateWalk()
{
    Creature::terminateWalk();
    m_preWalking = false;
    m_secondPreWalk = false;
    // The flag outlives the step by ServerWalkEndMs, which bridges the pause between two server
    // steps.
    if (!m_serverWalking) return;
    cancel(m_serverWalkEndEvent);
    m_serverWalkEndEvent = g_dispatcher.scheduleEvent(
        [self = self_static_cast<LocalPlayer>()] {
            self->m_serverWalkEndEvent = nullptr;
            self->m_serverWalking = false;
        },
        ServerWalkEndMs);
}

void LocalPlayer::onPositionChange(const Position& newPos, const Position& oldPos)
{
    Creature::onPositionChange(newPos, oldPos);
    // Arrival is tested first, since the last leg ends on the destination too and must not start
    // another search.
    if (newPos == m_autoWalkDestination)
        stopAutoWalk();
    else if (isAutoWalking() && newPos == m_lastAutoWalkPosition)
        autoWalk(m_autoWalkDestination);
}

bool LocalPlayer::hasSight(const Position& pos)
{
    const AwareRange& range = g_map.getAwareRange();
    // Both sides are measured with the left and top reach, and the limit itself is out: with a
    // reach of 8, a distance of 7 is seen and 8 is not. The widening to 64 bits keeps the
    // subtraction from overflowing.
    return std::abs(int64(m_position.x) - pos.x) < range.left && std::abs(int64(m_position.y) - pos.y) < range.top &&
           m_position.z == pos.z;
}

void LocalPlayer::cancelPendingPath()
{
    // The running request holds its own share of the flag, so it reads false there even after the
    // member is let go.
    if (m_pendingPath) *m_pendingPath = false;
    m_pendingPath = nullptr;
}

// False means only that no game action can be performed now, and then nothing is changed. True
// does not promise a path, as the search answers later through onAutoWalkPath.
bool LocalPlayer::autoWalk(const Position& destination)
{
    if (!GameLink::installed().canPerformGameAction()) return false;
    cancelPendingPath();
    if (destination == m_position) {
        stopAutoWalk();
        return true;
    }
    // A new destination is searched strictly first; the next leg or a retry to the same one starts
    // in the mode that last gave a path.
    bool strict = true;
    if (destination == m_autoWalkDestination)
        strict = m_autoWalkStrict;
    else
        m_autoWalkStrict = false;
    m_autoWalkDestination = destination;
    m_pendingPath = std::make_shared<bool>(true);
    requestAutoWalkPath(destination, strict, m_pendingPath);
    return true;
}

void LocalPlayer::requestAutoWalkPath(const Position& destination, bool strict, const PathFlag& flag)
{
    const Position start = m_position;
    // The strict search passes no flags, the other allows null tiles. The callback holds the
    // player, keeping it alive until the answer comes.
    g_map.findPathAsync(
        start, destination, AutoWalkComplexity, strict ? 0 : Qrv::PathFindAllowNullTiles,
        [self = self_static_cast<LocalPlayer>(), start, destination, strict,
         flag](const std::vector<Qrv::Direction>& directions, Qrv::PathFindResult result) {
            self->onAutoWalkPath(start, destination, strict, flag, directions, result);
        },
        [flag] { return *flag; });
}

void LocalPlayer::onAutoWalkPath(const Position& start, const Position& destination, bool strict, const PathFlag& flag,
                                 const std::vector<Qrv::Direction>& directions, Qrv::PathFindResult result)
{
    // The directions count from the tile where the search began, so a player who has moved since
    // needs a new search in the same mode.
    if (m_position != start) {
        requestAutoWalkPath(destination, strict, flag);
        return;
    }
    if (result != Qrv::PathFindResultOk) {
        // A failed strict search is repeated once with null tiles allowed; only when that fails
        // too is Lua told and the walk given up.
        if (strict) {
            requestAutoWalkPath(destination, false, flag);
            return;
        }
        callLuaField("onAutoWalkFail", int(result));
        stopAutoWalk();
        return;
    }
    std::vector<Qrv::Direction> kept;
    Position running = start;
    for (const Qrv::Direction direction : directions) {
        if (kept.size() >= MaxAutoWalkSteps) break;
        const Position next = running.translatedToDirection(direction);
        // A path that may cross null tiles is followed only as far as the player sees; the rest is
        // searched again from the end of this leg.
        if (!strict && !hasSight(next)) break;
        running = next;
        kept.push_back(direction);
    }
    if (kept.empty()) {
        stopAutoWalk();
        return;
    }
    m_autoWalkStrict = strict;
    // The tile where the shortened leg ends, which onPositionChange waits for before it asks for
    // the next one.
    m_lastAutoWalkPosition = running;
    GameLink::installed().autoWalk(kept);
}

// Clears the client's own state only; telling the server to stop is left to the caller, as
// cancelWalk does.
void LocalPlayer::stopAutoWalk()
{
    cancelPendingPath();
    m_autoWalkDestination = Position();
    m_lastAutoWalkPosition = Position();
    m_autoWalkStrict = false;
    cancel(m_autoWalkRetryEvent);
}

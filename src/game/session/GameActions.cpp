/*
 * Turns requests to walk, use, attack, talk or change fight modes into messages sent through
 * m_protocolGame, and keeps the client's own state in step with them. A request usually passes
 * canPerformGameAction() first, and g_game events tell the scripts about it. A step is either
 * predicted with preWalk() or sent blind with the walk locked, and forceWalk() sends it. Attack
 * and follow exclude each other and share m_seq, by which processAttackCancel() tells a late
 * cancel from a current one. The helper calls check their input, then run the ordinary methods
 * with m_botProtection lowered.
 */
#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "game/session/Game.h"
#include "game/session/ProtocolGame.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "game/world/Tile.h"
#include "script/LuaInterface.h"

#include <algorithm>
#include <array>

namespace
{

// where a thing that is not on the map is used from
const Position InventoryPosition(0xFFFF, 0, 0);

// the server's id for any creature being moved
constexpr int MovedCreatureId = 99;
// from here a creature is looked at by its id
constexpr int FirstVersionLookingAtCreatures = 961;
// up to here attack and follow requests are numbered one after another, later by the creature
constexpr int LastVersionCountingRequests = 962;
// the chase mode in which the player follows what it attacks
constexpr int ChaseOpponent = 1;
// a square with this many elevated things lifts a step a floor up or down
constexpr int StepElevation = 3;
// a dash step waits at least this long
constexpr int MinDashInterval = 30;
// a dash step starts on screen only this long after the last step ended
constexpr int DashPreWalkRestMs = 100;

// what the advertisement is said as, where, and how often
constexpr int AutoTradeMode = 7;
constexpr int AutoTradeChannel = 5;
// In milliseconds: a send at clock 500000 blocks autoTradeSend() until the clock reads 620000,
// which passes again.
constexpr int64 AutoTradeInterval = 120000;
constexpr std::size_t MaxAutoTradeLength = 255;
constexpr Qrv::MessageMode SayMode = Qrv::MessageMode(1);

constexpr std::size_t MaxSpellLength = 60;
// the spells aimed at the player name its square and id behind their words
const std::string SelfLeech = "earth leech self";
const std::string Leech = "earth leech";
const std::string WaterHeal = "water heal";

// helperUsePotion() lets only these item ids through and silently ignores others.
constexpr std::array<int, 11> HelperPotions = {236, 237, 238, 239, 266, 268, 7643, 12563, 12564, 12565, 17375};
constexpr int HelperAttackRange = 7;

// Accepts 1 to 60 characters out of a to z, space and hyphen. Digits, commas and quotes fail, so
// the words cannot bring a target part of their own; helperCastSpell() appends that after this
// check.
bool isSpellWords(const std::string& words)
{
    if (words.empty() || words.size() > MaxSpellLength) return false;
    return std::all_of(words.begin(), words.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || c == ' ' || c == '-'; });
}

// No range check happens here, because moveToParentContainer() passes 254, which is no map floor.
// Callers that look up a tile test isFloor() first.
Position onFloor(const Position& pos, int z)
{
    return Position(pos.x, pos.y, int16(z));
}

// A greater z lies deeper. Below floor 15 would be 16 and above floor 0 would be -1; both are
// refused before the map is asked.
bool isFloor(int z)
{
    return z >= 0 && z <= 15;
}

// Dereferences thing unchecked, so callers test it for null first. use() and useWith() take this
// fallback, while open() sends the item's own position as it is.
Position positionOrInventory(const ThingPtr& thing)
{
    const Position pos = thing->getPosition();
    return pos.isValid() ? pos : InventoryPosition;
}

} // namespace

// Puts the earlier value back instead of a fixed true, so a call nested in another leaves
// protection lowered until the outer one ends. The call runs at once, so its lambda may capture by
// reference, and a return inside the lambda still reaches the restore.
template <typename Call> void Game::withoutBotProtection(const Call& call)
{
    const bool protection = m_botProtection;
    m_botProtection = false;
    call();
    m_botProtection = protection;
}

// Returns true only when a step was sent. False covers a refused action, a stop sent in place of a
// step, a step put off for a retry and a blocked square. Following ends even when no step comes of
// the call.
bool Game::walk(Qrv::Direction direction)
{
    if (!canPerformGameAction()) return false;
    if (isFollowing()) cancelFollow();

    // a walk the server or the client leads is stopped, not stepped out of
    if (m_localPlayer->isAutoWalking() || m_localPlayer->isServerWalking()) {
        m_protocolGame->sendStop();
        if (m_localPlayer->isAutoWalking()) m_localPlayer->stopAutoWalk();
        return false;
    }

    if (!m_localPlayer->canWalk(direction)) {
        // a key held in the direction walked repeats by itself; another one is taken up later
        if (direction != m_lastWalkDir) scheduleWalkRetry(direction);
        return false;
    }

    const Position destination = m_localPlayer->getPosition().translatedToDirection(direction);
    const TilePtr tile = g_map.getTile(destination);
    if (tile && tile->isWalkable()) {
        m_localPlayer->preWalk(direction);
    } else if (maySendBlindStep(destination, tile)) {
        // There is no walkable tile to predict the step onto, so the walk is locked for a while
        // and the server decides where the player ends up.
        m_localPlayer->lockWalk(LocalPlayer::CancelLockMs);
    } else {
        return false;
    }

    m_localPlayer->stopAutoWalk();
    // The mode change has to go out ahead of the step, or the server would still be chasing the
    // target when the step arrives.
    stopChasing();
    g_lua.callGlobalField("g_game", "onWalk", direction, false);
    forceWalk(direction);
    // Read by the next walk(): while the player cannot step yet, this same direction schedules no
    // retry, but a different one does.
    m_lastWalkDir = direction;
    return true;
}

// Waits out the rest of the current step: with a duration of 500 and 420 elapsed the retry comes
// after 80 ms, and with 650 elapsed the negative rest becomes 1. The retry goes through walk(), so
// all its checks are made again at that time.
void Game::scheduleWalkRetry(Qrv::Direction direction)
{
    const int64 rest =
        m_localPlayer->getStepDuration(false, Qrv::InvalidDirection) - m_localPlayer->getWalkTicksElapsed();
    const int delay = int(std::max<int64>(rest, 1));
    // Only one retry is pending at a time, so the direction asked for last wins.
    if (m_walkEvent) m_walkEvent->cancel();
    m_walkEvent = g_dispatcher.scheduleEvent([this, direction] { walk(direction); }, delay);
}

// Unlike walk(), this goes on to step after stopping an auto walk, and it sends steps while the
// last one is still under way instead of asking canWalk(). A step that comes too early is dropped,
// not scheduled.
bool Game::dashWalk(Qrv::Direction direction)
{
    if (!canPerformGameAction()) return false;
    if (isFollowing()) cancelFollow();
    if (m_localPlayer->isAutoWalking()) {
        m_protocolGame->sendStop();
        m_localPlayer->stopAutoWalk();
    }

    // A step duration of 200 with a ping of 150 allows the next step after 50 ms; with a ping of
    // 190 the difference is 10 and the minimum of 30 holds. A standing player is not limited here.
    if (m_localPlayer->isWalking()) {
        // the answer to the last step is on its way for the ping's time already
        const int limit = std::max(m_localPlayer->getStepDuration(false, direction) - int32(m_ping), MinDashInterval);
        if (m_dashTimer.ticksElapsed() < limit) return false;
    }

    const Position destination = m_localPlayer->getPosition().translatedToDirection(direction);
    const TilePtr tile = g_map.getTile(destination);
    if (tile && tile->isWalkable()) {
        // With a step duration of 200 the prediction needs 300 ms since the last step. Before that
        // the step is still sent, only without being shown ahead of the answer.
        const int64 rested = m_localPlayer->getStepDuration(false, Qrv::InvalidDirection) + DashPreWalkRestMs;
        if (!m_localPlayer->isWalking() && m_localPlayer->getWalkTicksElapsed() >= rested)
            m_localPlayer->preWalk(direction);
    } else if (maySendBlindStep(destination, tile)) {
        m_localPlayer->lockWalk(LocalPlayer::CancelLockMs);
    } else {
        return false;
    }

    stopChasing();
    g_lua.callGlobalField("g_game", "onWalk", direction, true);
    forceWalk(direction);
    m_dashTimer.restart();
    m_lastWalkDir = direction;
    return true;
}

// Tells whether a step onto a square the client does not hold walkable is still worth sending,
// because it may change floor or because the square is unknown. Either reason is enough.
bool Game::maySendBlindStep(const Position& destination, const TilePtr& tile) const
{
    const int below = destination.z + 1;
    // Stepping down: from floor 7, a stack of height 3 on floor 8 under the destination can catch
    // the player.
    if (isFloor(below)) {
        const TilePtr& under = g_map.getTile(onFloor(destination, below));
        if (under && under->hasElevation(StepElevation)) return true;
    }
    // Stepping up needs both the stack under the player's own feet and a walkable tile one floor
    // above the destination.
    const int above = destination.z - 1;
    const TilePtr& own = g_map.getTile(m_localPlayer->getPosition());
    if (own && own->hasElevation(StepElevation) && isFloor(above)) {
        const TilePtr& over = g_map.getTile(onFloor(destination, above));
        if (over && over->isWalkable()) return true;
    }
    return !tile || tile->isEmpty();
}

// Keeps the attack itself and only switches the chase off, so that the player's own steps are not
// overruled. Without a running attack the chosen chase mode is left alone.
void Game::stopChasing()
{
    if (!isAttacking() || m_chaseMode != ChaseOpponent) return;
    m_chaseMode = 0;
    m_protocolGame->sendChangeFightModes(m_fightMode, m_chaseMode, m_safeFight, m_pvpMode);
    g_lua.callGlobalField("g_game", "onChaseModeChange", m_chaseMode);
}

void Game::forceWalk(Qrv::Direction direction)
{
    if (!canPerformGameAction()) return;
    // The direction is used as the index, so the entries must stay in the numeric order of
    // Qrv::Direction. InvalidDirection sets the size and thus lies just outside the table.
    static constexpr std::array<void (ProtocolGame::*)(), Qrv::InvalidDirection> Steps = {
        &ProtocolGame::sendWalkNorth,     &ProtocolGame::sendWalkEast,      &ProtocolGame::sendWalkSouth,
        &ProtocolGame::sendWalkWest,      &ProtocolGame::sendWalkNorthEast, &ProtocolGame::sendWalkSouthEast,
        &ProtocolGame::sendWalkSouthWest, &ProtocolGame::sendWalkNorthWest};
    const auto index = static_cast<std::size_t>(direction);
    if (index < Steps.size()) (m_protocolGame.get()->*Steps[index])();
    g_lua.callGlobalField("g_game", "onForceWalk", direction);
}

// A path that is too long or empty is turned down before following is cancelled, so it changes
// nothing. The emptiness check must also come before front() is read.
void Game::autoWalk(const std::vector<Qrv::Direction>& directions)
{
    if (!canPerformGameAction()) return;
    if (directions.size() > LocalPlayer::MaxAutoWalkSteps) {
        g_logger.error(stdext::format("Auto walk path too great, the maximum number of directions is %d",
                                      int(LocalPlayer::MaxAutoWalkSteps)));
        return;
    }
    if (directions.empty()) return;
    if (isFollowing()) cancelFollow();

    const Qrv::Direction first = directions.front();
    if (!m_localPlayer->canWalk(first)) return;

    std::vector<Qrv::Direction> path = directions;
    const TilePtr tile = g_map.getTile(m_localPlayer->getPosition().translatedToDirection(first));
    if (tile && tile->isWalkable() && !m_localPlayer->isServerWalking()) {
        m_localPlayer->preWalk(first);
        if (g_versions.getFeature(Qrv::GameAutoWalkFirstStep)) {
            // the first step goes alone, so the server starts it at once
            forceWalk(first);
            // The step already sent must leave the path, or it would be walked twice: north,
            // north, east goes out as one north, then north, east.
            path.erase(path.begin());
        }
    }

    stopChasing();
    g_lua.callGlobalField("g_game", "onAutoWalk", path);
    m_protocolGame->sendAutoWalk(path);
}

void Game::stop()
{
    if (!canPerformGameAction()) return;
    if (isFollowing()) cancelFollow();
    m_protocolGame->sendStop();
}

void Game::look(const ThingPtr& thing)
{
    if (!canPerformGameAction() || !thing) return;
    if (thing->isCreature() && g_versions.getProtocolVersion() >= FirstVersionLookingAtCreatures) {
        m_protocolGame->sendLookCreature(thing->getId());
    } else {
        m_protocolGame->sendLook(thing->getPosition(), int(thing->getId()), thing->getStackPos());
    }
}

// A count below 1 is sent as 1, and a move onto the thing's own position sends nothing.
void Game::move(const ThingPtr& thing, const Position& toPos, int count)
{
    if (!canPerformGameAction() || !thing) return;
    const Position fromPos = thing->getPosition();
    if (fromPos == toPos) return;
    const int id = thing->isCreature() ? MovedCreatureId : int(thing->getId());
    m_protocolGame->sendMove(fromPos, id, thing->getStackPos(), toPos, std::max(count, 1));
}

// Keeps x and y and replaces only the floor, so (x, y, 3) becomes (x, y, 254). Here a count of 0
// is refused, whereas move() would raise it to 1.
void Game::moveToParentContainer(const ThingPtr& thing, int count)
{
    if (!canPerformGameAction() || !thing || count <= 0) return;
    // the server reads this floor as the parent of the container the thing is in
    constexpr int ParentFloor = 254;
    const Position pos = thing->getPosition();
    move(thing, onFloor(pos, ParentFloor), count);
}

void Game::use(const ThingPtr& thing)
{
    if (!canPerformGameAction() || !thing) return;
    m_protocolGame->sendUseItem(positionOrInventory(thing), int(thing->getId()), thing->getStackPos(),
                                firstFreeContainerId());
}

// Returns the container id asked for, before the server has answered, or -1 when nothing was sent.
// Passing previousContainer reuses its id, so processOpenContainer() replaces that container
// instead of adding another.
int Game::open(const ItemPtr& item, const ContainerPtr& previousContainer)
{
    if (!canPerformGameAction() || !item) return -1;
    const int index = previousContainer ? previousContainer->getId() : firstFreeContainerId();
    m_protocolGame->sendUseItem(item->getPosition(), int(item->getId()), item->getStackPos(), index);
    return index;
}

// An id is free when it has no entry or a null one, as processCloseContainer() leaves behind. With
// 0 open, 1 closed and 2 open the result is 1; with no containers it is 0.
int Game::firstFreeContainerId() const
{
    int id = 0;
    for (auto it = m_containers.find(id); it != m_containers.end() && it->second; it = m_containers.find(id))
        ++id;
    return id;
}

void Game::useWith(const ItemPtr& item, const ThingPtr& toThing)
{
    if (!canPerformGameAction() || !item || !toThing) return;
    m_protocolGame->sendUseItemWith(positionOrInventory(item), int(item->getId()), item->getStackPos(),
                                    toThing->getPosition(), int(toThing->getId()), toThing->getStackPos());
}

void Game::useInventoryItem(int itemId)
{
    if (!canPerformGameAction() || !g_things.isValidDatId(uint16(itemId), ThingCategoryItem)) return;
    m_protocolGame->sendUseItem(InventoryPosition, itemId, 0, 0);
}

// A creature is named by its id alone, so the request does not depend on the square it stands on;
// other things need position, id and stack position.
void Game::useInventoryItemWith(int itemId, const ThingPtr& toThing)
{
    if (!canPerformGameAction() || !toThing) return;
    if (toThing->isCreature()) {
        m_protocolGame->sendUseOnCreature(InventoryPosition, itemId, 0, toThing->getId());
    } else {
        m_protocolGame->sendUseItemWith(InventoryPosition, itemId, 0, toThing->getPosition(), int(toThing->getId()),
                                        toThing->getStackPos());
    }
}

// Returns the first match in the map's order, or null. Closed containers keep a null entry, hence
// the skip.
ItemPtr Game::findItemInContainers(uint32 itemId, int subType)
{
    for (const auto& [id, container] : m_containers) {
        if (!container) continue;
        if (const ItemPtr item = container->findItemById(itemId, subType)) return item;
    }
    return nullptr;
}

// Takes the pointer by value because a repeated target is turned into null, which means cancel:
// the message then carries id 0. Changing from one target to another sends only the new one.
void Game::attack(CreaturePtr creature)
{
    if (!canPerformGameAction() || creature == m_localPlayer) return;
    // asked again, the attack ends
    if (creature == m_attackingCreature) creature = nullptr;
    if (creature && isFollowing()) cancelFollow();
    setAttackingCreature(creature);
    if (creature && m_chaseMode == ChaseOpponent) m_localPlayer->stopAutoWalk();
    // Must run before the send, since the message carries the new m_seq.
    advanceSequence(creature);
    m_protocolGame->sendAttack(creature ? creature->getId() : 0, uint32(m_seq));
}

// Mirrors attack(), but stops the auto walk even on a cancel. Each of the two ends the other only
// for a non-null creature, so the null passed by cancelAttack() or cancelFollow() cannot send them
// back and forth.
void Game::follow(CreaturePtr creature)
{
    if (!canPerformGameAction() || creature == m_localPlayer) return;
    if (creature == m_followingCreature) creature = nullptr;
    if (creature && isAttacking()) cancelAttack();
    setFollowingCreature(creature);
    m_localPlayer->stopAutoWalk();
    advanceSequence(creature);
    m_protocolGame->sendFollow(creature ? creature->getId() : 0, uint32(m_seq));
}

void Game::cancelAttack()
{
    attack(nullptr);
}

void Game::cancelFollow()
{
    follow(nullptr);
}

// Up to version 962 a cancel uses up a number as well. Later versions take the creature's id, and
// a cancel leaves the last id in place.
void Game::advanceSequence(const CreaturePtr& creature)
{
    if (g_versions.getProtocolVersion() <= LastVersionCountingRequests) {
        ++m_seq;
    } else if (creature) {
        m_seq = int(creature->getId());
    }
}

void Game::setAttackingCreature(const CreaturePtr& creature)
{
    if (creature == m_attackingCreature) return;
    // The member is changed before the event, so a script asking for the target from its handler
    // finds the new one.
    const CreaturePtr old = std::exchange(m_attackingCreature, creature);
    g_lua.callGlobalField("g_game", "onAttackingCreatureChange", creature, old);
}

void Game::setFollowingCreature(const CreaturePtr& creature)
{
    // told even when it stays, so a script's window always hears the request
    const CreaturePtr old = std::exchange(m_followingCreature, creature);
    g_lua.callGlobalField("g_game", "onFollowingCreatureChange", creature, old);
}

// Clears both through the setters instead of attack() and follow(), so the server gets one message
// for both and m_seq stays as it is.
void Game::cancelAttackAndFollow()
{
    if (!canPerformGameAction()) return;
    if (isFollowing()) setFollowingCreature(nullptr);
    if (isAttacking()) setAttackingCreature(nullptr);
    m_localPlayer->stopAutoWalk();
    m_protocolGame->sendCancelAttackAndFollow();
    g_lua.callGlobalField("g_game", "onCancelAttackAndFollow");
}

// The pointer may outlive the creature's removal, so a removed target counts as no attack although
// m_attackingCreature is still set.
bool Game::isAttacking() const
{
    return m_attackingCreature && !m_attackingCreature->isRemoved();
}

bool Game::isFollowing() const
{
    return m_followingCreature && !m_followingCreature->isRemoved();
}

// Null stands for an unknown id as well as a closed container; openContainerOrLog() looks into
// m_containers itself to tell them apart.
ContainerPtr Game::getContainer(int containerId) const
{
    const auto it = m_containers.find(containerId);
    return it != m_containers.end() ? it->second : nullptr;
}

// mode refers to one of the four members sent below, so it must be assigned before the message is
// built. An unchanged value sends nothing and raises no event.
template <typename Mode> void Game::changeMode(Mode& mode, Mode value, const std::string& event)
{
    if (!canPerformGameAction() || mode == value) return;
    mode = value;
    m_protocolGame->sendChangeFightModes(m_fightMode, m_chaseMode, m_safeFight, m_pvpMode);
    g_lua.callGlobalField("g_game", event, value);
}

void Game::setChaseMode(int mode)
{
    changeMode(m_chaseMode, mode, "onChaseModeChange");
}

void Game::setFightMode(int mode)
{
    changeMode(m_fightMode, mode, "onFightModeChange");
}

void Game::setPVPMode(int mode)
{
    if (!g_versions.getFeature(Qrv::GamePvpMode)) return;
    changeMode(m_pvpMode, mode, "onPVPModeChange");
}

void Game::setSafeFight(bool on)
{
    changeMode(m_safeFight, on, "onSafeFightChange");
}

void Game::talk(const std::string& message)
{
    if (!canPerformGameAction() || message.empty()) return;
    talkChannel(SayMode, 0, message);
}

void Game::talkChannel(Qrv::MessageMode mode, int channelId, const std::string& message)
{
    if (!canPerformGameAction() || message.empty()) return;
    m_protocolGame->sendTalk(mode, channelId, "", message);
    // written by hand into the trade channel, it counts as the advertisement too
    if (mode == AutoTradeMode && channelId == AutoTradeChannel)
        m_nextAutoTradeTime = g_clock.millis() + AutoTradeInterval;
}

void Game::talkPrivate(Qrv::MessageMode mode, const std::string& receiver, const std::string& message)
{
    if (!canPerformGameAction() || receiver.empty() || message.empty()) return;
    m_protocolGame->sendTalk(mode, 0, receiver, message);
}

// The next time is set only after a real send, so a refused attempt may be repeated at once. The
// action check sits inside the lambda to run while protection is lowered.
bool Game::autoTradeSend(const std::string& message)
{
    if (message.empty() || message.size() > MaxAutoTradeLength || g_clock.millis() < m_nextAutoTradeTime) return false;
    bool sent = false;
    withoutBotProtection([&] {
        if (!canPerformGameAction()) return;
        m_protocolGame->sendTalk(Qrv::MessageMode(AutoTradeMode), AutoTradeChannel, "", message);
        sent = true;
    });
    if (sent) m_nextAutoTradeTime = g_clock.millis() + AutoTradeInterval;
    return sent;
}

void Game::helperCastSpell(const std::string& words)
{
    if (!m_online || !isSpellWords(words)) return;
    withoutBotProtection([&] {
        // The word "self" only selects the target and is not spoken; the plain spell words go out
        // with the player's square and id.
        std::string text = words == SelfLeech ? Leech : words;
        if (words == SelfLeech || words == WaterHeal) {
            if (!m_localPlayer) return;
            const Position pos = m_localPlayer->getPosition();
            // A player with id 5 at (100, 200, 7) casting water heal says: water heal
            // "100,200,7,5".
            text += stdext::format(" \"%d,%d,%d,%u\"", pos.x, pos.y, int(pos.z), m_localPlayer->getId());
        }
        talk(text);
    });
}

void Game::helperUsePotion(int itemId)
{
    if (!m_online || !m_localPlayer) return;
    if (std::find(HelperPotions.begin(), HelperPotions.end(), itemId) == HelperPotions.end()) return;
    withoutBotProtection([&] { useInventoryItemWith(itemId, m_localPlayer); });
}

// Takes only living monsters on the player's floor, at most 7 squares away.
void Game::helperAttack(const CreaturePtr& creature)
{
    if (!m_online || !m_localPlayer || !creature || !creature->isMonster() || creature->getHealthPercent() == 0) return;
    const Position target = creature->getPosition();
    const Position own = m_localPlayer->getPosition();
    // The larger of the two offsets counts, so a diagonal costs no extra: 7 across and 3 down is
    // distance 7 and passes, 8 across and 0 down does not.
    const int distance = std::max(std::abs(target.x - own.x), std::abs(target.y - own.y));
    if (target.z != own.z || distance > HelperAttackRange) return;
    withoutBotProtection([&] { attack(creature); });
}

// A seq of 0 fits any request. Otherwise, if target A was asked with 6 and target B with 7, a late
// cancel for 6 is ignored and B stays attacked.
void Game::processAttackCancel(uint32 seq)
{
    // a cancel of an earlier request would end the one the player has made since
    if (isAttacking() && (seq == 0 || seq == uint32(m_seq))) cancelAttack();
}

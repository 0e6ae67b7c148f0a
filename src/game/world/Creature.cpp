/*
 * Holds the state of one creature and reports its changes to scripts; setters that raise an event
 * store the new value first. What few creatures need (motion, icons, effects) sits in blocks made
 * at the first write, and readers get shared defaults until then. Removal is deferred: onDisappear
 * only queues it, and an onAppear that comes before it runs cancels it and treats the pair as a
 * step or a jump. Effects are kept as start and end times compared with the clock, or as delayed
 * events that hold a reference to the creature.
 */
#include "game/world/Creature.h"

#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Logger.h"
#include "foundation/stdext/block_pool.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameValueCasts.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/BossList.h"
#include "game/world/OrbitPath.h"
#include "game/world/Tile.h"
#include "graphics/BitmapFont.h"
#include "graphics/FontManager.h"
#include "graphics/TextureManager.h"
#include "script/LuaInterface.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{

// The players whose names are drawn in colours of their own.
constexpr const char* TitleNames[] = {"Yrsa On Ilvra", "Tovo On Ilvra", "Mirel On Ilvra", "[Twitch]", "[Youtuber]"};
// Both names must also stand in TitleNames: a player not listed there gets a colour from the
// health table and never reaches the comparison with these two.
constexpr const char* Administrator = "Yrsa On Ilvra";
constexpr const char* Moderator = "Tovo On Ilvra";

constexpr Color Red(uint8(255), uint8(0), uint8(0));
constexpr Color Green(uint8(0), uint8(255), uint8(0));
constexpr Color Orange(uint8(255), uint8(127), uint8(0));

// a player's colour from the least health percent of its row on
struct HealthColor {
    int from;
    Color color;
};

// Ordered from the highest threshold down because the first match wins: 50 percent passes over 93
// and 71 and takes the row of 41. The last row starts at 0, so the search always finds one.
constexpr HealthColor HealthColors[] = {
    {93, Color(uint8(0), uint8(188), uint8(0))},   {71, Color(uint8(80), uint8(161), uint8(80))},
    {41, Color(uint8(161), uint8(161), uint8(0))}, {16, Orange},
    {4, Color(uint8(191), uint8(10), uint8(10))},  {0, Color(uint8(133), uint8(12), uint8(12))}};

constexpr int TimedSquareMillis = 1000;
constexpr int ShieldBlinkMillis = 500;
constexpr int OutfitColorStepMillis = 100;
constexpr int MaxArmorMillis = 15000;
constexpr int MaxPetPassiveMillis = 12000;
constexpr int MaxFireDischargeMillis = 1000;
constexpr int64 SpearHitMillis = 720;

// setAuraEffect accepts each of these ids only under the element flags that belong to it.
constexpr uint16 DoubleAuraEffect = 1046, FirstAuraEffect = 1044, SecondAuraEffect = 1045;

// A block of what few creatures use, or while there is none, the defaults; those are made at
// their first use, when the clock their timers read is there.
template <typename T> const T& blockOrDefault(const std::unique_ptr<T>& block)
{
    // One const object for each block type serves all creatures without a block, so readers need
    // no null test and allocate nothing.
    static const T none;
    return block ? *block : none;
}

template <typename T> T& madeBlock(std::unique_ptr<T>& block)
{
    if (!block) block = std::make_unique<T>();
    return *block;
}

bool isTitleName(const std::string& name)
{
    return std::find(std::begin(TitleNames), std::end(TitleNames), name) != std::end(TitleNames);
}

// a valid id of the category; ids of no 16-bit value are none
bool isValidId(int id, ThingCategory category)
{
    // The range is tested before the cast, which would otherwise turn 65537 into the id 1.
    return id > 0 && id <= 0xFFFF && g_things.isValidDatId(uint16(id), category);
}

// The font of names, which the work directory may lack: said once, not for every creature.
// Player, Npc and Monster are creatures of the same size; the local player is larger
using CreatureBlocks = stdext::block_pool<sizeof(Creature), 1024>;

const BitmapFontPtr& nameFont()
{
    // one text for every creature made
    static const std::string name = Creature::NameFont;
    // Looked up for each new creature, so a font loaded later serves the creatures made after it.
    if (const BitmapFontPtr* font = g_fonts.findFont(name)) return *font;
    static bool told = false;
    if (!told) g_logger.error(stdext::format("font '%s' not found", Creature::NameFont));
    told = true;
    return g_fonts.getDefaultFont();
}

} // namespace

Creature::Creature() : m_nameFont(nameFont()) {}

Creature::~Creature() = default;

void* Creature::operator new(std::size_t size)
{
    // Derived classes inherit this operator, so size is that of the class being made and may
    // exceed sizeof(Creature).
    return CreatureBlocks::allocate(size);
}

void Creature::operator delete(void* block, std::size_t size)
{
    // Must be the size that allocate was given. Deleting through a virtual destructor passes the
    // size of the object's real class, which keeps the two equal.
    CreatureBlocks::release(block, size);
}

CreaturePtr Creature::create()
{
    return CreaturePtr(new Creature);
}

const ThingTypePtr& Creature::lookType(bool logged) const
{
    const int id = m_outfit.getId();
    // An outfit without an id, or with one beyond 16 bits, gets the null type and is not cut down
    // to some other creature's id.
    if (id <= 0 || id > 0xFFFF) return g_things.getNullThingType();
    return logged ? g_things.getThingType(uint16(id), ThingCategoryCreature)
                  : g_things.rawGetThingType(uint16(id), ThingCategoryCreature);
}

const ThingTypePtr& Creature::getThingType()
{
    return lookType(true);
}

ThingType* Creature::getThingTypeRaw()
{
    return lookType(false).get();
}

Point Creature::displacementOf(const ThingType* type) const
{
    // An effect or an item shown in the creature's place has a fixed displacement; the type is
    // read only for the remaining categories.
    if (m_outfit.getCategory() == ThingCategoryEffect) return Point(8, 8);
    if (m_outfit.getCategory() == ThingCategoryItem) return Point(0, 0);
    return type->getDisplacement();
}

Point Creature::getDisplacement()
{
    return displacementOf(getThingTypeRaw());
}

ThingType* Creature::getStandingType()
{
    // a mounted creature stands where its mount does
    const int mount = m_outfit.getMount();
    if (mount > 0 && mount <= 0xFFFF) return g_things.rawGetThingType(uint16(mount), ThingCategoryCreature).get();
    return getThingTypeRaw();
}

int Creature::getDisplacementX()
{
    // Takes the mount into account, as does the Y variant, whereas getDisplacement uses the
    // creature's own look even when it is mounted.
    return displacementOf(getStandingType()).x;
}

int Creature::getDisplacementY()
{
    return displacementOf(getStandingType()).y;
}

void Creature::onPositionChange(const Position& newPos, const Position& oldPos)
{
    // Diagonal squares count as neighbours and a change of floor does not. The differences are
    // taken in 64 bits, so distant coordinates cannot overflow.
    const bool neighbours = newPos.isValid() && oldPos.isValid() && newPos.z == oldPos.z &&
                            std::abs(int64(newPos.x) - oldPos.x) <= 1 && std::abs(int64(newPos.y) - oldPos.y) <= 1;
    if (motion().gliding && neighbours) {
        // the glide goes on from where the creature was drawn
        CreatureMotion& made = madeMotion();
        // A move from x 100 to 101 starts 32 pixels to the left of the new square, plus what was
        // left of the running glide. getGlideOffset has to be asked before the new offset and
        // timer are set, so that it still answers for the old glide.
        made.glideStartOffset = Point((oldPos.x - newPos.x) * 32, (oldPos.y - newPos.y) * 32) + getGlideOffset();
        made.glideTimer.restart();
    } else if (m_motion) {
        // Without a motion block there is no offset to clear, so none is made for it.
        m_motion->glideStartOffset = Point(0, 0);
    }
    callLuaField("onPositionChange", newPos, oldPos);
}

void Creature::onAppear()
{
    // The removal queued by onDisappear has not run yet, so taking the creature off one square and
    // adding it to another counts as a move.
    if (m_disappearEvent) m_disappearEvent->cancel();
    m_disappearEvent = nullptr;
    // Here the queued removal did run and scripts have heard onDisappear, so only onAppear is due.
    if (m_removed) {
        stopWalk();
        m_removed = false;
        callLuaField("onAppear");
        return;
    }
    // Put back where it was: scripts hear nothing.
    if (m_position == m_oldPosition) return;
    const bool nextTile = m_position.z == m_oldPosition.z && std::abs(m_position.x - m_oldPosition.x) <= 1 &&
                          std::abs(m_position.y - m_oldPosition.y) <= 1;
    if (nextTile && m_allowAppearWalk) {
        // The permission is good for one step and must be given again for the next; without it
        // even a move to the next square is a jump.
        m_allowAppearWalk = false;
        walk(m_oldPosition, m_position);
        callLuaField("onWalk", m_oldPosition, m_position);
        return;
    }
    // moved without a step: gone from the old place, there at the new one
    stopWalk();
    callLuaField("onDisappear");
    callLuaField("onAppear");
}

void Creature::onDisappear()
{
    if (m_disappearEvent) m_disappearEvent->cancel();
    // onAppear compares this with the new position to tell a step from a jump.
    m_oldPosition = m_position;
    // Runs only if no onAppear cancels it first; the captured reference keeps the creature alive
    // until then.
    m_disappearEvent = g_dispatcher.addEvent([self = self_static_cast<Creature>()] {
        self->m_disappearEvent = nullptr;
        self->m_removed = true;
        self->stopWalk();
        // Raised before the position is cleared, so a handler can still ask where the creature
        // was.
        self->callLuaField("onDisappear");
        // the local player stays where the map is centred
        if (!self->isLocalPlayer()) self->m_position = Position();
        self->m_oldPosition = Position();
    });
}

void Creature::onDeath()
{
    callLuaField("onDeath");
}

void Creature::setName(const std::string& name)
{
    m_name = name;
    // Only marked here: nameText sets the text when it is next asked for, so several name changes
    // in between cost one layout.
    m_nameTextStale = true;
}

CachedText& Creature::nameText() const
{
    if (!m_nameCache) m_nameCache = std::make_unique<CachedText>(m_nameFont);
    if (m_nameTextStale) {
        m_nameCache->setText(m_name);
        m_nameTextStale = false;
    }
    return *m_nameCache;
}

void Creature::setOutfit(const Outfit& outfit)
{
    const Outfit old = m_outfit;
    if (outfit.getCategory() != ThingCategoryCreature) {
        // an item or an effect in the creature's place: its look and nothing else
        if (!isValidId(outfit.getAuxId(), outfit.getCategory())) return;
        // Only the category and the auxiliary id change; the rest of the stored outfit stays.
        m_outfit.setCategory(outfit.getCategory());
        m_outfit.setAuxId(outfit.getAuxId());
    } else {
        // An id of 0 is let through and gives a creature without a look. A positive id that is not
        // known leaves the old outfit in place and raises no event.
        if (outfit.getId() > 0 && !isValidId(outfit.getId(), ThingCategoryCreature)) return;
        m_outfit = outfit;
        // A bad mount costs only the mount: the rest of the new outfit has been stored and stays.
        if (outfit.getMount() != 0 && !isValidId(outfit.getMount(), ThingCategoryCreature)) {
            g_logger.logWithTraceback(Fw::LogError, stdext::format("invalid outfit mount %d", outfit.getMount()),
                                      __PRETTY_FUNCTION__);
            m_outfit.setMount(0);
        }
    }
    // The phase counted for the old look need not exist in the new one.
    m_walkAnimationPhase = 0;
    callLuaField("onOutfitChange", m_outfit, old);
}

void Creature::setSpeed(uint16 speed)
{
    const uint16 old = m_speed;
    m_speed = speed;
    // a legal state, but the arrow keys do nothing while it lasts: the user is told why
    if (speed == 0 && old != 0 && isLocalPlayer())
        g_logger.warning("the server set the player's speed to 0: it cannot walk until the speed changes");
    // the running step takes the new pace at once
    if (m_walking) nextWalkUpdate();
    callLuaField("onSpeedChange", int(speed), int(old));
}

void Creature::setSkull(uint8 skull)
{
    m_skull = skull;
    callLuaField("onSkullChange", int(skull));
}

void Creature::setShield(uint8 shield)
{
    m_shield = shield;
    callLuaField("onShieldChange", int(shield));
}

void Creature::setEmblem(uint8 emblem)
{
    m_emblem = emblem;
    callLuaField("onEmblemChange", int(emblem));
}

void Creature::setVocationEmblem(uint8 value)
{
    // The low seven bits are the emblem and the top bit is a flag of its own: 0x85 gives emblem 5
    // with the flag set. The event passes the emblem alone.
    m_vocationEmblem = value & 0x7F;
    m_vocationEmblemFlag = (value & 0x80) != 0;
    callLuaField("onVocationEmblemChange", int(m_vocationEmblem));
}

void Creature::setIcon(uint8 icon)
{
    m_icon = icon;
    callLuaField("onIconChange", int(icon));
}

Color Creature::informationColorOf(uint8 percent)
{
    if (isNpc()) return Color(uint8(255), uint8(102), uint8(0));
    if (isMonster()) return g_bosses.isBoss(m_name) ? Color(uint8(255), uint8(255), uint8(0)) : Red;
    if (isPlayer() && !isTitleName(m_name)) {
        // Players outside TitleNames always return from this loop, so the rules below serve the
        // listed players and creatures of no particular kind.
        for (const HealthColor& row : HealthColors)
            if (percent >= row.from) return row.color;
    }
    // Above 92 percent other rules hold than below. A name in part A that is neither of the two
    // constants is red at 93 percent and green at 92.
    if (percent > 92) {
        if (g_bosses.isInPart(m_name, BossList::PartA)) return Red;
        if (m_name == TitleNames[0] || m_name == TitleNames[1] || m_name == TitleNames[2])
            return Color(uint8(50), uint8(153), uint8(204));
        if (m_name == "[Twitch]") return Color(uint8(153), uint8(50), uint8(205));
        if (m_name == "[Youtuber]") return Red;
        return Green;
    }
    if (m_name == Administrator) return Red;
    if (m_name == Moderator) return Orange;
    return Green;
}

void Creature::setHealthPercent(uint8 percent)
{
    // Uses the name and kind of creature as they are now. setName does not work the colour out
    // again, so a new name shows in it only after the next health update.
    m_informationColor = informationColorOf(percent);
    m_healthPercent = percent;
    callLuaField("onHealthPercentChange", int(percent));
    // Follows the health event, so scripts hear the 0 before the death.
    if (percent == 0) onDeath();
}

void Creature::setSkullTexture(const std::string& file)
{
    ownIcons().skull = g_textures.getTexture(file);
}

void Creature::setShieldTexture(const std::string& file, bool blink)
{
    ownIcons().shield = g_textures.getTexture(file);
    m_showShieldTexture = true;
    // m_shieldBlink must still hold the old value here: a timer is started only when blinking goes
    // from off to on. A creature that already blinks keeps its rhythm.
    if (blink && !m_shieldBlink) scheduleShieldUpdate();
    m_shieldBlink = blink;
}

void Creature::setEmblemTexture(const std::string& file)
{
    ownIcons().emblem = g_textures.getTexture(file);
}

void Creature::setVocationEmblemTexture(const std::string& file)
{
    ownIcons().vocationEmblem = g_textures.getTexture(file);
}

void Creature::setIconTexture(const std::string& file)
{
    ownIcons().icon = g_textures.getTexture(file);
}

void Creature::scheduleShieldUpdate()
{
    // one blink at a time, however often blinking is switched on and off
    CreatureIcons& own = ownIcons();
    if (own.shieldEvent) own.shieldEvent->cancel();
    own.shieldEvent =
        g_dispatcher.scheduleEvent([self = self_static_cast<Creature>()] { self->updateShield(); }, ShieldBlinkMillis);
}

void Creature::updateShield()
{
    // When blinking has been switched off since the last turn, the toggle is overruled below, so
    // the shield ends up shown and not stuck in its hidden half.
    m_showShieldTexture = !m_showShieldTexture;
    if (m_shield != 0 && m_shieldBlink)
        scheduleShieldUpdate();
    else if (!m_shieldBlink)
        m_showShieldTexture = true;
}

void Creature::addTimedSquare(int colorIndex)
{
    m_showTimedSquare = true;
    m_timedSquareColor = Color::fromPaletteIndex(colorIndex);
    g_dispatcher.scheduleEvent([self = self_static_cast<Creature>()] { self->m_showTimedSquare = false; },
                               TimedSquareMillis);
}

void Creature::showStaticSquare(const Color& color)
{
    m_showStaticSquare = true;
    m_staticSquareColor = color;
}

void Creature::setOutfitColor(const Color& color, int duration)
{
    // A fade still running would go on writing m_outfitColor, so it is cancelled before either a
    // direct change or a new fade.
    if (m_effectState && m_effectState->outfitColorEvent) {
        m_effectState->outfitColorEvent->cancel();
        m_effectState->outfitColorEvent = nullptr;
    }
    if (duration <= 0) {
        m_outfitColor = color;
        return;
    }
    // The change for one millisecond: a channel going from 0 to 1 in 500 ms moves by 0.002. The
    // early return above keeps the duration from being 0.
    const Color step = (color + m_outfitColor * -1.0f) * (1.0f / float(duration));
    startedEffectState().outfitColorTimer.restart();
    updateOutfitColor(m_outfitColor, color, step, duration);
}

void Creature::updateOutfitColor(const Color& from, const Color& target, const Color& step, int duration)
{
    CreatureEffectState& state = startedEffectState();
    const int64 elapsed = state.outfitColorTimer.ticksElapsed();
    // Sets the target itself, so the end colour carries no rounding from the steps.
    if (elapsed >= duration) {
        m_outfitColor = target;
        state.outfitColorEvent = nullptr;
        return;
    }
    // Worked out from the elapsed time and not added up event by event, so a late event does not
    // stretch the fade.
    m_outfitColor = from + step * float(elapsed);
    state.outfitColorEvent =
        g_dispatcher.scheduleEvent([self = self_static_cast<Creature>(), from, target, step,
                                    duration] { self->updateOutfitColor(from, target, step, duration); },
                                   OutfitColorStepMillis);
}

void Creature::setForgeOrbit(int count)
{
    m_forgeOrbit = std::clamp(count, 0, int(MaxForgeOrbit));
}

void Creature::setAuraFlags(uint8 flags)
{
    // Exclusive or leaves just the bits that differ. The name tag and the aura effect are dropped
    // only when their own flags changed, so repeating the same flags disturbs nothing.
    const uint8 changed = flags ^ m_auraFlags;
    if ((changed & AuraNameTag) && m_icons) m_icons->nameTag = nullptr;
    if (changed & (AuraElementFirst | AuraElementSecond)) m_auraEffect = 0;
    m_auraFlags = flags;
}

void Creature::setAura(bool on)
{
    // Touches the one bit directly; nothing that setAuraFlags drops depends on it.
    m_auraFlags = on ? (m_auraFlags | AuraVocation) : (m_auraFlags & ~AuraVocation);
}

void Creature::setAuraEffect(uint16 id)
{
    const int elements = m_auraFlags & (AuraElementFirst | AuraElementSecond);
    // Both flags go with 1046, the first alone with 1044 and the second alone with 1045. Other
    // pairings are ignored and leave the current effect and its timer running.
    const bool taken = (elements == (AuraElementFirst | AuraElementSecond) && id == DoubleAuraEffect) ||
                       (elements == AuraElementFirst && id == FirstAuraEffect) ||
                       (elements == AuraElementSecond && id == SecondAuraEffect);
    if (!taken) return;
    m_auraEffect = id;
    m_auraTimer.restart();
}

void Creature::startRockOrbit(int level, uint16 duration, bool restart, const Position& target)
{
    const int64 now = g_clock.millis();
    RockOrbit& orbit = startedEffectState().rockOrbit;
    // An orbit still running keeps its start time, so a new level or end does not make the rocks
    // jump; a finished one begins afresh.
    if (restart || !orbit.started || now >= orbit.end) {
        orbit.started = true;
        orbit.start = now;
    }
    orbit.level = level;
    orbit.end = now + duration;
    // A launch needs a target with positive coordinates on the creature's own floor.
    if (target.x > 0 && target.y > 0 && target.z == m_position.z) {
        orbit.launched = true;
        orbit.launchTime = now;
        orbit.launchLevel = std::min(level, 2);
        orbit.origin = m_position;
        orbit.target = target;
        // Records where on the orbit the launch begins. For an orbit started by this same call the
        // time passed is 0.
        orbit.originOffset = orbitpath::getOrbitOffset(now - orbit.start, orbit.launchLevel);
    } else if (restart || duration == 0) {
        // Without a target, a launch already made goes on unless the caller restarts the orbit or
        // ends it with a duration of 0.
        orbit.launched = false;
    }
}

void Creature::setArmor(int mode, int duration)
{
    // Unknown modes and durations that are not positive all mean off.
    if ((mode != 1 && mode != 2) || duration <= 0) mode = 0;
    const int64 now = g_clock.millis();
    CreatureEffectState& state = startedEffectState();
    // Renewing the same mode while it runs keeps its start time; another mode or an expired one
    // starts anew. This reads the old mode and end, so it must come before they are overwritten.
    if (mode != state.armorMode || (state.armorMode != 0 && now >= state.armorEnd)) state.armorStart = now;
    state.armorMode = mode;
    // Capped from now on: a duration of 20000 ends after 15000 ms.
    state.armorEnd = mode == 0 ? 0 : now + std::min(duration, MaxArmorMillis);
}

// Expiry happens on reading: no event is scheduled, and the first call at or after the end time
// sets the mode back to 0.
int Creature::getArmorMode()
{
    // a mode other than 0 was set in a block of its own
    if (m_effectState && m_effectState->armorMode != 0 && g_clock.millis() >= m_effectState->armorEnd)
        m_effectState->armorMode = 0;
    return effectState().armorMode;
}

void Creature::setPetPassive(int mode, int duration)
{
    if ((mode != 2 && mode != 3) || duration <= 0) mode = 0;
    const int64 now = g_clock.millis();
    CreatureEffectState& state = startedEffectState();
    state.petPassiveMode = mode;
    state.petPassiveStart = now;
    // Each call begins a new period, unlike setArmor. With mode 0 the end equals the start, so the
    // period is over at once.
    state.petPassiveEnd = mode == 0 ? now : now + std::min(duration, MaxPetPassiveMillis);
}

void Creature::startFireDischarge(int duration)
{
    CreatureEffectState& state = startedEffectState();
    state.fireDischargeStart = g_clock.millis();
    state.fireDischargeDuration = std::clamp(duration, 0, MaxFireDischargeMillis);
}

void Creature::markSpearHit()
{
    startedEffectState().spearHitTime = g_clock.millis();
}

bool Creature::hasRecentSpearHit() const
{
    const int64 hit = effectState().spearHitTime;
    // A negative time counts as no hit. A hit is recent at 719 ms and no longer at 720.
    return hit >= 0 && g_clock.millis() - hit < SpearHitMillis;
}

const CreatureEffectState& Creature::effectState() const
{
    return blockOrDefault(m_effectState);
}

CreatureEffectState& Creature::startedEffectState()
{
    return madeBlock(m_effectState);
}

const CreatureMotion& Creature::motion() const
{
    return blockOrDefault(m_motion);
}

CreatureMotion& Creature::madeMotion()
{
    return madeBlock(m_motion);
}

const CreatureIcons& Creature::icons() const
{
    return blockOrDefault(m_icons);
}

CreatureIcons& Creature::ownIcons()
{
    return madeBlock(m_icons);
}

bool Creature::isInvisible() const
{
    // Only the effect category with the auxiliary id 13 counts; a creature shown as another effect
    // is not invisible.
    return m_outfit.getCategory() == ThingCategoryEffect && m_outfit.getAuxId() == 13;
}

bool Creature::isTargetMarker()
{
    // Recognised by its name together with the invisible look, so a visible creature of that name
    // is no marker.
    return !isPlayer() && m_name == "Target" && isInvisible();
}

bool Creature::canBeSeen()
{
    // Players and target markers count as seen even with the invisible look; other creatures do
    // not.
    return !isInvisible() || isPlayer() || isTargetMarker();
}

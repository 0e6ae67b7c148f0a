/*
 * Flies a projectile from one tile to another. setPath places it, works out duration and pixel
 * distance and schedules land, which makes the spear's impact and takes the missile off the map.
 * Between the two, draw derives place and phase from the timer alone, so frames may come at any
 * rate. The id has to be set before setPath, which picks a spear's target by it.
 */
#include "game/world/Missile.h"

#include "foundation/EventDispatcher.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/Creature.h"
#include "game/world/Effect.h"
#include "game/world/GameLink.h"
#include "game/world/Map.h"
#include "game/world/Tile.h"

#include <cmath>

namespace
{

// the missiles whose phases follow the flight or a clock of their own
constexpr int ThreeStageId = 75, PhaseMs = 55;

// Column and row in a 3 x 3 grid with north at the top: north-east is 2, 0, and no direction takes
// the middle.
Point patternOf(Qrv::Direction direction)
{
    switch (direction) {
    case Qrv::North:
        return Point(1, 0);
    case Qrv::East:
        return Point(2, 1);
    case Qrv::South:
        return Point(1, 2);
    case Qrv::West:
        return Point(0, 1);
    case Qrv::NorthEast:
        return Point(2, 0);
    case Qrv::SouthEast:
        return Point(2, 2);
    case Qrv::SouthWest:
        return Point(0, 2);
    case Qrv::NorthWest:
        return Point(0, 0);
    default:
        return Point(1, 1);
    }
}

} // namespace

MissilePtr Missile::create()
{
    return MissilePtr(new Missile);
}

void Missile::setId(uint32 id)
{
    // The size is checked before the id is narrowed to 16 bits. Draws skip id 0.
    m_id = id < g_things.getThingTypes(ThingCategoryMissile).size() ? uint16(id) : 0;
}

const ThingTypePtr& Missile::getThingType()
{
    return g_things.getThingType(m_id, ThingCategoryMissile);
}

ThingType* Missile::getThingTypeRaw()
{
    return g_things.rawGetThingType(m_id, ThingCategoryMissile).get();
}

void Missile::setPath(const Position& source, const Position& destination)
{
    m_direction = Position::getDirectionFromPositions(source, destination);
    setPosition(source);
    // flights span up to 65535 tiles either way: the squares overflow 32 bits
    const int64 dx = int64(destination.x) - source.x, dy = int64(destination.y) - source.y;
    // Three tiles east and four south are five tiles long: 750 ms, with a delta of 96, 128 pixels.
    m_duration = std::sqrt(float(dx * dx + dy * dy)) * TileFlightMs;
    m_delta = Point(int(dx * 32.0), int(dy * 32.0));
    m_animationTimer.restart();

    CreaturePtr target;
    // The target is chosen at launch, so a creature that walks away during the flight is still the
    // one marked.
    if (m_id == SpearId)
        if (const TilePtr& tile = g_map.getTile(destination))
            for (const CreaturePtr& creature : tile->getCreatures())
                if (!creature->isRemoved() && creature->getPosition() == destination) {
                    target = creature;
                    break;
                }
    const MissilePtr self = self_static_cast<Missile>();
    const bool spear = m_id == SpearId || m_id == SpearVolleyId;
    // The event holds the missile and its target, so both live until the landing even if the map
    // lets them go.
    g_dispatcher.scheduleEvent([self, target, destination, spear] { land(self, target, destination, spear); },
                               int(m_duration));
}

void Missile::land(const MissilePtr& missile, const CreaturePtr& target, const Position& destination, bool spear)
{
    if (spear && GameLink::installed().isOnline()) {
        // The lookup by id makes sure the map still knows this very creature. With no such target
        // the impact goes on the tile instead, except that 73 leaves a tile with a creature alone.
        if (target && !target->isRemoved() && g_map.getCreatureById(target->getId()) == target)
            target->markSpearHit();
        else if (const TilePtr tile = g_map.getTile(destination);
                 tile && (missile->getId() != SpearVolleyId || !tile->hasCreature())) {
            const EffectPtr impact = Effect::create();
            impact->setSpearImpact();
            g_map.addThing(impact, destination, -1);
        }
    }
    // Runs for missiles that are no spears and when offline too, or they would stay on the map.
    g_map.removeThing(missile);
}

int Missile::phaseAt(float fraction, int64 elapsed)
{
    const int phases = getAnimationPhases();
    // Follows the flight, not the clock: of 750 ms, phase 2 lasts to 165 ms, phase 0 to about 487,
    // then phase 1.
    if (m_id == ThreeStageId && phases == 3) return fraction < 0.22f ? 2 : fraction < 0.65f ? 0 : 1;
    // 55 ms a phase, repeating: with four phases, 300 ms gives 5 % 4 = 1. The max keeps the
    // divisor from being 0.
    if (m_id == 72 || m_id == 74 || m_id == 76) return int(elapsed / PhaseMs % std::max(phases, 1));
    return 0;
}

void Missile::draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView)
{
    if (m_id == 0 || !animate) return;
    ThingType* type = getThingTypeRaw();
    const Point pattern = patternOf(m_direction);
    const int64 elapsed = m_animationTimer.ticksElapsed();
    // a flight onto its own tile has no length: it is over
    const float fraction = m_duration > 0 ? float(elapsed) / m_duration : 1.0f;
    Point shift;
    // Half of what the appearance exceeds one tile by: 16 pixels for a width of two, none for one.
    if (m_id >= SpearId && m_id <= 74) shift = Point((type->getWidth() - 1) * 16, (type->getHeight() - 1) * 16);
    // Halfway through a delta of 96 the missile is 48 pixels along, before scaling.
    const Point point = dest + Point(int(scaleFactor * (shift.x + int(fraction * m_delta.x))),
                                     int(scaleFactor * (shift.y + int(fraction * m_delta.y))));
    type->draw(point, scaleFactor, 0, pattern.x, pattern.y, 0, phaseAt(fraction, elapsed), lightView);
}

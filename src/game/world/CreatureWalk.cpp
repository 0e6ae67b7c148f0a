/*
 * Slides a creature from its old tile to its new one and lifts it for jumps and suspensions. walk
 * records the step, then nextWalkUpdate reschedules itself; on each round updateWalk derives the
 * pixels, feet, offset and walking tile from m_walkTimer, until terminateWalk clears them.
 * Vertical motion runs beside this: startVertical fills the CreatureMotion and updateJump
 * reschedules itself until the duration is over. The scheduled events hold the creature by a
 * counted pointer, so it stays alive while they wait.
 */
#include "foundation/EventDispatcher.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/Creature.h"
#include "game/world/Effect.h"
#include "game/world/GameLink.h"
#include "game/world/Map.h"
#include "game/world/OrbitPath.h"
#include "game/world/Tile.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

constexpr int TilePixels = 32;
constexpr int DefaultServerBeat = 50;
constexpr int MaxFootFinishMillis = 200;
constexpr int MaxJumpUpdateMillis = 16;
constexpr int WaterLeaveMillis = 450;

// Relies on the enum keeping the four diagonals together, from NorthEast to NorthWest.
bool isDiagonal(Qrv::Direction direction)
{
    return direction >= Qrv::NorthEast && direction <= Qrv::NorthWest;
}
bool goesNorth(Qrv::Direction d)
{
    return d == Qrv::North || d == Qrv::NorthEast || d == Qrv::NorthWest;
}
bool goesSouth(Qrv::Direction d)
{
    return d == Qrv::South || d == Qrv::SouthEast || d == Qrv::SouthWest;
}
bool goesEast(Qrv::Direction d)
{
    return d == Qrv::East || d == Qrv::NorthEast || d == Qrv::SouthEast;
}
bool goesWest(Qrv::Direction d)
{
    return d == Qrv::West || d == Qrv::NorthWest || d == Qrv::SouthWest;
}

// the trail a frosted player leaves where a step began
uint16 frostTrailEffect(Qrv::Direction direction)
{
    if (direction == Qrv::East) return 1058;
    if (direction == Qrv::West) return 1060;
    // Southern diagonals share the south trail; north, its diagonals and anything else take the
    // last one.
    if (goesSouth(direction)) return 1059;
    return 1057;
}

// The server's formula divides the ground's pace; a formula that gives no finite positive
// divisor leaves the pace as it is.
int64 formulaDivisor(int speed, double a, double b, double c)
{
    // Written as a negated comparison so that a NaN constant ends here too.
    if (!(double(speed) > -b)) return 1;
    // getStepDuration passes the doubled speed, so speed / 2 is the creature's own again. With a =
    // 100, b = 0, c = 0 and a speed of 400, the result is 100 * ln(200), rounded to 530.
    const double argument = double(speed / 2) + b;
    if (!(argument > 0)) return 1;
    const double f = std::floor(a * std::log(argument) + c + 0.5);
    if (!std::isfinite(f) || f < 1) return 1;
    return f >= double(INT_MAX) ? INT_MAX : int64(f);
}

} // namespace

// Milliseconds for one step: the ground's pace divided by the speed, cut to whole server beats, at
// least one beat, doubled for a diagonal. Ground 150 and speed 220 without the formula give 681,
// with a beat of 50 then 650, and 1300 diagonally. A speed of 0 gives 0, which updateWalk takes as
// a finished step.
int Creature::getStepDuration(bool ignoreDiagonal, Qrv::Direction direction)
{
    int speed = m_speed;
    if (speed <= 0) return 0;
    const bool formula = g_versions.getFeature(Qrv::GameSpeedFormula);
    if (formula) speed *= 2;

    Position destination =
        direction == Qrv::InvalidDirection ? m_lastStepTo : m_position.translatedToDirection(direction);
    if (!destination.isValid()) destination = m_position;
    const int64 interval = groundFactorAt(destination) * 1000;

    int64 duration;
    // A constant of -1 means that no formula was set; the pace is then divided by the speed.
    if (formula && m_speedA != -1 && m_speedB != -1 && m_speedC != -1)
        duration = interval / formulaDivisor(speed, m_speedA, m_speedB, m_speedC);
    else
        duration = interval / speed;

    int beat = GameLink::installed().getServerBeat();
    if (beat < 1) beat = DefaultServerBeat;
    if (g_versions.getClientVersion() >= 900) duration = duration / beat * beat;
    duration = std::max<int64>(duration, beat);
    if (!ignoreDiagonal && isDiagonal(m_lastStepDirection)) duration *= 2;
    return int(std::min<int64>(duration, INT_MAX));
}

// Remembers the last answer, since the duration is asked for at every walk update. The answer
// holds while the destination and both revisions stay the same, so changes to the map or the types
// must raise their revision. A missing tile counts as 1, a ground speed of 0 as 150.
int64 Creature::groundFactorAt(const Position& destination)
{
    GroundLookup& last = m_groundLookup;
    if (last.mapRevision == g_map.getRevision() && last.typesRevision == g_things.getRevision() &&
        last.destination == destination)
        return last.factor;
    int64 factor = 1;
    if (const TilePtr& tile = g_map.getTile(destination)) {
        const int groundSpeed = tile->getGroundSpeed();
        factor = groundSpeed == 0 ? 150 : std::max(groundSpeed, 1);
    }
    last = GroundLookup{destination, g_map.getRevision(), g_things.getRevision(), factor};
    return factor;
}

// Negative once the step has run over its duration.
int64 Creature::getStepTicksLeft()
{
    return getStepDuration() - m_walkTimer.ticksElapsed();
}

// Not a fraction: 0 while the step runs, 1 once it is over or when it takes no time.
int Creature::getStepProgress()
{
    const int duration = getStepDuration();
    if (duration <= 0) return 1;
    return m_walkTimer.ticksElapsed() >= duration ? 1 : 0;
}

void Creature::setSpeedFormula(double a, double b, double c)
{
    m_speedA = a;
    m_speedB = b;
    m_speedC = c;
}

// During a step the turn is only noted, and terminateWalk applies it. A later turn replaces it,
// and a new step drops it.
void Creature::turnTo(Qrv::Direction direction)
{
    if (m_walking)
        m_walkTurnDirection = direction;
    else
        m_direction = direction;
}

// Sets up a step and makes its first update at once. The step's direction and target must be
// stored before nextWalkUpdate, because getStepDuration reads them.
void Creature::walk(const Position& oldPos, const Position& newPos)
{
    if (oldPos == newPos) return;
    m_lastStepDirection = Position::getDirectionFromPositions(oldPos, newPos);
    m_lastStepFrom = oldPos;
    m_lastStepTo = newPos;

    if (isPlayer() && m_frostSetLevel > 7) {
        const uint16 id = frostTrailEffect(m_lastStepDirection);
        if (g_things.isValidDatId(id, ThingCategoryEffect)) {
            const EffectPtr trail = Effect::create();
            trail->setId(id);
            g_map.addThing(trail, oldPos, -1);
        }
    }

    m_walking = true;
    m_direction = m_lastStepDirection;
    m_walkTimer.restart();
    // Must be cleared, as updateWalk never lets this count go down within a step.
    m_walkedPixels = 0;
    // A finish event left from the previous step would keep updateWalkAnimation from scheduling
    // one for this step.
    if (m_walkFinishEvent) {
        m_walkFinishEvent->cancel();
        m_walkFinishEvent = nullptr;
    }
    m_walkTurnDirection = Qrv::InvalidDirection;
    nextWalkUpdate();
}

void Creature::stopWalk()
{
    if (m_walking) terminateWalk();
}

// Cancels a waiting update first, so that a new step does not leave two chains running.
void Creature::nextWalkUpdate()
{
    if (m_walkUpdateEvent) {
        m_walkUpdateEvent->cancel();
        m_walkUpdateEvent = nullptr;
    }
    updateWalk();
    // updateWalk may have ended the step, and then no further update is wanted.
    if (!m_walking) return;
    // One update per pixel: a step of 650 ms gives a delay of 20. The callback clears the handle
    // before going on, so the running event is not cancelled.
    m_walkUpdateEvent = g_dispatcher.scheduleEvent(
        [self = self_static_cast<Creature>()] {
            self->m_walkUpdateEvent = nullptr;
            self->nextWalkUpdate();
        },
        m_updateStepDuration / TilePixels);
}

int Creature::walkedPixelsOf(int stepDuration) const
{
    // Whole milliseconds per pixel: a step of 650 gives 20, so 300 ms are 15 pixels, and all 32
    // are reached at 640 and held. A step under 32 ms stays at 0 until it ends.
    const int slice = stepDuration / TilePixels;
    if (slice <= 0) return 0;
    return int(std::min<int64>(m_walkTimer.ticksElapsed() / slice, TilePixels));
}

void Creature::updateWalk()
{
    const int duration = m_updateStepDuration = getStepDuration();
    // The larger value wins, so a step that becomes longer midway does not pull the creature back.
    const int pixels = std::max(m_walkedPixels, walkedPixelsOf(duration));
    m_walkedPixels = pixels;
    updateWalkAnimation(pixels);
    updateWalkOffset(m_walkedPixels);
    updateWalkingTile();
    // Checked last, so the final position is worked out before the step is closed.
    if (m_walking && m_walkTimer.ticksElapsed() >= duration) terminateWalk();
}

// The creature already stands on its new tile, so the offset points back to the old one and
// shrinks to zero. Going north, 10 pixels walked give y = 22; a diagonal sets both axes.
void Creature::updateWalkOffset(int walkedPixels)
{
    const Qrv::Direction d = m_lastStepDirection;
    m_walkOffset = Point(0, 0);
    if (goesNorth(d)) m_walkOffset.y = TilePixels - walkedPixels;
    if (goesSouth(d)) m_walkOffset.y = walkedPixels - TilePixels;
    if (goesEast(d)) m_walkOffset.x = walkedPixels - TilePixels;
    if (goesWest(d)) m_walkOffset.x = TilePixels - walkedPixels;
}

// Phase 0 is standing and the others are the walk cycle: with three phases, counters 4 and 5 give
// phases 1 and 2. The foot changes after a third of the step, and not before m_footstepDrawn has
// been set again.
void Creature::updateWalkAnimation(int walkedPixels)
{
    if (m_outfit.getCategory() != ThingCategoryCreature) return;
    const int phases = getStandingType()->getAnimationPhases();
    const int footDelay = m_updateStepDuration / 3;

    if (phases <= 1)
        m_walkAnimationPhase = 0;
    else if (walkedPixels <= TilePixels - 1) {
        if (m_footstepDrawn && m_footstepTimer.ticksElapsed() >= footDelay) {
            m_footstepDrawn = false;
            ++m_footstepCounter;
            m_walkAnimationPhase = m_footstepCounter % (phases - 1) + 1;
            m_footstepTimer.restart();
            return;
        }
        if (m_walkAnimationPhase == 0) {
            m_walkAnimationPhase = m_footstepCounter % (phases - 1) + 1;
            return;
        }
    }

    // The feet come to rest a little after the last pixel, at most 200 ms later. Steps that follow
    // closely therefore keep the cycle going, since walk cancels the event.
    if (walkedPixels == TilePixels && !m_walkFinishEvent) {
        m_walkFinishEvent = g_dispatcher.scheduleEvent(
            [self = self_static_cast<Creature>()] {
                // Another step may be under way by now; its animation is left alone.
                if (!self->m_walking || self->m_walkTimer.ticksElapsed() >= self->getStepDuration())
                    self->m_walkAnimationPhase = 0;
                self->m_walkFinishEvent = nullptr;
            },
            std::min(footDelay, MaxFootFinishMillis));
    }
}

void Creature::updateWalkingTile()
{
    // the cell of the 3 x 3 around the creature's tile that holds its drawn place
    // getDisplacementX and getDisplacementY at once
    const Point displacement = displacementOf(getStandingType());
    // The 63 shifts the place into a 96 pixel grid where the own tile covers 32 to 63. With no
    // displacement, a resting creature is at 63, in cell 0; an offset of 22 gives 85, in cell 1.
    const Point place(m_walkOffset.x - displacement.x + 63, m_walkOffset.y - displacement.y + 63);
    // (2, 2): none holds it
    Point cell(2, 2);
    // The cells do not overlap, so the first match is the only one, and cell.x leaving 2 also ends
    // the outer loop.
    for (int i = -1; i <= 1 && cell.x == 2; ++i) {
        for (int j = -1; j <= 1; ++j) {
            const bool inX = place.x >= (i + 1) * TilePixels && place.x <= i * TilePixels + 63;
            const bool inY = place.y >= (j + 1) * TilePixels && place.y <= j * TilePixels + 63;
            if (!inX || !inY) continue;
            cell = Point(i, j);
            break;
        }
    }
    // the map would give the walking tile again
    WalkingTileLookup& last = m_walkingTileLookup;
    if (last.mapRevision == g_map.getRevision() && last.cell == cell && last.position == m_position) return;
    const TilePtr tile = cell.x == 2 ? nullptr : g_map.getOrCreateTile(m_position.translated(cell.x, cell.y));
    const WalkingTileLookup found{m_position, cell, g_map.getRevision()};
    // The creature leaves the old tile before it joins the new one, so it is not listed on two
    // tiles at once.
    if (tile != m_walkingTile) {
        const CreaturePtr self = self_static_cast<Creature>();
        if (m_walkingTile) m_walkingTile->removeWalkingCreature(self);
        if (tile) {
            tile->addWalkingCreature(self);
            if (tile->isEmpty()) g_map.notifyTileUpdate(tile->getPosition(), true);
        }
        m_walkingTile = tile;
    }
    // unless a listener moved the walker on meanwhile
    last = m_walkingTile == tile ? found : WalkingTileLookup{};
}

void Creature::terminateWalk()
{
    if (m_walkUpdateEvent) {
        m_walkUpdateEvent->cancel();
        m_walkUpdateEvent = nullptr;
    }
    if (m_walkTurnDirection != Qrv::InvalidDirection) {
        m_direction = m_walkTurnDirection;
        m_walkTurnDirection = Qrv::InvalidDirection;
    }
    if (m_walkingTile) {
        m_walkingTile->removeWalkingCreature(self_static_cast<Creature>());
        m_walkingTile = nullptr;
    }
    // Drops the remembered lookup. Otherwise a next step with the same position and cell would
    // return early and leave the creature without a walking tile.
    m_walkingTileLookup.mapRevision = 0;
    m_walking = false;
    m_walkedPixels = 0;
    m_walkOffset = Point(0, 0);
    m_walkAnimationPhase = 0;
}

// Values outside the ranges are ignored, not clamped, and NaN fails the comparisons; the
// suspensions do the same.
void Creature::jump(float height, float duration)
{
    if (height > 0 && height <= 200 && duration >= 100 && duration <= 5000)
        startVertical(height, duration, false, false);
}

void Creature::suspendInAir(float height, float duration)
{
    if (height > 0 && height <= 100 && duration >= 600 && duration <= 5000)
        startVertical(height, duration, true, false);
}

void Creature::suspendInWater(float height, float duration)
{
    if (height > 0 && height <= 100 && duration >= 600 && duration <= 5500) startVertical(height, duration, true, true);
}

void Creature::suspendInMaelstrom(float height, float duration)
{
    if (!(height >= 1 && height <= 100 && duration >= 600 && duration <= 5000)) return;
    // startVertical makes this test too, but by then the glide fields would have been overwritten
    // in a motion still running.
    if (isSuspendedInAir() || motion().jumpOffset != PointF(0, 0)) return;
    CreatureMotion& made = madeMotion();
    made.glideStartOffset = m_walkOffset;
    made.glideTimer.restart();
    made.gliding = true;
    startVertical(height, duration, true, false);
}

// Starts one vertical motion; while another runs, or a water suspension is still being left, the
// call does nothing. The first updateJump follows at once and needs the timer and both flags set.
void Creature::startVertical(float height, float duration, bool air, bool water)
{
    if (isSuspendedInAir() || motion().jumpOffset != PointF(0, 0)) return;
    CreatureMotion& made = madeMotion();
    made.suspendedInAir = air;
    made.suspendedInWater = water;
    made.jumpHeight = height;
    made.jumpDuration = duration;
    made.jumpTimer.restart();
    if (made.jumpEvent) made.jumpEvent->cancel();
    updateJump();
}

void Creature::updateJump()
{
    CreatureMotion& made = madeMotion();
    made.jumpEvent = nullptr;
    const double t = double(made.jumpTimer.ticksElapsed());
    const double d = made.jumpDuration, h = made.jumpHeight;
    // suspendedInWater stays set on purpose of the leaving time: isLeavingWaterSuspension reads it
    // after suspendedInAir has gone, and the next startVertical overwrites it.
    if (t >= d) {
        made.jumpOffset = PointF(0, 0);
        made.suspendedInAir = false;
        made.gliding = false;
        return;
    }
    if (made.suspendedInAir) {
        const double fall = made.suspendedInWater ? 500 : 200;
        double height = h;
        // Rises fast and slows towards the top: 125 ms give 0.5 * 1.5, three quarters of the
        // height.
        if (t < 250)
            height = h * (t / 250) * (2 - t / 250);
        else if (t > d - fall) {
            // c runs from 0 to 1 over the fall, which gathers speed. With a duration of 1000 and a
            // fall of 200, a time of 900 gives c = 0.5 and three quarters of the height.
            const double c = (fall + t - d) / fall;
            height = h * (1 - c * c);
        }
        made.jumpOffset = PointF(0, float(height));
    } else {
        // A parabola that is zero at both ends and reaches the full height at half the duration; a
        // quarter of the way gives three quarters of it.
        const float v = float(4 * h * (t / d) * (1 - t / d));
        made.jumpOffset = PointF(v, v);
    }
    const int64 left = int64(d) - int64(t);
    // The last wait is shortened to the time left, so the landing is not late, and is at least 1
    // ms.
    made.jumpEvent = g_dispatcher.scheduleEvent([self = self_static_cast<Creature>()] { self->updateJump(); },
                                                int(std::clamp<int64>(left, 1, MaxJumpUpdateMillis)));
}

// The jump timer runs on after the suspension, and for 450 ms past its duration the creature still
// counts as suspended.
bool Creature::isLeavingWaterSuspension() const
{
    const CreatureMotion& now = motion();
    return now.suspendedInWater && !now.suspendedInAir &&
           now.jumpTimer.ticksElapsed() < int64(now.jumpDuration) + WaterLeaveMillis;
}

bool Creature::isSuspendedInAir() const
{
    return motion().suspendedInAir || isLeavingWaterSuspension();
}

Point Creature::getGlideOffset() const
{
    const CreatureMotion& now = motion();
    if (!now.gliding) return m_walkOffset;
    // The walk offset held at the start shrinks to zero within 180 ms: an offset of 32 is 16 after
    // 90 ms.
    const double k = std::max(1.0 - double(now.glideTimer.ticksElapsed()) / 180.0, 0.0);
    return Point(int(std::lround(now.glideStartOffset.x * k)), int(std::lround(now.glideStartOffset.y * k)));
}

Point Creature::glideOrbitOffset() const
{
    const CreatureMotion& now = motion();
    return orbitpath::getEasedOrbitOffset(int(now.jumpDuration), now.jumpTimer.ticksElapsed());
}

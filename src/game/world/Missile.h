#pragma once

#include "foundation/Timer.h"
#include "game/world/Thing.h"

class LightView;

// A projectile in flight from its position to a destination; it leaves the map when it lands.
// Spears landing make an impact effect, or mark the creature they were thrown at.
class Missile : public Thing
{
public:
    static constexpr float TileFlightMs = 150;
    // the spears: 71 marks its target, 73 makes no impact on a creature's tile
    enum { SpearId = 71, SpearVolleyId = 73 };

    static MissilePtr create();

    bool isMissile() override { return true; }
    // an id without an appearance becomes 0
    void setId(uint32 id) override;
    uint32 getId() override { return m_id; }
    const ThingTypePtr& getThingType() override;
    ThingType* getThingTypeRaw() override;

    // Starts the flight and schedules its landing.
    void setPath(const Position& source, const Position& destination);
    float getDuration() const { return m_duration; }
    const Point& getDelta() const { return m_delta; }
    Qrv::Direction getDirection() const { return m_direction; }

    void draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView = nullptr);

private:
    static void land(const MissilePtr& missile, const CreaturePtr& target, const Position& destination, bool spear);
    int phaseAt(float fraction, int64 elapsed);

    Timer m_animationTimer;
    Point m_delta;
    float m_duration = 0;
    uint16 m_id = 0;
    Qrv::Direction m_direction = Qrv::InvalidDirection;
};

#pragma once

#include "foundation/Timer.h"
#include "game/world/Thing.h"

class LightView;

// A short-lived magic effect on a tile. It removes itself from the map when its phases are over;
// two effects of the game's own are drawn from large sheets instead of thing types.
class Effect : public Thing
{
public:
    enum { DefaultPhaseMs = 75, SlowPhaseMs = 300, SpearImpactMs = 720, AirMaelstromMs = 4000, LongEffectMs = 8000 };
    // the effect of slow phases, and the long one that plays only the first half of its phases
    enum { SlowEffectId = 33, LongEffectId = 1030 };

    static EffectPtr create();

    bool isEffect() override { return true; }
    // an id without an appearance becomes 0
    void setId(uint32 id) override;
    uint32 getId() override { return m_id; }
    const ThingTypePtr& getThingType() override;
    ThingType* getThingTypeRaw() override;

    void setAirMaelstrom() { m_airMaelstrom = true; }
    bool isAirMaelstrom() const { return m_airMaelstrom; }
    void setSpearImpact() { m_spearImpact = true; }
    bool isSpearImpact() const { return m_spearImpact; }

    // Starts the phases and schedules the removal at their end.
    void onAppear() override;
    // how long it stays once it appeared
    int getLifetime();
    int getPhaseDuration() const { return m_phaseDuration; }
    // the phase shown after elapsed ms
    int phaseAt(int64 elapsed, bool animate);

    // The pattern offsets are the caller's, from the tile's position.
    void drawEffect(const Point& dest, float scaleFactor, bool animate, int offsetX, int offsetY,
                    LightView* lightView = nullptr);

private:
    void drawSheet(const Point& dest, float scaleFactor, bool animate);

    Timer m_animationTimer;
    int m_phaseDuration = DefaultPhaseMs;
    uint16 m_id = 0;
    bool m_airMaelstrom = false;
    bool m_spearImpact = false;
};

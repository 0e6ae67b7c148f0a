#pragma once

#include "foundation/LuaObject.h"
#include "particles/ParticlesDeclarations.h"

#include <vector>

// One running effect made from an effect type: its particle systems, each finished one dropped
// at the next update. Positions are relative to the effect's origin; whoever draws it translates.
class ParticleEffect : public LuaObject
{
public:
    ParticleEffect();
    ~ParticleEffect() override;

    // A system per "System" child of the type's node. Throws stdext::exception "effect type not
    // found" for none, and whatever a system, emitter or affector throws.
    void load(const ParticleEffectTypePtr& effectType);
    void update();
    void render();

    bool hasSystems() const { return !m_systems.empty(); }
    const std::vector<ParticleSystemPtr>& getSystems() const { return m_systems; }

private:
    std::vector<ParticleSystemPtr> m_systems;
};

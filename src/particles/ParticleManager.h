#pragma once

#include "particles/ParticlesDeclarations.h"

#include <map>
#include <string>
#include <vector>

// The particle and effect types read from particle files, and every running effect, advanced
// once a frame. Main thread only.
class ParticleManager
{
public:
    // A ".qvps" file (the extension is added when missing): each "Particle" and "Effect" replaces
    // the type of its name. A failure is logged and gives false; what was read before it stays.
    bool importParticle(const std::string& file);
    // A running effect of the named type, or null after logging why not.
    ParticleEffectPtr createEffect(const std::string& name);
    // Once a frame, after g_clock's update: advances the running effects and drops those without
    // systems.
    void poll();
    // Every running effect and every type gone.
    void terminate();

    // null when there is none of that name
    ParticleTypePtr getParticleType(const std::string& name) const;
    ParticleEffectTypePtr getEffectType(const std::string& name) const;
    const std::map<std::string, ParticleEffectTypePtr>& getEffectsTypes() const { return m_effectsTypes; }
    const std::map<std::string, ParticleTypePtr>& getParticleTypes() const { return m_particleTypes; }
    const std::vector<ParticleEffectPtr>& getRunningEffects() const { return m_effects; }

private:
    std::vector<ParticleEffectPtr> m_effects;
    std::map<std::string, ParticleEffectTypePtr> m_effectsTypes;
    std::map<std::string, ParticleTypePtr> m_particleTypes;
};

extern ParticleManager g_particles;

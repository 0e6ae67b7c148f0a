#pragma once

#include "foundation/Point.h"
#include "foundation/qvml/QVMLNode.h"
#include "foundation/stdext/types.h"
#include "particles/ParticlesDeclarations.h"

// Spawns bursts of particles of one type into its system: the first burst once its delay has
// passed, then one every 1 / burst rate seconds, until delay + duration (never for a duration of
// 0 or less).
class ParticleEmitter : public stdext::shared_object
{
public:
    ParticleEmitter();
    ~ParticleEmitter() override;

    // Throws stdext::exception for a bad value or a particle type g_particles does not hold.
    void load(const QVMLNodePtr& node);
    // One step of elapsedTime seconds.
    void update(float elapsedTime, const ParticleSystemPtr& system);

    bool hasFinished() const { return m_finished; }
    bool isActive() const { return m_active; }
    const ParticleTypePtr& getParticleType() const { return m_particleType; }

private:
    // the bursts of this step, burstCount particles each around one spawn point
    void spawnBurst(const ParticleSystemPtr& system);

    Point m_position;
    float m_duration = -1;
    float m_delay = 0;
    float m_elapsedTime = 0;
    bool m_finished = false;
    bool m_active = false;
    float m_burstRate = 1;
    int64 m_currentBurst = 0;
    int m_burstCount = 32;
    ParticleTypePtr m_particleType;
};

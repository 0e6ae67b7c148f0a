#pragma once

#include "foundation/qvml/QVMLNode.h"
#include "particles/ParticleAffector.h"
#include "particles/ParticlePool.h"
#include "particles/ParticlesDeclarations.h"

#include <cstddef>
#include <vector>

// Emitters, affectors and the live particles they make and push, simulated in fixed steps of
// g_clock time: a slow frame runs several steps, a fast one none, and the rest carries over. It
// is finished once it has neither particles nor emitters; affectors keep nothing alive.
class ParticleSystem : public stdext::shared_object
{
public:
    // seconds of one simulation step
    static constexpr float Step = 0.0166f;
    // Live particles a system holds at most: what a burst rate or count of a broken file asks
    // beyond it is not spawned.
    static constexpr size_t MaxParticles = 65536;

    // Its clock starts now.
    ParticleSystem();
    ~ParticleSystem() override;

    // A "System" node: its "Emitter" children and its gravity and attraction affectors. Throws
    // stdext::exception for a bad value or an emitter without a known particle type.
    void load(const QVMLNodePtr& node);
    // The steps that g_clock's time since the last one holds.
    void update();
    // Every particle in order, then the painter's composition mode back to normal.
    void render();
    // At the end, by value: the system keeps its particles side by side.
    void addParticle(Particle&& particle);

    bool hasFinished() const { return m_finished; }
    bool isFull() const { return m_particles.size() >= MaxParticles; }
    // A particle stays where it is while it lives; one held by a ParticlePtr outlives the system.
    const ParticlePool& getParticles() const { return m_particles; }
    const std::vector<ParticleEmitterPtr>& getEmitters() const { return m_emitters; }
    const std::vector<ParticleAffectorPtr>& getAffectors() const { return m_affectors; }

private:
    void step(const ParticleSystemPtr& self);

    bool m_finished = false;
    float m_lastUpdateTime;
    ParticlePool m_particles;
    std::vector<ParticleEmitterPtr> m_emitters;
    std::vector<ParticleAffectorPtr> m_affectors;
    // what the affectors do in the current step
    struct AffectorPull {
        ParticleAffector::Pull pull;
        ParticleAffector* affector;
    };
    std::vector<AffectorPull> m_pulls;
    std::vector<PointF> m_evenPulls;
};

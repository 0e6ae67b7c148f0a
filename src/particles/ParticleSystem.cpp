#include "particles/ParticleSystem.h"

#include "foundation/Clock.h"
#include "graphics/Painter.h"
#include "particles/Particle.h"
#include "particles/ParticleAffector.h"
#include "particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace
{

// Drops the finished ones, keeping the order, and updates the others.
template <typename T, typename Update> void updateUnfinished(std::vector<T>& items, Update&& update)
{
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->hasFinished()) continue;
        update(items[i]);
        if (kept != i) items[kept].swap(items[i]);
        ++kept;
    }
    items.erase(items.begin() + kept, items.end());
}

} // namespace

ParticleSystem::ParticleSystem() : m_lastUpdateTime(g_clock.seconds()) {}
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::load(const QVMLNodePtr& node)
{
    for (const QVMLNodePtr& child : node->children()) {
        const std::string tag = child->tag();
        if (tag == "Emitter") {
            ParticleEmitterPtr emitter(new ParticleEmitter);
            emitter->load(child);
            m_emitters.push_back(emitter);
            continue;
        }
        ParticleAffectorPtr affector;
        if (tag == "GravityAffector")
            affector = ParticleAffectorPtr(new GravityAffector);
        else if (tag == "AttractionAffector")
            affector = ParticleAffectorPtr(new AttractionAffector);
        if (!affector) continue;
        affector->load(child);
        m_affectors.push_back(affector);
    }
}

void ParticleSystem::update()
{
    const float now = g_clock.seconds();
    const float elapsed = now - m_lastUpdateTime;
    if (!(elapsed >= Step)) return;
    if (m_particles.empty() && m_emitters.empty()) {
        m_finished = true;
        return;
    }

    // whoever drops the last reference meanwhile, this system lives to the end of its steps
    const ParticleSystemPtr self(this);
    m_lastUpdateTime = now - std::fmod(elapsed, Step);
    const double steps = std::floor(double(elapsed) / Step);
    for (double i = 0; i < steps; ++i)
        step(self);
}

void ParticleSystem::step(const ParticleSystemPtr& self)
{
    updateUnfinished(m_emitters, [&](const ParticleEmitterPtr& emitter) { emitter->update(Step, self); });
    updateUnfinished(m_affectors, [&](const ParticleAffectorPtr& affector) { affector->update(Step); });
    // What each affector does this step, worked out once for all particles. Where every one
    // pulls all particles alike, the particles take the pulls in their own step; otherwise each
    // affector in order, so that every velocity adds up as before.
    m_pulls.clear();
    m_evenPulls.clear();
    for (const ParticleAffectorPtr& affector : m_affectors) {
        const ParticleAffector::Pull pull = affector->pullOf(Step);
        if (pull.kind == ParticleAffector::Pull::None) continue;
        m_pulls.push_back({pull, affector.get()});
        m_evenPulls.push_back(pull.velocity);
    }
    const bool allEven = std::all_of(m_pulls.begin(), m_pulls.end(), [](const AffectorPull& pull) {
        return pull.pull.kind == ParticleAffector::Pull::Even;
    });
    const std::span<const PointF> stepPulls = allEven ? m_evenPulls : std::span<const PointF>();
    // the particles the emitters just made too
    m_particles.updateUnfinished([&](Particle& particle) {
        for (const AffectorPull& pull : allEven ? std::span<const AffectorPull>() : m_pulls) {
            if (pull.pull.kind == ParticleAffector::Pull::Even)
                particle.setVelocity(particle.getVelocity() + pull.pull.velocity);
            else
                pull.affector->updateParticle(ParticlePtr(&particle), Step);
        }
        particle.update(Step, stepPulls);
    });
}

void ParticleSystem::addParticle(Particle&& particle)
{
    m_particles.add(std::move(particle));
}

void ParticleSystem::render()
{
    if (!g_painter) return;
    for (Particle& particle : m_particles)
        particle.render();
    g_painter->setCompositionMode(Painter::CompositionNormal);
}

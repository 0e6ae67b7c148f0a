/*
 * Builds an effect's particle systems from its type's node, then steps and draws them in the order
 * of the file. Once the last system has been dropped, hasSystems turns false.
 */
#include "particles/ParticleEffect.h"

#include "foundation/stdext/exception.h"
#include "particles/ParticleEffectType.h"
#include "particles/ParticleSystem.h"

ParticleEffect::ParticleEffect() = default;
ParticleEffect::~ParticleEffect() = default;

void ParticleEffect::load(const ParticleEffectTypePtr& effectType)
{
    if (!effectType) throw stdext::exception("effect type not found");
    // a type made empty by a script has no node and no systems
    if (!effectType->getNode()) return;
    for (const QVMLNodePtr& child : effectType->getNode()->children()) {
        if (child->tag() != "System") continue;
        ParticleSystemPtr system(new ParticleSystem);
        system->load(child);
        // Added only after its load succeeded; if one throws, the systems before it stay in the
        // effect.
        m_systems.push_back(system);
    }
}

void ParticleEffect::update()
{
    for (auto it = m_systems.begin(); it != m_systems.end();) {
        // Checked before stepping, so a system that finishes during its update is still rendered
        // until the next one.
        if ((*it)->hasFinished()) {
            it = m_systems.erase(it);
            continue;
        }
        (*it)->update();
        ++it;
    }
}

void ParticleEffect::render()
{
    for (const ParticleSystemPtr& system : m_systems)
        system->render();
}

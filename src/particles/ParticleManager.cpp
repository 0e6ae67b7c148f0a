/*
 * Keeps the registries of particle and effect types and the list of running effects.
 * importParticle fills the registries from a file, createEffect builds an effect from a registered
 * type and adds it to the list, and poll advances that list until its effects run out of systems.
 * Files therefore have to be imported before effects of their types are created.
 */
#include "particles/ParticleManager.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/qvml/QVMLDocument.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "particles/ParticleEffect.h"
#include "particles/ParticleEffectType.h"
#include "particles/ParticleType.h"

ParticleManager g_particles;

namespace
{

template <typename T>
stdext::shared_object_ptr<T> find(const std::map<std::string, stdext::shared_object_ptr<T>>& types,
                                  const std::string& name)
{
    const auto it = types.find(name);
    return it == types.end() ? nullptr : it->second;
}

// Loads a new type from the node and puts it under its name, in place of any of that name.
template <typename T>
void registerType(std::map<std::string, stdext::shared_object_ptr<T>>& types, const QVMLNodePtr& node)
{
    // Loaded before it enters the map, so a load that throws leaves an earlier type of that name
    // in place. Emitters that hold a replaced type keep using it.
    stdext::shared_object_ptr<T> type(new T);
    type->load(node);
    types[type->getName()] = type;
}

} // namespace

bool ParticleManager::importParticle(const std::string& file)
{
    try {
        const QVMLDocumentPtr doc = QVMLDocument::parse(g_resources.guessFilePath(file, "qvps"));
        for (const QVMLNodePtr& node : doc->children()) {
            if (node->tag() == "Effect")
                registerType(m_effectsTypes, node);
            else if (node->tag() == "Particle")
                registerType(m_particleTypes, node);
        }
        return true;
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("could not load particles file %s: %s", file, e.what()));
        return false;
    }
}

ParticleEffectPtr ParticleManager::createEffect(const std::string& name)
{
    try {
        ParticleEffectPtr effect(new ParticleEffect);
        effect->load(getEffectType(name));
        // Only after load has succeeded: an effect that throws never reaches poll.
        m_effects.push_back(effect);
        return effect;
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("failed to create effect '%s': %s", name, e.what()));
        return nullptr;
    }
}

void ParticleManager::poll()
{
    // update must not lead to createEffect, since a push_back could invalidate the iterator. An
    // effect that loses its last system in update is erased by the next poll.
    for (auto it = m_effects.begin(); it != m_effects.end();) {
        if (!(*it)->hasSystems()) {
            it = m_effects.erase(it);
            continue;
        }
        (*it)->update();
        ++it;
    }
}

void ParticleManager::terminate()
{
    // Drops the manager's references only; an effect or type held elsewhere lives on, but is no
    // longer polled or found.
    m_effects.clear();
    m_effectsTypes.clear();
    m_particleTypes.clear();
}

ParticleTypePtr ParticleManager::getParticleType(const std::string& name) const
{
    return find(m_particleTypes, name);
}

ParticleEffectTypePtr ParticleManager::getEffectType(const std::string& name) const
{
    return find(m_effectsTypes, name);
}

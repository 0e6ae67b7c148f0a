/*
 * Copies an effect's node for later use and reads its name and description, the last one winning
 * where a tag repeats.
 */
#include "particles/ParticleEffectType.h"

void ParticleEffectType::load(const QVMLNodePtr& node)
{
    m_node = node->clone();
    for (const QVMLNodePtr& child : node->children()) {
        if (child->tag() == "name")
            m_name = child->valueAs<std::string>();
        else if (child->tag() == "description")
            m_description = child->valueAs<std::string>();
    }
}

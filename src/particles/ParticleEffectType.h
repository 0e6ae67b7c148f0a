#pragma once

#include "foundation/LuaObject.h"
#include "foundation/qvml/QVMLNode.h"
#include "particles/ParticlesDeclarations.h"

#include <string>

// A named effect of a particle file. Its systems, emitters and affectors are read from a copy of
// the "Effect" node only when an effect is made from it, so it may name particle types imported
// later.
class ParticleEffectType : public LuaObject
{
public:
    // Keeps a copy of the node for the effects made later.
    void load(const QVMLNodePtr& node);

    const std::string& getName() const { return m_name; }
    const std::string& getDescription() const { return m_description; }
    // null for a type made empty
    const QVMLNodePtr& getNode() const { return m_node; }

private:
    std::string m_name;
    std::string m_description;
    QVMLNodePtr m_node;
};

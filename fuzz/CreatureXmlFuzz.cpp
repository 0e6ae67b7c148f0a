// A monster or NPC file: any text adds one creature type or none, or throws the system's error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "foundation/stdext/exception.h"
#include "game/world/CreatureManager.h"
#include "game/world/CreatureType.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    g_creatures.init();
    try {
        g_creatures.loadCreatureBuffer(text);
    } catch (const stdext::exception&) {
        fuzzsupport::check(g_creatures.getCreatures().empty());
    }
    fuzzsupport::check(g_creatures.getCreatures().size() <= 1);
    for (const CreatureTypePtr& type : g_creatures.getCreatures()) {
        // the name is in its one form, so it finds its type
        fuzzsupport::check(CreatureType::nameForm(type->getName()) == type->getName());
        fuzzsupport::check(g_creatures.getCreatureByName(type->getName()) == type);
    }
    return 0;
}

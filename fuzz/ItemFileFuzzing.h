#pragma once

#include "FuzzSupport.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "script/LuaInterface.h"
#include "tools/fixturegen/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>

// What the item file targets share: their start, each run's start, and the server list's shape.
namespace itemfilefuzzing
{

inline void start()
{
    // the errors of bad files are expected by the thousand
    std::cout.rdbuf(nullptr);
    fuzzsupport::mountScratchDirectory();
    g_lua.init();
}

// Empty lists under the version of the input's first byte, the rest written to the file.
inline void startRun(const uint8_t* data, size_t size, const std::string& file)
{
    g_things.init();
    g_versions.setClientVersion(fixturegen::itemFileFuzzVersionOf(data[0]));
    fuzzsupport::check(
        g_resources.writeFileContents(file, std::string(reinterpret_cast<const char*>(data) + 1, size - 1)));
}

// Every slot holds the item type of its id or the null item type; each item type read answers
// to its client id.
inline void checkServerList()
{
    const ItemTypeList& types = g_things.getItemTypes();
    fuzzsupport::check(!types.empty());
    for (size_t id = 0; id < types.size(); ++id) {
        const ItemTypePtr& type = types[id];
        fuzzsupport::check(type != nullptr);
        if (type == g_things.getNullItemType()) continue;
        fuzzsupport::check(type->getServerId() == id);
        if (type->getClientId() != 0)
            fuzzsupport::check(g_things.findItemTypeByClientId(type->getClientId())->getClientId() ==
                               type->getClientId());
    }
}

} // namespace itemfilefuzzing

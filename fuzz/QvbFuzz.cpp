// Item binary trees as a work directory hands them over, under each fuzzed client version (the
// input's first byte): any bytes load or fail with one logged error. Either way every slot of the
// server list holds the item type of its id or the null item type, and every item type read
// answers to its client id.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>

#include "FuzzSupport.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "script/LuaInterface.h"
#include "tools/fixturegen/Seeds.h"

using fuzzsupport::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        // the errors of bad files are expected by the thousand
        std::cout.rdbuf(nullptr);
        fuzzsupport::mountScratchDirectory();
        g_lua.init();
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;

    // every input starts from empty lists
    g_things.init();
    g_versions.setClientVersion(fixturegen::itemFileFuzzVersionOf(data[0]));
    check(g_resources.writeFileContents("/fuzz.qvb", std::string(reinterpret_cast<const char*>(data) + 1, size - 1)));
    g_things.loadQvb("/fuzz.qvb");

    const ItemTypeList& types = g_things.getItemTypes();
    check(!types.empty() && types.size() <= size + 65536);
    for (size_t id = 0; id < types.size(); ++id) {
        const ItemTypePtr& type = types[id];
        check(type != nullptr);
        if (type == g_things.getNullItemType()) continue;
        check(type->getServerId() == id);
        if (type->getClientId() != 0)
            check(g_things.findItemTypeByClientId(type->getClientId())->getClientId() == type->getClientId());
    }
    return 0;
}

// Item XML as a work directory hands it over, under each fuzzed client version (the input's first
// byte), over the generator's binary tree read under the same version: any text applies or fails
// with one logged error, and every slot of the server list still holds the item type of its id
// or the null item type.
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
        check(g_resources.writeFileContents("/items.qvb", fixturegen::itemXmlQvb()));
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;

    // every input starts from the binary tree alone
    g_things.init();
    g_versions.setClientVersion(fixturegen::itemFileFuzzVersionOf(data[0]));
    g_things.loadQvb("/items.qvb");
    check(g_things.isQvbLoaded());
    check(g_resources.writeFileContents("/fuzz.xml", std::string(reinterpret_cast<const char*>(data) + 1, size - 1)));
    g_things.loadXml("/fuzz.xml");

    const ItemTypeList& types = g_things.getItemTypes();
    check(types.size() <= 65536);
    for (size_t id = 0; id < types.size(); ++id)
        check(types[id] != nullptr && (types[id] == g_things.getNullItemType() || types[id]->getServerId() == id));
    return 0;
}

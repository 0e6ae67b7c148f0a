// Thing-type overrides as a work directory hands them over: any text applies to the generator's
// small thing-type file or fails with one logged error, and the lists stay whole.
#include <cstddef>
#include <cstdint>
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
        fuzzsupport::mountScratchDirectory();
        g_lua.init();
        g_things.init();
        g_versions.setClientVersion(860);
        const fixturegen::Layout layout = fixturegen::Layout::of(860);
        check(g_resources.writeFileContents("/things.dat", fixturegen::datFile(fixturegen::smallDat(), layout)));
        return true;
    }();
    (void)ready;

    // every input starts from the file as it is
    check(g_things.loadDat("/things.dat"));
    check(g_resources.writeFileContents("/fuzz.qvml", std::string(reinterpret_cast<const char*>(data), size)));
    g_things.loadQvml("/fuzz");
    for (int category = 0; category < ThingInvalidCategory; ++category)
        for (const ThingTypePtr& type : g_things.getThingTypes(ThingCategory(category)))
            check(type != nullptr);
    return 0;
}

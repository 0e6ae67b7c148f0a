// Thing-type files as a work directory hands them over, under each fuzzed client version with the
// features 18 and 59 on or off (the input's first byte): any bytes load or fail with one logged
// error. What loads keeps its invariants, and saving is stable: a saved file loads, and saves to
// the same bytes again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "script/LuaInterface.h"
#include "tools/fixturegen/Seeds.h"

namespace
{

using fuzzsupport::check;

void checkLists()
{
    for (int category = 0; category < ThingInvalidCategory; ++category) {
        for (const ThingTypePtr& type : g_things.getThingTypes(ThingCategory(category))) {
            check(type != nullptr);
            if (type->isNull()) continue;
            const uint64_t count = uint64_t(type->getWidth()) * type->getHeight() * type->getLayers() *
                                   type->getNumPatternX() * type->getNumPatternY() * type->getNumPatternZ() *
                                   type->getAnimationPhases();
            check(count <= ThingType::MaxSprites && type->getSprites().size() == count);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzzsupport::mountScratchDirectory(), g_lua.init(), g_things.init(), true);
    (void)ready;
    if (size == 0) return 0;

    const fixturegen::DatFuzzSetup setup = fixturegen::datFuzzSetupOf(data[0]);
    g_versions.setClientVersion(setup.version);
    g_versions.setFeature(Qrv::GameSpriteIdsU32, setup.spriteIdsU32);
    g_versions.setFeature(Qrv::GameAnimationBlock, setup.animationBlock);

    check(g_resources.writeFileContents("/fuzz.dat", std::string(reinterpret_cast<const char*>(data) + 1, size - 1)));
    if (!g_things.loadDat("/fuzz.dat")) return 0;
    checkLists();

    g_things.saveDat("/saved.dat");
    const std::string saved = g_resources.readFileContents("/saved.dat");
    check(g_things.loadDat("/saved.dat"));
    g_things.saveDat("/again.dat");
    check(g_resources.readFileContents("/again.dat") == saved);
    return 0;
}

// Sprite files as a work directory hands them over, with the features 18 and 56 on or off (the
// input's first byte): any bytes load or fail with one logged error, every sprite decodes to a
// 32 × 32 picture or to none, and saving is stable: a saved file loads, decodes, and saves to the
// same bytes again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "game/assets/GameVersions.h"
#include "game/assets/SpriteManager.h"
#include "script/LuaInterface.h"
#include "tools/fixturegen/Seeds.h"

namespace
{

using fuzzsupport::check;

// Every sprite whose table entry lies in the file, and the first past them: the ids further on
// fail as that one does, and a count from the file may claim billions of them.
void decodeEvery(uint64_t fileSize, uint64_t headerSize)
{
    const uint64_t inTable = fileSize > headerSize ? (fileSize - headerSize) / 4 : 0;
    const uint64_t last = std::min<uint64_t>(g_sprites.getSpritesCount(), inTable + 1);
    for (uint64_t id = 1; id <= last; ++id) {
        const ImagePtr image = g_sprites.getSpriteImage(int(id));
        check(!image || (image->getSize() == Size(32, 32) && image->getPixels().size() == 4096));
    }
}

// The saved file, or empty when the save failed (the file it made stays empty).
std::string saved(const std::string& name)
{
    g_resources.writeFileContents(name, std::string());
    g_sprites.saveSpr(name);
    return g_resources.readFileContents(name);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // a broken table logs every sprite past it
    return std::freopen("/dev/null", "w", stdout) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzzsupport::mountScratchDirectory(), g_lua.init(), true);
    (void)ready;
    if (size == 0) return 0;

    const fixturegen::SprFuzzSetup setup = fixturegen::sprFuzzSetupOf(data[0]);
    g_versions.setFeature(Qrv::GameSpriteIdsU32, setup.countU32);
    g_versions.setFeature(Qrv::GameSpriteAlpha, setup.alpha);
    const uint64_t headerSize = setup.countU32 ? 8 : 6;

    check(g_resources.writeFileContents("/fuzz.spr", std::string(reinterpret_cast<const char*>(data) + 1, size - 1)));
    if (!g_sprites.loadSpr("/fuzz.spr")) return 0;
    decodeEvery(size - 1, headerSize);

    const std::string first = saved("/saved.spr");
    if (first.empty()) return 0;
    check(g_sprites.loadSpr("/saved.spr"));
    decodeEvery(first.size(), headerSize);
    check(saved("/again.spr") == first);
    return 0;
}

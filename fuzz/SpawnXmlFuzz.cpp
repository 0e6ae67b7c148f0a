// The spawn file over two creature types: any text loads or fails with one logged error; what
// loaded saves into the write directory and reads back as as many spawns.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "game/world/CreatureManager.h"

namespace
{

// Run before each of the two spawn reads, so the input and its saved copy are both read over
// creatures set up the same way.
void loadCreatures()
{
    g_creatures.init();
    g_creatures.loadMonsters("/monsters.xml");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once per process, on the first input. The comma puts the mount before the writes that
    // need it, and && makes ready false if a write fails. The two creatures differ on purpose: a
    // monster with a look type and an npc with a typeex.
    static const bool ready = (fuzzsupport::mountScratchDirectory(),
                               g_resources.writeFileContents("monsters.xml", "<monsters><m file=\"rat\"/>"
                                                                             "<m file=\"dragon\"/></monsters>") &&
                                   g_resources.writeFileContents("rat.xml", "<monster name=\"Rat\"><look type=\"21\"/>"
                                                                            "</monster>") &&
                                   g_resources.writeFileContents("dragon.xml", "<npc name=\"dragon\"><look typeex="
                                                                               "\"34\"/></npc>"));
    fuzzsupport::check(ready);

    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzzsupport::check(g_resources.writeFileContents("spawns.xml", text));
    loadCreatures();
    g_creatures.loadSpawns("/spawns.xml");
    if (!g_creatures.isSpawnLoaded()) return 0;

    // Counted before the reload below, since the same manager then reads the saved file.
    const size_t spawns = g_creatures.getSpawns().size();
    g_creatures.saveSpawns("saved/spawns.xml");
    loadCreatures();
    g_creatures.loadSpawns("/saved/spawns.xml");
    fuzzsupport::check(g_creatures.isSpawnLoaded());
    // Compares only the number of spawns, not their contents.
    fuzzsupport::check(g_creatures.getSpawns().size() == spawns);
    return 0;
}

/*
 * Imports particle files through Lua and checks what scripts see of the effect types. Files are
 * written to a searched scratch directory, imported into g_particles, and read back as a table
 * keyed by name. The manager is global, so every test empties it again when it ends.
 */
#include "particles/ParticleManager.h"
#include "support/FrameworkApiFixture.h"
#include "support/ScratchResources.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Scripts reading particle files from a searched scratch directory.
class SearchedResources : public ScratchResources
{
protected:
    // Files written to the scratch directory must also be found by path, which is what Searched
    // asks for. The fixture template takes a type and no arguments, hence this small class.
    SearchedResources() : ScratchResources(Searched) {}
};

class ParticlesApiTest : public FrameworkApiFixtureOn<SearchedResources>
{
protected:
    void TearDown() override
    {
        // Effect types left in the global manager would reach the next test, and two of the tests
        // here expect to find it empty.
        g_particles.terminate();
        FrameworkApiFixtureOn<SearchedResources>::TearDown();
    }
};

TEST_F(ParticlesApiTest, EffectsTypesAreKeyedByTheirNames)
{
    // One file with two effects. The import names it without its extension, which the manager has
    // to add.
    dir.write("particles/two.qvps", "Effect\n  name: sparks\n  description: hot\n"
                                    "Effect\n  name: smoke\n  description: grey\n");
    EXPECT_EQ(evalString("tostring(g_particles.importParticle('/particles/two'))"), "true");
    // pairs gives no fixed order, so the entries are sorted before they are joined. Each entry
    // shows the key beside the type's own name, which must agree.
    EXPECT_EQ(evalString("(function() local keys = {} for name, type in pairs(g_particles.getEffectsTypes()) do "
                         "keys[#keys + 1] = name .. '=' .. type:getName() .. '/' .. type:getDescription() .. '/' .. "
                         "type:getClassName() end table.sort(keys) return table.concat(keys, ' ') end)()"),
              "smoke=smoke/grey/ParticleEffectType sparks=sparks/hot/ParticleEffectType");
    // a table of its own at each call: a script changing one changes nothing native
    run("local first = g_particles.getEffectsTypes() first.smoke = nil first.extra = 1");
    // Fetched anew after the script removed smoke and added extra to its own copy: neither change
    // may show.
    EXPECT_EQ(evalString("tostring(g_particles.getEffectsTypes().smoke ~= nil) .. ' ' .. "
                         "tostring(g_particles.getEffectsTypes().extra)"),
              "true nil");
    EXPECT_EQ(g_particles.getEffectsTypes().size(), 2u);
}

TEST_F(ParticlesApiTest, AMissingFileImportsNothing)
{
    // next returns nil only for an empty table, so a failed import must leave nothing behind, not
    // even a half-read entry.
    EXPECT_EQ(evalString("tostring(g_particles.importParticle('/particles/none')) .. ' ' .. "
                         "tostring(next(g_particles.getEffectsTypes()))"),
              "false nil");
}

// made empty and kept out of g_particles
TEST_F(ParticlesApiTest, ACreatedEffectTypeIsEmptyAndUnknownToTheManager)
{
    run("made = ParticleEffectType.create()");
    EXPECT_EQ(evalString("made:getClassName() .. ' [' .. made:getName() .. '] [' .. made:getDescription() .. '] ' .. "
                         "tostring(next(g_particles.getEffectsTypes()))"),
              "ParticleEffectType [] [] nil");
    // Each call makes a new object; a shared empty one would compare equal to made.
    EXPECT_EQ(evalString("tostring(ParticleEffectType.create() ~= made)"), "true");
    run("made = nil");
}

} // namespace

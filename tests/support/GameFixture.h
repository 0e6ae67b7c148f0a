#pragma once

#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "support/ScratchResources.h"
#include "support/ScriptFixture.h"
#include "tools/fixturegen/DatFixture.h"

#include <gtest/gtest.h>

#include <string>

// A scratch directory that is both the write directory and the search path.
class GameFiles : public ScratchResources
{
protected:
    void SetUp() override
    {
        ScratchResources::SetUp();
        ASSERT_TRUE(g_resources.addSearchPath(dir.path()));
    }
};

// The game's asset singletons over a fresh script state (ScriptBase, on GameFiles) and the
// scratch directory, with the tiny asset files a test writes there with the generator's library.
template <class ScriptBase> class GameFixtureOn : public ScriptBase
{
protected:
    void SetUp() override
    {
        ScriptBase::SetUp();
        g_things.init();
    }
    void TearDown() override
    {
        g_things.terminate();
        g_versions.terminate();
        ScriptBase::TearDown();
    }

    // the client version with the layout's features 18 and 59
    static void useLayout(const fixturegen::Layout& layout)
    {
        g_versions.setClientVersion(layout.version);
        g_versions.setFeature(Qrv::GameSpriteIdsU32, layout.spriteIdsU32);
        g_versions.setFeature(Qrv::GameAnimationBlock, layout.animationBlock);
    }

    // the file in the layout, loaded under the layout's client version
    bool loadDat(const fixturegen::DatFile& file, const fixturegen::Layout& layout,
                 const std::string& name = "things.dat")
    {
        this->dir.write(name, fixturegen::datFile(file, layout));
        useLayout(layout);
        return g_things.loadDat("/" + name);
    }
};

using GameFixture = GameFixtureOn<ScriptFixtureOn<GameFiles>>;

#pragma once

#include "game/assets/GameVersions.h"
#include "game/assets/SpriteManager.h"
#include "game/assets/TextureBudget.h"
#include "game/assets/ThingTypeManager.h"
#include "support/ScratchResources.h"
#include "support/ScriptFixture.h"
#include "tools/fixturegen/DatFixture.h"
#include "tools/fixturegen/SprFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The game's asset singletons over a fresh script state (ScriptBase: on GameFiles, or on the
// graphics of a GL test) and its scratch directory, with the tiny asset files a test writes there
// with the generator's library.
template <class ScriptBase> class GameFixtureOn : public ScriptBase
{
protected:
    void SetUp() override
    {
        ScriptBase::SetUp();
        g_things.init();
        g_textureBudget.restart();
    }
    void TearDown() override
    {
        g_things.terminate();
        g_sprites.terminate();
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

    // sprite ids 1, 2 ... loaded with the layout's features 18 and 56, which stay set
    bool loadSpr(const std::vector<fixturegen::Picture>& sprites, const fixturegen::SprLayout& layout,
                 const std::string& name = "things.spr")
    {
        this->dir.write(name, fixturegen::sprFile(0x5350, sprites, layout));
        g_versions.setFeature(Qrv::GameSpriteIdsU32, layout.countU32);
        g_versions.setFeature(Qrv::GameSpriteAlpha, layout.alpha);
        return g_sprites.loadSpr("/" + name);
    }

    // The thing, alone in its category, in a file at 860 over the sprites 1, 2 ... (with alpha).
    ThingType& loadThing(const fixturegen::Thing& thing, ThingCategory category,
                         const std::vector<fixturegen::Picture>& sprites)
    {
        fixturegen::DatFile file;
        file.things[category].push_back(thing);
        EXPECT_TRUE(loadDat(file, fixturegen::Layout::of(860)));
        EXPECT_TRUE(loadSpr(sprites, fixturegen::SprLayout{false, true}));
        return *g_things.getThingType(category == ThingCategoryItem ? 100 : 1, category);
    }
};

using GameFixture = GameFixtureOn<ScriptFixtureOn<GameFiles>>;

#pragma once

#include "support/ScriptFixture.h"

#include "foundation/ModuleManager.h"
#include "foundation/ResourceManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

// The committed work directory of modules mounted as the root, discovered afresh for each test.
// Its scripts note what they do in the global text "trail".
class ModuleFixture : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.addSearchPath(QRV_TEST_DATA_DIR "/modules"));
        g_lua.registerClass<Module>();
        g_lua.bindClassMemberFunction<Module>("getSandbox", &Module::getSandbox);
        g_modules.discoverModules();
        discoveryLines = logLines();
    }

    void TearDown() override
    {
        // the modules hold references into this script state
        g_modules.clear();
        ScriptFixture::TearDown();
        g_resources.terminate();
    }

    ModulePtr module(const std::string& name)
    {
        ModulePtr found = g_modules.getModule(name);
        // fails the test instead of handing on a null module
        if (!found) throw std::runtime_error("no module named " + name);
        return found;
    }

    // loads the module and makes it the script global of its name
    ModulePtr loadAsGlobal(const std::string& name)
    {
        ModulePtr loaded = module(name);
        if (!loaded->load()) throw std::runtime_error("module " + name + " did not load");
        setGlobalObject(name, loaded);
        return loaded;
    }

    // whether a chunk compiled now writes to the real global table, not to some sandbox
    bool chunksWriteTheGlobalTable()
    {
        run("probe = true");
        const bool global = evalString("tostring(rawget(_G, 'probe'))") == "true";
        run("probe = nil");
        return global;
    }

    std::string trail()
    {
        g_lua.getGlobal("trail");
        return g_lua.popString();
    }

    // the names of the known modules, front to back
    std::vector<std::string> moduleOrder()
    {
        std::vector<std::string> names;
        for (const ModulePtr& m : g_modules.getModules())
            names.push_back(m->getName());
        return names;
    }

    // the lines logged since discovery
    std::vector<std::string> linesSinceDiscovery()
    {
        std::vector<std::string> lines = logLines();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(discoveryLines.size()));
        return lines;
    }

    std::vector<std::string> discoveryLines;
};

#pragma once

#include "script/LuaInterface.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// A fresh script state per test, with the log lines of the test at hand. Base is the fixture
// the state comes on top of (scratch resources, the sound output ...): set up before it, torn
// down after it.
template <class Base> class ScriptFixtureOn : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        g_lua.init();
        m_log.emplace();
    }

    void TearDown() override
    {
        // what the engine logs while it closes is not this test's
        m_log.reset();
        EXPECT_EQ(g_lua.getCallbackDepth(), 0);
        g_lua.terminate();
        Base::TearDown();
    }

    // runs a chunk named after a file in /test
    void run(const std::string& code) { g_lua.runBuffer(code, "@/test/chunk.lua"); }

    // evaluates an expression and leaves its values on the stack
    int eval(const std::string& expression)
    {
        g_lua.loadBuffer("return " + expression, "=eval");
        return g_lua.safeCall(0, -1);
    }

    std::string evalString(const std::string& expression)
    {
        eval(expression);
        return g_lua.popString();
    }

    void setGlobalObject(const std::string& name, const LuaObjectPtr& object)
    {
        g_lua.pushObject(object);
        g_lua.setGlobal(name);
    }

    std::vector<std::string> logLines() { return m_log->texts(); }

    // the one line the test logged, empty when it logged another number of lines
    std::string onlyLogLine()
    {
        const std::vector<std::string> lines = logLines();
        EXPECT_EQ(lines.size(), 1u);
        return lines.size() == 1 ? lines[0] : std::string();
    }

private:
    std::optional<LogCapture> m_log;
};

using ScriptFixture = ScriptFixtureOn<::testing::Test>;

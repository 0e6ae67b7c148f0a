/*
 * Covers the ways script text gets into the engine: files found through the resource manager, and
 * snippets compiled from strings. Each file test writes its scripts to a scratch directory mounted
 * as the root, then loads them natively or through dofile, loadfile, dofiles and require. Relative
 * names depend on the chunk name of the calling script, so runAs can place a caller at a path
 * where no file exists. The snippet tests check that exactly one value is left and that the
 * temporary globals are gone, and the last two check which environment receives global writes.
 */
#include "support/ScriptFixture.h"

#include "foundation/ResourceManager.h"
#include "support/ScratchDir.h"
#include "support/ThrownBy.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>

namespace
{

using testing::HasSubstr;
using testing::StartsWith;

// Script files in a scratch directory mounted as the root of the resource system.
class LuaScriptLoadingTest : public ScriptFixture
{
protected:
    // The fixture starts the engine before loadScript is registered, and the search path can be
    // added only to an initialized resource manager.
    void SetUp() override
    {
        ScriptFixture::SetUp();
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.addSearchPath(dir.path()));
        // a native function that loads a script as the calling script would, and hands back the chunk
        g_lua.registerGlobalFunction("loadScript", [](LuaInterface* lua) {
            // Popping the name first leaves the loaded chunk as the one value to hand back. The
            // load happens while the calling script is on the call stack, so relative names
            // resolve against it.
            const std::string name = lua->popString();
            lua->loadScript(name);
            return 1;
        });
    }

    void TearDown() override
    {
        // Ends the scripts before the resource manager, the reverse of the order in SetUp.
        ScriptFixture::TearDown();
        g_resources.terminate();
    }

    void write(const std::string& name, const std::string& code) { dir.write(name, code); }

    // runs code as if it were the script file at path
    void runAs(const std::string& path, const std::string& code) { g_lua.runBuffer(code, "@" + path); }

    // the message of a protected call that must fail
    std::string errorOf(const std::string& protectedCall)
    {
        // Expects text such as pcall(f), which yields false and a message. The message is on top,
        // so it is read first; a call that succeeded is reported by the check of the flag.
        eval(protectedCall);
        std::string message = g_lua.popString();
        EXPECT_FALSE(g_lua.popBoolean()) << protectedCall;
        return message;
    }

    ScratchDir dir;
};

TEST_F(LuaScriptLoadingTest, RelativeNamesResolveAgainstTheCallingScript)
{
    write("modules/a/foo.lua", "return 'a/foo'");
    write("x/y.lua", "return 'x/y'");
    struct Case {
        const char* name;
        const char* source;
        const char* result;
    } cases[] = {{"foo", "@/modules/a/foo.lua", "a/foo"},
                 {"foo.lua", "@/modules/a/foo.lua", "a/foo"},
                 {"/x/y", "@/x/y.lua", "x/y"}};
    // The extension is added to 'foo' but not doubled on 'foo.lua', and both are looked up next to
    // the caller in /modules/a. The leading slash of '/x/y' makes the name absolute, so the
    // caller's directory plays no part.
    for (const Case& c : cases) {
        runAs("/modules/a/b.lua", stdext::format("local chunk = loadScript('%s')\n"
                                                 "seenSource = debug.getinfo(chunk, 'S').source\n"
                                                 "seenResult = chunk()",
                                                 c.name));
        EXPECT_EQ(evalString("seenSource"), c.source) << c.name;
        EXPECT_EQ(evalString("seenResult"), c.result) << c.name;
    }
}

TEST_F(LuaScriptLoadingTest, WithNoScriptRunningANameLandsAtTheRoot)
{
    write("foo.lua", "return 'root foo'");
    g_lua.loadScript("foo.lua");
    // Moves the chunk off the stack into a global so that the script expressions below can inspect
    // and call it.
    g_lua.setGlobal("chunk");
    EXPECT_EQ(evalString("debug.getinfo(chunk, 'S').source"), "@/foo.lua");
    EXPECT_EQ(evalString("chunk()"), "root foo");
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaScriptLoadingTest, AMissingScriptThrowsTheResourceManagersError)
{
    EXPECT_THAT(thrownBy([] { g_lua.loadScript("missing"); }), StartsWith("unable to open file '/missing.lua': "));
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaScriptLoadingTest, ACompileErrorNamesTheFile)
{
    write("bad.lua", "this is not lua");
    // A compile error follows "LUA ERROR: " on the same line, whereas a runtime error starts on a
    // new line, as the 'fails' case of the safeRunScript test shows.
    EXPECT_THAT(thrownBy([] { g_lua.loadScript("bad"); }), StartsWith("LUA ERROR: /bad.lua:1: "));
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaScriptLoadingTest, SafeRunScriptRunsAndReportsSuccess)
{
    write("init.lua", "started = true");
    EXPECT_TRUE(g_lua.safeRunScript("init.lua"));
    g_lua.getGlobal("started");
    EXPECT_TRUE(g_lua.popBoolean());
    // Success must be silent: the log gets an entry only for a failure.
    EXPECT_TRUE(logLines().empty());
}

TEST_F(LuaScriptLoadingTest, SafeRunScriptLogsAFailureWithTheNameAsPassed)
{
    write("fails.lua", "error('it fails')");
    struct Case {
        const char* name;
        const char* logStart;
    } cases[] = {
        {"nothere", "ERROR: Failed to load script 'nothere': unable to open file '/nothere.lua': "},
        {"fails", "ERROR: Failed to load script 'fails': LUA ERROR:\n/fails.lua:1: it fails\nstack traceback:"}};
    for (const Case& c : cases)
        EXPECT_FALSE(g_lua.safeRunScript(c.name)) << c.name;
    const std::vector<std::string> lines = logLines();
    // Stops the test if the count is wrong, because the loop below uses the same index for the log
    // lines and for the two cases. The messages keep the name as passed, 'nothere', while the
    // reason after it has the resolved path.
    ASSERT_EQ(lines.size(), 2u);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_THAT(lines[i], StartsWith(cases[i].logStart));
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaScriptLoadingTest, DofileReturnsEveryResultOfTheScript)
{
    write("lib/values.lua", "return 1, 'two', 3");
    runAs("/lib/main.lua", "a, b, c = dofile('values')");
    // All three values have to arrive: a dofile that passed on just the first result would leave b
    // nil, and joining the text would fail.
    EXPECT_EQ(evalString("tostring(a) .. b .. tostring(c)"), "1two3");
}

TEST_F(LuaScriptLoadingTest, DofileFailuresReachTheCallingScript)
{
    // Raises a table, so reading e.code works only if dofile lets the error value through without
    // turning it into text.
    write("raises.lua", "error({code = 7})");
    struct Case {
        const char* code;
        const char* result;
    } cases[] = {
        // a runtime error travels on unchanged: here a table, not a text
        {"local ok, e = pcall(dofile, 'raises') return tostring(ok) .. ' ' .. e.code", "false 7"},
        {"local ok, e = pcall(dofile, 'absent') return tostring(ok) .. ' ' .. e",
         "false unable to open file '/absent.lua': "},
    };
    for (const Case& c : cases) {
        // The cases are statements ending in a return, not expressions, so they are compiled as a
        // whole chunk and called for exactly one result.
        g_lua.loadBuffer(c.code, "@/main.lua");
        g_lua.safeCall(0, 1);
        EXPECT_THAT(g_lua.popString(), StartsWith(c.result)) << c.code;
    }
}

TEST_F(LuaScriptLoadingTest, LoadfileCompilesWithoutRunning)
{
    write("counter.lua", "count = (count or 0) + 1 return count");
    run("chunk = loadfile('/counter')");
    // Loading must not run the file, so count is still nil here. The two calls below then return 1
    // and 2, which add up to 3.
    g_lua.getGlobal("count");
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();
    EXPECT_EQ(evalString("chunk() + chunk()"), "3");
}

TEST_F(LuaScriptLoadingTest, LoadfileOfAMissingFileRaisesAnError)
{
    // Standard Lua's loadfile would return nil and a message. This one raises, which is why the
    // call has to be wrapped in pcall.
    EXPECT_THAT(errorOf("pcall(loadfile, 'absent')"), StartsWith("unable to open file '/absent.lua': "));
}

TEST_F(LuaScriptLoadingTest, AMissingFileNameReadsAsAnEmptyOne)
{
    for (const char* call : {"pcall(dofile)", "pcall(loadfile)"})
        EXPECT_THAT(errorOf(call), StartsWith("unable to open file '/.lua': ")) << call;
    write("root.lua", "ran = 'root'");
    // no directory: the calling script's own
    eval("pcall(dofiles)");
    // Since dofiles returns nothing, pcall's true is the only value left.
    EXPECT_TRUE(g_lua.popBoolean());
    EXPECT_EQ(evalString("ran"), "root");

    // Written only now, because the checks above depend on this file being absent.
    write(".lua", "return 'first', 'second'");
    EXPECT_EQ(eval("dofile()"), 2);
    EXPECT_EQ(g_lua.popString(), "second");
    EXPECT_EQ(g_lua.popString(), "first");
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaScriptLoadingTest, DofilesRunsTheScriptsOfADirectory)
{
    // The layout tells the options apart: b.txt has the wrong extension, c.lua is found only with
    // recursion, and r.lua lies in a directory of the same name below the caller's.
    write("d/a.lua", "ran = (ran or '') .. 'a'");
    write("d/b.txt", "ran = (ran or '') .. 'b'");
    write("d/s/c.lua", "ran = (ran or '') .. 'c'");
    write("top/d/r.lua", "ran = (ran or '') .. 'r'");
    struct Case {
        const char* call;
        const char* ran;
    } cases[] = {
        {"dofiles('/d')", "a"},
        {"dofiles('/d', true)", "ac"},
        {"dofiles('/d', true, 'c')", "c"},
        // relative to the calling script's directory, /top
        {"dofiles('d', false)", "r"},
    };
    for (const Case& c : cases) {
        // Clears ran in the same chunk before the call, as the scripts append to it and the
        // letters of earlier cases would otherwise pile up.
        runAs("/top/main.lua", std::string("ran = nil ") + c.call);
        EXPECT_EQ(evalString("ran"), c.ran) << c.call;
    }
}

TEST_F(LuaScriptLoadingTest, DofilesStopsAtTheFirstFileThatFailsToLoad)
{
    write("d/1.lua", "ran = (ran or '') .. '1'");
    write("d/2.lua", "this is not lua");
    write("d/3.lua", "ran = (ran or '') .. '3'");
    EXPECT_THAT(errorOf("pcall(dofiles, '/d')"), StartsWith("LUA ERROR: /d/2.lua:1: "));
    // The files are loaded and run one after another in name order, so 1 has already taken effect
    // when 2 fails to compile, and 3 is not reached.
    EXPECT_EQ(evalString("ran"), "1");
}

TEST_F(LuaScriptLoadingTest, DofilesDoesNotFollowADirectoryLinkedIntoItself)
{
    write("d/a.lua", "ran = (ran or 0) + 1");
    // The link makes d contain itself. If it were followed, a.lua would be found again as
    // d/loop/a.lua and ran would go beyond 1.
    std::filesystem::create_directory_symlink(dir / "d", dir / "d/loop");
    run("dofiles('/d', true)");
    EXPECT_EQ(evalString("ran"), "1");
}

TEST_F(LuaScriptLoadingTest, RequireFindsScriptsNextToTheCallingScript)
{
    // The module receives its own name through the three dots, and loads counts its runs. The
    // second require gives the same table without running the file again, so loads stays 1.
    write("mods/x/helper.lua", "loads = (loads or 0) + 1 return {name = ...}");
    // The dot is part of the file name here: the name 'a.b' finds a.b.lua beside the caller and
    // needs no directory a.
    write("mods/x/a.b.lua", "return 'dotted'");
    runAs("/mods/x/main.lua", "first = require('helper') second = require('helper') dotted = require('a.b')");
    EXPECT_EQ(evalString("first.name"), "helper");
    EXPECT_EQ(evalString("tostring(first == second) .. loads"), "true1");
    EXPECT_EQ(evalString("dotted"), "dotted");
    // Lua 5.1 comes with four loaders, so the engine has added one and replaced none.
    EXPECT_EQ(evalString("#package.loaders"), "5");
}

TEST_F(LuaScriptLoadingTest, RequireOfAnUnknownNameListsTheResourceManagersReason)
{
    EXPECT_THAT(errorOf("pcall(require, 'nowhere_to_be_found')"),
                HasSubstr("\n\tunable to open file '/nowhere_to_be_found.lua': "));
}

TEST_F(LuaScriptLoadingTest, EvaluateExpressionLeavesItsValueAndClearsTheTemporary)
{
    g_lua.evaluateExpression("1 + 2", "=expression");
    EXPECT_EQ(g_lua.popInteger(), 3);
    EXPECT_EQ(g_lua.stackSize(), 0);
    // The value passes through the global __exp on its way to the stack, and that name must not
    // stay behind.
    g_lua.getGlobal("__exp");
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();
}

TEST_F(LuaScriptLoadingTest, EmptySnippetsGiveNil)
{
    g_lua.evaluateExpression("", "=expression");
    EXPECT_TRUE(g_lua.isNil());
    g_lua.loadFunction("", "=function");
    EXPECT_TRUE(g_lua.isNil());
    // One nil for each of the two calls, so a caller can pop a result without checking whether the
    // text was empty.
    EXPECT_EQ(g_lua.stackSize(), 2);
    g_lua.pop(2);
}

TEST_F(LuaScriptLoadingTest, SnippetsLeaveExactlyOneValue)
{
    // a snippet that smuggles in a return of its chunk must not leave extra values behind
    g_lua.evaluateExpression("1) return (2", "=expression");
    EXPECT_EQ(g_lua.stackSize(), 1);
    EXPECT_EQ(g_lua.popInteger(), 1);
    g_lua.loadFunction("function() end return 5", "=function");
    EXPECT_EQ(g_lua.stackSize(), 1);
    EXPECT_TRUE(g_lua.isFunction());
    g_lua.pop();
}

TEST_F(LuaScriptLoadingTest, LoadFunctionOfAStatementListTakesSelf)
{
    // Text that is a list of statements becomes the body of a function whose parameter is named
    // self, so it can be used as a handler for whatever is passed to it.
    g_lua.loadFunction("self.clicked = true\nreturn self.name", "=onClick");
    g_lua.setGlobal("handler");
    EXPECT_EQ(evalString("handler({name = 'button'})"), "button");
    // An expression cannot contain statements, so they are wrapped in a function that is called on
    // the spot.
    EXPECT_EQ(evalString("(function() local w = {} handler(w) return tostring(w.clicked) end)()"), "true");
    g_lua.getGlobal("__func");
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();
}

TEST_F(LuaScriptLoadingTest, LoadFunctionOfAFunctionTextIsThatFunction)
{
    g_lua.loadFunction("function(a, b) return a * b end", "=function");
    // The loaded function lies below its two arguments, as safeCall expects. It takes a and b
    // directly and gives 6 * 7 = 42, with no self put in front.
    g_lua.pushInteger(6);
    g_lua.pushInteger(7);
    g_lua.safeCall(2, 1);
    EXPECT_EQ(g_lua.popInteger(), 42);
}

TEST_F(LuaScriptLoadingTest, SnippetErrorsThrowScriptExceptions)
{
    EXPECT_THAT(thrownBy([] { g_lua.evaluateExpression("1 +", "=style"); }), StartsWith("LUA ERROR: style:1: "));
    // This text compiles and fails only when it runs, so it has the runtime form of the message
    // with a line break. The "=" in the chunk name makes Lua show 'style' as it stands.
    EXPECT_THAT(thrownBy([] { g_lua.evaluateExpression("nil .. 1", "=style"); }),
                StartsWith("LUA ERROR:\nstyle:1: attempt to concatenate a nil value"));
    EXPECT_THAT(thrownBy([] { g_lua.loadFunction("end end", "=style"); }), StartsWith("LUA ERROR: style:"));
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaScriptLoadingTest, ASandboxKeepsWritesAndLetsReadsThrough)
{
    const int sandbox = g_lua.newSandboxEnv();
    // The new environment is handed over as a reference id, with nothing left on the stack.
    EXPECT_EQ(g_lua.stackSize(), 0);
    run("shared = 'global'");

    g_lua.setGlobalEnvironment(sandbox);
    run("own = 'sandboxed' sawShared = shared function readOwn() return own end");
    g_lua.evaluateExpression("own .. '!'", "=inside");
    EXPECT_EQ(g_lua.popString(), "sandboxed!");
    // Switches back first, since the expressions below must see the real globals for the checks on
    // own and box to mean anything.
    g_lua.resetGlobalEnvironment();

    EXPECT_EQ(evalString("tostring(own)"), "nil");
    g_lua.getRef(sandbox);
    g_lua.setGlobal("box");
    EXPECT_EQ(evalString("box.own .. ' ' .. box.sawShared"), "sandboxed global");
    // Reading shared fell through to the real globals without leaving a copy in the sandbox, and
    // the temporary of the expression evaluated inside was removed from there too.
    EXPECT_EQ(evalString("tostring(rawget(box, 'shared')) .. ' ' .. tostring(rawget(box, '__exp'))"), "nil nil");
    // functions keep the environment they were defined in
    run("own = 'global own'");
    EXPECT_EQ(evalString("box.readOwn()"), "sandboxed");
}

TEST_F(LuaScriptLoadingTest, NativeGlobalsFollowTheRunningEnvironment)
{
    const int sandbox = g_lua.newSandboxEnv();
    g_lua.setGlobalEnvironment(sandbox);
    g_lua.pushInteger(5);
    // A global set by native code goes to the environment in force at that moment, so after the
    // reset it is missing from the real globals and present in the sandbox table.
    g_lua.setGlobal("fromNative");
    g_lua.resetGlobalEnvironment();
    g_lua.getGlobal("fromNative");
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();
    g_lua.getRef(sandbox);
    g_lua.getField("fromNative");
    EXPECT_EQ(g_lua.popInteger(), 5);
    // Removes the sandbox table that getRef pushed, which lay under the field just popped.
    g_lua.pop();
}

} // namespace

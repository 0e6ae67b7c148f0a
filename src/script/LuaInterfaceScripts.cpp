/*
 * Compiles Lua text and files into chunks, runs them, and finds the directory of the script that
 * is running. Loading ends in loadBuffer, which leaves the compiled chunk on the Lua stack for its
 * caller to run: through safeCall for engine code, through the plain call for dofile and dofiles.
 * File chunks are named "@" plus their path, and functionSourcePath reads that name back so that a
 * relative file name resolves beside the calling script. The functions offered to scripts take
 * their arguments from the stack of g_lua and turn load exceptions into Lua errors or text by way
 * of tryLoadScript.
 */
#include "script/LuaInterface.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"

#include <lua.hpp>

#include <optional>
#include <string>

void LuaInterface::loadBuffer(const std::string& buffer, const std::string& source)
{
    // On failure Lua leaves its message where the chunk would be; popString takes it off, so the
    // throw leaves nothing behind.
    if (luaL_loadbuffer(L, buffer.data(), buffer.length(), source.c_str()) != 0) throw LuaException(popString(), 0);
}

void LuaInterface::runBuffer(const std::string& buffer, const std::string& source)
{
    loadBuffer(buffer, source);
    safeCall(0, 0);
}

void LuaInterface::loadScript(const std::string& fileName)
{
    std::string filePath = fileName;
    // with no script running the directory is empty and the name lands at the root
    if (!stdext::starts_with(fileName, "/")) filePath = getCurrentSourcePath(0) + "/" + fileName;
    filePath = g_resources.guessFilePath(filePath, "lua");
    const std::string buffer = g_resources.readFileContents(filePath);
    // The "@" tells Lua that the chunk name is a file name, and functionSourcePath gives an empty
    // path for sources without it.
    loadBuffer(buffer, "@" + filePath);
}

void LuaInterface::runScript(const std::string& fileName)
{
    loadScript(fileName);
    safeCall(0, 0);
}

bool LuaInterface::safeRunScript(const std::string& fileName)
{
    try {
        runScript(fileName);
        return true;
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("Failed to load script '%s': %s", fileName, e.what()));
        return false;
    }
}

// Leaves exactly one value on the stack, a function or nil. A bare body such as "print(self)" is
// wrapped into function(self) ... end; the line break before "end" keeps a trailing "--" comment
// in the body from swallowing it.
void LuaInterface::loadFunction(const std::string& buffer, const std::string& source)
{
    if (buffer.empty()) {
        pushNil();
        return;
    }
    const std::string chunk = stdext::starts_with(buffer, "function")
                                  ? stdext::format("__func = %s", buffer)
                                  : stdext::format("__func = function(self)\n%s\nend", buffer);
    loadBuffer(chunk, source);
    // what a chunk returns besides would stay on the caller's stack for good
    safeCall(0, 0);
    getGlobal("__func");
    // The function is already on the stack, so clearing the global only drops the extra reference
    // and the leftover name.
    pushNil();
    setGlobal("__func");
}

void LuaInterface::evaluateExpression(const std::string& expression, const std::string& source)
{
    if (expression.empty()) {
        pushNil();
        return;
    }
    // The parentheses demand a single expression: "a, b" is a syntax error here instead of quietly
    // losing b.
    loadBuffer(stdext::format("__exp = (%s)", expression), source);
    safeCall(0, 0);
    getGlobal("__exp");
    pushNil();
    setGlobal("__exp");
}

// The second table becomes the metatable of the first. Reads of names the sandbox lacks fall
// through __index to the global environment, while new names are written to the sandbox alone.
int LuaInterface::newSandboxEnv()
{
    newTable();
    newTable();
    getRef(m_globalEnv);
    setField("__index");
    setMetatable();
    return ref();
}

void LuaInterface::setGlobalEnvironment(int env)
{
    pushThread();
    getRef(env);
    setEnv();
    pop();
}

std::string LuaInterface::popArgumentString()
{
    // popping from an empty frame would take the called function's own slot
    return stackSize() > 0 ? popString() : std::string();
}

// An empty result means success, with the chunk on top of the stack and not yet run; otherwise the
// text says why loading failed.
std::optional<std::string> LuaInterface::tryLoadScript(const std::string& fileName)
{
    try {
        loadScript(fileName);
        return std::nullopt;
    } catch (const stdext::exception& e) {
        return std::string(e.what());
    }
}

// Returns one value either way, the chunk or the reason, and require tells them apart by type.
int LuaInterface::luaScriptLoader(lua_State*)
{
    const std::string fileName = g_lua.popArgumentString();
    // require gathers the reasons of every searcher, one per line
    if (const std::optional<std::string> failure = g_lua.tryLoadScript(fileName)) g_lua.pushString("\n\t" + *failure);
    return 1;
}

int LuaInterface::luaDofile(lua_State*)
{
    const std::string fileName = g_lua.popArgumentString();
    if (const std::optional<std::string> failure = g_lua.tryLoadScript(fileName)) {
        g_lua.pushString(*failure);
        g_lua.error();
    }
    // unprotected: an error of the script travels on to the caller of dofile
    g_lua.call(0, LUA_MULTRET);
    // With its one argument popped, the frame holds just the script's results: a script ending in
    // "return 1, 2" gives 2.
    return g_lua.stackSize();
}

int LuaInterface::luaLoadfile(lua_State*)
{
    const std::string fileName = g_lua.popArgumentString();
    if (const std::optional<std::string> failure = g_lua.tryLoadScript(fileName)) {
        g_lua.pushNil();
        g_lua.pushString(*failure);
        g_lua.error();
    }
    return 1;
}

int LuaInterface::luaDofiles(lua_State*)
{
    // the arguments are taken from the top: the last ones given count
    std::string contains;
    // For ("/mods", true, "init") this pops "init", the next test pops true, and the directory is
    // left. With two arguments the filter stays empty and lets every name through.
    if (g_lua.stackSize() > 2) contains = g_lua.popString();
    bool recursive = false;
    if (g_lua.stackSize() > 1) recursive = g_lua.popBoolean();
    const std::string directory = g_lua.popArgumentString();
    g_lua.loadFiles(directory, recursive, contains);
    return 0;
}

void LuaInterface::loadFiles(const std::string& directory, bool recursive, const std::string& contains)
{
    for (const std::string& fileName : g_resources.listDirectoryFiles(directory)) {
        const std::string path = directory + "/" + fileName;
        // Tested before the file type, so a recursive walk enters a directory even if its name
        // ends like a script's.
        if (recursive && g_resources.directoryExists(path)) {
            loadFiles(path, true, contains);
            continue;
        }
        if (!g_resources.isFileType(fileName, "lua")) continue;
        // The filter looks at the bare file name, so directories are entered whether or not they
        // match.
        if (!contains.empty() && fileName.find(contains) == std::string::npos) continue;
        // The first file that fails ends the whole walk; scripts run before it keep their effects.
        if (const std::optional<std::string> failure = tryLoadScript(path)) {
            pushString(*failure);
            error();
        }
        call(0, 0);
    }
}

std::string LuaInterface::functionSourcePath()
{
    lua_Debug ar;
    // The ">" makes Lua take the function from the top of the stack and pop it. A source of
    // "@/game/ui/init.lua" ends up as "/game/ui", and "@/init.lua" as an empty path.
    lua_getinfo(L, ">Sn", &ar);
    if (!ar.source || ar.source[0] != '@') return {};
    std::string path = ar.source + 1;
    const std::size_t lastSlash = path.rfind('/');
    if (lastSlash != std::string::npos) path.resize(lastSlash);
    const std::size_t lastColon = path.rfind(':');
    if (lastColon != std::string::npos) path.resize(lastColon);
    return path;
}

std::string LuaInterface::getCurrentSourcePath(int level)
{
    if (!L) return {};
    // the call stack is finite: getStackFunction gives nil past its end
    for (;; ++level) {
        getStackFunction(level);
        if (isNil()) {
            pop();
            return {};
        }
        // C functions such as dofile itself are passed over, so the nearest Lua function decides,
        // even when its source is no file and the path is empty. No pop is needed here because
        // functionSourcePath consumes the function.
        if (isFunction() && !isCFunction()) return functionSourcePath();
        pop();
    }
}

// Pushes one value in both cases, which lets the caller test and pop without knowing whether the
// level exists.
void LuaInterface::getStackFunction(int level)
{
    lua_Debug ar;
    if (lua_getstack(L, level, &ar) == 1)
        lua_getinfo(L, "f", &ar);
    else
        pushNil();
}

#include "script/LuaInterface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
std::string mappedFiles()
{
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str();
}
} // namespace

// The C-built Lua would turn script errors into long jumps over native frames.
TEST(LuaLibrary, TheProgramRunsTheLuaBuiltAsCpp)
{
    g_lua.init();
    const std::string maps = mappedFiles();
    g_lua.terminate();
    ASSERT_FALSE(maps.empty());
    EXPECT_NE(maps.find("/liblua5.1-c++.so"), std::string::npos);
    EXPECT_EQ(maps.find("/liblua5.1.so"), std::string::npos);
}

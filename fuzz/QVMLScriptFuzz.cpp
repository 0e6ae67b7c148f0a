// Markup as scripts receive it: any parsed tree becomes a script table and that table a tree
// again, with the stack as it was; only a tree nested too deeply is refused, by a script error.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "foundation/qvml/QVMLDocument.h"
#include "foundation/qvml/QVMLException.h"
#include "script/LuaInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool engine = (g_lua.init(), true);
    (void)engine;

    QVMLNodePtr document;
    try {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        document = QVMLDocument::parse(in, "/fuzz.qvml");
    } catch (const QVMLException&) {
        return 0;
    }

    try {
        push_luavalue(document);
    } catch (const LuaException&) {
        if (g_lua.stackSize() != 0) __builtin_trap();
        return 0;
    }
    if (g_lua.stackSize() != 1 || !g_lua.isTable()) __builtin_trap();
    QVMLNodePtr back;
    if (!luavalue_cast(-1, back) || !back || g_lua.stackSize() != 1) __builtin_trap();
    g_lua.pop();
    return 0;
}

#include "api/framework/NetApi.h"

#include "net/Connection.h"
#include "net/InputMessage.h"
#include "net/OutputMessage.h"
#include "net/Protocol.h"
#include "net/ProtocolHttp.h"
#include "net/Server.h"
#include "script/LuaInterface.h"

void registerNetApi()
{
    g_lua.registerClass<Server>();
    g_lua.registerClass<Connection>();
    g_lua.registerClass<Protocol>();
    g_lua.registerClass<ProtocolHttp>();
    g_lua.registerClass<InputMessage>();
    g_lua.registerClass<OutputMessage>();
}

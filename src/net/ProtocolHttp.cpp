/*
 * Passes a script's text to the connection unchanged and hands each block read back to the
 * script's onRecv field; with no connection, sending and receiving do nothing.
 */
#include "net/ProtocolHttp.h"

#include "net/Connection.h"
#include "script/LuaInterface.h"

void ProtocolHttp::send(const std::string& message)
{
    if (getConnection()) getConnection()->write(reinterpret_cast<const uint8*>(message.data()), message.size());
}

void ProtocolHttp::recv()
{
    if (!getConnection()) return;
    // The callback holds this reference, so the object outlives a read still pending.
    const ProtocolHttpPtr self(this);
    getConnection()->read_until("\r\n\r\n", [self](uint8* buffer, uint16 size) { self->onRecv(buffer, size); });
}

void ProtocolHttp::onRecv(uint8* buffer, uint16 size)
{
    callLuaField("onRecv", std::string(reinterpret_cast<const char*>(buffer), size));
}

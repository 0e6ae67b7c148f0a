#include "net/ProtocolHttp.h"

#include "script/LuaInterface.h"

ProtocolHttp::~ProtocolHttp()
{
    disconnect();
}

void ProtocolHttp::connect(const std::string& host, uint16 port)
{
    // A replaced connection is closed, so that it reports nothing more to this object.
    disconnect();
    m_connection = ConnectionPtr(new Connection);
    const ProtocolHttpPtr self(this);
    m_connection->setErrorCallback([self](const boost::system::error_code& error) { self->onError(error); });
    m_connection->connect(host, port, [self] { self->onConnect(); });
}

void ProtocolHttp::disconnect()
{
    if (!m_connection) return;
    // Closing drops the callbacks that may hold the last reference to this object.
    const ConnectionPtr connection = std::move(m_connection);
    connection->close();
}

void ProtocolHttp::send(const std::string& message)
{
    if (m_connection) m_connection->write(reinterpret_cast<const uint8*>(message.data()), message.size());
}

void ProtocolHttp::recv()
{
    if (!m_connection) return;
    const ProtocolHttpPtr self(this);
    m_connection->read_until("\r\n\r\n", [self](uint8* buffer, uint16 size) { self->onRecv(buffer, size); });
}

void ProtocolHttp::onConnect()
{
    callLuaField("onConnect");
}

void ProtocolHttp::onRecv(uint8* buffer, uint16 size)
{
    callLuaField("onRecv", std::string(reinterpret_cast<const char*>(buffer), size));
}

void ProtocolHttp::onError(const boost::system::error_code& error)
{
    callLuaField("onError", error.message(), Connection::scriptErrorValue(error));
    disconnect();
}

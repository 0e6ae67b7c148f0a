#include "net/ConnectionOwner.h"

#include "net/Connection.h"
#include "script/LuaInterface.h"

using ConnectionOwnerPtr = stdext::shared_object_ptr<ConnectionOwner>;

ConnectionOwner::~ConnectionOwner()
{
    disconnect();
}

void ConnectionOwner::connect(const std::string& host, uint16 port)
{
    // A replaced connection is closed, so that it reports nothing more to this object.
    disconnect();
    attach(ConnectionPtr(new Connection));
    const ConnectionOwnerPtr self(this);
    m_connection->connect(host, port, [self] { self->onConnect(); });
}

void ConnectionOwner::attach(const ConnectionPtr& connection)
{
    m_connection = connection;
    if (!m_connection) return;
    const ConnectionOwnerPtr self(this);
    m_connection->setErrorCallback([self](const boost::system::error_code& error) { self->onError(error); });
}

void ConnectionOwner::disconnect()
{
    if (!m_connection) return;
    // Closing drops the callbacks that may hold the last reference to this object: nothing of it
    // is touched afterwards.
    const ConnectionPtr connection = std::move(m_connection);
    connection->close();
}

bool ConnectionOwner::isConnected() const
{
    return m_connection && m_connection->isConnected();
}

bool ConnectionOwner::isConnecting() const
{
    return m_connection && m_connection->isConnecting();
}

void ConnectionOwner::onConnect()
{
    callLuaField("onConnect");
}

void ConnectionOwner::onError(const boost::system::error_code& error)
{
    callLuaField("onError", error.message(), Connection::scriptErrorValue(error));
    disconnect();
}

/*
 * Opens a listening IPv4 socket on the service connections use and reports accepts to the script's
 * onAccept field. The constructor either ends with the socket listening or throws; create turns a
 * socket error into a log line and null. One acceptNext starts one accept, so a script that wants
 * more connections asks again.
 */
#include "net/Server.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "script/LuaInterface.h"

namespace
{

boost::asio::ip::address_v4 listenAddress(const std::string& address)
{
    if (address.empty()) return boost::asio::ip::address_v4::loopback();
    boost::system::error_code error;
    // Takes numeric IPv4 text only: a host name or an IPv6 address fails here and throws with the
    // text in the message.
    const boost::asio::ip::address_v4 parsed = boost::asio::ip::make_address_v4(address, error);
    if (error) throw boost::system::system_error(error, "invalid address '" + address + "'");
    return parsed;
}

} // namespace

Server::Server(uint16 port, const std::string& address) : m_acceptor(Connection::service())
{
    const boost::asio::ip::tcp::endpoint endpoint(listenAddress(address), port);
    m_acceptor.open(endpoint.protocol());
    // Has to come before bind to count; it lets a restarted server take a port that old
    // connections still hold in TIME_WAIT.
    m_acceptor.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true));
    m_acceptor.bind(endpoint);
    m_acceptor.listen(boost::asio::socket_base::max_listen_connections);
}

ServerPtr Server::create(uint16 port, const std::string& address)
{
    try {
        return ServerPtr(new Server(port, address));
    } catch (const boost::system::system_error& e) {
        g_logger.error(stdext::format("Failed to initialize server: %s", std::string(e.what())));
        return nullptr;
    }
}

uint16 Server::getPort() const
{
    // With an error code, asking a closed acceptor gives 0 instead of an exception.
    boost::system::error_code error;
    const boost::asio::ip::tcp::endpoint endpoint = m_acceptor.local_endpoint(error);
    return error ? 0 : endpoint.port();
}

std::string Server::getAddress() const
{
    boost::system::error_code error;
    const boost::asio::ip::tcp::endpoint endpoint = m_acceptor.local_endpoint(error);
    return error ? std::string() : endpoint.address().to_string();
}

void Server::close()
{
    m_isOpen = false;
    m_acceptor.cancel();
    m_acceptor.close();
}

void Server::acceptNext()
{
    const ConnectionPtr connection(new Connection);
    // The handler holds both the server and the new connection, so neither goes away while the
    // accept is pending.
    const ServerPtr self(this);
    connection->accept(
        m_acceptor, [self, connection](const boost::system::error_code& error) { self->onAccept(connection, error); });
}

void Server::onAccept(const ConnectionPtr& connection, const boost::system::error_code& error)
{
    // The connection is passed even when the accept failed; the error arguments tell the script
    // which it was.
    callLuaField("onAccept", connection, error.message(), Connection::scriptErrorValue(error));
}

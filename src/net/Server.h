#pragma once

#include "net/Connection.h"

#include <string>

class Server;
using ServerPtr = stdext::shared_object_ptr<Server>;

// A listening TCP socket for scripts. It accepts one connection each time it is asked; the
// script can attach an accepted connection to a protocol.
class Server : public LuaObject
{
public:
    // address: empty for the loopback address; listening wider is the script's explicit choice
    Server(uint16 port, const std::string& address);

    // Null, with the failure logged, when the socket cannot listen.
    static ServerPtr create(uint16 port, const std::string& address);

    bool isOpen() const { return m_isOpen; }
    // the port listened on, the one the system chose when created with 0
    uint16 getPort() const;
    // the address listened on as dotted text, empty once closed
    std::string getAddress() const;
    void close();
    void acceptNext();

private:
    void onAccept(const ConnectionPtr& connection, const boost::system::error_code& error);

    bool m_isOpen = true;
    boost::asio::ip::tcp::acceptor m_acceptor;
};

#pragma once

#include "net/Connection.h"

#include <string>

class ProtocolHttp;
using ProtocolHttpPtr = stdext::shared_object_ptr<ProtocolHttp>;

// Raw text over TCP for scripts: the text goes out exactly as written, and the answer comes back
// block by block, each block ending with the first empty line ("\r\n\r\n") after the previous one.
// No framing, no parsing.
class ProtocolHttp : public LuaObject
{
public:
    ~ProtocolHttp() override;

    void connect(const std::string& host, uint16 port);
    void disconnect();

    void send(const std::string& message);
    void recv();

private:
    void onConnect();
    void onRecv(uint8* buffer, uint16 size);
    void onError(const boost::system::error_code& error);

    ConnectionPtr m_connection;
};

#pragma once

#include "foundation/LuaObject.h"
#include "foundation/stdext/types.h"

#include <string>

namespace boost::system
{
class error_code;
}

class Connection;
using ConnectionPtr = stdext::shared_object_ptr<Connection>;

// A script object over one connection at a time, which it makes, replaces and closes. Its script
// is told of the connection ("onConnect") and of a failure ("onError" with the error's text and
// value, after which the connection is dropped); what arrives is for the object above to deliver.
class ConnectionOwner : public LuaObject
{
public:
    ~ConnectionOwner() override;

    void connect(const std::string& host, uint16 port);
    void disconnect();

    bool isConnected() const;
    bool isConnecting() const;
    const ConnectionPtr& getConnection() const { return m_connection; }

protected:
    // A connection made elsewhere, one a server accepted: its failures reach onError as those of
    // a connection made here do.
    void attach(const ConnectionPtr& connection);

    virtual void onConnect();
    virtual void onError(const boost::system::error_code& error);

private:
    ConnectionPtr m_connection;
};

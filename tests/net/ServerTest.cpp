/*
 * Checks Server by listening on local ports and connecting raw sockets to it, with the outcome
 * read from script globals. The script's onAccept counts its calls and keeps the connection, the
 * error text and the error value; it runs while the loop is pumped, after acceptNext() has asked
 * for one connection. A server that cannot be set up is a null pointer and a log line, not an
 * exception.
 */
#include "support/NetFixture.h"

#include <string>

namespace
{

class ServerTest : public NetFixture
{
protected:
    // The server seen by scripts as "server"; "onAccept" keeps its arguments.
    ServerPtr created(uint16 port = 0, const std::string& address = "")
    {
        const ServerPtr server = Server::create(port, address);
        // No server, no script object: the null pointer goes back to the test, whose own assertion
        // then stops it.
        if (!server) return server;
        expose(server, "server",
               "accepts = 0 "
               "server.onAccept = function(self, connection, text, value) "
               "  accepts = accepts + 1 accepted = connection acceptText = text acceptValue = value "
               "end");
        return server;
    }

    void TearDown() override
    {
        // Both globals hold references to network objects, so they are dropped before the base
        // fixture is taken down.
        run("server = nil accepted = nil");
        NetFixture::TearDown();
    }
};

TEST_F(ServerTest, AcceptsOneConnectionWhenAsked)
{
    const ServerPtr server = created();
    ASSERT_TRUE(server);
    EXPECT_TRUE(server->isOpen());
    EXPECT_NE(server->getPort(), 0);
    server->acceptNext();
    RawSocket client = RawSocket::connectTo(server->getPort());
    ASSERT_TRUE(pumpUntil([&] { return global<int>("accepts") == 1; }));

    const ConnectionPtr connection = global<ConnectionPtr>("accepted");
    ASSERT_TRUE(connection);
    EXPECT_TRUE(connection->isConnected());
    EXPECT_FALSE(connection->isConnecting());
    EXPECT_EQ(connection->getIp(), 0x0100007Fu);
    EXPECT_EQ(global<int>("acceptValue"), 0);
    EXPECT_EQ(global<std::string>("acceptText"), boost::system::error_code().message());

    // one accept per call
    RawSocket second = RawSocket::connectTo(server->getPort());
    pumpRounds(5);
    EXPECT_EQ(global<int>("accepts"), 1);

    const std::string hello = "hello";
    connection->write(reinterpret_cast<const uint8*>(hello.data()), hello.size());
    EXPECT_EQ(client.receive(5), "hello");
    connection->close();
    server->close();
}

TEST_F(ServerTest, ListensOnTheLoopbackAddressOnly)
{
    const ServerPtr server = created();
    ASSERT_TRUE(server);
    // bound to the one address, not to every address of the machine
    EXPECT_EQ(server->getAddress(), "127.0.0.1");
    EXPECT_TRUE(logLines().empty());
    server->close();
}

TEST_F(ServerTest, AnotherAddressIsTheScriptsChoice)
{
    // On Linux the whole 127 range belongs to the loopback device, so a second local address can
    // be used without any setup.
    const ServerPtr server = created(0, "127.0.0.3");
    ASSERT_TRUE(server);
    EXPECT_EQ(server->getAddress(), "127.0.0.3");
    server->acceptNext();
    RawSocket client = RawSocket::connectTo(server->getPort(), "127.0.0.3");
    ASSERT_TRUE(pumpUntil([&] { return global<int>("accepts") == 1; }));
    EXPECT_TRUE(global<ConnectionPtr>("accepted")->isConnected());
    global<ConnectionPtr>("accepted")->close();
    server->close();
}

TEST_F(ServerTest, APortInUseIsLoggedAndGivesNothing)
{
    const ServerPtr server = created();
    ASSERT_TRUE(server);
    // The first server still holds the port, so it must stay open until this call is done.
    EXPECT_FALSE(Server::create(server->getPort(), ""));
    EXPECT_EQ(logLines(), std::vector<std::string>{"ERROR: Failed to initialize server: bind: Address already in use"});
    server->close();
}

TEST_F(ServerTest, AnAddressThatIsNoAddressIsLoggedAndGivesNothing)
{
    // The address has to be a numeric one; a host name is not looked up.
    EXPECT_FALSE(Server::create(0, "localhost"));
    EXPECT_EQ(logLines(), std::vector<std::string>{
                              "ERROR: Failed to initialize server: invalid address 'localhost': Invalid argument"});
}

TEST_F(ServerTest, ClosingCancelsThePendingAccept)
{
    const ServerPtr server = created();
    ASSERT_TRUE(server);
    server->acceptNext();
    server->close();
    EXPECT_FALSE(server->isOpen());
    // close() itself only cancels: the handler still runs once, in a later round of the loop, and
    // the script has to expect that call.
    ASSERT_TRUE(pumpUntil([&] { return global<int>("accepts") == 1; }));

    // The script sees the number 995 beside the system's text for an aborted operation.
    EXPECT_EQ(global<int>("acceptValue"), 995);
    EXPECT_EQ(global<std::string>("acceptText"),
              boost::system::error_code(boost::asio::error::operation_aborted).message());
    const ConnectionPtr connection = global<ConnectionPtr>("accepted");
    // The handler is given a connection object even though nobody connected. It is not null but
    // still counts as connecting, so a script must look at the error value and not at the object.
    ASSERT_TRUE(connection);
    EXPECT_FALSE(connection->isConnected());
    EXPECT_TRUE(connection->isConnecting());
}

TEST_F(ServerTest, ClosingTwiceIsAnError)
{
    const ServerPtr server = created();
    ASSERT_TRUE(server);
    server->close();
    // Unlike a failed create, this reaches the caller as an exception, so code that may have
    // closed the server already should ask isOpen() first.
    EXPECT_THROW(server->close(), boost::system::system_error);
}

} // namespace

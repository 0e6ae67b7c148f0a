#pragma once

// g++ 12 needs it ahead of Boost.Asio in C++20
#include <utility>

#include "foundation/LuaObject.h"
#include "foundation/stdext/types.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Connection;
using ConnectionPtr = stdext::shared_object_ptr<Connection>;
using ConnectionErrorCallback = std::function<void(const boost::system::error_code&)>;
using ConnectionRecvCallback = std::function<void(uint8*, uint16)>;

// One TCP connection on the program's shared I/O service. The service is only polled, from the
// main loop, so every completion and callback runs on the main thread inside poll(). Output
// written between two polls leaves in one send at the next poll; every pending operation is
// guarded by a timer whose expiry fails the connection as timed out.
class Connection : public LuaObject
{
public:
    enum { DefaultTimeoutMillis = 30000, ReadSomeRoom = 65536, InputLimit = 65535 };
    // What scripts see of a timed-out and of a cancelled operation.
    enum { ScriptTimedOut = 10060, ScriptAborted = 995 };

    Connection();
    ~Connection() override;

    static void poll();
    static void terminate();
    static boost::asio::io_context& service();
    // The guard of every pending operation; tests shorten it.
    static void setTimeout(int milliseconds);
    // The error value a script is given for an error.
    static int scriptErrorValue(const boost::system::error_code& error);

    // Tries the addresses the host resolves to in turn, each with a timer of its own, until one
    // connects; when all fail, the error callback hears of the last failure.
    void connect(const std::string& host, uint16 port, const std::function<void()>& connectCallback);
    // The same with addresses already known; the first attempt starts at the next poll.
    void connect(const std::vector<boost::asio::ip::tcp::endpoint>& endpoints,
                 const std::function<void()>& connectCallback);
    // Takes the acceptor's next incoming connection, connecting until then; the callback hears
    // how the accept ended, a cancelled one too.
    void accept(boost::asio::ip::tcp::acceptor& acceptor, const ConnectionErrorCallback& acceptCallback);
    void close();

    // All ignored unless connected. A read while another is pending is refused with an error
    // logged: both would fill the same input.
    void write(const uint8* bytes, std::size_t size);
    void read(uint16 bytes, const ConnectionRecvCallback& callback);
    void read_until(const std::string& what, const ConnectionRecvCallback& callback);
    void read_some(const ConnectionRecvCallback& callback);

    void setErrorCallback(const ConnectionErrorCallback& errorCallback) { m_errorCallback = errorCallback; }

    // The remote IPv4 address, first octet in the lowest byte; an IPv4 peer reached through IPv6
    // gives its IPv4 address. 0 when there is none, also for any other IPv6 peer.
    uint32 getIp();
    int getMillisSinceLastRead() const;
    const boost::system::error_code& getError() const { return m_error; }
    bool isConnected() const { return m_connected; }
    bool isConnecting() const { return m_connecting; }
    bool isReading() const { return m_reading; }
    // a send is in flight; output written meanwhile follows it
    bool isSending() const { return m_sending; }

private:
    using Timer = boost::asio::steady_timer;

    void beginConnect(const std::function<void()>& connectCallback);
    void onResolve(const boost::system::error_code& error, const boost::asio::ip::tcp::resolver::results_type& results);
    void connectTo(const std::vector<boost::asio::ip::tcp::endpoint>& endpoints);
    void connectNext();
    void onConnect(const boost::system::error_code& error);
    void onFlushTimer(const boost::system::error_code& error);
    void internalWrite();
    void onWrite(const boost::system::error_code& error, const std::shared_ptr<boost::asio::streambuf>& buffer);
    void onRecv(const boost::system::error_code& error, std::size_t count);
    void onTimeout(const Timer& timer, const boost::system::error_code& error);
    void handleError(const boost::system::error_code& error);
    // False when no read may start now (a pending one is logged under operation); otherwise takes
    // the callback.
    bool beginRead(const ConnectionRecvCallback& callback, const char* operation);

    void armTimer(Timer& timer);
    // Also disarms a timer whose expiry is already queued: onTimeout then sees it is not due.
    static void stopTimer(Timer& timer);
    // Callbacks run scripts and layers above: nothing they throw leaves a completion.
    static void runCallback(const std::function<void()>& call);

    std::function<void()> m_connectCallback;
    ConnectionErrorCallback m_errorCallback;
    ConnectionRecvCallback m_recvCallback;

    Timer m_readTimer;
    Timer m_writeTimer;
    Timer m_flushTimer;
    boost::asio::ip::tcp::resolver m_resolver;
    boost::asio::ip::tcp::socket m_socket;

    // bytes written since the last flush; null when there are none
    std::shared_ptr<boost::asio::streambuf> m_outputStream;
    boost::asio::streambuf m_inputStream{InputLimit};
    // the bytes a read delivers, taken out of the input before the callback can start the next read
    std::vector<uint8> m_received;
    bool m_connected = false;
    bool m_connecting = false;
    // one send at a time: two sends in flight would interleave their bytes
    bool m_sending = false;
    // one read at a time: a second would write into input the first one's callback may move
    bool m_reading = false;
    boost::system::error_code m_error;
    int64 m_activityTime;
    // the addresses of the connect in progress, and the next one to try
    std::vector<boost::asio::ip::tcp::endpoint> m_endpoints;
    std::size_t m_nextEndpoint = 0;
    // the attempt's socket was closed because its timer ran out
    bool m_attemptTimedOut = false;
};

/*
 * Runs TCP connections on one shared io_context, whose handlers execute inside Connection::poll. A
 * connection by name goes through onResolve, connectTo and connectNext to onConnect, which moves
 * on to the next address after a failure. Writes gather in m_outputStream and leave one send at a
 * time, while a read ends in onRecv, which hands the bytes to the callback. Pending operations
 * hold a ConnectionPtr, so the object lives until they complete. Errors and timeouts meet in
 * handleError, which reports and then closes; m_connected and m_connecting tell late handlers
 * whether they still matter.
 */
#include "net/Connection.h"

#include "foundation/Logger.h"
#include "foundation/stdext/bytes.h"
#include "foundation/stdext/time.h"

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <csignal>
#include <deque>
#include <utility>

namespace
{

// State shared by all connections. Their timers, resolver and socket refer to the context, so no
// Connection may outlive it.
struct NetworkService {
    // A peer that closes its end must fail a send, not end the process.
    NetworkService() { std::signal(SIGPIPE, SIG_IGN); }

    boost::asio::io_context context;
    // buffers of finished sends, kept for the next ones
    std::deque<std::shared_ptr<boost::asio::streambuf>> outputPool;
    int timeoutMillis = Connection::DefaultTimeoutMillis;
};

NetworkService s_network;

} // namespace

Connection::Connection()
    : m_readTimer(s_network.context), m_writeTimer(s_network.context), m_flushTimer(s_network.context),
      m_resolver(s_network.context), m_socket(s_network.context), m_activityTime(stdext::micros())
{
}

Connection::~Connection()
{
    // Output still queued here has no completion left to send it (those hold the connection), and
    // a send started now would outlive the object.
    m_outputStream = nullptr;
    close();
}

void Connection::poll()
{
    // A context that ran out of work or was stopped stays stopped, and poll would then return at
    // once without running anything.
    s_network.context.restart();
    s_network.context.poll();
}

void Connection::terminate()
{
    // Pending handlers are not run or destroyed by this, so they go on holding their connections;
    // a later poll would restart the context.
    s_network.context.stop();
    s_network.outputPool.clear();
}

boost::asio::io_context& Connection::service()
{
    return s_network.context;
}

// Applies to every connection, but only to timers armed from now on; one already running keeps its
// expiry.
void Connection::setTimeout(int milliseconds)
{
    s_network.timeoutMillis = milliseconds;
}

// Timeouts and aborts get fixed values of their own, since the system's numbers for them differ
// between platforms. Other errors keep the system's number.
int Connection::scriptErrorValue(const boost::system::error_code& error)
{
    if (error == boost::asio::error::timed_out) return ScriptTimedOut;
    if (error == boost::asio::error::operation_aborted) return ScriptAborted;
    return error.value();
}

void Connection::connect(const std::string& host, uint16 port, const std::function<void()>& connectCallback)
{
    beginConnect(connectCallback);
    const ConnectionPtr self(this);
    m_resolver.async_resolve(
        host, std::to_string(port), boost::asio::ip::resolver_base::flags(),
        [self](const boost::system::error_code& error, const boost::asio::ip::tcp::resolver::results_type& results) {
            self->onResolve(error, results);
        });
    // The read timer bounds the lookup here and later each connection attempt; nothing can be read
    // before the connection stands, so one timer serves for all.
    armTimer(m_readTimer);
}

void Connection::connect(const std::vector<boost::asio::ip::tcp::endpoint>& endpoints,
                         const std::function<void()>& connectCallback)
{
    beginConnect(connectCallback);
    const ConnectionPtr self(this);
    // Posted rather than called, so that even an empty list is reported from poll and not from
    // inside connect. A close in between clears m_connecting, and the attempt is dropped.
    boost::asio::post(s_network.context, [self, endpoints] {
        if (self->m_connecting) self->connectTo(endpoints);
    });
}

void Connection::beginConnect(const std::function<void()>& connectCallback)
{
    m_connected = false;
    m_connecting = true;
    m_error.clear();
    m_connectCallback = connectCallback;
    // onTimeout tells a lookup from a connection attempt by this list being empty, so addresses of
    // an earlier connect must not remain.
    m_endpoints.clear();
    m_nextEndpoint = 0;
}

void Connection::onResolve(const boost::system::error_code& error,
                           const boost::asio::ip::tcp::resolver::results_type& results)
{
    // The lookup is over; connectNext arms the same timer again for the first attempt.
    stopTimer(m_readTimer);
    if (error == boost::asio::error::operation_aborted) return;
    // a resolution that finished just before a close
    if (!m_connecting) return;
    if (error) {
        handleError(error);
        return;
    }
    std::vector<boost::asio::ip::tcp::endpoint> endpoints;
    for (const auto& entry : results)
        endpoints.push_back(entry.endpoint());
    connectTo(endpoints);
}

void Connection::connectTo(const std::vector<boost::asio::ip::tcp::endpoint>& endpoints)
{
    // Keeps connectNext from indexing an empty list, and reports the case as an ordinary error.
    if (endpoints.empty()) {
        handleError(boost::asio::error::host_not_found);
        return;
    }
    m_endpoints = endpoints;
    m_nextEndpoint = 0;
    connectNext();
}

// Starts an attempt at the next address. The caller makes sure that one is left: connectTo rejects
// an empty list and onConnect compares the index with the size. With two addresses the index is 1
// after the first attempt, so a failure tries the second; it is then 2, and the next failure is
// final.
void Connection::connectNext()
{
    const boost::asio::ip::tcp::endpoint endpoint = m_endpoints[m_nextEndpoint++];
    // a fresh socket for each attempt: the last one failed, or was of the other family
    boost::system::error_code ignored;
    m_socket.close(ignored);
    const ConnectionPtr self(this);
    m_socket.async_connect(endpoint, [self](const boost::system::error_code& error) { self->onConnect(error); });
    armTimer(m_readTimer);
}

void Connection::onConnect(const boost::system::error_code& error)
{
    stopTimer(m_readTimer);
    m_activityTime = stdext::micros();
    // an attempt whose timer ran out was ended by closing its socket
    const bool timedOut = std::exchange(m_attemptTimedOut, false);
    // A timed-out attempt also completes as aborted. Only the flag tells it from a close, after
    // which nothing more should happen.
    if (error == boost::asio::error::operation_aborted && !timedOut) return;
    if (!m_connecting) return;

    // Replaces the abort with a timeout, because handleError ignores aborts and the failure would
    // go unreported.
    const boost::system::error_code failure = timedOut ? boost::asio::error::timed_out : error;
    if (failure && m_nextEndpoint < m_endpoints.size()) {
        // only the failure of the last address is reported
        connectNext();
        return;
    }
    if (!failure) {
        m_connected = true;
        // small game messages leave at once
        boost::system::error_code optionError;
        m_socket.set_option(boost::asio::ip::tcp::no_delay(true), optionError);
        if (optionError) {
            handleError(optionError);
        } else if (m_connectCallback) {
            // A copy, because the callback may call close, which clears the member while it is
            // still running.
            const std::function<void()> callback = m_connectCallback;
            runCallback(callback);
        }
    } else {
        // m_connecting is still set here, which handleError needs in order to close.
        handleError(failure);
    }
    m_connecting = false;
}

// The peer arrives in this object's own socket, and the flags change before the callback, so that
// it can read and write at once. No timer is armed: an accept may wait as long as it takes.
void Connection::accept(boost::asio::ip::tcp::acceptor& acceptor, const ConnectionErrorCallback& acceptCallback)
{
    m_connecting = true;
    const ConnectionPtr self(this);
    acceptor.async_accept(m_socket, [self, acceptCallback](const boost::system::error_code& error) {
        if (!error) {
            self->m_connected = true;
            self->m_connecting = false;
        }
        runCallback([&] { acceptCallback(error); });
    });
}

// Ends the connection from any state and does nothing when it is already closed. The final write
// comes before the flags are cleared, since internalWrite refuses to start once m_connected is
// false; after an error it is skipped.
void Connection::close()
{
    if (!m_connected && !m_connecting) return;

    // a clean close still sends what was written
    if (m_connected && !m_error && m_outputStream) internalWrite();

    m_connecting = false;
    m_connected = false;
    // Releases whatever the callbacks hold, and keeps handlers that complete later from calling
    // out. Code that runs a callback copies it first for this reason.
    m_connectCallback = nullptr;
    m_errorCallback = nullptr;
    m_recvCallback = nullptr;

    m_resolver.cancel();
    stopTimer(m_readTimer);
    stopTimer(m_writeTimer);
    stopTimer(m_flushTimer);

    if (m_socket.is_open()) {
        boost::system::error_code ignored;
        m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        m_socket.close(ignored);
    }
}

// Gathers bytes instead of sending them at once. The first write after a send has taken the buffer
// starts a timer of zero length, which fires in a later poll; three writes of 10 bytes before that
// leave as one send of 30. Bytes written while not connected are dropped.
void Connection::write(const uint8* bytes, std::size_t size)
{
    if (!m_connected) return;

    if (!m_outputStream) {
        if (s_network.outputPool.empty()) {
            m_outputStream = std::make_shared<boost::asio::streambuf>();
        } else {
            m_outputStream = std::move(s_network.outputPool.front());
            s_network.outputPool.pop_front();
        }
        const ConnectionPtr self(this);
        m_flushTimer.expires_after(std::chrono::milliseconds(0));
        m_flushTimer.async_wait([self](const boost::system::error_code& error) { self->onFlushTimer(error); });
    }
    m_outputStream->sputn(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

void Connection::onFlushTimer(const boost::system::error_code& error)
{
    // A newer write armed the timer again, or the connection was closed; in the first case the new
    // wait does the sending.
    if (error == boost::asio::error::operation_aborted) return;
    if (m_connected) internalWrite();
}

void Connection::internalWrite()
{
    // While a send is in flight the output waits: it goes out when that send completes.
    if (!m_connected || m_sending || !m_outputStream) return;

    // The handler holds the buffer too, because async_write needs the bytes to stay in place until
    // it completes. New writes go to another buffer meanwhile.
    const std::shared_ptr<boost::asio::streambuf> buffer = std::move(m_outputStream);
    m_outputStream = nullptr;
    // async_write may take several steps to send everything, so a second one on the same socket
    // could mix its bytes into the first.
    m_sending = true;
    const ConnectionPtr self(this);
    boost::asio::async_write(
        m_socket, buffer->data(),
        [self, buffer](const boost::system::error_code& error, std::size_t) { self->onWrite(error, buffer); });
    armTimer(m_writeTimer);
}

void Connection::onWrite(const boost::system::error_code& error, const std::shared_ptr<boost::asio::streambuf>& buffer)
{
    stopTimer(m_writeTimer);
    m_sending = false;
    if (error == boost::asio::error::operation_aborted) return;

    // async_write was given a view of the bytes and does not remove them, so the buffer is emptied
    // before it is pooled; otherwise the next user would send them again.
    buffer->consume(buffer->size());
    s_network.outputPool.push_back(buffer);

    if (error) {
        if (m_connected) handleError(error);
        return;
    }
    // Sends what was written during this send. If the flush timer fired meanwhile, internalWrite
    // turned it away, and nothing else would start it.
    internalWrite();
}

// Admits one read at a time, since all reads share m_inputStream and m_recvCallback. On false the
// caller starts nothing, and its callback is not called.
bool Connection::beginRead(const ConnectionRecvCallback& callback, const char* operation)
{
    if (!m_connected) return false;
    if (m_reading) {
        g_logger.logWithTraceback(Fw::LogError, "a read is already pending", operation);
        return false;
    }
    m_reading = true;
    m_recvCallback = callback;
    return true;
}

void Connection::read(uint16 bytes, const ConnectionRecvCallback& callback)
{
    if (!beginRead(callback, __PRETTY_FUNCTION__)) return;

    const ConnectionPtr self(this);
    boost::asio::async_read(
        m_socket, m_inputStream, boost::asio::transfer_exactly(bytes),
        [self, bytes](const boost::system::error_code& error, std::size_t) { self->onRecv(error, bytes); });
    armTimer(m_readTimer);
}

// The count includes the delimiter, so the callback receives it as well. Bytes that arrived beyond
// it stay in m_inputStream.
void Connection::read_until(const std::string& what, const ConnectionRecvCallback& callback)
{
    if (!beginRead(callback, __PRETTY_FUNCTION__)) return;

    const ConnectionPtr self(this);
    boost::asio::async_read_until(
        m_socket, m_inputStream, what,
        [self](const boost::system::error_code& error, std::size_t count) { self->onRecv(error, count); });
    armTimer(m_readTimer);
}

void Connection::read_some(const ConnectionRecvCallback& callback)
{
    if (!beginRead(callback, __PRETTY_FUNCTION__)) return;

    const ConnectionPtr self(this);
    // prepare throws when the stream would grow past its maximum size, so the room is limited to
    // what is left.
    const std::size_t room = std::min<std::size_t>(ReadSomeRoom, m_inputStream.max_size() - m_inputStream.size());
    m_socket.async_read_some(m_inputStream.prepare(room),
                             [self](const boost::system::error_code& error, std::size_t count) {
                                 // Received bytes become part of the stream only with this, and
                                 // onRecv checks the stream's size.
                                 self->m_inputStream.commit(count);
                                 self->onRecv(error, count);
                             });
    armTimer(m_readTimer);
}

// Common end of all three kinds of read. It clears the pending state even for an aborted read, so
// that the connection can be used for reading again.
void Connection::onRecv(const boost::system::error_code& error, std::size_t count)
{
    stopTimer(m_readTimer);
    // the callback may start the next read
    m_reading = false;
    m_activityTime = stdext::micros();
    if (error == boost::asio::error::operation_aborted) return;

    boost::system::error_code failure = error;
    // The input is bounded: a delimiter that never comes, or a read that does not fit, fails.
    if (failure == boost::asio::error::not_found || (!failure && m_inputStream.size() < count))
        failure = boost::asio::error::message_size;

    if (!failure) {
        const auto* data = static_cast<const uint8*>(m_inputStream.data().data());
        // Copied out and consumed before the callback runs: the callback may start another read,
        // which can move the stream's memory. The data passed on lasts until the next successful
        // read replaces it.
        m_received.assign(data, data + count);
        m_inputStream.consume(count);
    }
    // The connection was closed while this completion was already queued, so neither data nor
    // error is reported.
    if (!m_connected) return;
    if (failure) {
        handleError(failure);
        return;
    }
    if (m_recvCallback) {
        const ConnectionRecvCallback callback = m_recvCallback;
        runCallback([&] { callback(m_received.data(), static_cast<uint16>(count)); });
    }
}

// Runs for the read and the write timer. While an address is being tried, only that attempt ends;
// during a lookup, a read or a send, the whole connection fails.
void Connection::onTimeout(const Timer& timer, const boost::system::error_code& error)
{
    if (error == boost::asio::error::operation_aborted) return;
    // stopped or armed again after this expiry was queued
    if (timer.expiry() > Timer::clock_type::now()) return;
    if (m_connecting && !m_endpoints.empty()) {
        // The attempt ends as its connect completes, aborted by the close: the next address
        // follows from there.
        m_attemptTimedOut = true;
        boost::system::error_code ignored;
        m_socket.close(ignored);
        return;
    }
    handleError(boost::asio::error::timed_out);
}

// Stores the error first, so that close skips the final send, and calls the callback before
// closing, because close clears it.
void Connection::handleError(const boost::system::error_code& error)
{
    if (error == boost::asio::error::operation_aborted) return;
    m_error = error;
    if (m_errorCallback) {
        const ConnectionErrorCallback callback = m_errorCallback;
        runCallback([&] { callback(error); });
    }
    // The callback may have closed the connection itself.
    if (m_connected || m_connecting) close();
}

void Connection::armTimer(Timer& timer)
{
    const ConnectionPtr self(this);
    // Setting a new expiry cancels a wait still pending on this timer, and onTimeout ignores that
    // abort. Capturing the timer by reference is sound because it is a member of the object self
    // keeps alive.
    timer.expires_after(std::chrono::milliseconds(s_network.timeoutMillis));
    timer.async_wait([self, &timer](const boost::system::error_code& error) { self->onTimeout(timer, error); });
}

// Aborts a pending wait by moving the expiry to the far end of time. A wait that has already fired
// and is only queued cannot be aborted, but onTimeout then sees an expiry in the future and
// ignores it.
void Connection::stopTimer(Timer& timer)
{
    timer.expires_at(Timer::time_point::max());
}

// An exception leaving a handler would come out of poll and cut that poll short, so those derived
// from std::exception are logged and stop here.
void Connection::runCallback(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        g_logger.logWithTraceback(Fw::LogError, e.what(), __PRETTY_FUNCTION__);
    }
}

uint32 Connection::getIp()
{
    boost::system::error_code error;
    boost::asio::ip::address address = m_socket.remote_endpoint(error).address();
    // an IPv4 peer reached through an IPv6 socket
    if (!error && address.is_v6() && address.to_v6().is_v4_mapped())
        address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
    // any other IPv6 peer has no address of the form scripts are given
    if (error || !address.is_v4()) {
        g_logger.error("Getting remote ip");
        return 0;
    }
    return stdext::read_u32_le(address.to_v4().to_bytes().data());
}

// Counts from the completed connect until the first read ends, as onConnect sets the same time. A
// difference of 2500000 microseconds gives 2500; without a connection the result is -1.
int Connection::getMillisSinceLastRead() const
{
    if (!m_connected) return -1;
    return static_cast<int>((stdext::micros() - m_activityTime) / 1000);
}

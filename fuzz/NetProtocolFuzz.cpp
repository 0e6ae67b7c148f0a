// Bytes from a hostile server through a protocol's receive path: the size, the checksum, the
// XTEA payload and its inner size. The first byte picks the checksum (bit 0) and XTEA (bit 1);
// the rest arrives on a loopback connection. Nothing may crash, read outside a buffer or leave
// the connection in a state the next input would trip over.
#include <utility>

#include "foundation/stdext/exception.h"
#include "net/Connection.h"
#include "net/Protocol.h"

#include <boost/asio/write.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace
{

constexpr int MaxRounds = 200000;

class FuzzProtocol : public Protocol
{
public:
    bool connected = false;
    bool failed = false;

protected:
    void onConnect() override { connected = true; }
    void onRecv(const InputMessagePtr& message) override
    {
        // read the body as the game would, field by field, until it runs out
        try {
            while (!message->eof()) {
                if (message->getU8() & 1) message->getString();
            }
        } catch (const stdext::exception&) {
        }
        recv();
    }
    void onError(const boost::system::error_code&) override
    {
        failed = true;
        disconnect();
    }
};

template <typename Done> bool pollUntil(const Done& done)
{
    for (int round = 0; round < MaxRounds; ++round) {
        Connection::poll();
        if (done()) return true;
    }
    return false;
}

boost::asio::ip::tcp::acceptor* s_acceptor;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // the protocol logs every bad frame
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    s_acceptor = new boost::asio::ip::tcp::acceptor(
        Connection::service(), boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    s_acceptor->non_blocking(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;

    const stdext::shared_object_ptr<FuzzProtocol> protocol(new FuzzProtocol);
    protocol->setXteaKey(0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210);
    if (data[0] & 1) protocol->enableChecksum();
    if (data[0] & 2) protocol->enableXteaEncryption();
    protocol->connect("127.0.0.1", s_acceptor->local_endpoint().port());

    boost::asio::ip::tcp::socket peer(Connection::service());
    boost::system::error_code error;
    if (!pollUntil([&] {
            if (!peer.is_open()) s_acceptor->accept(peer, error);
            return peer.is_open() && protocol->connected;
        }))
        __builtin_trap();
    peer.non_blocking(true);

    protocol->recv();
    std::size_t sent = 1;
    pollUntil([&] {
        if (protocol->failed) return true;
        const std::size_t n = peer.write_some(boost::asio::buffer(data + sent, size - sent), error);
        if (!error) sent += n;
        return sent == size;
    });
    // What has arrived is read, then the peer resets the stream, so that neither end waits out
    // a close: millions of connections would exhaust the ports.
    for (int round = 0; round < 4; ++round)
        Connection::poll();
    peer.set_option(boost::asio::socket_base::linger(true, 0));
    peer.close();
    for (int round = 0; round < 4; ++round)
        Connection::poll();
    protocol->disconnect();
    for (int round = 0; round < 2; ++round)
        Connection::poll();
    return 0;
}

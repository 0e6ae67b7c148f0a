// Framing throughput of full-size messages with the checksum and XTEA on, in both directions.
#include "net/Protocol.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// The largest body whose enciphered, checksummed frame still fits the buffer: 64 KiB less the
// header fields and the inner size.
constexpr uint32 BodySize = 65526;

ProtocolPtr framingProtocol()
{
    const ProtocolPtr protocol(new Protocol);
    protocol->enableChecksum();
    protocol->enableXteaEncryption();
    return protocol;
}

// Inner size, padding, XTEA, checksum and outer size in front of a body already in the buffer.
void BM_FrameOutgoing(benchmark::State& state)
{
    const ProtocolPtr protocol = framingProtocol();
    const OutputMessagePtr message(new OutputMessage);
    message->addPaddingBytes(BodySize, 0x5A);
    for (auto _ : state) {
        // the body bytes stay in the buffer; only the positions come back
        message->setMessageSize(BodySize);
        message->setWritePos(OutputMessage::MaxHeaderSize + BodySize);
        protocol->send(message);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64(state.iterations()) * BodySize);
}
BENCHMARK(BM_FrameOutgoing);

// What a received frame goes through: copied in, size, checksum, XTEA and the inner size.
void BM_FrameIncoming(benchmark::State& state)
{
    const ProtocolPtr sender = framingProtocol();
    const OutputMessagePtr output(new OutputMessage);
    output->addPaddingBytes(BodySize, 0x5A);
    sender->xteaEncrypt(output);
    output->writeChecksum();
    output->writeMessageSize();
    const std::string frame = output->getBuffer();
    const auto* bytes = reinterpret_cast<const uint8*>(frame.data());

    const ProtocolPtr receiver = framingProtocol();
    const std::vector<int> key = sender->getXteaKey();
    receiver->setXteaKey(uint32(key[0]), uint32(key[1]), uint32(key[2]), uint32(key[3]));
    const InputMessagePtr input(new InputMessage);
    for (auto _ : state) {
        input->reset();
        input->setHeaderSize(InputMessage::MaxHeaderSize);
        input->fillBuffer(bytes, 2);
        const uint16 size = input->getU16();
        input->fillBuffer(bytes + 2, size);
        if (!input->readChecksum() || !receiver->xteaDecrypt(input)) std::abort();
        benchmark::DoNotOptimize(input->getUnreadSize());
    }
    state.SetBytesProcessed(int64(state.iterations()) * BodySize);
}
BENCHMARK(BM_FrameIncoming);

} // namespace

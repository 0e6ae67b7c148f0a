// Framing throughput of full-size messages with the checksum and XTEA on, in both directions,
// against the same work done the textbook way: one XTEA block after the other and zlib's adler32.
#include "BenchRatio.h"
#include "net/Protocol.h"
#include "support/XteaReference.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// The largest body whose enciphered, checksummed frame still fits the buffer: 64 KiB less the
// header fields and the inner size.
constexpr uint32 BodySize = 65526;
// the inner size and the body: what is enciphered and checksummed
constexpr uint32 EncipheredSize = BodySize + 2;

const std::array<uint32, 4> s_key = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

ProtocolPtr framingProtocol()
{
    const ProtocolPtr protocol(new Protocol);
    protocol->enableChecksum();
    protocol->enableXteaEncryption();
    protocol->setXteaKey(s_key[0], s_key[1], s_key[2], s_key[3]);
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

void BM_ReferenceOutgoing(benchmark::State& state)
{
    std::vector<uint8> frame(EncipheredSize, 0x5A);
    for (auto _ : state) {
        xtea_reference::encipher(frame.data(), frame.size(), s_key);
        benchmark::DoNotOptimize(adler32(1, frame.data(), static_cast<uInt>(frame.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64(state.iterations()) * BodySize);
}
BENCHMARK(BM_ReferenceOutgoing);

std::string encipheredFrame()
{
    const ProtocolPtr sender = framingProtocol();
    const OutputMessagePtr output(new OutputMessage);
    output->addPaddingBytes(BodySize, 0x5A);
    sender->xteaEncrypt(output);
    output->writeChecksum();
    output->writeMessageSize();
    return output->getBuffer();
}

// What a received frame goes through: copied in, size, checksum, XTEA and the inner size.
void BM_FrameIncoming(benchmark::State& state)
{
    const std::string frame = encipheredFrame();
    const auto* bytes = reinterpret_cast<const uint8*>(frame.data());
    const ProtocolPtr receiver = framingProtocol();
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

void BM_ReferenceIncoming(benchmark::State& state)
{
    const std::string frame = encipheredFrame();
    // the enciphered part behind the outer size and the checksum
    const auto* enciphered = reinterpret_cast<const uint8*>(frame.data()) + 6;
    std::vector<uint8> body(EncipheredSize);
    for (auto _ : state) {
        std::copy(enciphered, enciphered + EncipheredSize, body.begin());
        benchmark::DoNotOptimize(adler32(1, body.data(), static_cast<uInt>(body.size())));
        xtea_reference::decipher(body.data(), body.size(), s_key);
        benchmark::DoNotOptimize(body.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64(state.iterations()) * BodySize);
}
BENCHMARK(BM_ReferenceIncoming);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(
        argc, argv, {{"BM_FrameOutgoing", "BM_ReferenceOutgoing"}, {"BM_FrameIncoming", "BM_ReferenceIncoming"}});
}

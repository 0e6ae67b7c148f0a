// The cipher against the one-block loop: the first 16 bytes are the key, the rest the message,
// enciphered and deciphered by both, which must agree byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/Xtea.h"
#include "support/XteaReference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xtea::Key key{};
    if (size < sizeof(key)) return 0;
    std::memcpy(key.data(), data, sizeof(key));
    const std::vector<uint8> message(data + sizeof(key), data + size);

    std::vector<uint8> ours = message;
    std::vector<uint8> reference = message;
    xtea::encipher(ours.data(), ours.size(), key);
    xtea_reference::encipher(reference.data(), reference.size(), key);
    if (ours != reference) __builtin_trap();

    xtea::decipher(ours.data(), ours.size(), key);
    xtea_reference::decipher(reference.data(), reference.size(), key);
    if (ours != reference || ours != message) __builtin_trap();
    return 0;
}

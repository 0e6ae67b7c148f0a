// Sound files as a server's or a user's work directory hands them over: any bytes either fail
// to open or decode to an end, within the caller's buffer, and rewind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/FileStream.h"
#include "sound/OggSoundFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FileStreamPtr file(new FileStream("/fuzz.ogg", std::string(reinterpret_cast<const char*>(data), size)));
    stdext::shared_object_ptr<OggSoundFile> sound(new OggSoundFile(file));
    if (!sound->prepareOgg()) return 0;

    // a guard byte after the request shows a write past it
    std::vector<char> buffer(4097);
    for (int reads = 0; reads < 100000; ++reads) {
        buffer[4096] = 0x5a;
        const int n = sound->read(buffer.data(), 4096);
        if (n < 0 || n > 4096 || buffer[4096] != 0x5a) __builtin_trap();
        if (n == 0) break;
    }
    sound->reset();
    if (sound->read(buffer.data(), 1) < 0) __builtin_trap();
    return 0;
}

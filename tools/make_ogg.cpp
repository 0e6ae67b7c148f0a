// Writes a sine tone as an Ogg Vorbis file: make_ogg <file> <channels> <rate> <seconds> <frequency>
#include "tools/OggFixture.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>

// Turns the arguments into a Tone, has oggfixture build the whole file in memory and writes it out
// in one go. A wrong argument count exits with 2, a caught exception, including the one for a
// failed write, with 1.
int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <file> <channels> <rate> <seconds> <frequency>\n", argv[0]);
        return 2;
    }
    try {
        oggfixture::Tone tone;
        tone.channels = std::atoi(argv[2]);
        tone.rate = std::atoi(argv[3]);
        // Needs the rate set above; the cast drops fractions, so 0.5 seconds at 11025 give 5512
        // frames.
        tone.frames = static_cast<long>(std::atof(argv[4]) * tone.rate);
        tone.frequency = std::atof(argv[5]);
        const std::string data = oggfixture::tone(tone);
        std::ofstream out(argv[1], std::ios::binary);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out) throw std::runtime_error("cannot write the file");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_ogg: %s\n", e.what());
        return 1;
    }
    return 0;
}

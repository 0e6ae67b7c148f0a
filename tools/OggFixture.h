#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Sound files for tests and benchmarks, made on the spot with the Vorbis encoder.
namespace oggfixture
{

struct Tone {
    int channels = 1;
    int rate = 44100;
    // sample frames; the decoder gives back exactly this many
    long frames = 44100;
    double frequency = 440;
    float amplitude = 0.5f;
    float quality = 0.4f;
    // the logical stream's serial number; the links of a chain need different ones
    int serial = 1;
};

// A sine tone, the same in every channel.
std::string tone(const Tone& tone);
// Interleaved float samples in -1..1 encoded as they are.
std::string encode(int channels, int rate, const std::vector<float>& samples, float quality, int serial);
// Links played one after another: Ogg chains by plain concatenation.
std::string chain(const std::vector<std::string>& links);
// every page moved to another logical stream, so copies of one file can be chained
std::string withSerial(const std::string& file, int serial);
// the first bytes only
std::string truncated(const std::string& file, std::size_t bytes);
// count bits flipped at positions from a fixed seed, in the audio data past the headers, so the
// file still opens
std::string bitFlipped(const std::string& file, unsigned seed, int count);
// the last page's granule position (the stream's length in sample frames) set to a claim, with
// the page checksum made right again
std::string withFinalGranule(const std::string& file, long long granule);
// a valid RIFF/WAVE file of 16-bit mono silence
std::string wave(int rate, long frames);

} // namespace oggfixture

// Ogg Vorbis decoding against a plain libvorbisfile loop over the same bytes, and the longest poll
// of the sound manager while a 30 MB file loads on the worker.

#include "foundation/AsyncDispatcher.h"
#include "foundation/Clock.h"
#include "foundation/ResourceManager.h"
#include "sound/SoundManager.h"
#include "sound/al/AlSoundDriver.h"
#include "support/ScratchDir.h"
#include "tools/OggFixture.h"

#include <vorbis/vorbisfile.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int Rate = 44100;
constexpr int DecodeSeconds = 30;

// 30 s of stereo as music looks to the encoder: two tones over some noise, at a usual quality.
std::vector<float> music(int seconds, float noise)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds) * Rate * 2);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> hiss(-noise, noise);
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        const double t = static_cast<double>(i) / Rate;
        samples[2 * i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 440 * t)) + hiss(random);
        samples[2 * i + 1] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 660 * t)) + hiss(random);
    }
    return samples;
}

// The resource system over a scratch directory with the benchmark's files, made once.
struct Files {
    ScratchDir dir;
    std::string decodeBytes;

    Files()
    {
        decodeBytes = oggfixture::encode(2, Rate, music(DecodeSeconds, 0.05f), 0.4f, 1);
        dir.write("decode.ogg", decodeBytes);
        // 30 s of loud noise encodes to about 2 MB; 16 of them chained make the large file
        const std::string link = oggfixture::encode(2, Rate, music(30, 0.5f), 1.0f, 1);
        std::string large;
        for (int i = 0; i < 16; ++i)
            large += oggfixture::withSerial(link, i + 1);
        dir.write("large.ogg", large);
        g_resources.init(nullptr);
        if (!g_resources.addSearchPath(dir.path())) throw std::runtime_error("cannot mount the scratch directory");
    }
};

Files& files()
{
    static Files f;
    return f;
}

// the reference: libvorbisfile reading straight from memory, no file stream below it
struct MemoryOgg {
    const std::string* bytes;
    std::size_t position = 0;
};
size_t memoryRead(void* ptr, size_t size, size_t nmemb, void* source)
{
    auto* m = static_cast<MemoryOgg*>(source);
    const std::size_t items = std::min(nmemb, (m->bytes->size() - m->position) / size);
    std::memcpy(ptr, m->bytes->data() + m->position, items * size);
    m->position += items * size;
    return items;
}
int memorySeek(void* source, ogg_int64_t offset, int whence)
{
    auto* m = static_cast<MemoryOgg*>(source);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->position)
                                                  : static_cast<ogg_int64_t>(m->bytes->size());
    if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(m->bytes->size())) return -1;
    m->position = static_cast<std::size_t>(base + offset);
    return 0;
}
long memoryTell(void* source)
{
    return static_cast<long>(static_cast<MemoryOgg*>(source)->position);
}

std::vector<char> block(StreamSoundSource::StreamBlockSize);

long decodeOurs(SoundFile& file)
{
    file.reset();
    long total = 0;
    for (int n; (n = file.read(block.data(), static_cast<int>(block.size()))) > 0;)
        total += n;
    return total;
}

long decodeReference(OggVorbis_File& vf)
{
    ov_pcm_seek(&vf, 0);
    long total = 0;
    for (;;) {
        int bitstream = 0;
        const long n = ov_read(&vf, block.data(), static_cast<int>(block.size()), 0, 2, 1, &bitstream);
        if (n == OV_HOLE) continue;
        if (n <= 0) break;
        total += n;
    }
    return total;
}

// Both decoders in turn within each iteration, so that both see the same machine state.
void BM_DecodeRatio(benchmark::State& state)
{
    Files& f = files();
    SoundFilePtr ours = SoundFile::loadSoundFile("/decode.ogg");
    if (!ours) throw std::runtime_error("the benchmark file did not load");
    MemoryOgg memory{&f.decodeBytes};
    OggVorbis_File reference;
    if (ov_open_callbacks(&memory, &reference, nullptr, 0, {memoryRead, memorySeek, nullptr, memoryTell}) != 0)
        throw std::runtime_error("libvorbisfile refused the benchmark file");

    double oursSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(decodeOurs(*ours));
        const Clock::time_point middle = Clock::now();
        benchmark::DoNotOptimize(decodeReference(reference));
        const Clock::time_point end = Clock::now();
        oursSeconds += std::chrono::duration<double>(middle - start).count();
        referenceSeconds += std::chrono::duration<double>(end - middle).count();
    }
    ov_clear(&reference);
    const double audio = DecodeSeconds * static_cast<double>(state.iterations());
    state.counters["ours_x_realtime"] = audio / oursSeconds;
    state.counters["reference_x_realtime"] = audio / referenceSeconds;
    state.counters["ours_per_reference"] = oursSeconds / referenceSeconds;
}
BENCHMARK(BM_DecodeRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A 30 MB stream is played and the manager polled as often as the main loop could, each poll a
// poll interval after the last so each one works. The polls while the worker loads are the goal;
// the poll that takes the file over decodes the stream's first four blocks on the main thread.
void BM_LongestPollWhileLoading(benchmark::State& state)
{
    files();
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    g_asyncDispatcher.init();
    g_sounds.init(std::make_unique<AlSoundDriver>());
    double pending = 0, attach = 0, load = 0;
    int64 now = 1000;
    for (auto _ : state) {
        const Clock::time_point loadStart = Clock::now();
        SoundSourcePtr source = g_sounds.play("/large", 0, 1.0f);
        for (int polls = 0; polls < 10000000; ++polls) {
            const bool waiting = g_sounds.getPendingLoadCount() != 0;
            g_clock.update((now += SoundManager::PollInterval) * 1000);
            const Clock::time_point start = Clock::now();
            g_sounds.poll();
            const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            if (waiting && g_sounds.getPendingLoadCount() != 0) {
                pending = std::max(pending, micros);
            } else if (waiting) {
                attach = std::max(attach, micros);
                load = std::max(load, std::chrono::duration<double, std::milli>(Clock::now() - loadStart).count());
            } else {
                break;
            }
        }
        g_sounds.stopAll();
        source = nullptr;
        g_clock.update((now += SoundManager::PollInterval) * 1000);
        g_sounds.poll();
    }
    g_asyncDispatcher.terminate();
    g_sounds.terminate();
    state.counters["longest_poll_while_loading_us"] = pending;
    state.counters["takeover_poll_us"] = attach;
    state.counters["load_ms"] = load;
}
BENCHMARK(BM_LongestPollWhileLoading)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

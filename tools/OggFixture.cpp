/*
 * Makes Ogg Vorbis streams in memory and derives altered or damaged copies from the finished
 * bytes. encode does the main work: it runs samples through the Vorbis analysis and collects the
 * pages that libogg forms, and tone feeds it a sine. The later functions take and return whole
 * files as byte strings, so they combine: a copy renumbered by withSerial can go into chain. The
 * two that edit page headers recompute the checksum, while bitFlipped leaves the checksums as they
 * were. wave stands apart and writes its RIFF header by hand.
 */
#include "tools/OggFixture.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>

namespace oggfixture
{
namespace
{
void appendPage(std::string& out, const ogg_page& page)
{
    // The page only points into buffers that the stream owns and may reuse at a later call, so
    // header and body are copied out at once.
    out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

void appendLE(std::string& out, uint32_t value, int bytes)
{
    // Lowest byte first, whatever the host's own order. bytes must be at most 4, since a larger
    // shift of a 32-bit value is undefined.
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
} // namespace

std::string encode(int channels, int rate, const std::vector<float>& samples, float quality, int serial)
{
    // The states build on one another: dsp needs the filled info and block needs dsp. They are
    // cleared at the end in the opposite order.
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("the encoder refuses these settings");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::string out;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // A flush forces the three header packets out although the page is not full, so the audio
    // starts on a fresh page as Vorbis demands.
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(out, page);

    // The division drops an incomplete last frame: 7 samples in 2 channels make 3 frames.
    const long frames = static_cast<long>(samples.size()) / channels;
    const long chunk = 4096;
    for (long done = 0;;) {
        const long count = std::min(chunk, frames - done);
        if (count > 0) {
            // The encoder's buffer has one array per channel, so the interleaved samples are
            // separated here.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[static_cast<std::size_t>((done + i) * channels + c)];
        }
        // a count of 0 marks the end of the data
        vorbis_analysis_wrote(&dsp, static_cast<int>(std::max(count, 0L)));
        done += std::max(count, 0L);
        bool ended = false;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            // Blocks go through the bitrate manager, which may hold packets back, so both it and
            // the page builder are drained in loops.
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    appendPage(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // 10000 frames take rounds of 4096, 4096, 1808 and 0; empty input goes straight to the
        // closing round.
        if (ended || count <= 0) break;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::string tone(const Tone& t)
{
    std::vector<float> samples(static_cast<std::size_t>(t.frames * t.channels));
    // The phase advance per frame in radians, about 0.0627 for 440 Hz at 44100.
    const double step = 2 * M_PI * t.frequency / t.rate;
    for (long i = 0; i < t.frames; ++i)
        for (int c = 0; c < t.channels; ++c)
            samples[static_cast<std::size_t>(i * t.channels + c)] =
                t.amplitude * static_cast<float>(std::sin(step * i));
    return encode(t.channels, t.rate, samples, t.quality, t.serial);
}

std::string chain(const std::vector<std::string>& links)
{
    std::string out;
    for (const std::string& link : links)
        out += link;
    return out;
}

std::string truncated(const std::string& file, std::size_t bytes)
{
    return file.substr(0, bytes);
}

std::string bitFlipped(const std::string& file, unsigned seed, int count)
{
    std::string out = file;
    if (out.size() < 16) return out;
    std::mt19937 random(seed);
    // the headers take far less than the first quarter of any file the tests make
    std::uniform_int_distribution<std::size_t> position(out.size() / 4, out.size() - 1);
    // Positions may repeat, and flipping the same bit twice restores it, so count is the upper
    // limit of changed bits.
    for (int i = 0; i < count; ++i)
        out[position(random)] ^= static_cast<char>(1 << (random() % 8));
    return out;
}

std::string withFinalGranule(const std::string& file, long long granule)
{
    const std::size_t start = file.rfind("OggS");
    // 27 bytes are the fixed part of a page header, which ends with the segment count at byte 26.
    if (start == std::string::npos || start + 27 > file.size()) throw std::runtime_error("no Ogg page");
    std::string out = file;
    auto* header = reinterpret_cast<unsigned char*>(out.data() + start);
    // The granule position fills bytes 6 to 13, lowest first. Through the unsigned cast a claim of
    // -1 becomes eight 0xFF bytes.
    for (int i = 0; i < 8; ++i)
        header[6 + i] = static_cast<unsigned char>((static_cast<uint64_t>(granule) >> (8 * i)) & 0xFF);
    ogg_page page;
    page.header = header;
    page.header_len = 27 + header[26];
    page.body = header + page.header_len;
    // The page found is taken as the last one, so its body is all that remains of the file.
    page.body_len = static_cast<long>(out.size() - start) - page.header_len;
    ogg_page_checksum_set(&page);
    return out;
}

std::string withSerial(const std::string& file, int serial)
{
    std::string out = file;
    for (std::size_t at = 0; at + 27 <= out.size();) {
        auto* header = reinterpret_cast<unsigned char*>(out.data() + at);
        if (out.compare(at, 4, "OggS") != 0 || at + 27 + header[26] > out.size())
            throw std::runtime_error("not a page");
        ogg_page page;
        page.header = header;
        page.header_len = 27 + header[26];
        page.body = header + page.header_len;
        page.body_len = 0;
        // The segment table gives the body's length: entries 255, 255 and 10 make 520 bytes. The
        // walk needs it to land on the next page header.
        for (int i = 0; i < header[26]; ++i)
            page.body_len += header[27 + i];
        for (int i = 0; i < 4; ++i)
            header[14 + i] = static_cast<unsigned char>((static_cast<uint32_t>(serial) >> (8 * i)) & 0xFF);
        ogg_page_checksum_set(&page);
        at += static_cast<std::size_t>(page.header_len + page.body_len);
    }
    return out;
}

std::string wave(int rate, long frames)
{
    const uint32_t dataBytes = static_cast<uint32_t>(frames * 2);
    std::string out = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 100 frames are 200 data bytes, so the field
    // holds 236 in a file of 244.
    appendLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    appendLE(out, 16, 4);
    appendLE(out, 1, 2); // PCM
    appendLE(out, 1, 2); // mono
    appendLE(out, static_cast<uint32_t>(rate), 4);
    appendLE(out, static_cast<uint32_t>(rate * 2), 4);
    appendLE(out, 2, 2);
    appendLE(out, 16, 2);
    out += "data";
    appendLE(out, dataBytes, 4);
    out.append(dataBytes, '\0');
    return out;
}

} // namespace oggfixture

/*
 * Turns the zlib data of one frame into raw rows by one of two routes. start first tries to
 * inflate everything at once into m_rows and points m_next at its beginning; where that is not
 * allowed or fails, it rewinds the zlib stream and read inflates strip by strip. start must
 * therefore come before the reads of a frame, and the pieces given to it must outlive them, as the
 * stream keeps just a pointer.
 */
#include "foundation/PngInflater.h"

#include "foundation/stdext/exception.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstring>

// zlib's stream over the pieces, for the data libdeflate does not take whole.
struct PngInflater::Stream {
    z_stream zlib{};
    const std::vector<std::span<const uint8>>* pieces = nullptr;
    size_t next = 0;
    bool ended = false;
};

PngInflater::PngInflater() : m_stream(std::make_unique<Stream>())
{
    if (inflateInit(&m_stream->zlib) != Z_OK) throw stdext::exception("unable to start the PNG inflater");
    // Nothing acts on a bad Adler-32 at the end of the rows: zlib need not sum every byte.
    inflateValidate(&m_stream->zlib, 0);
    m_decompressor = libdeflate_alloc_decompressor();
    if (!m_decompressor) {
        // A constructor that throws gets no destructor call, so the zlib state is released here.
        inflateEnd(&m_stream->zlib);
        throw stdext::exception("unable to start the PNG inflater");
    }
}

PngInflater::~PngInflater()
{
    libdeflate_free_decompressor(m_decompressor);
    inflateEnd(&m_stream->zlib);
}

void PngInflater::start(const std::vector<std::span<const uint8>>& pieces, size_t rowsSize, bool whole)
{
    m_next = whole && inflateWhole(pieces, rowsSize) ? m_rows.get() : nullptr;
    if (m_next) return;
    inflateReset(&m_stream->zlib);
    m_stream->pieces = &pieces;
    m_stream->next = 0;
    m_stream->ended = false;
    // Drops input left from the previous frame, so that the first read fetches a new piece.
    m_stream->zlib.avail_in = 0;
}

bool PngInflater::inflateWhole(const std::vector<std::span<const uint8>>& pieces, size_t rowsSize)
{
    if (rowsSize > m_rowsCapacity) {
        m_rows = std::make_unique_for_overwrite<uint8[]>(rowsSize);
        m_rowsCapacity = rowsSize;
    }
    return inflateInto(pieces, m_rows.get(), rowsSize);
}

bool PngInflater::inflateInto(const std::vector<std::span<const uint8>>& pieces, uint8* out, size_t size)
{
    std::span<const uint8> data;
    if (pieces.size() == 1) {
        data = pieces.front();
    } else {
        m_joined.clear();
        for (const std::span<const uint8> piece : pieces)
            m_joined.insert(m_joined.end(), piece.begin(), piece.end());
        data = m_joined;
    }
    // without a place for the size made, only a stream of exactly the rows succeeds
    return libdeflate_zlib_decompress(m_decompressor, data.data(), data.size(), out, size, nullptr) ==
           LIBDEFLATE_SUCCESS;
}

uint8* PngInflater::read(uint8* strip, size_t size)
{
    // The place is not checked against the end: the reads of a frame may add up to rowsSize at
    // most.
    if (m_next) return std::exchange(m_next, m_next + size);
    Stream& s = *m_stream;
    s.zlib.next_out = strip;
    s.zlib.avail_out = uInt(size);
    while (s.zlib.avail_out > 0 && !s.ended) {
        if (s.zlib.avail_in == 0) {
            if (s.next == s.pieces->size()) {
                s.ended = true;
                break;
            }
            std::span<const uint8> piece = (*s.pieces)[s.next++];
            s.zlib.next_in = const_cast<Bytef*>(piece.data());
            s.zlib.avail_in = uInt(piece.size());
            // An empty piece leaves avail_in at 0, and the next round moves on to the piece after
            // it.
            continue;
        }
        if (inflate(&s.zlib, Z_SYNC_FLUSH) != Z_OK) s.ended = true;
    }
    // With 100 bytes asked for and 60 inflated, next_out stands at byte 60 and avail_out is 40:
    // just the missing tail is cleared.
    std::memset(s.zlib.next_out, 0, s.zlib.avail_out);
    return strip;
}

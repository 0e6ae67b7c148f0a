#pragma once

#include "foundation/stdext/types.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

struct libdeflate_decompressor;

// The raw rows of one PNG frame from the zlib stream in the data of its chunks. A stream that
// inflates to exactly the frame's rows is inflated whole by libdeflate, which is much faster than
// zlib; any other (damaged, short, with more data than rows) goes through zlib a strip at a time,
// so that it keeps whatever zlib can make of it. Both give the same rows.
class PngInflater
{
public:
    PngInflater();
    ~PngInflater();
    PngInflater(const PngInflater&) = delete;
    PngInflater& operator=(const PngInflater&) = delete;

    // rowsSize: what the frame's rows take; whole: whether they may be held at once.
    void start(const std::vector<std::span<const uint8>>& pieces, size_t rowsSize, bool whole);
    // Inflates the whole stream into out when it gives exactly size bytes; false otherwise, with
    // out left undefined.
    bool inflateInto(const std::vector<std::span<const uint8>>& pieces, uint8* out, size_t size);
    // The next size bytes of rows: in the whole rows, or read into strip, which has room for them.
    // What the data does not reach (it ended early or is damaged) is zero.
    uint8* read(uint8* strip, size_t size);

private:
    struct Stream;

    bool inflateWhole(const std::vector<std::span<const uint8>>& pieces, size_t rowsSize);

    std::unique_ptr<Stream> m_stream;
    libdeflate_decompressor* m_decompressor = nullptr;
    // the pieces joined, where there are several
    std::vector<uint8> m_joined;
    std::unique_ptr<uint8[]> m_rows;
    size_t m_rowsCapacity = 0;
    // where the next read starts in m_rows, while the frame's rows are whole
    uint8* m_next = nullptr;
};

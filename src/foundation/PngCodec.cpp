/*
 * Decodes PNG and animated PNG data into RGBA canvases and writes 8-bit PNG images of one to four
 * channels. The reader walks the chunks and gathers compressed spans without inflating them; the
 * next frame control or the end chunk then has completeFrame() inflate, unfilter and compose them
 * into the current canvas slot. Slots lie back to back in one buffer, and finishing a frame also
 * prepares the slot after it, so frames must be completed in order. The writer compresses the
 * image twice, with and without row filters, and keeps the smaller stream.
 */
#include "foundation/PngCodec.h"

#include "foundation/PngInflater.h"
#include "foundation/stdext/bytes.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>

namespace
{

constexpr std::array<uint8, 8> Signature = {137, 80, 78, 71, 13, 10, 26, 10};
// rows are decoded in strips of about this many bytes
constexpr size_t StripBytes = 64 * 1024;

// Both values come straight from the chunk. An unlisted dispose byte ends up acting as DisposeNone
// and an unlisted blend byte as BlendOver, since the code compares against the other values.
enum DisposeOp : uint8 { DisposeNone = 0, DisposeBackground = 1, DisposePrevious = 2 };
enum BlendOp : uint8 { BlendSource = 0, BlendOver = 1 };

uint32 readU32(const uint8* p)
{
    return stdext::read_be<uint32>(p);
}
uint16 readU16(const uint8* p)
{
    return stdext::read_be<uint16>(p);
}

// Packs the letters most significant first, so the result equals readU32() of the same four bytes
// and can serve as a case label: "IHDR" gives 0x49484452. The array length of 5 counts the
// terminating zero.
constexpr uint32 chunkType(const char (&name)[5])
{
    return uint32(uint8(name[0])) << 24 | uint32(uint8(name[1])) << 16 | uint32(uint8(name[2])) << 8 | uint8(name[3]);
}

bool isLetter(uint8 c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int channelsOf(uint8 colorType)
{
    switch (colorType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

// Also rejects unknown colour types, so after this check the default of channelsOf() stands for
// types 0 and 3 alone, which have one sample per pixel.
bool validDepth(uint8 colorType, uint8 depth)
{
    switch (colorType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// Packed pixels are rounded up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. The
// filter byte is not included.
uint64 rowBytesOf(uint64 width, int pixelBits)
{
    return pixelBits < 8 ? (width * pixelBits + 7) / 8 : width * (pixelBits / 8);
}

// One pass of an interlaced image: its first pixel and its step in each direction.
struct Pass {
    uint32 x, y, dx, dy;
};
// Lets an image without interlacing run through the same pass loop as an interlaced one.
constexpr Pass WholeImage[1] = {{0, 0, 1, 1}};
constexpr Pass Adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Number of pixels a pass has along one side. With start 4 and step 8, a side of 5 gives (1 + 7) /
// 8 = 1 and a side of 4 gives 0; the comparison also keeps the unsigned subtraction from wrapping.
uint32 passExtent(uint32 size, uint32 start, uint32 step)
{
    return size > start ? (size - start + step - 1) / step : 0;
}

uint8 paeth(int a, int b, int c)
{
    // The estimate is a + b - c, so its distance from a is |b - c| and from b is |a - c|. Ties go
    // to a, then b: a = 10, b = 20, c = 15 gives distances 5, 5 and 0, hence c.
    int p = b - c;
    int q = a - c;
    int pa = p < 0 ? -p : p;
    int pb = q < 0 ? -q : q;
    int pc = p + q < 0 ? -(p + q) : p + q;
    if (pa <= pb && pa <= pc) return uint8(a);
    return uint8(pb <= pc ? b : c);
}

// A pixel of 3 or 4 bytes as lanes of 16 bits: Sub and Paeth take one whole pixel a step, where
// byte by byte each channel would wait on the one stored just before.
using PixelLanes = int16 __attribute__((vector_size(8)));

template <size_t Bytes> PixelLanes loadPixel(const uint8* p)
{
    // A 3-byte pixel gets a zero fourth lane instead of a read of p[3], which would lie past the
    // end of the row for its last pixel.
    return PixelLanes{p[0], p[1], p[2], Bytes == 4 ? p[3] : uint8(0)};
}

template <size_t Bytes> void storePixel(uint8* p, PixelLanes pixel)
{
    for (size_t c = 0; c < Bytes; ++c)
        p[c] = uint8(pixel[c]);
}

PixelLanes absolute(PixelLanes v)
{
    // The shift gives 0 or -1 per lane. For -5 the xor yields 4, and subtracting -1 makes 5;
    // positive lanes pass unchanged.
    const PixelLanes sign = v >> 15;
    return (v ^ sign) - sign;
}

template <size_t Bytes> void unfilterSub(uint8* r, size_t rowBytes)
{
    PixelLanes left{};
    for (size_t i = 0; i < rowBytes; i += Bytes) {
        // The mask does the wrap of byte arithmetic in 16-bit lanes: 200 + 100 = 300 becomes 44.
        // Without it the excess would carry into the next pixel's sum.
        left = (loadPixel<Bytes>(r + i) + left) & 0xFF;
        storePixel<Bytes>(r + i, left);
    }
}

// paeth() lane by lane: masks choose the left, upper or upper-left pixel's channels.
template <size_t Bytes> void unfilterPaeth(uint8* r, const uint8* prior, size_t rowBytes)
{
    // Zero stands for the missing pixels before the row's start, so the first pixel needs no
    // separate case.
    PixelLanes left{};
    PixelLanes upperLeft{};
    for (size_t i = 0; i < rowBytes; i += Bytes) {
        const PixelLanes up = loadPixel<Bytes>(prior + i);
        const PixelLanes p = up - upperLeft;
        const PixelLanes q = left - upperLeft;
        const PixelLanes pa = absolute(p);
        const PixelLanes pb = absolute(q);
        const PixelLanes pc = absolute(p + q);
        // Comparisons give all ones or all zeros per lane, so each channel picks its own
        // predictor. Using <= in this order keeps the tie rule of paeth().
        const PixelLanes useLeft = (pa <= pb) & (pa <= pc);
        const PixelLanes useUp = pb <= pc;
        const PixelLanes predicted = (useLeft & left) | (~useLeft & ((useUp & up) | (~useUp & upperLeft)));
        left = (loadPixel<Bytes>(r + i) + predicted) & 0xFF;
        storePixel<Bytes>(r + i, left);
        upperLeft = up;
    }
}

void unfilterSub(uint8* r, size_t rowBytes, size_t distance)
{
    // The lane versions need rows made of whole 3- or 4-byte pixels, which these distances imply.
    // In the byte loop the first pixel is left as it is, having no left neighbour.
    if (distance == 4) return unfilterSub<4>(r, rowBytes);
    if (distance == 3) return unfilterSub<3>(r, rowBytes);
    for (size_t i = distance; i < rowBytes; ++i)
        r[i] = uint8(r[i] + r[i - distance]);
}

void unfilterPaeth(uint8* r, const uint8* prior, size_t rowBytes, size_t distance)
{
    if (distance == 4) return unfilterPaeth<4>(r, prior, rowBytes);
    if (distance == 3) return unfilterPaeth<3>(r, prior, rowBytes);
    // With nothing to the left, paeth(0, b, 0) is b, so the first pixel just adds the row above.
    for (size_t i = 0; i < std::min(distance, rowBytes); ++i)
        r[i] = uint8(r[i] + prior[i]);
    for (size_t i = distance; i < rowBytes; ++i)
        r[i] = uint8(r[i] + paeth(r[i - distance], prior[i], prior[i - distance]));
}

// Undoes the row filters in place; each row is its filter byte followed by rowBytes bytes.
void unfilterRows(uint8* rows, uint32 count, size_t rowBytes, size_t distance, const uint8* zeroRow)
{
    // The first row is unfiltered against zeros, which spares the filters a special case.
    const uint8* prior = zeroRow;
    for (uint32 y = 0; y < count; ++y) {
        uint8* row = rows + y * (rowBytes + 1);
        uint8 filter = row[0];
        uint8* r = row + 1;
        switch (filter) {
        case 1:
            unfilterSub(r, rowBytes, distance);
            break;
        case 2:
            for (size_t i = 0; i < rowBytes; ++i)
                r[i] = uint8(r[i] + prior[i]);
            break;
        case 3:
            for (size_t i = 0; i < std::min(distance, rowBytes); ++i)
                r[i] = uint8(r[i] + (prior[i] >> 1));
            // The sum is formed as int before halving, so it does not wrap: 200 and 100 average to
            // 150.
            for (size_t i = distance; i < rowBytes; ++i)
                r[i] = uint8(r[i] + ((r[i - distance] + prior[i]) >> 1));
            break;
        case 4:
            unfilterPaeth(r, prior, rowBytes, distance);
            break;
        // Type 0 stores plain bytes; unknown types are treated the same way.
        default:
            break;
        }
        // The filters predict from restored bytes, not filtered ones, so rows must be undone from
        // top to bottom.
        prior = r;
    }
}

// Over blending: opaque replaces, transparent keeps, anything between mixes by both alphas.
void blendPixel(uint8* d, const uint8* s)
{
    uint32 a = s[3];
    uint32 A = d[3];
    if (a == 0) return;
    if (a == 255 || A == 0) {
        std::memcpy(d, s, 4);
        return;
    }
    // u is the resulting alpha scaled by 65025 = 255 * 255. Half-transparent white (a = 128) over
    // opaque black gives u = 65025 and 128 * 255 * 255 / 65025 = 128 per colour, with alpha 255.
    // The early returns also rule out a zero u, which needs both alphas to be 0.
    uint32 u = 65025 - (255 - a) * (255 - A);
    uint32 t = (255 - a) * A;
    for (int c = 0; c < 3; ++c)
        d[c] = uint8((a * s[c] * 255 + t * d[c]) / u);
    d[3] = uint8(u / 255);
}

// Holds the parse position, the current frame's settings and the canvas for one decode. read()
// moves the canvas and the delays out at the end, so an instance serves for a single call.
class ApngReader
{
public:
    explicit ApngReader(std::span<const uint8> data) : m_data(data) {}
    int read(ApngData& result);

private:
    int readHeader();
    bool readAnimationControl(const uint8* chunk, uint32 length);
    bool readFrameControl(const uint8* chunk, uint32 length);
    void readPalette(const uint8* chunk, uint32 length);
    void readTransparency(const uint8* chunk, uint32 length);
    void completeFrame(bool dispose);
    bool fitsCanvas() const;
    bool inflateIntoCanvas();
    void composeRow(const uint8* row, uint32 count, uint8* dest, uint32 step);
    // The pointer lasts until m_canvas is next resized or assigned.
    uint8* slot(uint32 index) { return m_canvas.data() + size_t(index) * m_slotSize; }

    // A view of the caller's bytes. m_pending points into them too, so they must outlive the
    // decode.
    std::span<const uint8> m_data;
    size_t m_pos = 0;

    uint32 m_width = 0;
    uint32 m_height = 0;
    uint8 m_depth = 0;
    uint8 m_colorType = 0;
    bool m_interlaced = false;
    int m_pixelBits = 0;
    // Bytes between a byte and its counterpart in the pixel to the left, as the row filters count
    // it; 1 for pixels narrower than a byte.
    size_t m_distance = 1;
    size_t m_slotSize = 0;

    std::array<std::array<uint8, 3>, 256> m_palette{};
    std::array<uint8, 256> m_transparency{};
    bool m_hasTransparency = false;
    // transparent samples as 16-bit values; -1 matches nothing
    int32 m_transparentGrey = -1;
    std::array<int32, 3> m_transparentRgb = {-1, -1, -1};

    uint32 m_x0 = 0, m_y0 = 0, m_w0 = 0, m_h0 = 0;
    uint8 m_dispose = DisposeNone;
    uint8 m_blend = BlendSource;
    std::vector<std::span<const uint8>> m_pending;
    bool m_sawImageData = false;

    bool m_animated = false;
    // Frame controls seen so far, and at the same time the slot being filled. Slot 0 belongs to
    // image data that comes before any frame control.
    uint32 m_frame = 0;
    uint32 m_firstFrame = 0;
    uint32 m_frameCount = 1;
    uint32 m_playCount = 0;
    std::vector<uint16> m_delays;

    std::vector<uint8> m_canvas;
    // the row above a strip, then the strip: rows are unfiltered and composed while still in cache
    std::unique_ptr<uint8[]> m_rows;
    size_t m_rowsSize = 0;
    std::vector<uint8> m_zeroRow;
    std::vector<uint8> m_rgbaRow;
    PngInflater m_inflater;
};

int ApngReader::readHeader()
{
    if (m_data.size() < Signature.size() || !std::equal(Signature.begin(), Signature.end(), m_data.begin())) return -1;
    m_pos = Signature.size();
    // Asks for length, type and the 13 header bytes but not the CRC, which is why the position is
    // clamped to the data's end further down.
    if (m_data.size() - m_pos < 8 + 13) return -1;
    const uint8* p = m_data.data() + m_pos;
    if (readU32(p) != 13 || readU32(p + 4) != chunkType("IHDR")) return -1;
    p += 8;
    m_width = readU32(p);
    m_height = readU32(p + 4);
    m_depth = p[8];
    m_colorType = p[9];
    m_interlaced = p[12] == 1;
    m_pos = std::min(m_data.size(), m_pos + 8 + 13 + 4);

    // Must come before the sizes below, which multiply the sides and use them for allocations.
    if (m_width == 0 || m_height == 0 || m_width > ApngMaxSide || m_height > ApngMaxSide ||
        !validDepth(m_colorType, m_depth))
        return -1;
    m_pixelBits = m_depth * channelsOf(m_colorType);
    m_distance = std::max(1, (m_pixelBits + 7) / 8);
    m_slotSize = size_t(m_width) * m_height * 4;
    size_t stride = rowBytesOf(m_width, m_pixelBits) + 1;
    // As many whole rows as fit in StripBytes, at least one, plus one for the row above. RGBA at
    // width 100 has a stride of 401, so 163 rows fit and the buffer takes 164 * 401 = 65764 bytes.
    m_rowsSize = std::max(StripBytes / stride, size_t(1)) * stride + stride;
    if (m_slotSize + m_rowsSize > ApngMaxBytes) return -1;

    m_rows.reset(new uint8[m_rowsSize]);
    m_zeroRow.assign(rowBytesOf(m_width, m_pixelBits), 0);
    m_rgbaRow.resize(size_t(m_width) * 4);
    // room for the rows of a plain RGBA image, which inflates in place
    if (m_colorType == 6 && m_depth == 8 && !m_interlaced && m_slotSize + m_height + m_rowsSize <= ApngMaxBytes)
        m_canvas.reserve(m_slotSize + m_height);
    // Zero is transparent black. Assigning keeps any larger capacity reserved above, and
    // fitsCanvas() later reads that capacity to learn whether there is room.
    m_canvas.assign(m_slotSize, 0);
    // Without a frame control the image covers the whole canvas.
    m_w0 = m_width;
    m_h0 = m_height;
    // A grey ramp and full opacity are the defaults, so indices that no palette or transparency
    // entry covers still have a defined colour.
    for (int i = 0; i < 256; ++i)
        m_palette[i] = {uint8(i), uint8(i), uint8(i)};
    m_transparency.fill(255);
    return 0;
}

bool ApngReader::readAnimationControl(const uint8* chunk, uint32 length)
{
    // Frames are numbered from this chunk on: one arriving later would leave them unbounded.
    if (length < 8 || m_frame > 0) return false;
    m_frameCount = readU32(chunk);
    m_playCount = readU32(chunk + 4);
    // One slot more than the frame count, for image data ahead of the first frame control. The
    // product is taken in 64 bits before it is held against the memory limit.
    if (m_frameCount == 0 || m_frameCount > ApngMaxFrames ||
        (uint64(m_frameCount) + 1) * m_slotSize + m_rowsSize > ApngMaxBytes)
        return false;
    m_animated = true;
    m_delays.assign(m_frameCount, 0);
    // Replacing the canvas loses nothing: frames are composed from the first frame control on, and
    // m_frame is still 0 here.
    m_canvas.assign((size_t(m_frameCount) + 1) * m_slotSize, 0);
    return true;
}

bool ApngReader::readFrameControl(const uint8* chunk, uint32 length)
{
    // Each frame control opens a slot; there are frameCount + 1 of them.
    if (length < 26 || !m_animated || m_frame >= m_frameCount) return false;
    uint32 w0 = readU32(chunk + 4);
    uint32 h0 = readU32(chunk + 8);
    uint32 x0 = readU32(chunk + 12);
    uint32 y0 = readU32(chunk + 16);
    // Summed in 64 bits so that a huge offset cannot wrap around and appear to fit. composeRow()
    // relies on this check, as it does no clipping.
    if (uint64(x0) + w0 > m_width || uint64(y0) + h0 > m_height) return false;

    // Only a frame control ahead of all image data makes the default image the first frame; a
    // later one with nothing pending is just a frame without data.
    if (!m_pending.empty())
        completeFrame(true);
    else if (!m_sawImageData)
        m_firstFrame = 1;

    // From here the old frame's settings are overwritten, so completeFrame(), which reads the
    // rectangle, disposal and blending, has to run before this point.
    m_w0 = w0;
    m_h0 = h0;
    m_x0 = x0;
    m_y0 = y0;
    uint32 numerator = readU16(chunk + 20);
    uint32 denominator = readU16(chunk + 22);
    if (denominator == 0) denominator = 100;
    // Milliseconds: 3/25 gives 120, and 5/0 counts as 5/100 and gives 50.
    m_delays[m_frame] = uint16(numerator * 1000 / denominator);
    m_dispose = chunk[24];
    m_blend = chunk[25];
    // The first frame has no earlier frame to mix with or return to, so it replaces pixels and
    // DisposePrevious turns into clearing.
    if (m_frame == 0) {
        m_blend = BlendSource;
        if (m_dispose == DisposePrevious) m_dispose = DisposeBackground;
    }
    // Without transparency these types yield alpha 255 throughout, for which blending equals
    // replacing; this picks the cheaper copy.
    if ((m_colorType == 0 || m_colorType == 2 || m_colorType == 3) && !m_hasTransparency) m_blend = BlendSource;
    ++m_frame;
    return true;
}

void ApngReader::readPalette(const uint8* chunk, uint32 length)
{
    // Byte j belongs to entry j / 3 and channel j % 3, so byte 4 is the green of entry 1. Anything
    // past 256 entries is ignored.
    for (uint32 j = 0; j < std::min<uint32>(length, 256 * 3); ++j)
        m_palette[j / 3][j % 3] = chunk[j];
}

void ApngReader::readTransparency(const uint8* chunk, uint32 length)
{
    m_hasTransparency = true;
    // Filled for any colour type, but composeRow() consults the table for type 3 alone; types 0
    // and 2 use the single transparent sample read below.
    for (uint32 j = 0; j < std::min<uint32>(length, 256); ++j)
        m_transparency[j] = chunk[j];
    if (m_colorType == 0 && length >= 2) m_transparentGrey = readU16(chunk);
    if (m_colorType == 2 && length >= 6)
        for (int c = 0; c < 3; ++c)
            m_transparentRgb[c] = readU16(chunk + 2 * c);
}

// Turns count pixels of one unfiltered row into RGBA and puts them on the canvas every step pixels.
void ApngReader::composeRow(const uint8* row, uint32 count, uint8* dest, uint32 step)
{
    const uint8* rgba = m_rgbaRow.data();
    uint8* out = m_rgbaRow.data();
    // 16-bit samples are cut to 8 bits by keeping the high byte, which comes first: 0x12FF becomes
    // 0x12.
    bool wide = m_depth == 16;
    switch (m_colorType) {
    case 6:
        // These bytes are already in the output layout, so the row is used directly and m_rgbaRow
        // stays unused.
        if (!wide)
            rgba = row;
        else
            for (uint32 i = 0; i < count; ++i)
                for (int c = 0; c < 4; ++c)
                    out[i * 4 + c] = row[i * 8 + c * 2];
        break;
    case 4:
        for (uint32 i = 0; i < count; ++i) {
            const uint8* s = row + i * (wide ? 4 : 2);
            uint8 grey = s[0];
            uint8 alpha = s[wide ? 2 : 1];
            out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = grey;
            out[i * 4 + 3] = alpha;
        }
        break;
    case 2:
        for (uint32 i = 0; i < count; ++i) {
            int32 sample[3];
            for (int c = 0; c < 3; ++c) {
                sample[c] = wide ? readU16(row + i * 6 + c * 2) : row[i * 3 + c];
                out[i * 4 + c] = uint8(wide ? sample[c] >> 8 : sample[c]);
            }
            // Compares full samples, before the cut to 8 bits, so two 16-bit colours that differ
            // only in their low bytes are kept apart.
            bool transparent = m_hasTransparency && sample[0] == m_transparentRgb[0] &&
                               sample[1] == m_transparentRgb[1] && sample[2] == m_transparentRgb[2];
            out[i * 4 + 3] = transparent ? 0 : 255;
        }
        break;
    case 0:
    case 3: {
        // samples narrower than a byte are packed most significant bits first
        int bits = m_depth;
        // Stretches narrow grey samples to the full range: 15 * 17 = 255 and 3 * 85 = 255. Palette
        // indices are not scaled.
        int scale = bits == 1 ? 255 : bits == 2 ? 85 : bits == 4 ? 17 : 1;
        for (uint32 i = 0; i < count; ++i) {
            int32 sample;
            if (bits == 16)
                sample = readU16(row + i * 2);
            else if (bits == 8)
                sample = row[i];
            else {
                // For pixel 5 at 2 bits, bit is 10: byte 1, shifted right by 8 - 2 - 2 = 4, then
                // masked with 3.
                uint32 bit = i * bits;
                sample = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
            }
            uint8* d = out + i * 4;
            if (m_colorType == 3) {
                // The index needs no range check: type 3 has at most 8 bits per sample and both
                // tables hold 256 entries.
                const std::array<uint8, 3>& entry = m_palette[sample];
                d[0] = entry[0];
                d[1] = entry[1];
                d[2] = entry[2];
                d[3] = m_transparency[sample];
            } else {
                d[0] = d[1] = d[2] = uint8(bits == 16 ? sample >> 8 : sample * scale);
                d[3] = m_hasTransparency && sample == m_transparentGrey ? 0 : 255;
            }
        }
        break;
    }
    default:
        return;
    }

    if (m_blend == BlendSource) {
        // Adjacent pixels go in one copy; in interlaced passes they land step pixels apart and are
        // placed singly.
        if (step == 1)
            std::memcpy(dest, rgba, size_t(count) * 4);
        else
            for (uint32 i = 0; i < count; ++i)
                std::memcpy(dest + size_t(i) * step * 4, rgba + i * 4, 4);
    } else {
        for (uint32 i = 0; i < count; ++i)
            blendPixel(dest + size_t(i) * step * 4, rgba + i * 4);
    }
}

// A plain RGBA image inflates straight into its canvas, where its rows fit once their filter bytes
// are dropped: a row at a time is unfiltered against the one placed before it and moved into place.
// No other buffer of the image's size is taken, nor its pages touched.
bool ApngReader::fitsCanvas() const
{
    return !m_animated && !m_interlaced && m_colorType == 6 && m_depth == 8 &&
           m_canvas.capacity() >= m_slotSize + m_height;
}

bool ApngReader::inflateIntoCanvas()
{
    const size_t rowBytes = size_t(m_width) * 4;
    const size_t rowsSize = (rowBytes + 1) * m_height;
    // Growing to this size stays within the reserved capacity, so the canvas is not reallocated.
    m_canvas.resize(rowsSize);
    const bool inflated = m_inflater.inflateInto(m_pending, m_canvas.data(), rowsSize);
    uint8* pixels = m_canvas.data();
    const uint8* prior = m_zeroRow.data();
    for (uint32 y = 0; inflated && y < m_height; ++y) {
        uint8* row = pixels + y * (rowBytes + 1);
        unfilterRows(row, 1, rowBytes, m_distance, prior);
        // Dropping the filter bytes moves row y back by y + 1 bytes. At width 2, row 1 starts at
        // byte 9 and its pixels go from 10..17 to 8..15: the ranges overlap, hence memmove, and no
        // later row is overwritten.
        uint8* placed = pixels + y * rowBytes;
        std::memmove(placed, row + 1, rowBytes);
        prior = placed;
    }
    // Cuts off the room for filter bytes. After a failure the contents are unfinished, and
    // completeFrame() composes over them.
    m_canvas.resize(m_slotSize);
    return inflated;
}

// Turns the pending data into pixels in the current slot. dispose is true when another frame
// follows and its slot must be prepared; the end chunk passes false.
void ApngReader::completeFrame(bool dispose)
{
    // Saved before drawing, since this frame must leave no trace in the next one. The next slot
    // exists because readFrameControl() has already checked m_frame against the frame count.
    if (dispose && m_dispose == DisposePrevious) std::memcpy(slot(m_frame + 1), slot(m_frame), m_slotSize);
    // otherwise the image's rows, composed over all of its canvas, replace what was tried there
    const bool tried = !dispose && fitsCanvas();
    if (tried && inflateIntoCanvas()) {
        m_pending.clear();
        return;
    }

    uint8* canvas = slot(m_frame);
    std::span<const Pass> passes = m_interlaced ? std::span<const Pass>(Adam7) : std::span<const Pass>(WholeImage);
    // start() needs the size of all filtered rows before the first read. Passes without pixels add
    // nothing, not even filter bytes: an interlaced 1x1 RGBA image of 8 bits has 5 bytes, from the
    // first pass alone.
    uint64 rowsSize = 0;
    for (const Pass& pass : passes) {
        uint32 pw = passExtent(m_w0, pass.x, pass.dx);
        uint32 ph = passExtent(m_h0, pass.y, pass.dy);
        if (pw != 0 && ph != 0) rowsSize += (rowBytesOf(pw, m_pixelBits) + 1) * ph;
    }
    m_inflater.start(m_pending, size_t(rowsSize), !tried && m_canvas.size() + m_rowsSize + rowsSize <= ApngMaxBytes);
    for (const Pass& pass : passes) {
        uint32 pw = passExtent(m_w0, pass.x, pass.dx);
        uint32 ph = passExtent(m_h0, pass.y, pass.dy);
        if (pw == 0 || ph == 0) continue;
        size_t rowBytes = rowBytesOf(pw, m_pixelBits);
        size_t stride = rowBytes + 1;
        // One stride is set aside for the row above. The buffer was sized for at least two rows of
        // the full width and a frame is never wider, so this is at least 1 and the loop advances.
        uint32 stripRows = uint32(std::min<size_t>(m_rowsSize / stride - 1, ph));
        uint8* strip = m_rows.get() + stride;
        // Filters do not reach across passes, so each pass begins again with zeros above it.
        const uint8* prior = m_zeroRow.data();
        for (uint32 r = 0; r < ph; r += stripRows) {
            uint32 count = std::min(stripRows, ph - r);
            // Work continues on the pointer that read() returns, so nothing below may assume that
            // the rows lie in strip.
            uint8* rows = m_inflater.read(strip, count * stride);
            unfilterRows(rows, count, rowBytes, m_distance, prior);
            for (uint32 i = 0; i < count; ++i) {
                // Maps a pass row to a canvas row: in the third Adam7 pass, which starts at 4 with
                // step 8, its row 1 is image row 12, shifted by the frame's offset.
                size_t y = m_y0 + pass.y + size_t(r + i) * pass.dy;
                uint8* dest = canvas + (y * m_width + m_x0 + pass.x) * 4;
                composeRow(rows + i * stride + 1, pw, dest, pass.dx);
            }
            // the last row of this strip is the row above the next one
            std::memcpy(m_rows.get() + 1, rows + (count - 1) * stride + 1, rowBytes);
            prior = m_rows.get() + 1;
        }
    }
    // An empty list tells readFrameControl() that no frame is waiting to be completed.
    m_pending.clear();

    // The next frame is drawn over this one's result. DisposeBackground then clears this frame's
    // rectangle alone, leaving the rest of the canvas.
    if (dispose && m_dispose != DisposePrevious) {
        uint8* next = slot(m_frame + 1);
        std::memcpy(next, canvas, m_slotSize);
        if (m_dispose == DisposeBackground)
            for (uint32 y = m_y0; y < m_y0 + m_h0; ++y)
                std::memset(next + (size_t(y) * m_width + m_x0) * 4, 0, size_t(m_w0) * 4);
    }
}

int ApngReader::read(ApngData& result)
{
    result = ApngData{};
    if (readHeader() != 0) return -1;

    while (m_pos < m_data.size()) {
        if (m_data.size() - m_pos < 8) break;
        const uint8* header = m_data.data() + m_pos;
        uint32 length = readU32(header);
        uint32 type = readU32(header + 4);
        // Bytes that cannot be a chunk type end the walk without an error, as does a tail shorter
        // than a chunk header.
        if (!std::all_of(header + 4, header + 8, isLetter)) break;
        m_pos += 8;
        // Handled before the length check, so the length field of the end chunk has no effect.
        if (type == chunkType("IEND")) {
            completeFrame(false);
            break;
        }
        // Compared with what remains rather than added to the position, so a huge length cannot
        // overflow. A chunk cut short fails the whole decode.
        if (length > m_data.size() - m_pos) return -1;
        const uint8* chunk = m_data.data() + m_pos;
        switch (type) {
        case chunkType("PLTE"):
            readPalette(chunk, length);
            break;
        case chunkType("tRNS"):
            readTransparency(chunk, length);
            break;
        case chunkType("acTL"):
            if (!readAnimationControl(chunk, length)) return -1;
            break;
        case chunkType("fcTL"):
            if (!readFrameControl(chunk, length)) return -1;
            break;
        case chunkType("fdAT"):
            // The first four bytes are a sequence number; it is dropped without checking and the
            // rest joins the image data like an IDAT chunk.
            if (length < 4) return -1;
            m_pending.emplace_back(chunk + 4, length - 4);
            m_sawImageData = true;
            break;
        case chunkType("IDAT"):
            // A compressed stream may be split over several chunks at any byte, so the pieces are
            // collected here and inflated together later.
            m_pending.emplace_back(chunk, length);
            m_sawImageData = true;
            break;
        default:
            break;
        }
        // a missing CRC at the very end is tolerated: CRCs are not checked
        m_pos = std::min<size_t>(m_data.size(), m_pos + uint64(length) + 4);
    }

    result.pixels = std::move(m_canvas);
    result.width = m_width;
    result.height = m_height;
    result.firstFrame = m_firstFrame;
    result.lastFrame = m_frame;
    result.bytesPerPixel = 4;
    // Reports RGBA whatever the source was, because composeRow() has converted the pixels.
    result.colorType = 6;
    result.frameCount = m_frameCount;
    result.playCount = m_playCount;
    // Trims the list to the frame controls actually found, which may be fewer than announced.
    // Entry i belongs to canvas slot i + 1.
    m_delays.resize(m_frame);
    result.delays = std::move(m_delays);
    return 0;
}

// Feeds one zlib stream into a growing vector. The vector has spare bytes at its end until
// finish() trims it, so its size means nothing before that.
class Deflater
{
public:
    Deflater(int strategy, std::vector<uint8>& out) : m_out(out)
    {
        if (deflateInit2(&m_stream, 9, Z_DEFLATED, 15, 8, strategy) != Z_OK)
            throw stdext::exception("unable to start the PNG deflater");
    }
    ~Deflater() { deflateEnd(&m_stream); }
    // zlib's internal state points back to its z_stream, so a copy would not work.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void feed(const uint8* data, size_t size) { run(data, size, Z_NO_FLUSH); }
    void finish() { run(nullptr, 0, Z_FINISH); }

private:
    void run(const uint8* data, size_t size, int flush)
    {
        m_stream.next_in = const_cast<Bytef*>(data);
        m_stream.avail_in = uInt(size);
        for (;;) {
            if (m_used == m_out.size()) m_out.resize(std::max<size_t>(m_out.size() * 2, 1 << 16));
            // Set again in each round, because the resize above may have moved the storage.
            m_stream.next_out = m_out.data() + m_used;
            m_stream.avail_out = uInt(m_out.size() - m_used);
            int status = deflate(&m_stream, flush);
            m_used = m_out.size() - m_stream.avail_out;
            if (status == Z_STREAM_END) {
                m_out.resize(m_used);
                return;
            }
            // Z_BUF_ERROR only means that no progress was possible, which is harmless here: the
            // loop returns or offers more room.
            if (status != Z_OK && status != Z_BUF_ERROR) throw stdext::exception("PNG deflate failed");
            // Free output space is required as well as consumed input, since a completely filled
            // buffer may mean that zlib still holds finished bytes.
            if (flush != Z_FINISH && m_stream.avail_in == 0 && m_stream.avail_out > 0) return;
        }
    }

    z_stream m_stream{};
    std::vector<uint8>& m_out;
    size_t m_used = 0;
};

// The PNG heuristic: smaller absolute byte values compress better.
uint64 rowCost(const uint8* row, size_t size)
{
    uint64 cost = 0;
    // Bytes count as signed values, so 250 costs 6, the same as 6 itself.
    for (size_t i = 0; i < size; ++i)
        cost += row[i] < 128 ? row[i] : 256 - row[i];
    return cost;
}

// Filters one row with the given type; stops early, returning false, once its cost passes limit.
bool filterRow(int type, const uint8* row, const uint8* prior, size_t size, size_t distance, uint8* out, uint64 limit,
               uint64& cost)
{
    cost = 0;
    for (size_t i = 0; i < size; ++i) {
        // Predictions use the original bytes, which the reader will have restored by then;
        // neighbours outside the image count as 0.
        int left = i >= distance ? row[i - distance] : 0;
        int up = prior ? prior[i] : 0;
        int upLeft = prior && i >= distance ? prior[i - distance] : 0;
        int predictor = type == 1 ? left : type == 2 ? up : type == 3 ? (left + up) >> 1 : paeth(left, up, upLeft);
        // Wraps modulo 256, and the reader's addition wraps back: 5 predicted as 10 is stored as
        // 251, at a cost of 5.
        uint8 v = uint8(row[i] - predictor);
        out[i] = v;
        cost += v < 128 ? v : 256 - v;
        if (cost > limit) return false;
    }
    return true;
}

void writeChunk(std::ostream& stream, const char (&type)[5], const uint8* data, uint32 size)
{
    auto writeU32 = [&stream](uint32 v) {
        uint8 bytes[4];
        stdext::write_be(bytes, v);
        stream.write(reinterpret_cast<const char*>(bytes), 4);
    };
    writeU32(size);
    stream.write(type, 4);
    if (size > 0) stream.write(reinterpret_cast<const char*>(data), size);
    // The checksum covers type and data but not the length. Empty data is skipped because crc32()
    // given a null pointer returns its start value and would discard the type's checksum.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0) crc = crc32(crc, data, size);
    writeU32(uint32(crc));
}

// The window field may say less than 32 KiB when the data is smaller, which readers can use to
// save memory; it is never raised.
void narrowZlibWindow(std::vector<uint8>& out, uint64 rawSize)
{
    // Leaves anything alone that does not start with a deflate header of a valid window size.
    if (out.size() < 2 || (out[0] & 0x0f) != 8 || (out[0] >> 4) > 7) return;
    int current = out[0] >> 4;
    int wanted = 0;
    // The window is 256 << wanted bytes: 1000 raw bytes need 1024, so wanted is 2 and the first
    // byte becomes 0x28.
    while (wanted < 7 && (uint64(256) << wanted) < rawSize)
        ++wanted;
    if (wanted >= current) return;
    out[0] = uint8(wanted << 4 | 8);
    int flags = out[1] & 0xe0;
    // The two header bytes, read as one big-endian number, must be a multiple of 31. With 0x28 and
    // flags 0xC0 that is 10432, remainder 16, so 15 is added: 10447 = 31 * 337.
    int remainder = (out[0] * 256 + flags) % 31;
    out[1] = uint8(flags | (31 - remainder));
}

} // namespace

int loadApng(std::span<const uint8> data, ApngData& result)
{
    ApngReader reader(data);
    if (reader.read(result) != 0) {
        freeApng(result);
        return -1;
    }
    return 0;
}

int loadApng(std::istream& stream, ApngData& result)
{
    // The bytes stay in this local string for the whole call, as the reader only keeps views of
    // them.
    std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    return loadApng(std::span<const uint8>(reinterpret_cast<const uint8*>(bytes.data()), bytes.size()), result);
}

void freeApng(ApngData& result)
{
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<uint8>().swap(result.pixels);
    std::vector<uint16>().swap(result.delays);
}

// Expects rows packed without padding, top row first, with 8 bits per channel.
void savePng(std::ostream& stream, uint32 width, uint32 height, int channels, const uint8* pixels)
{
    static constexpr uint8 ColorTypes[5] = {0, 0, 4, 2, 6};
    // Must precede the lookup in ColorTypes, whose entry 0 is just a filler.
    if (channels < 1 || channels > 4)
        throw stdext::exception(stdext::format("cannot write a PNG image of %d channels", channels));

    const size_t rowBytes = size_t(width) * channels;
    const size_t distance = size_t(channels);
    const uint64 rawSize = uint64(rowBytes + 1) * height;

    std::vector<uint8> plain, filtered;
    {
        Deflater unfilteredStream(Z_DEFAULT_STRATEGY, plain);
        Deflater filteredStream(Z_FILTERED, filtered);
        std::vector<uint8> candidate(rowBytes), best(rowBytes);
        const uint8 noFilter = 0;
        for (uint32 y = 0; y < height; ++y) {
            const uint8* row = pixels + size_t(y) * rowBytes;
            const uint8* prior = y > 0 ? row - rowBytes : nullptr;
            unfilteredStream.feed(&noFilter, 1);
            unfilteredStream.feed(row, rowBytes);

            uint8 bestType = 0;
            const uint8* bestRow = row;
            uint64 bestCost = rowCost(row, rowBytes);
            // The first row has nothing above it, so it tries the left neighbour filter alone. The
            // best cost so far is the limit, which lets a worse filter stop early; on a tie the
            // lower type stays.
            for (int type = 1; type <= (y > 0 ? 4 : 1); ++type) {
                uint64 cost;
                if (filterRow(type, row, prior, rowBytes, distance, candidate.data(), bestCost, cost) &&
                    cost < bestCost) {
                    bestCost = cost;
                    bestType = uint8(type);
                    // Swapping keeps the winner without copying and frees the other buffer for the
                    // next try. bestRow has to be set again, as it may still point at the source
                    // row or the buffer just given up.
                    std::swap(candidate, best);
                    bestRow = best.data();
                }
            }
            filteredStream.feed(&bestType, 1);
            filteredStream.feed(bestRow, rowBytes);
        }
        unfilteredStream.finish();
        filteredStream.finish();
    }
    // Filtering does not always help, so the sizes decide; on a tie the unfiltered stream is
    // written.
    std::vector<uint8>& compressed = filtered.size() < plain.size() ? filtered : plain;
    narrowZlibWindow(compressed, rawSize);

    uint8 header[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, ColorTypes[channels], 0, 0, 0};
    stdext::write_be(header, width);
    stdext::write_be(header + 4, height);
    stream.write(reinterpret_cast<const char*>(Signature.data()), Signature.size());
    writeChunk(stream, "IHDR", header, sizeof(header));
    constexpr size_t MaxIdat = 32768;
    // The cuts need not match rows: 70000 bytes become chunks of 32768, 32768 and 4464.
    for (size_t offset = 0; offset < compressed.size(); offset += MaxIdat)
        writeChunk(stream, "IDAT", compressed.data() + offset, uint32(std::min(MaxIdat, compressed.size() - offset)));
    writeChunk(stream, "IEND", nullptr, 0);
}

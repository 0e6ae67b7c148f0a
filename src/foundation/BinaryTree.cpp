/*
 * Reads and writes nested nodes framed by three marker bytes: 0xFE opens a node, 0xFF closes it,
 * and 0xFD says that the next byte is plain data. On the reading side the data getters first go
 * through unserialize(), which gathers the node's own bytes into m_buffer once, and then move
 * m_pos along that buffer. getChildren() works on the stream instead and leaves buffer and cursor
 * alone. On the writing side all data passes through write(), which escapes it, while the markers
 * go straight to the stream.
 */
#include "foundation/BinaryTree.h"

#include "foundation/stdext/bytes.h"
#include "foundation/stdext/exception.h"

#include <limits>

namespace
{
// These must stay the three highest byte values, since write() finds the bytes to escape with a
// single comparison against EscapeChar.
constexpr uint8 NodeStart = 0xFE;
constexpr uint8 NodeEnd = 0xFF;
constexpr uint8 EscapeChar = 0xFD;
} // namespace

BinaryTree::BinaryTree(const FileStreamPtr& fin) : m_fin(fin), m_startPos(fin->tell()) {}

void BinaryTree::unserialize()
{
    // m_pos is the cursor and also the flag for "not gathered yet", so later calls keep both the
    // buffer and the reading position.
    if (m_pos != NotRead) return;
    // marked read first: a node cut off by the end of the stream keeps what it gathered
    m_pos = 0;
    m_fin->seek(m_startPos);
    for (;;) {
        uint8 byte = m_fin->getU8();
        if (byte == NodeStart) {
            skipNode();
        } else if (byte == NodeEnd) {
            return;
        } else {
            // The byte after an escape is taken as it is, even if it equals a marker: 01 FD FE FF
            // gives the data 01 FE and then ends the node.
            if (byte == EscapeChar) byte = m_fin->getU8();
            m_buffer.add(byte);
        }
    }
}

void BinaryTree::skipNode()
{
    // counted rather than recursive: the nesting comes from the file and has no bound
    uint64 depth = 1;
    // An escaped byte is read and dropped, otherwise a data byte such as 0xFE would be counted as
    // a nested node.
    while (depth > 0) {
        uint8 byte = m_fin->getU8();
        if (byte == NodeStart)
            ++depth;
        else if (byte == NodeEnd)
            --depth;
        else if (byte == EscapeChar)
            m_fin->getU8();
    }
}

BinaryTreeVec BinaryTree::getChildren()
{
    BinaryTreeVec children;
    m_fin->seek(m_startPos);
    for (;;) {
        uint8 byte = m_fin->getU8();
        if (byte == NodeStart) {
            // The child takes its start from the stream's current position, so it has to be
            // created before skipNode() moves past its contents.
            children.emplace_back(new BinaryTree(m_fin));
            skipNode();
        } else if (byte == NodeEnd) {
            return children;
        } else if (byte == EscapeChar) {
            m_fin->getU8();
        }
    }
}

void BinaryTree::seek(uint32 pos)
{
    unserialize();
    // A position equal to the size is allowed: it is the end, where canRead() gives false.
    if (pos > m_buffer.size()) stdext::throw_exception("BinaryTree: seek failed");
    m_pos = pos;
}

void BinaryTree::skip(uint32 len)
{
    unserialize();
    // Added in 64 bits, because 10 + 0xFFFFFFFF would wrap to 9 in 32 bits and pass the check.
    uint64 target = static_cast<uint64>(m_pos) + len;
    if (target > m_buffer.size()) stdext::throw_exception("BinaryTree: seek failed");
    m_pos = static_cast<uint32>(target);
}

bool BinaryTree::canRead()
{
    unserialize();
    return m_pos < m_buffer.size();
}

template <typename T> T BinaryTree::getFixed(const char* failure)
{
    unserialize();
    // Checked before the cursor moves, so a failed read leaves the position where it was.
    if (static_cast<uint64>(m_pos) + sizeof(T) > m_buffer.size()) stdext::throw_exception(failure);
    const T value = stdext::read_le<T>(m_buffer.data() + m_pos);
    m_pos += sizeof(T);
    return value;
}

uint8 BinaryTree::getU8()
{
    return getFixed<uint8>("BinaryTree: getU8 failed");
}
uint16 BinaryTree::getU16()
{
    return getFixed<uint16>("BinaryTree: getU16 failed");
}
uint32 BinaryTree::getU32()
{
    return getFixed<uint32>("BinaryTree: getU32 failed");
}
uint64 BinaryTree::getU64()
{
    return getFixed<uint64>("BinaryTree: getU64 failed");
}

std::string BinaryTree::getString(uint16 length)
{
    unserialize();
    // A stored length of 0 gives an empty text. If the text turns out too long, the cursor stays
    // behind the length already read.
    if (length == 0) length = getU16();
    if (static_cast<uint64>(m_pos) + length > m_buffer.size())
        stdext::throw_exception("BinaryTree: getString failed: string length exceeded buffer size.");
    std::string text(reinterpret_cast<const char*>(m_buffer.data()) + m_pos, length);
    m_pos += length;
    return text;
}

Point BinaryTree::getPoint()
{
    // Read in separate statements because C++ does not fix the order in which function arguments
    // are evaluated.
    uint8 x = getU8();
    uint8 y = getU8();
    return Point(x, y);
}

Position BinaryTree::getPosition()
{
    uint16 x = getU16();
    uint16 y = getU16();
    uint8 z = getU8();
    return Position(x, y, z);
}

OutputBinaryTree::OutputBinaryTree(const FileStreamPtr& fin) : m_fin(fin)
{
    startNode(0);
}

void OutputBinaryTree::startNode(uint8 node)
{
    m_fin->addU8(NodeStart);
    // The type goes through write() like any data byte, so a type of 0xFD or above is escaped too.
    write(&node, 1);
}

void OutputBinaryTree::endNode()
{
    m_fin->addU8(NodeEnd);
}

void OutputBinaryTree::addU8(uint8 v)
{
    write(&v, 1);
}

template <typename T> void OutputBinaryTree::addFixed(T v)
{
    // Laid out in little-endian order first, then escaped byte by byte: the 16-bit value 0x00FE
    // reaches the stream as FD FE 00.
    uint8 bytes[sizeof(T)];
    stdext::write_le(bytes, v);
    write(bytes, sizeof(bytes));
}

void OutputBinaryTree::addU16(uint16 v)
{
    addFixed(v);
}

void OutputBinaryTree::addU32(uint32 v)
{
    addFixed(v);
}

void OutputBinaryTree::addPos(const Position& pos)
{
    addU16(static_cast<uint16>(pos.x));
    addU16(static_cast<uint16>(pos.y));
    addU8(static_cast<uint8>(pos.z));
}

void OutputBinaryTree::addPoint(const Point& point)
{
    addU8(static_cast<uint8>(point.x));
    addU8(static_cast<uint8>(point.y));
}

void OutputBinaryTree::addString(const std::string& v)
{
    if (v.size() > std::numeric_limits<uint16>::max()) stdext::throw_exception("too long string");
    // This is the 16-bit length that getString() reads when called with length 0.
    addU16(static_cast<uint16>(v.size()));
    write(reinterpret_cast<const uint8*>(v.data()), static_cast<uint32>(v.size()));
}

void OutputBinaryTree::write(const uint8* data, uint32 size)
{
    for (uint32 i = 0; i < size; ++i) {
        if (data[i] >= EscapeChar) m_fin->addU8(EscapeChar);
        m_fin->addU8(data[i]);
    }
}

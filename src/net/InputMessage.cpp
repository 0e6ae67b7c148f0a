/*
 * Holds a received message in one fixed buffer and takes it apart from front to back. The state is
 * three numbers: where the message begins, where the next read happens and how many bytes the
 * message has. Filling adds bytes without moving the read position; a field read then checks its
 * bounds, decodes little-endian and moves on. A read or write that does not fit throws
 * stdext::exception.
 */
#include "net/InputMessage.h"

#include "foundation/stdext/bytes.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/math.h"
#include "net/Crypt.h"

#include <cmath>
#include <cstring>

InputMessage::InputMessage()
{
    reset();
}

void InputMessage::reset()
{
    m_headerPos = MaxHeaderSize;
    m_readPos = MaxHeaderSize;
    m_messageSize = 0;
}

// Belongs before the first fillBuffer: it moves the start and the read position but leaves the
// message size alone. A size of 8 puts the start at offset 0, a size of 2 at offset 6.
void InputMessage::setHeaderSize(uint32 size)
{
    if (size > MaxHeaderSize) throw stdext::exception("InputMessage max buffer size reached");
    m_headerPos = MaxHeaderSize - size;
    m_readPos = m_headerPos;
}

void InputMessage::setBuffer(const std::string& buffer)
{
    checkWrite(uint64(buffer.size()) + MaxHeaderSize);
    const auto length = static_cast<uint32>(buffer.size());
    std::memcpy(m_buffer.data() + MaxHeaderSize, buffer.data(), length);
    m_headerPos = MaxHeaderSize;
    m_readPos = MaxHeaderSize;
    m_messageSize = length;
}

void InputMessage::checkFill(uint32 size) const
{
    // Both ends: the bytes land at the read position and the message grows by their count.
    checkWrite(uint64(m_readPos) + size);
    checkWrite(uint64(m_headerPos) + m_messageSize + size);
}

void InputMessage::fillBuffer(const uint8* bytes, uint32 size)
{
    checkFill(size);
    // an empty read may come with no buffer at all
    if (size > 0) std::memcpy(m_buffer.data() + m_readPos, bytes, size);
    m_messageSize += size;
}

// Sums are taken in 64 bits, so a huge count cannot wrap round and pass. The second test keeps the
// read inside the buffer whatever the message size says.
bool InputMessage::canRead(uint32 bytes) const
{
    return uint64(getReadSize()) + bytes <= m_messageSize && uint64(m_readPos) + bytes <= BufferMaxSize;
}

void InputMessage::checkRead(uint32 bytes) const
{
    if (!canRead(bytes)) throwEof();
}

void InputMessage::throwEof()
{
    throw stdext::exception("InputMessage eof reached");
}

void InputMessage::checkWrite(uint64 end) const
{
    if (end > BufferMaxSize) throw stdext::exception("InputMessage max buffer size reached");
}

template <typename T> T InputMessage::get()
{
    checkRead(sizeof(T));
    const T value = stdext::read_le<T>(m_buffer.data() + m_readPos);
    m_readPos += sizeof(T);
    return value;
}

// A get that fails throws before it moves the position, so the step back only follows a completed
// read.
template <typename T> T InputMessage::peek()
{
    const T value = get<T>();
    m_readPos -= sizeof(T);
    return value;
}

uint8 InputMessage::getU8()
{
    return get<uint8>();
}

uint16 InputMessage::getU16()
{
    return get<uint16>();
}

uint32 InputMessage::getU32()
{
    return get<uint32>();
}

uint64 InputMessage::getU64()
{
    return get<uint64>();
}

uint8 InputMessage::peekU8()
{
    return peek<uint8>();
}

uint16 InputMessage::peekU16()
{
    return peek<uint16>();
}

uint32 InputMessage::peekU32()
{
    return peek<uint32>();
}

uint64 InputMessage::peekU64()
{
    return peek<uint64>();
}

std::string InputMessage::getString()
{
    const uint16 length = getU16();
    // The length prefix is already consumed here: a string cut short throws with the read position
    // just behind its prefix.
    checkRead(length);
    const char* start = reinterpret_cast<const char*>(m_buffer.data() + m_readPos);
    m_readPos += length;
    return std::string(start, length);
}

double InputMessage::getDouble()
{
    const uint8 precision = getU8();
    // The number travels shifted up by 2147483647. With precision 2, a raw 2147483797 becomes 150
    // and the result is 1.5.
    const auto value = static_cast<int32>(getU32() - 2147483647u);
    return value / std::pow(10.0, precision);
}

void InputMessage::skipBytes(uint32 bytes)
{
    checkRead(bytes);
    m_readPos += bytes;
}

void InputMessage::setReadPos(uint32 readPos)
{
    if (readPos < m_headerPos || uint64(readPos) > uint64(m_headerPos) + m_messageSize)
        throw stdext::exception(stdext::format("InputMessage read position %d outside the message", readPos));
    m_readPos = readPos;
}

bool InputMessage::readChecksum()
{
    const uint32 received = getU32();
    // getU32 has stepped over the checksum itself, so the sum covers just the bytes behind it.
    const uint32 computed = stdext::adler32(m_buffer.data() + m_readPos, getUnreadSize());
    return received == computed;
}

bool InputMessage::decryptRsa(uint32 size)
{
    checkRead(size);
    const bool decrypted = g_crypt.rsaDecrypt(m_buffer.data() + m_readPos, static_cast<int>(size));
    // The byte is read before the result is looked at, so the position moves past it even when
    // decryption failed. A block is accepted only if it starts with a zero byte.
    return getU8() == 0 && decrypted;
}

std::string InputMessage::getBuffer() const
{
    return std::string(reinterpret_cast<const char*>(m_buffer.data() + m_headerPos), m_messageSize);
}

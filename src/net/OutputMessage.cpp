/*
 * Builds an outgoing message in one fixed buffer that grows in two directions. Body fields are
 * appended little-endian at the write position, while header fields are put in front by moving the
 * start back into the reserved area. Both directions add to the message size, and start plus size
 * stays within the buffer. The body, its padding and any RSA block have to be complete before the
 * header fields that cover them are written.
 */
#include "net/OutputMessage.h"

#include "foundation/stdext/bytes.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/math.h"
#include "net/Crypt.h"

#include <cstring>

OutputMessage::OutputMessage()
{
    reset();
}

void OutputMessage::reset()
{
    m_headerPos = MaxHeaderSize;
    m_writePos = MaxHeaderSize;
    m_messageSize = 0;
}

bool OutputMessage::canWrite(uint32 bytes) const
{
    // The end of the message counts too: a script may have moved the write position back.
    return uint64(m_writePos) + bytes <= BufferMaxSize && uint64(m_headerPos) + m_messageSize + bytes <= BufferMaxSize;
}

void OutputMessage::checkWrite(uint32 bytes) const
{
    if (!canWrite(bytes)) throw stdext::exception("OutputMessage max buffer size reached");
}

// The size grows by the width of the value wherever the write position stands, which is why
// canWrite tests the end of the message as well as the position.
template <typename T> void OutputMessage::add(T value)
{
    checkWrite(sizeof(T));
    stdext::write_le(m_buffer.data() + m_writePos, value);
    m_writePos += sizeof(T);
    m_messageSize += sizeof(T);
}

void OutputMessage::addU8(uint8 value)
{
    add(value);
}

void OutputMessage::addU16(uint16 value)
{
    add(value);
}

void OutputMessage::addU32(uint32 value)
{
    add(value);
}

void OutputMessage::addU64(uint64 value)
{
    add(value);
}

void OutputMessage::addString(const std::string& buffer)
{
    if (buffer.size() > MaxStringLength) throw stdext::exception(stdext::format("string length > %d", MaxStringLength));
    const auto length = static_cast<uint32>(buffer.size());
    // Prefix and text are checked together, so a string that does not fit leaves the message
    // unchanged. What passes is at most 65534 bytes long, so the cast to 16 bits loses nothing.
    checkWrite(length + 2);
    addU16(static_cast<uint16>(length));
    std::memcpy(m_buffer.data() + m_writePos, buffer.data(), length);
    m_writePos += length;
    m_messageSize += length;
}

void OutputMessage::addPaddingBytes(int bytes, uint8 byte)
{
    if (bytes <= 0) return;
    checkWrite(static_cast<uint32>(bytes));
    std::memset(m_buffer.data() + m_writePos, byte, static_cast<std::size_t>(bytes));
    m_writePos += static_cast<uint32>(bytes);
    m_messageSize += static_cast<uint32>(bytes);
}

// Enciphers the last rsaGetSize() bytes before the write position in place. With a 128-byte key
// and the write position at 200, these are offsets 72 to 199, so the caller must have filled the
// block to its exact length.
void OutputMessage::encryptRsa()
{
    const int size = g_crypt.rsaGetSize();
    // The block ends at the write position and must lie inside the message and the buffer.
    if (m_messageSize < static_cast<uint32>(size) || m_writePos < static_cast<uint32>(size))
        throw stdext::exception("insufficient bytes in buffer to encrypt");
    if (!g_crypt.rsaEncrypt(m_buffer.data() + m_writePos - size, size))
        throw stdext::exception("rsa encryption failed");
}

void OutputMessage::checkHeader(uint32 bytes) const
{
    if (m_headerPos < bytes) throw stdext::exception("OutputMessage max buffer size reached");
}

void OutputMessage::writeChecksum()
{
    checkHeader(4);
    // Summed before the start moves, so the checksum covers everything from the current first byte
    // on but not itself.
    const uint32 checksum = stdext::adler32(m_buffer.data() + m_headerPos, m_messageSize);
    m_headerPos -= 4;
    stdext::write_le(m_buffer.data() + m_headerPos, checksum);
    m_messageSize += 4;
}

void OutputMessage::writeMessageSize()
{
    checkHeader(2);
    m_headerPos -= 2;
    // The field holds the size without its own 2 bytes. At least 2 header bytes were free, so the
    // size is at most 65534 and fits 16 bits.
    stdext::write_le(m_buffer.data() + m_headerPos, static_cast<uint16>(m_messageSize));
    m_messageSize += 2;
}

void OutputMessage::setWritePos(uint32 writePos)
{
    // The position may lie outside the message, and even at the buffer's end; a later add is then
    // stopped by checkWrite.
    if (writePos > BufferMaxSize) throw stdext::exception("OutputMessage max buffer size reached");
    m_writePos = writePos;
}

void OutputMessage::setMessageSize(uint32 size)
{
    if (uint64(m_headerPos) + size > BufferMaxSize) throw stdext::exception("OutputMessage max buffer size reached");
    m_messageSize = size;
}

std::string OutputMessage::getBuffer() const
{
    return std::string(reinterpret_cast<const char*>(m_buffer.data() + m_headerPos), m_messageSize);
}

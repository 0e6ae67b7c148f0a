#pragma once

#include "foundation/LuaObject.h"
#include "foundation/stdext/types.h"

#include <array>
#include <string>

// A received network message, read field by field. The body starts behind a header area, so the
// framing layer can receive its header fields into the same buffer in front of the body.
// Positions are kept wider than 16 bits: the last byte of the buffer ends at 65536.
class InputMessage : public LuaObject
{
public:
    enum { BufferMaxSize = 65536, MaxHeaderSize = 8 };

    InputMessage();

    void reset();
    // size: 0 to MaxHeaderSize, the header bytes expected in front of the body
    void setHeaderSize(uint32 size);
    void setBuffer(const std::string& buffer);
    // Appends at the read position, which does not move.
    void fillBuffer(const uint8* bytes, uint32 size);
    // Throws unless size more bytes can be appended with fillBuffer.
    void checkFill(uint32 size) const;

    bool canRead(uint32 bytes) const;
    void checkRead(uint32 bytes) const;
    // end: the buffer offset a write would reach
    void checkWrite(uint64 end) const;

    uint8 getU8();
    uint16 getU16();
    uint32 getU32();
    uint64 getU64();
    uint8 peekU8();
    uint16 peekU16();
    uint32 peekU32();
    uint64 peekU64();
    std::string getString();
    double getDouble();
    void skipBytes(uint32 bytes);

    bool readChecksum();
    bool decryptRsa(uint32 size);

    uint32 getReadPos() const { return m_readPos; }
    // From the message's first byte to its end; any other position throws and leaves it as it was.
    void setReadPos(uint32 readPos);
    uint32 getReadSize() const { return m_readPos - m_headerPos; }
    uint32 getUnreadSize() const { return m_headerPos + m_messageSize - m_readPos; }
    uint32 getMessageSize() const { return m_messageSize; }
    bool eof() const { return getReadSize() >= m_messageSize; }
    std::string getBuffer() const;

private:
    // The framing layer deciphers in place and cuts the padding off.
    friend class Protocol;
    friend class InputMessageCursor;
    uint8* getReadBuffer() { return m_buffer.data() + m_readPos; }
    void setMessageSize(uint32 size) { m_messageSize = size; }

    [[noreturn, gnu::cold, gnu::noinline]] static void throwEof();
    template <typename T> T get();
    template <typename T> T peek();

    uint32 m_headerPos;
    uint32 m_readPos;
    uint32 m_messageSize;
    std::array<uint8, BufferMaxSize> m_buffer;
};

using InputMessagePtr = stdext::shared_object_ptr<InputMessage>;

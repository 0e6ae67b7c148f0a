#pragma once

#include "foundation/LuaObject.h"
#include "foundation/stdext/types.h"

#include <array>
#include <string>

// A network message being built field by field. The body starts behind a header area, so the
// framing layer can put its fields in front of the body without moving it. Positions are kept
// wider than 16 bits: a full buffer ends at 65536. The message never reaches past the buffer,
// whatever a script sets.
class OutputMessage : public LuaObject
{
public:
    enum { BufferMaxSize = 65536, MaxHeaderSize = 8, MaxStringLength = 65536 };

    OutputMessage();

    void reset();

    bool canWrite(uint32 bytes) const;
    void checkWrite(uint32 bytes) const;

    void addU8(uint8 value);
    void addU16(uint16 value);
    void addU32(uint32 value);
    void addU64(uint64 value);
    void addString(const std::string& buffer);
    void addPaddingBytes(int bytes, uint8 byte = 0);

    void encryptRsa();

    // Header fields, each in front of the one before; at most MaxHeaderSize bytes in all.
    void writeChecksum();
    void writeMessageSize();

    uint32 getWritePos() const { return m_writePos; }
    void setWritePos(uint32 writePos);
    uint32 getMessageSize() const { return m_messageSize; }
    void setMessageSize(uint32 size);

    std::string getBuffer() const;

private:
    // The framing layer enciphers in place and hands the bytes to the connection.
    friend class Protocol;
    // the message from its first header byte
    uint8* getHeaderBuffer() { return m_buffer.data() + m_headerPos; }

    template <typename T> void add(T value);
    void checkHeader(uint32 bytes) const;

    uint32 m_headerPos;
    uint32 m_writePos;
    uint32 m_messageSize;
    // zeroed: a script may move the size past what was written, and stale memory must not leave
    std::array<uint8, BufferMaxSize> m_buffer{};
};

using OutputMessagePtr = stdext::shared_object_ptr<OutputMessage>;

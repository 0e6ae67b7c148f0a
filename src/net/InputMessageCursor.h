#pragma once

#include "foundation/stdext/bytes.h"
#include "net/InputMessage.h"

#include <algorithm>
#include <string>

// Reads the fields of a record from a message, each checked against an end kept beside the
// position instead of against the message's fields: the readers of records that come by the
// thousand pay less per field. A read refuses what the message lacks as InputMessage's own do,
// with the same error, and the message's read position follows the reads when the cursor goes,
// also when a read or its caller throws. While a cursor lives its message is read through it
// alone.
class InputMessageCursor
{
public:
    explicit InputMessageCursor(InputMessage& message)
        : m_message(message), m_pos(message.m_buffer.data() + message.m_readPos),
          m_end(message.m_buffer.data() + endOf(message))
    {
    }
    ~InputMessageCursor() { m_message.m_readPos = uint32(m_pos - m_message.m_buffer.data()); }
    InputMessageCursor(const InputMessageCursor&) = delete;
    InputMessageCursor& operator=(const InputMessageCursor&) = delete;

    uint8 getU8() { return get<uint8>(); }
    uint16 getU16() { return get<uint16>(); }
    uint32 getU32() { return get<uint32>(); }
    std::string getString()
    {
        const uint16 length = getU16();
        need(length);
        const char* start = reinterpret_cast<const char*>(m_pos);
        m_pos += length;
        return std::string(start, length);
    }

private:
    // the offset of the first byte past both the message and the buffer, never before the read
    // position
    static uint32 endOf(const InputMessage& message)
    {
        const uint64 end =
            std::min<uint64>(uint64(message.m_headerPos) + message.m_messageSize, InputMessage::BufferMaxSize);
        return uint32(std::max<uint64>(end, message.m_readPos));
    }
    template <typename T> T get()
    {
        need(sizeof(T));
        const T value = stdext::read_le<T>(m_pos);
        m_pos += sizeof(T);
        return value;
    }
    void need(uint32 bytes) const
    {
        if (size_t(m_end - m_pos) < bytes) InputMessage::throwEof();
    }

    InputMessage& m_message;
    const uint8* m_pos;
    const uint8* m_end;
};

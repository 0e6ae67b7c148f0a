/*
 * Starts a cursor at the message's read position and ends it at the message's or the buffer's end,
 * whichever comes first.
 */
#include "net/InputMessageCursor.h"

#include <algorithm>

InputMessageCursor::InputMessageCursor(InputMessage& message)
    : m_message(message), m_pos(message.m_buffer.data() + message.m_readPos)
{
    const uint64 end =
        std::min<uint64>(uint64(message.m_headerPos) + message.m_messageSize, InputMessage::BufferMaxSize);
    m_end = message.m_buffer.data() + std::max<uint64>(end, message.m_readPos);
}

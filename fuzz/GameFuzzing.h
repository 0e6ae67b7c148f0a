#pragma once

#include "FuzzSupport.h"
#include "support/SmallGame.h"

#include <cstddef>
#include <cstdint>

// What fuzz targets over the world model share.
namespace fuzzsupport
{

// The script engine with the game's classes and the small file's thing types at 860.
inline void setUpSmallGame()
{
    mountScratchDirectory();
    check(loadSmallGame());
}

// the input read from the front; zeros once it is used up
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_at >= m_size; }
    uint8_t u8() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t u16()
    {
        const uint16_t low = u8();
        return uint16_t(low | (u8() << 8));
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace fuzzsupport

/*
 * Reads and writes a file's bytes in one of two modes, chosen by m_caching: straight through the
 * PhysFS handle, or in m_data at m_pos. The fixed-width calls meet in readFixed and writeFixed,
 * which pick the mode, and strings build on them. A writeable stream in memory mode reaches its
 * file only through flush(), which must come before close(), since closing drops the buffer.
 * Memory-mode code keeps m_pos at or below the buffer's size.
 */
#include "foundation/FileStream.h"

#include "foundation/ApplicationIdentity.h"
#include "foundation/BinaryTree.h"
#include "foundation/FileSystemError.h"
#include "foundation/Logger.h"
#include "foundation/stdext/bytes.h"
#include "foundation/stdext/format.h"

#include <physfs.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
constexpr uint32 MaxStringLength = 8192;

// Called ahead of PhysFS work so that the text throwError later adds belongs to that work and not
// to an older failure.
void clearFileSystemError()
{
    takeFileSystemError();
}
} // namespace

FileStream::FileStream(const std::string& name, PHYSFS_File* fileHandle, bool writeable)
    : m_name(name), m_fileHandle(fileHandle), m_writeable(writeable)
{
}

FileStream::FileStream(const std::string& name, const std::string& data) : m_name(name), m_caching(true)
{
    if (data.size() > std::numeric_limits<uint32>::max()) throwError("data too large for a stream");
    m_data.resize(static_cast<uint32>(data.size()));
    if (!data.empty()) std::memcpy(m_data.data(), data.data(), data.size());
}

FileStream::~FileStream()
{
    // after termination the file system is gone: only the memory goes
    if (g_appIdentity.isTerminated()) return;
    // A destructor is noexcept by default, so an exception leaving it would end the program; it is
    // logged instead.
    try {
        close();
    } catch (const std::exception& e) {
        g_logger.error(e.what());
    }
}

void FileStream::cache()
{
    // Nothing is read for a writeable stream, nor for one without a handle; that includes a read
    // stream already cached, so a second call changes nothing.
    if (m_writeable || !m_fileHandle) {
        m_caching = true;
        return;
    }

    clearFileSystemError();
    PHYSFS_sint64 position = PHYSFS_tell(m_fileHandle);
    PHYSFS_sint64 length = PHYSFS_fileLength(m_fileHandle);
    if (position < 0 || length < 0 || length > std::numeric_limits<uint32>::max() || !PHYSFS_seek(m_fileHandle, 0))
        throwError("unable to read file data", true);
    m_data.resize(static_cast<uint32>(length));
    if (PHYSFS_readBytes(m_fileHandle, m_data.data(), static_cast<PHYSFS_uint64>(length)) != length) {
        // the stream stays a usable file stream where it was
        m_data.reset();
        PHYSFS_seek(m_fileHandle, static_cast<PHYSFS_uint64>(position));
        throwError("unable to read file data", true);
    }
    PHYSFS_close(m_fileHandle);
    m_fileHandle = nullptr;
    m_caching = true;
    // Clamped because read() subtracts m_pos from the size without a test, which would wrap if the
    // position lay past the end.
    m_pos = static_cast<uint32>(std::min(position, length));
}

void FileStream::close()
{
    if (m_fileHandle && PHYSFS_isInit()) {
        clearFileSystemError();
        if (!PHYSFS_close(m_fileHandle)) throwError("close failed", true);
    }
    m_fileHandle = nullptr;
    m_data.clear();
    m_pos = 0;
}

void FileStream::flush()
{
    if (!m_writeable) throwError("filestream is not writeable");
    if (!m_fileHandle) return;

    clearFileSystemError();
    // The whole buffer goes out from offset 0 whatever m_pos is, so a second flush after more
    // writes rewrites the file from its start instead of appending a copy.
    if (m_caching) {
        if (!PHYSFS_seek(m_fileHandle, 0)) throwError("flush seek failed", true);
        uint32 length = size();
        if (PHYSFS_writeBytes(m_fileHandle, m_data.data(), length) != static_cast<PHYSFS_sint64>(length))
            throwError("flush write failed", true);
    }
    if (!PHYSFS_flush(m_fileHandle)) throwError("flush failed", true);
}

uint32 FileStream::read(void* buffer, uint32 size, uint32 count)
{
    if (size == 0 || count == 0) return 0;
    if (!m_caching) {
        clearFileSystemError();
        uint64 wanted = static_cast<uint64>(size) * count;
        PHYSFS_sint64 got = PHYSFS_readBytes(m_fileHandle, buffer, wanted);
        if (got < 0) throwError("read failed", true);
        // With size 4, count 10 and 10 bytes left, got is 10: two items are returned and the
        // position moves back by the 2 bytes of the third.
        uint32 items = static_cast<uint32>(static_cast<uint64>(got) / size);
        // a partial last item is given back, as memory mode never consumes one
        if (uint64 partial = static_cast<uint64>(got) % size) {
            PHYSFS_sint64 at = PHYSFS_tell(m_fileHandle);
            if (at < 0 || !PHYSFS_seek(m_fileHandle, static_cast<PHYSFS_uint64>(at) - partial))
                throwError("read failed", true);
        }
        return items;
    }
    // Dividing what is left avoids multiplying size by count, which could overflow 32 bits. With
    // 10 bytes left and size 4, at most 2 items are copied and the last 2 bytes stay unread.
    uint32 items = std::min<uint32>(count, (m_data.size() - m_pos) / size);
    std::memcpy(buffer, m_data.data() + m_pos, static_cast<std::size_t>(items) * size);
    m_pos += items * size;
    return items;
}

void FileStream::seek(uint32 position)
{
    if (!m_caching) {
        clearFileSystemError();
        if (!PHYSFS_seek(m_fileHandle, position)) throwError("seek failed", true);
        return;
    }
    if (position > m_data.size()) throwError("seek failed");
    m_pos = position;
}

void FileStream::skip(uint32 count)
{
    // Added in 64 bits: from position 10, a count of 4294967295 would wrap to 9 in 32 bits and
    // move backwards.
    uint64 target = static_cast<uint64>(tell()) + count;
    if (target > std::numeric_limits<uint32>::max()) throwError("seek failed");
    seek(static_cast<uint32>(target));
}

uint32 FileStream::size()
{
    if (m_caching) return m_data.size();
    PHYSFS_sint64 length = PHYSFS_fileLength(m_fileHandle);
    return length < 0 ? 0 : static_cast<uint32>(length);
}

uint32 FileStream::tell()
{
    if (m_caching) return m_pos;
    PHYSFS_sint64 position = PHYSFS_tell(m_fileHandle);
    return position < 0 ? 0 : static_cast<uint32>(position);
}

bool FileStream::eof()
{
    if (m_caching) return m_pos >= m_data.size();
    return PHYSFS_eof(m_fileHandle) != 0;
}

void FileStream::readMemory(void* out, uint32 count)
{
    if (static_cast<uint64>(m_pos) + count > m_data.size()) throwError("read failed");
    if (count) std::memcpy(out, m_data.data() + m_pos, count);
    m_pos += count;
}

void FileStream::writeMemory(const void* data, uint32 count)
{
    uint64 end = static_cast<uint64>(m_pos) + count;
    if (end > std::numeric_limits<uint32>::max()) throwError("write failed");
    // This never shortens the buffer: at position 4 of 10 bytes, writing 3 overwrites bytes 4 to 6
    // and the size stays 10. Bytes added by grow() are not zeroed, but the copy below fills them.
    m_data.grow(static_cast<uint32>(end));
    if (count) std::memcpy(m_data.data() + m_pos, data, count);
    m_pos = static_cast<uint32>(end);
}

template <typename T> T FileStream::readFixed()
{
    uint8 bytes[sizeof(T)];
    if (m_caching) {
        readMemory(bytes, sizeof(T));
    } else {
        clearFileSystemError();
        if (PHYSFS_readBytes(m_fileHandle, bytes, sizeof(T)) != sizeof(T)) throwError("read failed", true);
    }
    return stdext::read_le<T>(bytes);
}

template <typename T> void FileStream::writeFixed(T value)
{
    uint8 bytes[sizeof(T)];
    stdext::write_le(bytes, value);
    if (m_caching) {
        writeMemory(bytes, sizeof(T));
        return;
    }
    clearFileSystemError();
    if (PHYSFS_writeBytes(m_fileHandle, bytes, sizeof(T)) != sizeof(T)) throwError("write failed", true);
}

uint8 FileStream::getU8()
{
    return readFixed<uint8>();
}
uint16 FileStream::getU16()
{
    return readFixed<uint16>();
}
uint32 FileStream::getU32()
{
    return readFixed<uint32>();
}
uint64 FileStream::getU64()
{
    return readFixed<uint64>();
}
int8 FileStream::get8()
{
    return readFixed<int8>();
}
int16 FileStream::get16()
{
    return readFixed<int16>();
}
int32 FileStream::get32()
{
    return readFixed<int32>();
}
int64 FileStream::get64()
{
    return readFixed<int64>();
}

std::string FileStream::readBytes(uint32 count)
{
    if (m_caching) {
        // Tested before the string is made, so that a bad count throws without allocating;
        // readMemory's own test would come too late for that.
        if (static_cast<uint64>(m_pos) + count > m_data.size()) throwError("read failed");
        std::string bytes(count, '\0');
        readMemory(bytes.data(), count);
        return bytes;
    }
    // the count may come from the file itself: nothing is allocated for bytes that are not there
    clearFileSystemError();
    PHYSFS_sint64 length = PHYSFS_fileLength(m_fileHandle);
    PHYSFS_sint64 position = PHYSFS_tell(m_fileHandle);
    if (length >= 0 && position >= 0 && static_cast<uint64>(position) + count > static_cast<uint64>(length))
        throwError("read failed", true);
    // anything but the whole request is a failure: callers get all the bytes or an error
    std::string bytes(count, '\0');
    PHYSFS_sint64 got = PHYSFS_readBytes(m_fileHandle, bytes.data(), count);
    if (got <= 0 || static_cast<uint64>(got) != count) throwError("read failed", true);
    return bytes;
}

std::string FileStream::getString()
{
    uint16 length = getU16();
    // Returning here also keeps a zero count away from readBytes, whose file mode takes a read of
    // 0 bytes as a failure.
    if (length == 0) return {};
    if (length >= MaxStringLength) throwError("read failed because string is too big");
    return readBytes(length);
}

BinaryTreePtr FileStream::getBinaryTree()
{
    uint8 byte = getU8();
    if (byte != 0xFE)
        throw stdext::exception(
            stdext::format("failed to read node start (getBinaryTree): %d", static_cast<int>(byte)));
    // The tree gets a counted pointer to this stream, so the stream must itself be held by a
    // FileStreamPtr and not be a local object.
    return BinaryTreePtr(new BinaryTree(FileStreamPtr(this)));
}

void FileStream::write(const void* data, uint32 count)
{
    if (m_caching) {
        writeMemory(data, count);
        return;
    }
    clearFileSystemError();
    if (PHYSFS_writeBytes(m_fileHandle, data, count) != static_cast<PHYSFS_sint64>(count))
        throwError("write failed", true);
}

void FileStream::addU8(uint8 v)
{
    // The parameter's type picks T and with it the number of bytes written, so changing the type
    // of an add method changes the file format.
    writeFixed(v);
}
void FileStream::addU16(uint16 v)
{
    writeFixed(v);
}
void FileStream::addU32(uint32 v)
{
    writeFixed(v);
}
void FileStream::addU64(uint64 v)
{
    writeFixed(v);
}
void FileStream::add8(int8 v)
{
    writeFixed(v);
}
void FileStream::add16(int16 v)
{
    writeFixed(v);
}
void FileStream::add32(int32 v)
{
    writeFixed(v);
}
void FileStream::add64(int64 v)
{
    writeFixed(v);
}

void FileStream::addString(const std::string& v)
{
    // what the reader refuses would make the whole file unreadable
    if (v.size() >= MaxStringLength) throwError("write failed because string is too big");
    // The limit above keeps the size within 16 bits. A string "abc" is stored as 03 00 and then
    // its three bytes, with no terminator.
    addU16(static_cast<uint16>(v.size()));
    write(v.data(), static_cast<uint32>(v.size()));
}

void FileStream::startNode(uint8 n)
{
    // Both bytes go out as they are, with no escaping. No depth is tracked here, so the caller
    // must pair each node with an endNode().
    addU8(0xFE);
    addU8(n);
}

void FileStream::endNode()
{
    addU8(0xFF);
}

void FileStream::throwError(const std::string& message, bool fileSystemError) const
{
    std::string what = stdext::format("in file '%s': %s", m_name, message);
    // Taking the text also clears it. When PhysFS has recorded no error, as when readBytes finds
    // the count running past the end, the message stands alone.
    if (fileSystemError) {
        std::string error = takeFileSystemError();
        if (!error.empty()) what += ": " + error;
    }
    throw stdext::exception(what);
}

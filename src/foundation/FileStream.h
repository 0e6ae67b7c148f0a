#pragma once

#include "foundation/GrowableBuffer.h"
#include "foundation/LuaObject.h"
#include "foundation/stdext/types.h"

#include <string>

struct PHYSFS_File;

class BinaryTree;
using BinaryTreePtr = stdext::shared_object_ptr<BinaryTree>;

// A binary file opened through the virtual file system, with little-endian readers and writers.
// In memory mode the whole file lives in a buffer: readers parse it behind a bounds test, writers
// collect it and write it in one call on flush. Every failure throws a stdext::exception naming
// the file.
class FileStream : public LuaObject
{
public:
    // File mode over an open handle; the stream owns and closes it.
    FileStream(const std::string& name, PHYSFS_File* fileHandle, bool writeable);
    // Memory mode over a copy of data; not writeable.
    FileStream(const std::string& name, const std::string& data);
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    ~FileStream() override;

    // Reads the whole file into memory (a read stream keeps its position and drops the handle);
    // a writeable stream only starts collecting, so it is called before the first write.
    void cache();
    void close();
    void flush();

    // Whole items of size bytes each, at most count; returns how many were read.
    uint32 read(void* buffer, uint32 size, uint32 count);
    void seek(uint32 position);
    void skip(uint32 count);
    uint32 size();
    uint32 tell();
    // The whole file of a read stream in memory mode, for readers that parse it in place (size()
    // bytes); null in file mode.
    const uint8* cachedData() const { return m_caching && !m_writeable ? m_data.data() : nullptr; }
    bool eof();
    const std::string& name() const { return m_name; }

    uint8 getU8();
    uint16 getU16();
    uint32 getU32();
    uint64 getU64();
    int8 get8();
    int16 get16();
    int32 get32();
    int64 get64();
    // A 16-bit length followed by that many bytes; lengths from 8192 on are refused.
    std::string getString();
    std::string readBytes(uint32 count);
    // The root node of a binary tree; the next byte must be its 0xFE.
    BinaryTreePtr getBinaryTree();

    void write(const void* data, uint32 count);
    void addU8(uint8 v);
    void addU16(uint16 v);
    void addU32(uint32 v);
    void addU64(uint64 v);
    void add8(int8 v);
    void add16(int16 v);
    void add32(int32 v);
    void add64(int64 v);
    // Refuses, as getString does, lengths from 8192 on.
    void addString(const std::string& v);
    // Raw binary-tree markers: 0xFE and the node type, and 0xFF.
    void startNode(uint8 n);
    void endNode();

private:
    [[noreturn]] void throwError(const std::string& message, bool fileSystemError = false) const;
    // Copies bytes out of the buffer at the position, or throws with the position unchanged.
    void readMemory(void* out, uint32 count);
    // Stores bytes into the buffer at the position, growing it.
    void writeMemory(const void* data, uint32 count);
    template <typename T> T readFixed();
    template <typename T> void writeFixed(T value);

    std::string m_name;
    PHYSFS_File* m_fileHandle = nullptr;
    uint32 m_pos = 0;
    bool m_writeable = false;
    bool m_caching = false;
    GrowableBuffer<uint8> m_data;
};

using FileStreamPtr = stdext::shared_object_ptr<FileStream>;

#pragma once

#include "foundation/FileStream.h"
#include "foundation/GrowableBuffer.h"
#include "foundation/Point.h"
#include "foundation/Position.h"
#include "foundation/stdext/shared_object.h"
#include "foundation/stdext/types.h"

#include <string>
#include <vector>

class OutputBinaryTree;
using OutputBinaryTreePtr = stdext::shared_object_ptr<OutputBinaryTree>;
using BinaryTreeVec = std::vector<BinaryTreePtr>;

// One node of a binary-tree file (the item and map files), read lazily: the node remembers where
// it starts and unescapes its own bytes on the first access; children are found by scanning the
// stream. Every node of a file shares the stream and seeks it itself, so nodes may be read in any
// order. The node type is the first data byte.
class BinaryTree : public stdext::shared_object
{
public:
    // The node starts at the stream's position, right after its 0xFE.
    explicit BinaryTree(const FileStreamPtr& fin);

    void seek(uint32 pos);
    void skip(uint32 len);
    bool canRead();

    uint8 getU8();
    uint16 getU16();
    uint32 getU32();
    uint64 getU64();
    // With length 0 the length is read first as 16 bits.
    std::string getString(uint16 length = 0);
    Point getPoint();
    Position getPosition();

    // New node objects for the children, in file order; each call scans again.
    BinaryTreeVec getChildren();

private:
    void unserialize();
    // Consumes the rest of a node whose 0xFE was just read, nested nodes included.
    void skipNode();
    template <typename T> T getFixed(const char* failure);

    static constexpr uint32 NotRead = 0xFFFFFFFF;

    FileStreamPtr m_fin;
    GrowableBuffer<uint8> m_buffer;
    uint32 m_pos = NotRead;
    uint32 m_startPos;
};

// Writes binary-tree nodes to a writeable stream, escaping the data bytes that look like markers.
// The root node is started on construction; the caller ends every node it starts, the root too.
class OutputBinaryTree : public stdext::shared_object
{
public:
    explicit OutputBinaryTree(const FileStreamPtr& fin);

    void startNode(uint8 node);
    void endNode();

    void addU8(uint8 v);
    void addU16(uint16 v);
    void addU32(uint32 v);
    // Low 16 bits of x and y, low 8 bits of z.
    void addPos(const Position& pos);
    // Low 8 bits of x and y.
    void addPoint(const Point& point);
    // Texts over 65535 bytes are refused with nothing written: the length has 16 bits.
    void addString(const std::string& v);

    void write(const uint8* data, uint32 size);

private:
    template <typename T> void addFixed(T v);

    FileStreamPtr m_fin;
};

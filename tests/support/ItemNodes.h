#pragma once

#include "foundation/BinaryTree.h"
#include "foundation/FileStream.h"
#include "game/world/Item.h"

#include <string>

// Item nodes of the map file as the map loader reads them and the map saver writes them, from
// the node's start byte to its end byte. For the tests and the fuzz targets alike.
namespace itemnodes
{

// null for a node of another type; the stream's errors for one too short for its server id
inline ItemPtr read(const std::string& bytes)
{
    const FileStreamPtr stream(new FileStream("item.qvbm", bytes));
    const BinaryTreePtr node = stream->getBinaryTree();
    if (node->getU8() != 6) return nullptr;
    const ItemPtr item = Item::createQvb(node->getU16());
    item->unserializeItem(node);
    return item;
}

// without the writer's root around the node
inline std::string write(const ItemPtr& item)
{
    const FileStreamPtr stream(new FileStream("item.qvbm", nullptr, true));
    stream->cache();
    const OutputBinaryTreePtr tree(new OutputBinaryTree(stream));
    item->serializeItem(tree);
    tree->endNode();
    stream->seek(0);
    const std::string bytes = stream->readBytes(stream->size());
    return bytes.substr(2, bytes.size() - 3);
}

} // namespace itemnodes

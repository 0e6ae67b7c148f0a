// Binary trees as item and map files hand them over: any bytes either fail with the stream's or
// the tree's own error, or give a tree that, written again, reads back as the same tree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/BinaryTree.h"
#include "foundation/FileStream.h"

namespace
{

// Enough for every tree of the inputs libFuzzer tries; larger trees are only walked this far.
constexpr std::size_t MaxNodes = 4096;

// The typed readers on a node's data, which must fail only with the tree's own errors.
void readFields(BinaryTree& node)
{
    // the data read itself fails only when the stream ends inside the node
    node.canRead();
    try {
        node.getPosition();
        node.getString();
        node.getU64();
    } catch (const stdext::exception&) {
    }
    node.seek(0);
}

// Writes the tree below root in the writer's form, each node's data before its children, inside
// the writer's own root. False when the tree has more than MaxNodes nodes.
bool rewrite(const BinaryTreePtr& root, const FileStreamPtr& out)
{
    OutputBinaryTree writer(out);
    struct Open {
        BinaryTreeVec children;
        std::size_t next = 0;
    };
    std::vector<Open> open;
    std::size_t nodes = 0;
    BinaryTreePtr node = root;
    while (node) {
        if (++nodes > MaxNodes) return false;
        readFields(*node);
        std::vector<uint8> data;
        while (node->canRead())
            data.push_back(node->getU8());
        out->addU8(0xFE);
        writer.write(data.data(), static_cast<uint32>(data.size()));
        open.push_back({node->getChildren()});

        node = nullptr;
        while (!open.empty() && !node) {
            Open& top = open.back();
            if (top.next < top.children.size()) {
                node = top.children[top.next++];
            } else {
                writer.endNode();
                open.pop_back();
            }
        }
    }
    writer.endNode();
    return true;
}

// The writer's form of the tree in bytes; false when the bytes hold no tree.
bool canonical(const std::string& bytes, bool unwrap, std::string& form)
{
    BinaryTreePtr root;
    FileStreamPtr in(new FileStream("/fuzz.bin", bytes));
    FileStreamPtr out(new FileStream("/fuzz.out", ""));
    try {
        root = in->getBinaryTree();
        if (unwrap) {
            BinaryTreeVec children = root->getChildren();
            if (children.size() != 1) __builtin_trap();
            root = children[0];
        }
        if (!rewrite(root, out)) return false;
    } catch (const stdext::exception&) {
        // a tree written by the writer always reads
        if (unwrap) __builtin_trap();
        return false;
    }
    out->seek(0);
    form = out->readBytes(out->size());
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string first;
    if (!canonical(std::string(reinterpret_cast<const char*>(data), size), false, first)) return 0;
    std::string second;
    if (!canonical(first, true, second) || second != first) __builtin_trap();
    return 0;
}

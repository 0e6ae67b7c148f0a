#include "tools/fixturegen/QvbFixture.h"

#include "foundation/BinaryTree.h"
#include "foundation/FileStream.h"

namespace fixturegen
{

namespace
{

// the attribute byte of the root's version and the length of its payload
constexpr std::uint8_t RootVersion = 1;
constexpr std::uint16_t RootVersionLength = 140;

} // namespace

std::string qvbFile(std::uint32_t major, std::uint32_t minor, const std::vector<QvbItem>& items)
{
    // a writeable stream without a file collects its bytes in memory
    const FileStreamPtr stream(new FileStream("fixture.qvb", nullptr, true));
    stream->cache();
    stream->addU32(0);

    OutputBinaryTree tree(stream);
    tree.addU32(0);
    tree.addU8(RootVersion);
    tree.addU16(RootVersionLength);
    tree.addU32(major);
    tree.addU32(minor);
    // a build number and a description the readers skip
    tree.addU32(0);
    for (int i = 0; i < 128; ++i)
        tree.addU8(0);

    for (const QvbItem& item : items) {
        tree.startNode(static_cast<std::uint8_t>(item.category));
        tree.addU32(0);
        tree.addU8(16);
        tree.addU16(2);
        tree.addU16(item.serverId);
        tree.addU8(17);
        tree.addU16(2);
        tree.addU16(item.clientId);
        tree.addU8(18);
        tree.addString(item.name);
        tree.endNode();
    }
    tree.endNode();

    stream->seek(0);
    return stream->readBytes(stream->size());
}

} // namespace fixturegen

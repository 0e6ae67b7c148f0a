/*
 * Builds an item tree file from the inside out: each item's bytes become a child node, and the
 * children go into the root node behind the signature.
 */
#include "tools/fixturegen/QvbFixture.h"

#include "tools/fixturegen/Bytes.h"
#include "tools/fixturegen/ItemNodeFixture.h"

namespace fixturegen
{

namespace
{

constexpr int RootVersion = 1;

std::string itemData(const QvbItem& item)
{
    std::string data;
    addU32(data, item.flags);
    for (const QvbAttribute& attribute : item.attributes) {
        addU8(data, unsigned(attribute.code));
        // A given length is stated without touching the payload: length 5 with two payload bytes
        // writes 5 and then just those two.
        addU16(data, attribute.length < 0 ? unsigned(attribute.payload.size()) : unsigned(attribute.length));
        data += attribute.payload;
    }
    return data + item.trailer;
}

} // namespace

QvbItem qvbItem(int category, std::uint16_t serverId, std::uint16_t clientId, const std::string& name)
{
    QvbItem item;
    item.category = category;
    item.attributes = {{16, u16Value(serverId)}, {17, u16Value(clientId)}, {18, name}};
    return item;
}

std::string qvbFile(const QvbRoot& root, const std::vector<QvbItem>& items)
{
    std::string data;
    addU32(data, root.flags);
    addU8(data, unsigned(root.attribute));
    // Any other attribute byte ends the root's data here. The block is 4 + 4 + 4 + 128 = 140 bytes
    // whatever versionLength states.
    if (root.attribute == RootVersion) {
        addU16(data, root.versionLength);
        addU32(data, root.major);
        addU32(data, root.minor);
        // a build number and a description the readers skip
        addU32(data, 0);
        data += std::string(128, '\0');
    }
    std::string inside;
    for (const QvbItem& item : items)
        inside += treeNode(unsigned(item.category), itemData(item));

    std::string file;
    addU32(file, root.signature);
    // The signature stands before the tree, outside any node. The items are passed apart from the
    // root's data because they are finished nodes already.
    return file + treeNode(0, data, inside);
}

} // namespace fixturegen

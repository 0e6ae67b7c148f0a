/*
 * Reads one item from a node of the item tree as a run of attributes, each a code, a length and
 * its data.
 */
#include "game/assets/ItemType.h"

#include "foundation/BinaryTree.h"
#include "game/assets/ThingTypeManager.h"

void ItemType::unserialize(const BinaryTreePtr& node)
{
    m_null = false;
    m_category = ItemCategory(node->getU8());
    node->getU32(); // flags
    while (node->canRead()) {
        const uint8 code = node->getU8();
        if (code == 0 || code == 0xFF) break;
        const uint16 length = node->getU16();
        switch (code) {
        case ItemTypeAttrServerId:
            // The value stored is the one g_things returns, which need not be the number in the
            // file.
            setServerId(g_things.takeQvbServerId(node->getU16()));
            break;
        case ItemTypeAttrClientId:
            setClientId(node->getU16());
            break;
        case ItemTypeAttrName:
            // a length of 0 would make the reader take the next two bytes as the length
            setName(length == 0 ? std::string() : node->getString(length));
            break;
        case ItemTypeAttrWritable:
            // The presence of the attribute is the whole information; its data is passed over.
            m_attribs.set(ItemTypeAttrWritable, true);
            node->skip(length);
            break;
        default:
            // Skipping by length puts the reader on the next code, so unknown attributes do no
            // harm.
            node->skip(length);
        }
    }
}

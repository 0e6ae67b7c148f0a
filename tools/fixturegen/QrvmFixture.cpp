/*
 * Serialises a QrvmFile in one pass: head, tile records, end record. The head states its own size,
 * so the part behind that field is built first and measured. Stated values are written unchecked,
 * which lets a caller produce inconsistent files.
 */
#include "tools/fixturegen/QrvmFixture.h"

#include "tools/fixturegen/Bytes.h"

namespace fixturegen
{

namespace
{

void addText(std::string& out, const std::string& text)
{
    addU16(out, unsigned(text.size()));
    out += text;
}

void addPosition(std::string& out, unsigned x, unsigned y, unsigned z)
{
    addU16(out, x);
    addU16(out, y);
    addU8(out, z);
}

} // namespace

std::string qrvmFile(const QrvmFile& file)
{
    std::string rest;
    addU16(rest, file.version);
    addU32(rest, 0);
    addText(rest, file.description);
    addU32(rest, file.datSignature);
    addU16(rest, file.clientVersion);
    addText(rest, file.worldName);
    // the magic and the data start come before the rest
    const unsigned headSize = unsigned(file.magic.size() + 2 + rest.size());

    std::string out = file.magic;
    // The default is 30 for an empty world name: 4 + 2 + 24. A given value changes this number
    // alone, not where the tiles begin.
    addU16(out, file.dataStart.value_or(headSize));
    out += rest;
    for (const QrvmTile& tile : file.tiles) {
        addPosition(out, tile.x, tile.y, tile.z);
        for (const QrvmItem& item : tile.items) {
            addU16(out, item.clientId);
            addU8(out, item.count);
        }
        // Ends the tile's item list, also an empty one, so no item may have this client id.
        addU16(out, 0xFFFF);
    }
    if (file.endRecord) addPosition(out, 0xFFFF, 0xFFFF, 0xFF);
    return out;
}

} // namespace fixturegen

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Map cache files (QRVM): the head, one record per tile with its items' client ids and counts,
// the end record. Written byte by byte here.
namespace fixturegen
{

struct QrvmItem {
    std::uint16_t clientId = 0;
    std::uint8_t count = 1;
};

struct QrvmTile {
    unsigned x = 0;
    unsigned y = 0;
    unsigned z = 7;
    std::vector<QrvmItem> items;
};

struct QrvmFile {
    std::string magic = "QRVM";
    unsigned version = 1;
    std::string description = "QRVM 1.0";
    std::uint32_t datSignature = 0;
    unsigned clientVersion = 860;
    std::string worldName;
    // what the head states; the end of the head when not given
    std::optional<unsigned> dataStart;
    std::vector<QrvmTile> tiles;
    bool endRecord = true;
};

std::string qrvmFile(const QrvmFile& file);

} // namespace fixturegen

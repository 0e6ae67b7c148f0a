#pragma once

#include "tools/fixturegen/DatFixture.h"
#include "tools/fixturegen/SprFixture.h"

#include <cstdint>
#include <string>
#include <vector>

// What the asset fuzz targets are fed, and the seeds of their corpora.
namespace fixturegen
{

// The dat target reads its first byte as the client version (bits 0 and 1, an index of
// FuzzedVersions) and the game features 18 (bit 2) and 59 (bit 3); the rest is the file.
constexpr int FuzzedVersions[4] = {750, 860, 1010, 1051};

struct DatFuzzSetup {
    int version;
    bool spriteIdsU32;
    bool animationBlock;
};

inline DatFuzzSetup datFuzzSetupOf(std::uint8_t selector)
{
    return DatFuzzSetup{FuzzedVersions[selector & 3], (selector & 4) != 0, (selector & 8) != 0};
}

// The spr target reads its first byte as the game features 18 (bit 0) and 56 (bit 1); the rest
// is the file.
struct SprFuzzSetup {
    bool countU32;
    bool alpha;
};

inline SprFuzzSetup sprFuzzSetupOf(std::uint8_t selector)
{
    return SprFuzzSetup{(selector & 1) != 0, (selector & 2) != 0};
}

// A few things of every category with the common attributes, patterns and phases.
DatFile smallDat();

// The item node target reads its input as an item node of the map file from its type byte on,
// with the small file's items 100 to 102 as the item types ItemNodeServerIds + 0 to 2.
constexpr int ItemNodeServerIds = 1000;

// The tile stack target reads its input as operations on one tile, each an operation byte (its
// value modulo TileOpCount) and its arguments: an item of the small file (one byte, modulo 3) or
// one of four creatures (one byte) with a stack position (signed 16 bits, little-endian); an
// effect; a removal at a stack index (one byte); a creature's removal or its passing by as a
// walker (one byte each); a cleaning; a lava overlay (id and duration, 16 bits each); the clock
// moved on by milliseconds (16 bits) and the dispatcher polled; the client version 853 or 854.
enum TileOp : std::uint8_t {
    TileAddItem,
    TileAddCreature,
    TileAddEffect,
    TileRemoveAt,
    TileRemoveCreature,
    TileToggleWalker,
    TileClean,
    TileLava,
    TileTime,
    TileVersion,
    TileOpCount
};

// The item binary tree and item XML targets read their first byte as the client version (bits 0
// and 1, an index of FuzzedVersions); the rest is the file. The XML target loads it over the
// binary tree of itemXmlQvb(), read under the same version.
inline int itemFileFuzzVersionOf(std::uint8_t selector)
{
    return FuzzedVersions[selector & 3];
}
std::string itemXmlQvb();

// The map file target loads its input over the item list mapFuzzQvb(): the small file's items
// 100 to 102 under the same server ids, of the major version MapFuzzQvbMajor, which saves
// waypoints.
constexpr unsigned MapFuzzQvbMajor = 10;
std::string mapFuzzQvb();

struct Seed {
    std::string target;
    std::string name;
    std::string bytes;
};

// The dat target's seeds: the small file in every fuzzed layout, a truncated one, one with
// 255 attributes and one with 4097 sprites; the override target's markup over the small file;
// the item node target's items: plain, with every attribute, holding items, refused; the spr
// target's sprites in each layout, a truncated file, a short table and runs past the last pixel;
// the minimap target's files: two blocks, cut short, with a block off the map or one too short;
// the item files' targets: the usual forms, the ids of either version, gaps, and files they refuse;
// boss lists, one that reads and one that does not; tile stacks: a common one, one pushed past ten
// things, one past 255 effects and walkers, and lava overlays over time; map files: a small floor,
// one of every node with houses, towns and waypoints, one of version 1, cut short or with a bad
// node; map caches: tiles with a record off the map and unknown items, cut short, another version.
std::vector<Seed> seeds();

} // namespace fixturegen

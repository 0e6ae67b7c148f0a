#pragma once

#include "tools/fixturegen/DatFixture.h"
#include "tools/fixturegen/Pictures.h"

#include <cstdint>
#include <string>
#include <vector>

// The things of the sample work directory, made from a markup description: a top-level "dat"
// node with the version and both signatures, then "items", "creatures", "effects" and
// "missiles", each child named by its id with the attributes, the sizes and a picture.
namespace fixturegen
{

struct SampleThing {
    int category = 0;
    int id = 0;
    std::string name;
    Thing thing;
};

struct SampleThings {
    int version = 860;
    std::uint32_t datSignature = 0;
    std::uint32_t sprSignature = 0;
    std::vector<SampleThing> things;
    // sprite ids 1, 2 ...
    std::vector<Picture> sprites;

    std::string datFile() const;
    std::string sprFile() const;
    // every id with its name, flags and values, and its sprite ids
    std::string manifest() const;
};

// Throws std::exception for a description it cannot read: its ids must follow each other from
// the first of the category on.
SampleThings sampleThings(const std::string& description);

} // namespace fixturegen

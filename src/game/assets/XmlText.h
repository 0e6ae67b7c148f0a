#pragma once

#include <string>

class TiXmlDocument;

// The game's XML files (items, creatures, spawns, houses) are parsed one way.
namespace xmltext
{

// Parses the text into the document; the parser's words when it does not parse, else empty.
std::string parseError(TiXmlDocument& document, const std::string& text);

} // namespace xmltext

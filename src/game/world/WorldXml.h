#pragma once

#include <sstream>
#include <string>

class TiXmlDocument;
class TiXmlElement;

// What the world's XML files (creatures, spawns, houses) share in reading and writing; they are
// parsed by xmltext::parseError (game/assets/XmlText.h).
namespace worldxml
{

// The attribute's text, empty when missing.
std::string text(const TiXmlElement& element, const char* name);

// The number the attribute's text starts with (leading blanks skipped, the rest ignored); 0 when
// it is missing or starts with no number.
template <typename T> T number(const TiXmlElement& element, const char* name)
{
    std::istringstream stream(text(element, name));
    T value{};
    if (!(stream >> value)) return T{};
    return value;
}

// Sets a text attribute as the files' UTF-8: a text that is not (a name from a file in another
// encoding, or from a script) is taken as Latin-1, so that what is saved reads back.
void setText(TiXmlElement& element, const char* name, const std::string& text);

// A document with the declaration of the world's files: version 1.0, UTF-8.
void declare(TiXmlDocument& document);

// Writes the document as text under the name in the write directory, making the directories of
// the name. A failure (a name that climbs out is refused) is logged in the words of the file's
// kind ("spawns", "houses").
void save(const TiXmlDocument& document, const std::string& fileName, const char* kind);

} // namespace worldxml

#include "game/assets/XmlText.h"

#include <tinyxml.h>

namespace
{

constexpr std::size_t TerminatorPadding = 8;

} // namespace

namespace xmltext
{

std::string parseError(TiXmlDocument& document, const std::string& text)
{
    // The parser steps over a UTF-8 sequence by its lead byte alone, up to four bytes, so a lead
    // byte at the end would take it past the terminator: zeros behind it stop it there.
    std::string padded = text;
    padded.append(TerminatorPadding, '\0');
    document.Parse(padded.c_str());
    return document.Error() ? document.ErrorDesc() : std::string();
}

} // namespace xmltext

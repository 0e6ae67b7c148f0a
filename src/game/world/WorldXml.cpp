/*
 * Helpers for reading and writing attributes and for saving a document, with text kept as UTF-8. A
 * caller declares the document, fills it through setText and hands it to save, which turns
 * exceptions into a log entry.
 */
#include "game/world/WorldXml.h"

#include "foundation/FileStream.h"
#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"
#include "game/world/WorldFile.h"

#include <tinyxml.h>

namespace worldxml
{

namespace
{

// The document is printed to memory before the file is created; the size written leaves out the
// terminating null.
void write(const TiXmlDocument& document, const std::string& fileName)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    const FileStreamPtr file = worldfile::create(fileName);
    file->write(printer.CStr(), uint32(printer.Size()));
    file->close();
}

} // namespace

std::string text(const TiXmlElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    return value ? value : "";
}

void setText(TiXmlElement& element, const char* name, const std::string& text)
{
    // A lone byte E9 is not valid UTF-8, so it is stored as C3 A9.
    element.SetAttribute(name, stdext::is_valid_utf8(text) ? text : stdext::latin1_to_utf8(text));
}

void declare(TiXmlDocument& document)
{
    // The document takes ownership of the node. It is appended at the end, so this call comes
    // before the root element is added.
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
}

void save(const TiXmlDocument& document, const std::string& fileName, const char* kind)
{
    const std::string name = stdext::log_excerpt(fileName);
    try {
        write(document, fileName);
    } catch (const std::exception& e) {
        g_logger.error(stdext::format("Failed to save '%s': %s", name,
                                      stdext::format("failed to save %s XML %s: %s", kind, name, e.what())));
    }
}

} // namespace worldxml

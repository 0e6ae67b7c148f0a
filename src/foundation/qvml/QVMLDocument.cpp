#include "foundation/qvml/QVMLDocument.h"

#include "foundation/ResourceManager.h"
#include "foundation/qvml/QVMLEmitter.h"
#include "foundation/qvml/QVMLParser.h"

#include <sstream>

QVMLDocumentPtr QVMLDocument::create()
{
    QVMLDocumentPtr document(new QVMLDocument);
    document->setTag("doc");
    return document;
}

QVMLDocumentPtr QVMLDocument::parse(std::istream& in, const std::string& source)
{
    QVMLDocumentPtr document(new QVMLDocument);
    document->setSource(source);
    QVMLParser parser(document, in);
    parser.parse();
    document->m_textSize = parser.bytesRead();
    return document;
}

QVMLDocumentPtr QVMLDocument::parse(const std::string& fileName)
{
    const std::string path = g_resources.resolvePath(fileName);
    // An empty file is an empty document, not an unreadable stream.
    std::istringstream text(g_resources.readFileContents(path));
    return parse(text, path);
}

std::string QVMLDocument::emit() const
{
    return QVMLEmitter::emitNode(*this, -1, true, m_textSize);
}

bool QVMLDocument::save(const std::string& fileName)
{
    setSource(fileName);
    return g_resources.writeFileContents(fileName, emit());
}

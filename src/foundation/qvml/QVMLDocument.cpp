#include "foundation/qvml/QVMLDocument.h"

#include "foundation/ResourceManager.h"
#include "foundation/qvml/QVMLEmitter.h"
#include "foundation/qvml/QVMLException.h"
#include "foundation/qvml/QVMLParser.h"

#include <algorithm>
#include <cstring>
#include <istream>

namespace
{

QVMLArenaPtr textArena(std::string_view text, std::string_view name)
{
    QVMLArenaPtr arena = QVMLArena::forText(text.size(), name);
    if (!text.empty()) std::memcpy(arena->text(), text.data(), text.size());
    return arena;
}

// The whole stream in an arena's text. What a string stream or a file says it holds comes
// straight into the arena; a stream that holds more than it says goes through a string first.
QVMLArenaPtr readStream(std::istream& in, std::string_view name)
{
    std::streambuf& buffer = *in.rdbuf();
    const auto told = static_cast<std::size_t>(std::max<std::streamsize>(buffer.in_avail(), 0));
    QVMLArenaPtr arena = QVMLArena::forText(told, name);
    const auto count =
        static_cast<std::size_t>(std::max<std::streamsize>(buffer.sgetn(arena->text(), std::streamsize(told)), 0));
    if (count < told || buffer.sgetc() != std::streambuf::traits_type::eof()) {
        std::string text(arena->text(), count);
        char chunk[16 * 1024];
        for (std::streamsize got; (got = buffer.sgetn(chunk, sizeof(chunk))) > 0;)
            text.append(chunk, static_cast<std::size_t>(got));
        arena = textArena(text, name);
    }
    // the stream ends as reading it line by line leaves it
    in.peek();
    return arena;
}

} // namespace

QVMLDocumentPtr QVMLDocument::create()
{
    QVMLDocumentPtr document(new QVMLDocument);
    document->setTag("doc");
    return document;
}

QVMLDocumentPtr QVMLDocument::parse(std::istream& in, const std::string& source)
{
    if (!in.good()) {
        QVMLDocumentPtr document(new QVMLDocument);
        document->setSource(source);
        throw QVMLException(document.get(), "cannot read from input stream", -1);
    }
    return read(readStream(in, source), source);
}

QVMLDocumentPtr QVMLDocument::parse(const std::string& fileName)
{
    const std::string path = g_resources.resolvePath(fileName);
    // An empty file is an empty document, not an unreadable stream. The file's bytes go before
    // the parse makes its nodes.
    const QVMLArenaPtr arena = textArena(g_resources.readFileContents(path), path);
    return read(arena, path);
}

QVMLDocumentPtr QVMLDocument::parseText(std::string_view text, const std::string& source)
{
    return read(textArena(text, source), source);
}

QVMLDocumentPtr QVMLDocument::read(const QVMLArenaPtr& arena, const std::string& source)
{
    QVMLDocumentPtr document(new QVMLDocument);
    document->setSource(source);
    QVMLParser(document, arena).parse();
    document->m_textSize = arena->textSize();
    return document;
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

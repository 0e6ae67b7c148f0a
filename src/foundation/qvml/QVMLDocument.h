#pragma once

#include "foundation/qvml/QVMLNode.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

// The root of a markup file: its children are the file's top-level nodes.
class QVMLDocument : public QVMLNode
{
public:
    ~QVMLDocument() override = default;

    // An empty document tagged "doc".
    static QVMLDocumentPtr create();
    // Throws QVMLException on a syntax error; nothing of the document is returned then.
    static QVMLDocumentPtr parse(std::istream& in, const std::string& source);
    // Reads through the resource manager; its errors propagate unchanged.
    static QVMLDocumentPtr parse(const std::string& fileName);
    // The same from text in memory, which the document copies once.
    static QVMLDocumentPtr parseText(std::string_view text, const std::string& source);

    // The top-level nodes one after the other, then one line break.
    std::string emit() const override;
    // Writes into the write directory; the document's source becomes fileName.
    bool save(const std::string& fileName);

private:
    QVMLDocument() = default;

    // A document of source parsed from the arena's text.
    static QVMLDocumentPtr read(const QVMLArenaPtr& arena, const std::string& source);

    // the size of the text it was read from, which an emit of it reserves
    std::size_t m_textSize = 0;
};

#pragma once

#include "foundation/qvml/QVMLEntry.h"
#include "foundation/qvml/QVMLNode.h"
#include "foundation/stdext/string.h"

#include <string>
#include <string_view>
#include <vector>

// Reads markup text into a document, one line a node; lives for one parse.
class QVMLParser
{
public:
    // The text is the arena's, which the parse overwrites: the texts of each node line take the
    // place of the line. With from, the text comes from there into the arena as it is read, so
    // that it is gone through once; without it, it is in the arena already.
    QVMLParser(const QVMLDocumentPtr& document, const QVMLArenaPtr& arena, const char* from = nullptr);
    ~QVMLParser();

    // Throws QVMLException at the first error.
    void parse();

    // The value forms that are not plain text, shared with the emitter and the node.
    static bool isNullValue(std::string_view value) { return value == "~"; }
    static bool isBlockIndicator(std::string_view value) { return value == "|" || value == "|-" || value == "|+"; }
    static bool isInlineList(std::string_view value)
    {
        return value.size() >= 2 && value.front() == '[' && value.back() == ']';
    }
    static bool isQuoted(std::string_view value)
    {
        return !value.empty() && value.front() == '"' && value.back() == '"';
    }
    // The text a value stands for: quoted text loses its quotes and has its escapes resolved, into
    // scratch where it has any; any other is the value as written.
    static std::string_view unquote(std::string_view value, std::string& scratch);

private:
    class OpenNode;
    // where a line stands in the text, without its line feed; the spaces it starts with, and its
    // first colon after them (npos for none)
    struct Line {
        std::size_t start;
        std::size_t end;
        std::size_t blanks;
        std::size_t colon;
    };

    [[noreturn, gnu::cold, gnu::noinline]] void fail(const char* error, int line) const;
    // a tab after the indentation, or an odd one
    [[noreturn, gnu::cold, gnu::noinline]] void failIndentation(const Line& line) const;
    bool hasMoreLines() const { return m_next < m_size; }
    // copies the line, and what the step that finds its end reads beyond it, into the text
    template <bool FindColon> Line nextLine();
    // the line read, and the next one after it
    void take(const Line& line);
    int lineDepth(const Line& line, bool inBlock) const;
    void parseNode(const Line& line, std::size_t first, std::size_t last);
    // The block's text, in the record of the node of tag; chomping: the indicator's last character.
    std::string_view readBlock(std::string_view tag, char chomping, int lineNumber, QVMLArena::Stored& stored);
    // into m_items
    void parseInlineList(std::string_view items, int lineNumber);
    // The text of the item that starts at first, up to a comma outside quotes or last, trimmed,
    // into value; where the item ends.
    const char* assembleItem(const char* first, const char* last, QVMLArena::OpenValue& value, int lineNumber);
    // the text not read yet into the arena at once
    void completeText();
    // the node of the last node line
    void open();
    void close();

    int m_currentDepth = 0;
    int m_currentLine = 0;
    QVMLDocumentPtr m_document;
    // every node read, with its texts, and the text itself
    QVMLArenaPtr m_arena;
    char* m_text;
    // where the text not read yet comes from: the text itself or the caller's copy
    const char* m_from;
    std::size_t m_size;
    // where the next line starts
    std::size_t m_next = 0;
    // white space as the locale classifies it when the parse starts
    stdext::white_space m_whiteSpace;
    // The nodes that nodes of each depth are added to: the document first, the current parent
    // last. Closed ones stay behind as spares, so their room serves the next ones.
    std::vector<OpenNode> m_parents;
    // the last open one, none once the document has closed
    OpenNode* m_current = nullptr;
    // Where the node of the last node line stands among the children of the last open node, none
    // before the first: every later line that could remove it adds the node that takes its place
    // first.
    static constexpr uint32 NoNode = 0xFFFFFFFF;
    uint32 m_previous = NoNode;
    std::vector<QVMLEntry> m_items;
};

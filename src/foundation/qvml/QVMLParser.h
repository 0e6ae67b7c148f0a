#pragma once

#include "foundation/qvml/QVMLNode.h"
#include "foundation/stdext/string.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// Reads markup text into a document, one line a node; lives for one parse.
class QVMLParser
{
public:
    QVMLParser(const QVMLDocumentPtr& document, std::istream& input);
    ~QVMLParser();

    // Throws QVMLException at the first error.
    void parse();
    // what the input held
    std::size_t bytesRead() const { return m_bytesRead; }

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

    bool hasMoreLines();
    // The next line, valid until the next is read.
    std::string_view readLine();
    std::string_view readInputLine();
    // Keeps what is not read yet and adds what the input has next.
    void fillInput();
    // blanks: the spaces the line starts with
    int lineDepth(std::string_view line, std::size_t blanks, bool inBlock);
    void parseLine(std::string_view line);
    void parseNode(std::string_view line);
    // chomping: the indicator's last character
    std::string_view readBlock(char chomping);
    void parseInlineList(QVMLNode& node, std::string_view items, int lineNumber);
    QVMLNodePtr newNode(std::string_view tag, std::string_view value, int32 line);
    void open(const QVMLNodePtr& node);
    void close();

    int m_currentDepth = 0;
    int m_currentLine = 0;
    QVMLDocumentPtr m_document;
    // every node read, with its texts, and the document's source for theirs
    QVMLArenaPtr m_arena;
    // white space as the locale classifies it when the parse starts
    stdext::white_space m_whiteSpace;
    // The nodes that nodes of each depth are added to: the document first, the current parent
    // last. Closed ones stay behind as spares, so their room serves the next ones.
    std::vector<OpenNode> m_parents;
    std::size_t m_openCount = 0;
    QVMLNodePtr m_previousNode;
    std::istream& m_input;
    // Input read ahead: lines are taken from m_inputNext to m_inputEnd.
    std::string m_inputBuffer;
    std::size_t m_inputNext = 0;
    std::size_t m_inputEnd = 0;
    bool m_inputEnded = false;
    std::size_t m_bytesRead = 0;
    // the tag of a block's node line, which the block's lines may take the place of
    std::string m_blockTag;
    std::string m_blockText;
    std::string m_item;
    std::vector<QVMLNodePtr> m_items;
    // A line that ended a block, to be read again as a node line.
    std::string m_pendingLine;
    bool m_hasPendingLine = false;
};

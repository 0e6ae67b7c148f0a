#pragma once

#include "foundation/qvml/QVMLNode.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Reads markup text into a document, one line a node; lives for one parse.
class QVMLParser
{
public:
    QVMLParser(const QVMLDocumentPtr& document, std::istream& input);

    // Throws QVMLException at the first error.
    void parse();

    // The value forms that are not plain text, shared with the emitter and the node.
    static bool isNullValue(const std::string& value) { return value == "~"; }
    static bool isBlockIndicator(const std::string& value) { return value == "|" || value == "|-" || value == "|+"; }
    static bool isInlineList(const std::string& value)
    {
        return value.size() >= 2 && value.front() == '[' && value.back() == ']';
    }
    static bool isQuoted(const std::string& value)
    {
        return !value.empty() && value.front() == '"' && value.back() == '"';
    }

private:
    bool hasMoreLines();
    std::string readLine();
    int lineDepth(const std::string& line, bool inBlock);
    void parseLine(std::string line);
    void parseNode(const std::string& line);
    std::string readBlock(const std::string& indicator);
    void parseInlineList(const QVMLNodePtr& node, const std::string& value, int lineNumber);
    void pushParent(const QVMLNodePtr& node);
    void addToParent(const QVMLNodePtr& node);

    struct Parent {
        QVMLNodePtr node;
        // For each tag among the node's children, whether one of them is unique: a new child that
        // can replace none is appended without searching all its siblings.
        std::unordered_map<std::string, bool> uniqueByTag;
    };

    int m_currentDepth = 0;
    int m_currentLine = 0;
    QVMLDocumentPtr m_document;
    // The document's source and a colon: each node's source is this and its line number.
    std::string m_sourcePrefix;
    // The node that nodes of each depth are added to: the document first, the current parent last.
    std::vector<Parent> m_parents;
    QVMLNodePtr m_previousNode;
    std::istream& m_input;
    // A line that ended a block, to be read again as a node line.
    std::optional<std::string> m_pendingLine;
};

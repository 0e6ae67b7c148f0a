#include "foundation/qvml/QVMLParser.h"

#include "foundation/qvml/QVMLDocument.h"
#include "foundation/qvml/QVMLException.h"
#include "foundation/stdext/string.h"

#include <boost/tokenizer.hpp>
#include <istream>

QVMLParser::QVMLParser(const QVMLDocumentPtr& document, std::istream& input)
    : m_document(document), m_sourcePrefix(document->source() + ":"), m_input(input)
{
    pushParent(document);
}

void QVMLParser::parse()
{
    if (!m_input.good()) throw QVMLException(m_document.get(), "cannot read from input stream", -1);
    while (hasMoreLines())
        parseLine(readLine());
}

// A final line feed ends the last line; it does not start an empty one.
bool QVMLParser::hasMoreLines()
{
    return m_pendingLine || m_input.peek() != std::istream::traits_type::eof();
}

std::string QVMLParser::readLine()
{
    ++m_currentLine;
    std::string line;
    if (m_pendingLine) {
        line = std::move(*m_pendingLine);
        m_pendingLine.reset();
    } else {
        std::getline(m_input, line);
    }
    return line;
}

int QVMLParser::lineDepth(const std::string& line, bool inBlock)
{
    std::size_t blanks = line.find_first_not_of(' ');
    if (blanks == std::string::npos) blanks = line.size();
    const int depth = static_cast<int>(blanks / 2);
    // Deeper block lines are text: whatever follows their indentation is kept.
    if (inBlock && depth > m_currentDepth) return depth;
    if (blanks < line.size() && line[blanks] == '\t')
        throw QVMLException(m_document.get(), "indentation with tabs are not allowed", m_currentLine);
    if (blanks % 2 != 0) throw QVMLException(m_document.get(), "must indent every 2 spaces", m_currentLine);
    return depth;
}

void QVMLParser::parseLine(std::string line)
{
    const int depth = lineDepth(line, false);
    stdext::trim(line);
    if (line.empty() || stdext::starts_with(line, "//")) return;
    // A first node line one step deep has no previous node to hang from.
    if (depth > m_currentDepth + 1 || (depth == m_currentDepth + 1 && !m_previousNode))
        throw QVMLException(m_document.get(), "invalid indentation depth, are you indenting correctly?", m_currentLine);
    if (depth == m_currentDepth + 1)
        pushParent(m_previousNode);
    else if (depth < m_currentDepth)
        m_parents.resize(m_parents.size() - static_cast<std::size_t>(m_currentDepth - depth));
    m_currentDepth = depth;
    parseNode(line);
}

void QVMLParser::parseNode(const std::string& line)
{
    const int lineNumber = m_currentLine;
    const std::size_t colon = line.find(':');
    std::string tag;
    std::string value;
    if (line.front() == '-') {
        value = line.substr(1);
    } else if (colon == std::string::npos) {
        tag = line;
    } else {
        tag = line.substr(0, colon);
        value = line.substr(colon + 1);
    }
    stdext::trim(tag);
    stdext::trim(value);
    if (isBlockIndicator(value)) value = readBlock(value);

    QVMLNodePtr node = QVMLNode::create(tag, false);
    node->setUnique(colon != std::string::npos);
    node->setSource(m_sourcePrefix + std::to_string(lineNumber));
    if (isNullValue(value))
        node->setNull();
    else if (isInlineList(value))
        parseInlineList(node, value, lineNumber);
    else
        node->setValue(value);

    addToParent(node);
    m_previousNode = node;
}

std::string QVMLParser::readBlock(const std::string& indicator)
{
    std::string text;
    const std::size_t textStart = static_cast<std::size_t>(m_currentDepth + 1) * 2;
    while (hasMoreLines()) {
        std::string line = readLine();
        if (lineDepth(line, true) > m_currentDepth) {
            text.append(line, textStart);
        } else {
            std::string trimmed = line;
            stdext::trim(trimmed);
            if (!trimmed.empty()) {
                m_pendingLine = std::move(line);
                --m_currentLine;
                break;
            }
        }
        text += '\n';
    }
    if (indicator != "|+") {
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (indicator == "|") text += '\n';
    }
    return text;
}

void QVMLParser::parseInlineList(const QVMLNodePtr& node, const std::string& value, int lineNumber)
{
    const std::string items = value.substr(1, value.size() - 2);
    try {
        boost::tokenizer<boost::escaped_list_separator<char>> tokens(items);
        for (std::string item : tokens) {
            stdext::trim(item);
            node->writeChild(item);
        }
    } catch (const boost::escaped_list_error& e) {
        throw QVMLException(m_document.get(), e.what(), lineNumber);
    }
}

void QVMLParser::pushParent(const QVMLNodePtr& node)
{
    // A node merged over an earlier one of its tag already has children.
    Parent parent{node, {}};
    for (const QVMLNodePtr& child : node->m_children) {
        if (child->hasTag()) parent.uniqueByTag[child->m_tag] |= child->isUnique();
    }
    m_parents.push_back(std::move(parent));
}

void QVMLParser::addToParent(const QVMLNodePtr& node)
{
    Parent& parent = m_parents.back();
    if (!node->hasTag()) {
        parent.node->addChild(node);
        return;
    }
    auto [known, isNew] = parent.uniqueByTag.try_emplace(node->m_tag, false);
    if (isNew || (!known->second && !node->isUnique()))
        parent.node->m_children.push_back(node);
    else
        parent.node->addChild(node);
    // Either appended without a unique sibling of the tag, or the only child of the tag left.
    known->second = node->isUnique();
}

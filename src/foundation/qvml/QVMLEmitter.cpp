#include "foundation/qvml/QVMLEmitter.h"

#include "foundation/qvml/QVMLNode.h"
#include "foundation/qvml/QVMLParser.h"
#include "foundation/stdext/string.h"

#include <string_view>

namespace
{

void indent(std::string& out, int depth)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

bool hasLineFeed(std::string_view text)
{
    return text.find('\n') != std::string_view::npos;
}

// Whether the text, written as it is on the node's line, reads back unchanged.
bool fitsLine(std::string_view text, bool lineFeed, const stdext::white_space& space)
{
    if (lineFeed || QVMLParser::isNullValue(text) || QVMLParser::isBlockIndicator(text) ||
        QVMLParser::isInlineList(text) || QVMLParser::isQuoted(text))
        return false;
    // reading trims the value: white space at either end would be lost
    return text.empty() || (!space.contains(text.front()) && !space.contains(text.back()));
}

// A block keeps every character, but its text is still tested for the null marker and an inline
// list and has its quotes resolved, and children would be read as more of its lines.
bool fitsBlock(std::string_view text, bool hasChildren)
{
    return !hasChildren && !QVMLParser::isNullValue(text) && !QVMLParser::isInlineList(text) &&
           !QVMLParser::isQuoted(text);
}

// Reading quoted text turns a backslash before 't', 'n' or an apostrophe into an escape, so
// no quoting can keep such a backslash.
bool quotesExactly(std::string_view text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\\' && (text[i + 1] == 't' || text[i + 1] == 'n' || text[i + 1] == '\'')) return false;
    }
    return true;
}

// The backslashes that no quoting keeps are left out, so the text read back quotes exactly.
void writeQuoted(std::string& out, std::string_view text)
{
    out += '"';
    std::size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == 't' || c == 'n' || c == '\'') backslashes = 0;
        out.append(backslashes * 2, '\\');
        backslashes = 0;
        if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
}

void writeBlock(std::string& out, std::string_view text, int depth)
{
    if (text.ends_with("\n\n"))
        out += "|+";
    else if (text.ends_with('\n'))
        out += '|';
    else
        out += "|-";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        out += '\n';
        indent(out, depth + 1);
        out.append(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

// One emit: the text so far, and what every value of it is decoded with.
class QVMLEmitter::Writer
{
public:
    void emitNode(const QVMLNode& node, int depth);
    bool writesExactly(const QVMLNode& node);

    std::string out;

private:
    // The plain forms where they read back unchanged, else quoted text, else a block.
    void writeValue(std::string_view text, bool hasChildren, int depth);

    const stdext::white_space m_space;
    // the decoded value of the current node, where it had escapes
    std::string m_unquoted;
};

void QVMLEmitter::Writer::emitNode(const QVMLNode& node, int depth)
{
    if (depth >= 0) {
        indent(out, depth);
        const auto [tag, value] = node.texts();
        if (!tag.empty()) {
            out += tag;
            if (!value.empty() || node.isUnique() || node.isNull()) out += ':';
        } else {
            out += '-';
        }
        if (node.isNull()) {
            out += " ~";
        } else if (!value.empty()) {
            out += ' ';
            writeValue(QVMLParser::unquote(value, m_unquoted), node.size() > 0, depth);
        }
    }
    bool first = depth < 0;
    for (const QVMLNodePtr& child : node.nodes()) {
        if (!first) out += '\n';
        first = false;
        emitNode(*child, depth + 1);
    }
}

void QVMLEmitter::Writer::writeValue(std::string_view text, bool hasChildren, int depth)
{
    const bool lineFeed = hasLineFeed(text);
    if (fitsLine(text, lineFeed, m_space))
        out += text;
    else if (lineFeed && fitsBlock(text, hasChildren))
        writeBlock(out, text, depth);
    else if (quotesExactly(text) || !fitsBlock(text, hasChildren))
        writeQuoted(out, text);
    else
        writeBlock(out, text, depth);
}

bool QVMLEmitter::Writer::writesExactly(const QVMLNode& node)
{
    if (node.isNull() || !node.hasValue()) return true;
    const std::string_view text = QVMLParser::unquote(node.valueView(), m_unquoted);
    const bool hasChildren = node.size() > 0;
    return fitsLine(text, hasLineFeed(text), m_space) || fitsBlock(text, hasChildren) || quotesExactly(text);
}

std::string QVMLEmitter::emitNode(const QVMLNode& node, int depth, bool lineBreakAfter, std::size_t sizeHint)
{
    Writer writer;
    // a little over, for what writing it anew changes
    writer.out.reserve(sizeHint + sizeHint / 16);
    writer.emitNode(node, depth);
    if (lineBreakAfter) writer.out += '\n';
    return std::move(writer.out);
}

bool QVMLEmitter::writesExactly(const QVMLNode& node)
{
    return Writer().writesExactly(node);
}

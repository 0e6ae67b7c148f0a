#include "foundation/qvml/QVMLEmitter.h"

#include "foundation/qvml/QVMLNode.h"
#include "foundation/qvml/QVMLParser.h"
#include "foundation/stdext/string.h"

namespace
{

void indent(std::string& out, int depth)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// Whether the text, written as it is on the node's line, reads back unchanged.
bool fitsLine(const std::string& text)
{
    if (text.find('\n') != std::string::npos || QVMLParser::isNullValue(text) || QVMLParser::isBlockIndicator(text) ||
        QVMLParser::isInlineList(text) || QVMLParser::isQuoted(text))
        return false;
    std::string trimmed = text;
    stdext::trim(trimmed);
    return trimmed == text;
}

// A block keeps every character, but its text is still tested for the null marker and an inline
// list and has its quotes resolved, and children would be read as more of its lines.
bool fitsBlock(const std::string& text, bool hasChildren)
{
    return !hasChildren && !QVMLParser::isNullValue(text) && !QVMLParser::isInlineList(text) &&
           !QVMLParser::isQuoted(text);
}

// Reading quoted text turns a backslash before 't', 'n' or an apostrophe into an escape, so
// no quoting can keep such a backslash.
bool quotesExactly(const std::string& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\\' && (text[i + 1] == 't' || text[i + 1] == 'n' || text[i + 1] == '\'')) return false;
    }
    return true;
}

// The backslashes that no quoting keeps are left out, so the text read back quotes exactly.
void writeQuoted(std::string& out, const std::string& text)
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

void writeBlock(std::string& out, const std::string& text, int depth)
{
    if (stdext::ends_with(text, "\n\n"))
        out += "|+";
    else if (stdext::ends_with(text, "\n"))
        out += '|';
    else
        out += "|-";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out += '\n';
        indent(out, depth + 1);
        out.append(text, start, end - start);
        start = end + 1;
    }
}

// The plain forms where they read back unchanged, else quoted text, else a block.
void writeValue(std::string& out, const QVMLNode& node, int depth)
{
    const std::string text = node.valueAs<std::string>();
    const bool hasChildren = node.size() > 0;
    if (fitsLine(text))
        out += text;
    else if (text.find('\n') != std::string::npos && fitsBlock(text, hasChildren))
        writeBlock(out, text, depth);
    else if (quotesExactly(text) || !fitsBlock(text, hasChildren))
        writeQuoted(out, text);
    else
        writeBlock(out, text, depth);
}

} // namespace

std::string QVMLEmitter::emitNode(const QVMLNode& node, int depth)
{
    std::string out;
    emitNode(out, node, depth);
    return out;
}

void QVMLEmitter::emitNode(std::string& out, const QVMLNode& node, int depth)
{
    if (depth >= 0) {
        indent(out, depth);
        if (node.hasTag()) {
            out += node.tag();
            if (node.hasValue() || node.isUnique() || node.isNull()) out += ':';
        } else {
            out += '-';
        }
        if (node.isNull()) {
            out += " ~";
        } else if (node.hasValue()) {
            out += ' ';
            writeValue(out, node, depth);
        }
    }
    for (int i = 0; i < node.size(); ++i) {
        if (i > 0 || depth >= 0) out += '\n';
        emitNode(out, *node.getIndex(i), depth + 1);
    }
}

bool QVMLEmitter::writesExactly(const QVMLNode& node)
{
    if (node.isNull() || !node.hasValue()) return true;
    const std::string text = node.valueAs<std::string>();
    return fitsLine(text) || fitsBlock(text, node.size() > 0) || quotesExactly(text);
}

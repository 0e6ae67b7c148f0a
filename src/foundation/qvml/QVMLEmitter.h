#pragma once

#include <cstddef>
#include <string>

class QVMLNode;

// Writes markup trees as text.
class QVMLEmitter
{
public:
    // The node's own line at the given depth (none when negative), then its children one step
    // deeper; a line break after all of them when asked. sizeHint: about what the text will take.
    static std::string emitNode(const QVMLNode& node, int depth, bool lineBreakAfter = false, std::size_t sizeHint = 0);

    // Whether the node's text reads back unchanged. False only for a text that must be quoted (it
    // would read as an inline list, quoted text or the null marker, or it stands beside children
    // with line feeds or blanks at its ends) and holds a backslash before 't', 'n' or an
    // apostrophe, which reading quoted text always takes for an escape: such backslashes are left out.
    static bool writesExactly(const QVMLNode& node);

private:
    class Writer;
};

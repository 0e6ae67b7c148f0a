// Markup as files hand it over: any text either fails with the markup's own error, or gives a
// tree that is written as text which reads back as the same tree; text in memory reads as the same
// text from a stream does, sources included.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "foundation/qvml/QVMLDocument.h"
#include "foundation/qvml/QVMLEmitter.h"
#include "foundation/qvml/QVMLException.h"

namespace
{

// The same as the program sees it: sources differ by line, and the unique flag of an untagged
// node changes nothing.
bool sameTree(const QVMLNode& a, const QVMLNode& b)
{
    if (a.tag() != b.tag() || a.isNull() != b.isNull() || a.size() != b.size() ||
        (a.hasTag() && a.isUnique() != b.isUnique()) || a.valueAs<std::string>() != b.valueAs<std::string>())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!sameTree(*a.getIndex(i), *b.getIndex(i))) return false;
    }
    return true;
}

// The same read from text in memory as from a stream: every node with its source too.
bool sameRead(const QVMLNode& a, const QVMLNode& b)
{
    if (a.tag() != b.tag() || a.value() != b.value() || a.source() != b.source() || a.isUnique() != b.isUnique() ||
        a.isNull() != b.isNull() || a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!sameRead(*a.getIndex(i), *b.getIndex(i))) return false;
    }
    return true;
}

bool writesExactly(const QVMLNode& node)
{
    if (!QVMLEmitter::writesExactly(node)) return false;
    for (int i = 0; i < node.size(); ++i) {
        if (!writesExactly(*node.getIndex(i))) return false;
    }
    return true;
}

QVMLDocumentPtr parse(const std::string& text)
{
    std::istringstream in(text);
    return QVMLDocument::parse(in, "/fuzz.qvml");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    QVMLDocumentPtr first;
    std::string error;
    try {
        first = parse(text);
    } catch (const QVMLException& e) {
        error = e.what();
    }
    // text in memory is read apart from a stream: the same tree, or the same error
    try {
        const QVMLDocumentPtr fromText = QVMLDocument::parseText(text, "/fuzz.qvml");
        if (!first || !sameRead(*first, *fromText)) __builtin_trap();
    } catch (const QVMLException& e) {
        if (first || error != e.what()) __builtin_trap();
    }
    if (!first) return 0;
    // What the emitter writes must always read, and read as what was written.
    const QVMLDocumentPtr second = parse(first->emit());
    if (writesExactly(*first)) {
        if (!sameTree(*first, *second)) __builtin_trap();
    } else if (!sameTree(*second, *parse(second->emit()))) {
        // A text no markup can carry changes once, then stays.
        __builtin_trap();
    }
    return 0;
}

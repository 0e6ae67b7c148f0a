/*
 * Checks how nodes become markup text and which texts survive being written and read again. The
 * table cases build one node each and compare the exact text from emitNode at depth 0. The
 * round-trip cases put nodes in a document, emit it, parse the result and compare what
 * valueAs<std::string>() gives, because a value is held raw, with its quotes and escapes, and may
 * come back quoted differently. The answer of writesExactly is checked along the same path: true
 * where the text returns unchanged, false where backslashes get lost.
 */
#include "foundation/qvml/QVMLEmitter.h"

#include "foundation/qvml/QVMLDocument.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

QVMLDocumentPtr parseText(const std::string& text)
{
    std::istringstream in(text);
    return QVMLDocument::parse(in, "/t.qvml");
}

// Setting the value after creating with the flag false gives a node that has a value but is not
// unique; creating it with the value at once would make it unique. The value is taken raw, so a
// test that wants quoted text passes the quotes too.
QVMLNodePtr valued(const std::string& tag, const std::string& value)
{
    QVMLNodePtr node = QVMLNode::create(tag, false);
    node->setValue(value);
    return node;
}

TEST(QVMLEmitter, EmptyDocumentIsOneLineBreak)
{
    EXPECT_EQ(QVMLDocument::create()->emit(), "\n");
    // Only a document made in code carries this tag; one that comes from parsing has an empty tag.
    EXPECT_EQ(QVMLDocument::create()->tag(), "doc");
}

// make is a plain function pointer, so the lambdas in the tables cannot capture anything. The node
// is built when the test runs, not when the cases are registered.
struct LineCase {
    const char* name;
    QVMLNodePtr (*make)();
    const char* text;
};

class QVMLEmitterLine : public testing::TestWithParam<LineCase>
{
};

TEST_P(QVMLEmitterLine, WritesTheNode)
{
    // The pointer returned by make() is a temporary, which keeps the node alive until the whole
    // comparison is done.
    EXPECT_EQ(QVMLEmitter::emitNode(*GetParam().make(), 0), GetParam().text);
}

// The line feeds at the end of a text choose its block marker: none gives "|-", one gives "|",
// more give "|+". For "a\n\n" the last line feed is implied by the marker, which leaves the pieces
// "a" and "", each written after two blanks. An empty quoted text still counts as a value, so it
// gives "key: " with a blank, while a unique tag without value gives "key:".
INSTANTIATE_TEST_SUITE_P(
    Lines, QVMLEmitterLine,
    testing::Values(LineCase{"PlainTag", [] { return QVMLNode::create("key", false); }, "key"},
                    LineCase{"UniqueTagWithoutValue", [] { return QVMLNode::create("key", true); }, "key:"},
                    LineCase{"NullTag",
                             [] {
                                 QVMLNodePtr n = QVMLNode::create("key", false);
                                 n->setNull();
                                 return n;
                             },
                             "key: ~"},
                    LineCase{"NullItem",
                             [] {
                                 QVMLNodePtr n = QVMLNode::create();
                                 n->setNull();
                                 return n;
                             },
                             "- ~"},
                    LineCase{"Item", [] { return valued("", "a: b"); }, "- a: b"},
                    LineCase{"EmptyItem", [] { return QVMLNode::create(); }, "-"},
                    LineCase{"ValueEvenIfNotUnique", [] { return valued("key", "v"); }, "key: v"},
                    LineCase{"QuotesResolved", [] { return valued("key", "\"a\\tb\""); }, "key: a\tb"},
                    LineCase{"EmptyQuotedText", [] { return valued("key", "\"\""); }, "key: "},
                    LineCase{"Strip", [] { return valued("t", "a\nb"); }, "t: |-\n  a\n  b"},
                    LineCase{"Clip", [] { return valued("t", "a\n"); }, "t: |\n  a"},
                    LineCase{"Keep", [] { return valued("t", "a\n\n"); }, "t: |+\n  a\n  "},
                    LineCase{"BlankPieceInside", [] { return valued("t", "a\n\nb"); }, "t: |-\n  a\n  \n  b"},
                    LineCase{"BlockFromEscapes", [] { return valued("t", "\"a\\nb\""); }, "t: |-\n  a\n  b"},
                    LineCase{"NestedBlock",
                             [] {
                                 QVMLNodePtr n = QVMLNode::create("w", false);
                                 // The child stands at depth 1, so its key has two blanks before
                                 // it and its block text four.
                                 n->addChild(valued("t", "x\ny\n"));
                                 return n;
                             },
                             "w\n  t: |\n    x\n    y"},
                    LineCase{"NullChildrenToo",
                             [] {
                                 QVMLNodePtr n = QVMLNode::create("w", false);
                                 QVMLNodePtr hidden = QVMLNode::create("h", true);
                                 // Lookups skip a null child, but the emitter must write it, or
                                 // the "~" would be lost on saving.
                                 hidden->setNull();
                                 n->addChild(hidden);
                                 n->addChild(QVMLNode::create("v", "1"));
                                 return n;
                             },
                             "w\n  h: ~\n  v: 1"}),
    CaseByName());

// Texts that would read back as something else when written as they are.
INSTANTIATE_TEST_SUITE_P(
    Quoted, QVMLEmitterLine,
    testing::Values(LineCase{"LeadingBlank", [] { return valued("k", "\"  padded\""); }, "k: \"  padded\""},
                    LineCase{"TrailingTab", [] { return valued("k", "x\t"); }, "k: \"x\t\""},
                    LineCase{"ListLike", [] { return valued("k", "[1, 2]"); }, "k: \"[1, 2]\""},
                    LineCase{"NullMarker", [] { return valued("k", "~"); }, "k: \"~\""},
                    LineCase{"BlockMarker", [] { return valued("k", "|-"); }, "k: \"|-\""},
                    LineCase{"QuotedText", [] { return valued("k", "\"\\\"q\\\"\""); }, "k: \"\\\"q\\\"\""},
                    LineCase{"BackslashesDoubled", [] { return valued("k", "[c:\\dir\\]"); }, "k: \"[c:\\\\dir\\\\]\""},
                    LineCase{"LinesBesideChildren",
                             [] {
                                 // A block's lines and the child's line would both stand two
                                 // blanks in, so the child would be read as part of the text. A
                                 // node with children therefore gets its line feeds written as
                                 // escapes inside quotes.
                                 QVMLNodePtr n = valued("k", "a\nb");
                                 n->addChild(QVMLNode::create("c", "1"));
                                 return n;
                             },
                             "k: \"a\\nb\"\n  c: 1"}),
    CaseByName());

class QVMLEmitterRoundTrip : public testing::TestWithParam<const char*>
{
};

// Every text that reading can produce comes back from writing and reading again.
TEST_P(QVMLEmitterRoundTrip, ReadsBackTheSameText)
{
    QVMLDocumentPtr doc = QVMLDocument::create();
    QVMLNodePtr node = valued("k", GetParam());
    // The child rules out a block, so this node tests the plain and quoted forms; the childless
    // node below may also become a block.
    node->addChild(QVMLNode::create("child", "1"));
    doc->addChild(node);
    doc->addChild(valued("alone", GetParam()));
    ASSERT_TRUE(QVMLEmitter::writesExactly(*node));

    QVMLDocumentPtr again = parseText(doc->emit());
    ASSERT_EQ(again->size(), 2);
    // Resolved texts are compared, not raw values: "[x]" is written in quotes, so its raw value
    // comes back with them.
    EXPECT_EQ(again->getIndex(0)->valueAs<std::string>(), node->valueAs<std::string>());
    // Exactly one child shows that the text neither swallowed the child line nor turned into list
    // items.
    EXPECT_EQ(again->getIndex(0)->size(), 1);
    EXPECT_EQ(again->getIndex(1)->valueAs<std::string>(), node->valueAs<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Texts, QVMLEmitterRoundTrip,
                         testing::Values(" a", "a ", "[x]", "~", "|", "|+", "\"\\\"q\\\"\"", "\"\\\\\\\"\"",
                                         "c:\\dir\\", "\"a\\\\\"", "\" [\\\\\\\"] \"", "a\nb", "\"x\\n\\n\"",
                                         "\"\\n [y] \"", "\"\r\""),
                         numberedCaseNamesBy([](const char* value) { return value; }));

TEST(QVMLEmitter, TextThatQuotingCannotKeepGoesIntoABlock)
{
    // Blanks at the ends need more than a plain line, and quoting would read the backslash and
    // apostrophe as an escape; a block keeps both.
    QVMLNodePtr node = valued("k", "  a\\'b ");
    EXPECT_TRUE(QVMLEmitter::writesExactly(*node));
    // Of the four blanks before the text, two are the block's indentation and two belong to the
    // text itself.
    EXPECT_EQ(QVMLEmitter::emitNode(*node, 0), "k: |-\n    a\\'b ");
    QVMLDocumentPtr doc = QVMLDocument::create();
    doc->addChild(node);
    EXPECT_EQ(parseText(doc->emit())->getIndex(0)->valueAs<std::string>(), "  a\\'b ");
}

struct LossyCase {
    const char* value;
    const char* readBack;
};

// No form keeps such a text: plain or in a block it would be read as an inline list, and within
// quotes a doubled backslash is first reduced to one, which then joins the following 't' to make a
// tab.
class QVMLEmitterLossy : public testing::TestWithParam<LossyCase>
{
};

// List-like text with a backslash before 't', 'n' or an apostrophe has no markup form: the
// backslashes are left out, so the text written is readable and stays the same from then on.
TEST_P(QVMLEmitterLossy, LeavesOutTheBackslashesOnce)
{
    QVMLNodePtr node = valued("k", GetParam().value);
    EXPECT_FALSE(QVMLEmitter::writesExactly(*node));
    QVMLDocumentPtr doc = QVMLDocument::create();
    doc->addChild(node);
    QVMLDocumentPtr again = parseText(doc->emit());
    EXPECT_EQ(again->getIndex(0)->valueAs<std::string>(), GetParam().readBack);
    // What was read back has no backslash left before 't', 'n' or an apostrophe, so a second trip
    // changes nothing.
    EXPECT_TRUE(QVMLEmitter::writesExactly(*again->getIndex(0)));
}

// In the second text all three backslashes before the apostrophe go. In the third the two before
// 'n' go, while the two before the bracket stay, since they form no escape with it.
INSTANTIATE_TEST_SUITE_P(Texts, QVMLEmitterLossy,
                         testing::Values(LossyCase{"[\\t]", "[t]"}, LossyCase{"[a\\\\\\'b]", "[a'b]"},
                                         LossyCase{"[\\\\n\\\\]", "[n\\\\]"}),
                         numberedCaseNamesBy([](const LossyCase& c) { return c.value; }));

TEST(QVMLEmitter, PlainAndEmptyTextsAreWrittenExactly)
{
    // The value contains a backslash followed by 't', but escapes are resolved only within quotes,
    // so it can be written plain.
    EXPECT_TRUE(QVMLEmitter::writesExactly(*valued("k", "c:\\temp")));
    EXPECT_TRUE(QVMLEmitter::writesExactly(*QVMLNode::create("k", true)));
    QVMLNodePtr null = valued("k", "[\\t]");
    // The same text is lossy in the table above. A null node is written as "~" whatever value it
    // still holds, so nothing of it can get lost.
    null->setNull();
    EXPECT_TRUE(QVMLEmitter::writesExactly(*null));
}

} // namespace

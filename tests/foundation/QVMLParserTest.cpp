/*
 * Checks the way from text to a tree of nodes: indentation, keys, list items, inline lists, text
 * blocks, source lines and error messages. Most tests parse a short text with parseText and
 * compare the raw values, flags and sources of the nodes, or take the message from parseError.
 * Larger tests build the text and a tree made with addChild side by side and compare both through
 * describeChildren, so that addChild is the reference for how siblings replace each other. Others
 * vary the lengths of tags, values and blocks, and check that the nodes after them keep the right
 * content and line. Emitting and parsing again must give a stable text.
 */
#include "foundation/qvml/QVMLParser.h"

#include "foundation/qvml/QVMLDocument.h"
#include "foundation/qvml/QVMLException.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace
{

// The source ends up in node sources and error messages, so tests that check those pass their own
// or rely on the default "/t.qvml". An empty source changes the form of both.
QVMLDocumentPtr parseText(const std::string& text, const std::string& source = "/t.qvml")
{
    std::istringstream in(text);
    return QVMLDocument::parse(in, source);
}

// A text that parses without error gives "(nothing thrown)", which then differs from the expected
// message.
std::string parseError(const std::string& text, const std::string& source = "/t.qvml")
{
    try {
        parseText(text, source);
    } catch (const QVMLException& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// The texts of a node's children, in order.
std::vector<std::string> itemValues(const QVMLNodePtr& node)
{
    std::vector<std::string> values;
    // Goes by index so that null items count too; value() gives the text without resolving quotes
    // or escapes.
    for (int i = 0; i < node->size(); ++i)
        values.push_back(node->getIndex(i)->value());
    return values;
}

const char* const workedExample = "// example\n"
                                  "Window\n"
                                  "  id: main\n"
                                  "  size: 200 100\n"
                                  "  text: |\n"
                                  "    Hello\n"
                                  "    world\n"
                                  "  items: [a, \"b, c\", d]\n"
                                  "  - first\n"
                                  "  - ~\n"
                                  "  enabled: true\n"
                                  "  enabled: false\n";

TEST(QVMLParser, WorkedExampleGivesTheStatedTree)
{
    QVMLDocumentPtr doc = parseText(workedExample, "/ex.qvml");
    EXPECT_EQ(doc->tag(), "");
    EXPECT_EQ(doc->source(), "/ex.qvml");
    ASSERT_EQ(doc->size(), 1);

    QVMLNodePtr window = doc->getIndex(0);
    EXPECT_EQ(window->tag(), "Window");
    EXPECT_EQ(window->source(), "/ex.qvml:2");
    EXPECT_FALSE(window->isUnique());
    EXPECT_FALSE(window->hasValue());
    // Eight entries stand under the window, but the second "enabled" replaces the first, which
    // leaves seven.
    ASSERT_EQ(window->size(), 7);

    struct Expected {
        const char* tag;
        const char* value;
        bool unique;
        bool null;
        int children;
    };
    // The inline list has no value of its own, as its items become children. The "~" item is null
    // and its value stays empty instead of holding the marker.
    const Expected expected[] = {{"id", "main", true, false, 0},
                                 {"size", "200 100", true, false, 0},
                                 {"text", "Hello\nworld\n", true, false, 0},
                                 {"items", "", true, false, 3},
                                 {"", "first", false, false, 0},
                                 {"", "", false, true, 0},
                                 {"enabled", "false", true, false, 0}};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        QVMLNodePtr child = window->getIndex(i);
        EXPECT_EQ(child->tag(), expected[i].tag);
        EXPECT_EQ(child->value(), expected[i].value);
        EXPECT_EQ(child->isUnique(), expected[i].unique);
        EXPECT_EQ(child->isNull(), expected[i].null);
        EXPECT_EQ(child->size(), expected[i].children);
    }
    // A block's source is the line of its key, not the line where its text starts.
    EXPECT_EQ(window->getIndex(2)->source(), "/ex.qvml:5");
    // The surviving "enabled" keeps the place of the first but has the line of the second.
    EXPECT_EQ(window->getIndex(6)->source(), "/ex.qvml:12");
    EXPECT_EQ(itemValues(window->getIndex(3)), (std::vector<std::string>{"a", "b, c", "d"}));
    EXPECT_FALSE(window->getIndex(3)->getIndex(0)->isUnique());
}

// Emitting normalizes the text: the comment is gone, the inline list has one item per line, and
// "b, c" loses its quotes because a comma means nothing outside brackets. The key given twice
// appears once, with its last value.
TEST(QVMLParser, WorkedExampleEmitsTheStatedLines)
{
    EXPECT_EQ(parseText(workedExample, "/ex.qvml")->emit(), "Window\n"
                                                            "  id: main\n"
                                                            "  size: 200 100\n"
                                                            "  text: |\n"
                                                            "    Hello\n"
                                                            "    world\n"
                                                            "  items:\n"
                                                            "    - a\n"
                                                            "    - b, c\n"
                                                            "    - d\n"
                                                            "  - first\n"
                                                            "  - ~\n"
                                                            "  enabled: false\n");
}

struct ErrorCase {
    const char* text;
    const char* message;
};

class QVMLParserError : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(QVMLParserError, NamesFileAndLine)
{
    EXPECT_EQ(parseError(GetParam().text), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, QVMLParserError,
    testing::Values(
        ErrorCase{"a\n\tb: 1", "QVML error in '/t.qvml' at line 2: indentation with tabs are not allowed"},
        ErrorCase{"// c\n\t// comment", "QVML error in '/t.qvml' at line 2: indentation with tabs are not allowed"},
        ErrorCase{"a\n  \tb", "QVML error in '/t.qvml' at line 2: indentation with tabs are not allowed"},
        ErrorCase{"a\n   \nb", "QVML error in '/t.qvml' at line 2: must indent every 2 spaces"},
        ErrorCase{" a", "QVML error in '/t.qvml' at line 1: must indent every 2 spaces"},
        ErrorCase{"a: 1\n    b: 2",
                  "QVML error in '/t.qvml' at line 2: invalid indentation depth, are you indenting correctly?"},
        ErrorCase{"  a: 1",
                  "QVML error in '/t.qvml' at line 1: invalid indentation depth, are you indenting correctly?"},
        ErrorCase{"// c\n\n  a",
                  "QVML error in '/t.qvml' at line 3: invalid indentation depth, are you indenting correctly?"},
        ErrorCase{"a: [x, \\q]", "QVML error in '/t.qvml' at line 1: unknown escape sequence"},
        ErrorCase{"a\nb: [x\\]", "QVML error in '/t.qvml' at line 2: cannot end with escape"},
        ErrorCase{"t: |-\n  [\\q]\nu: 1", "QVML error in '/t.qvml' at line 1: unknown escape sequence"},
        ErrorCase{"t: |\n  a\n\tb", "QVML error in '/t.qvml' at line 3: indentation with tabs are not allowed"},
        ErrorCase{"t: |\n  a\n b", "QVML error in '/t.qvml' at line 3: must indent every 2 spaces"}),
    numberedCaseNamesBy([](const ErrorCase& c) { return c.text; }));

// The line number is given only together with a source, so the message shrinks to its plain text.
TEST(QVMLParser, ErrorsOfASourcelessDocumentHaveNoLine)
{
    EXPECT_EQ(parseError(" a", ""), "QVML error: must indent every 2 spaces");
}

TEST(QVMLParser, RefusesAStreamThatCannotBeRead)
{
    std::istringstream in("a: 1");
    // The stream has content but is already in a failed state. Parsing must report that, as
    // otherwise it would look like an empty document. No line is named, since none was read.
    in.setstate(std::ios::failbit);
    try {
        QVMLDocument::parse(in, "/t.qvml");
        FAIL() << "nothing thrown";
    } catch (const QVMLException& e) {
        EXPECT_STREQ(e.what(), "QVML error in '/t.qvml': cannot read from input stream");
    }
}

struct BlockCase {
    const char* name;
    const char* text;
    const char* value;
};

class QVMLParserBlock : public testing::TestWithParam<BlockCase>
{
};

TEST_P(QVMLParserBlock, GivesTheText)
{
    QVMLDocumentPtr doc = parseText(GetParam().text);
    // Some cases have a second node after the block, to check where the block ends.
    ASSERT_GE(doc->size(), 1);
    EXPECT_EQ(doc->getIndex(0)->value(), GetParam().value);
}

// With "|-" the final line feed is dropped, with "|" exactly one is kept, and with "|+" the blank
// lines at the end stay as well. So "a" followed by two blank lines gives "a\n" with "|" and
// "a\n\n\n" with "|+". An empty block gives "" with "|-" but a single line feed with "|". Only the
// block's own indentation is cut off; further blanks, a tab after it and carriage returns belong
// to the text.
INSTANTIATE_TEST_SUITE_P(Blocks, QVMLParserBlock,
                         testing::Values(BlockCase{"StripDropsTheFinalLineFeed", "t: |-\n  a\n  b\n", "a\nb"},
                                         BlockCase{"ClipKeepsOneLineFeed", "t: |\n  a\n  b", "a\nb\n"},
                                         BlockCase{"ClipWithFinalLineFeed", "t: |\n  a\n  b\n", "a\nb\n"},
                                         BlockCase{"ClipDropsTrailingBlankLines", "t: |\n  a\n\n\nu: 1", "a\n"},
                                         BlockCase{"KeepWithoutFinalLineFeed", "t: |+\n  a", "a\n"},
                                         BlockCase{"KeepWithFinalLineFeedAddsNoEmptyLine", "t: |+\n  a\n", "a\n"},
                                         BlockCase{"KeepKeepsBlankLines", "t: |+\n  a\n\n\n", "a\n\n\n"},
                                         BlockCase{"KeepEndsAtTheNextNode", "t: |+\n  a\n\nu: 1", "a\n\n"},
                                         BlockCase{"ExtraIndentationStays", "t: |\n    x", "  x\n"},
                                         BlockCase{"BlankLinesInside", "t: |\n  a\n\n  b\nu: 1", "a\n\nb\n"},
                                         BlockCase{"TrailingBlanksStay", "t: |-\n  a  ", "a  "},
                                         BlockCase{"CarriageReturnsStay", "t: |\n  a\r\n  b\r\n", "a\r\nb\r\n"},
                                         BlockCase{"TabAfterDeeperBlanksIsText", "t: |\n  \tx\n", "\tx\n"},
                                         BlockCase{"EmptyStrip", "t: |-\nu: 1", ""},
                                         BlockCase{"EmptyClip", "t: |\nu: 1", "\n"}),
                         CaseByName());

TEST(QVMLParser, LineEndingABlockIsParsedAsTheNextNode)
{
    QVMLDocumentPtr doc = parseText("a\n  t: |-\n    x\n  u: 1\nb: 2");
    ASSERT_EQ(doc->size(), 2);
    QVMLNodePtr a = doc->getIndex(0);
    ASSERT_EQ(a->size(), 2);
    EXPECT_EQ(a->getIndex(0)->value(), "x");
    EXPECT_EQ(a->getIndex(1)->tag(), "u");
    EXPECT_EQ(a->getIndex(1)->source(), "/t.qvml:4");
    EXPECT_EQ(doc->getIndex(1)->source(), "/t.qvml:5");
}

// Writing a text as a block does not protect it: "~" still makes the node null, and text in
// brackets is still split into items.
TEST(QVMLParser, BlockTextIsTestedForNullAndListLikeAnyValue)
{
    QVMLDocumentPtr doc = parseText("n: |-\n  ~\nl: |-\n  [a, b]");
    EXPECT_TRUE(doc->getIndex(0)->isNull());
    EXPECT_EQ(itemValues(doc->getIndex(1)), (std::vector<std::string>{"a", "b"}));
}

struct LineCase {
    const char* line;
    const char* tag;
    const char* value;
    bool unique;
};

class QVMLParserLine : public testing::TestWithParam<LineCase>
{
};

TEST_P(QVMLParserLine, SplitsTagAndValue)
{
    QVMLDocumentPtr doc = parseText(GetParam().line);
    ASSERT_EQ(doc->size(), 1);
    QVMLNodePtr node = doc->getIndex(0);
    EXPECT_EQ(node->tag(), GetParam().tag);
    EXPECT_EQ(node->value(), GetParam().value);
    EXPECT_EQ(node->isUnique(), GetParam().unique);
    EXPECT_FALSE(node->isNull());
}

// A colon anywhere makes the node unique, even in a list item, where it does not split the text:
// "- a: b" has the value "a: b" and no tag. Otherwise the first colon splits, so the rest of a web
// address stays in the value. Comments are recognized only at the start of a line, quotes stay in
// the raw value, and an opening bracket without the closing one is plain text.
INSTANTIATE_TEST_SUITE_P(Lines, QVMLParserLine,
                         testing::Values(LineCase{"key:", "key", "", true}, LineCase{"key", "key", "", false},
                                         LineCase{"Button < UIWidget", "Button < UIWidget", "", false},
                                         LineCase{"- a: b", "", "a: b", true}, LineCase{"-5", "", "5", false},
                                         LineCase{"-", "", "", false},
                                         LineCase{"url: http://host:80", "url", "http://host:80", true},
                                         LineCase{"a  :   b c  ", "a", "b c", true},
                                         LineCase{"a: \"quoted\"", "a", "\"quoted\"", true},
                                         LineCase{"a: 1 // not a comment", "a", "1 // not a comment", true},
                                         LineCase{"a: [x", "a", "[x", true}, LineCase{"a: [", "a", "[", true}),
                         numberedCaseNamesBy([](const LineCase& c) { return c.line; }));

struct ListCase {
    const char* line;
    std::vector<std::string> items;
};

class QVMLParserList : public testing::TestWithParam<ListCase>
{
};

TEST_P(QVMLParserList, SplitsItems)
{
    QVMLDocumentPtr doc = parseText(GetParam().line);
    ASSERT_EQ(doc->size(), 1);
    // The text in brackets is used up by the items, so the list node itself is left without a
    // value.
    EXPECT_FALSE(doc->getIndex(0)->hasValue());
    EXPECT_EQ(itemValues(doc->getIndex(0)), GetParam().items);
}

// Nothing between the brackets means no items, but a comma at the end adds an empty one. Blanks
// are trimmed even when they stood inside quotes, a comma can be kept by quotes or a backslash,
// and a quote that is not closed runs to the end of the list.
INSTANTIATE_TEST_SUITE_P(Lists, QVMLParserList,
                         testing::Values(ListCase{"l: []", {}}, ListCase{"l: [ a ,b ]", {"a", "b"}},
                                         ListCase{"l: [a,]", {"a", ""}}, ListCase{"l: [\"x, y\"]", {"x, y"}},
                                         ListCase{"l: [\" x \"]", {"x"}}, ListCase{"l: [a\\,b]", {"a,b"}},
                                         ListCase{"l: [a\\nb, \\\\, \\\"]", {"a\nb", "\\", "\""}},
                                         ListCase{"l: [\"a, b]", {"a, b"}}, ListCase{"- [1, 2]", {"1", "2"}}),
                         numberedCaseNamesBy([](const ListCase& c) { return c.line; }));

// An item's text is written with its length before it once it is read, which for a long one
// takes more room than for a short one: items around the longest short length and past a page,
// plain or put together from quotes and escapes, read back whole and with the items after them.
TEST(QVMLParser, ItemsOfAnyLengthReadBackWithTheItemsAfterThem)
{
    for (const std::size_t length : {252u, 253u, 254u, 300u, 70000u}) {
        std::string item;
        for (std::size_t i = 0; i < length; ++i)
            item += char('a' + i % 26);
        // Between the quotes stand length characters again: length - 2 letters and the two
        // characters of the escape, which become one line feed.
        const std::string quoted = "\"" + item.substr(0, length - 2) + "\\n\"";
        const std::string text = "l: [" + item + ",  " + quoted + " , last]\nnext: 1\n";
        SCOPED_TRACE(length);
        const QVMLDocumentPtr doc = parseText(text);
        ASSERT_EQ(doc->size(), 2);
        const QVMLNodePtr list = doc->getIndex(0);
        // the escaped line feed ends the quoted item and is trimmed away with the blanks
        EXPECT_EQ(itemValues(list), (std::vector<std::string>{item, item.substr(0, length - 2), "last"}));
        // Items of an inline list have no source of their own, unlike items written on lines.
        EXPECT_EQ(list->getIndex(0)->source(), "");
        EXPECT_EQ(doc->getIndex(1)->source(), "/t.qvml:2");
    }
}

TEST(QVMLParser, CommentsAndBlankLinesAreSkipped)
{
    QVMLDocumentPtr doc = parseText("// head\n\na: 1\n  // inner\n\n  b: 2\n");
    ASSERT_EQ(doc->size(), 1);
    // The comment and the blank line between "a" and "b" must not close "a", or "b" would have no
    // parent at its depth.
    EXPECT_EQ(doc->getIndex(0)->get("b")->value(), "2");
}

// "e" goes up three levels at once and "h" one, after "g". The parser must return to the parent of
// each depth, not just to the one before.
TEST(QVMLParser, GoingUpSeveralDepthsAttachesToTheRightAncestor)
{
    QVMLDocumentPtr doc = parseText("a\n  b\n    c\n      d\ne\n  f\n    g\n  h");
    ASSERT_EQ(doc->size(), 2);
    EXPECT_EQ(doc->getIndex(1)->tag(), "e");
    QVMLNodePtr e = doc->getIndex(1);
    ASSERT_EQ(e->size(), 2);
    EXPECT_EQ(e->getIndex(0)->getIndex(0)->tag(), "g");
    EXPECT_EQ(e->getIndex(1)->tag(), "h");
    EXPECT_EQ(doc->getIndex(0)->at("b")->at("c")->at("d")->source(), "/t.qvml:4");
}

// Indentation is read sixteen bytes at a time: nodes nested past one and two such steps, with
// their colons, blocks and errors there, read as those near the margin do.
TEST(QVMLParser, DeepIndentationReadsLikeShallow)
{
    // The deepest key has 40 blanks before it and the block's text 42, so both lie beyond two
    // steps of sixteen.
    constexpr int Depth = 20;
    std::string text;
    for (int depth = 0; depth < Depth; ++depth)
        text += std::string(depth * 2, ' ') + "n" + std::to_string(depth) + "\n" + std::string(depth * 2 + 2, ' ') +
                "k: v" + std::to_string(depth) + "\n";
    text += std::string(Depth * 2, ' ') + "t: |-\n" + std::string(Depth * 2 + 2, ' ') + "deep text\n";
    const QVMLDocumentPtr doc = parseText(text);
    QVMLNodePtr node = doc;
    for (int depth = 0; depth < Depth; ++depth) {
        SCOPED_TRACE(depth);
        ASSERT_EQ(node->size(), depth == 0 ? 1 : 2);
        // The nested node is written after the key "k", which makes it the last child. After the
        // loop, node is the innermost one, which holds the block.
        node = node->getIndex(node->size() - 1);
        EXPECT_EQ(node->tag(), "n" + std::to_string(depth));
        EXPECT_EQ(node->at("k")->value(), "v" + std::to_string(depth));
        EXPECT_EQ(node->at("k")->source(), "/t.qvml:" + std::to_string(2 * depth + 2));
    }
    EXPECT_EQ(node->at("t")->value(), "deep text");
    EXPECT_EQ(parseText(doc->emit())->emit(), doc->emit());

    // The seventeenth blank lies just past the first step, so the odd count shows only in the
    // second; in the next text the tab likewise comes after the first sixteen bytes.
    EXPECT_EQ(parseError("a\n  b\n" + std::string(17, ' ') + "c\n"),
              "QVML error in '/t.qvml' at line 3: must indent every 2 spaces");
    EXPECT_EQ(parseError("a\n" + std::string(18, ' ') + "\tb\n"),
              "QVML error in '/t.qvml' at line 2: indentation with tabs are not allowed");
}

TEST(QVMLParser, SourcelessDocumentGivesLineOnlySources)
{
    QVMLDocumentPtr doc = parseText("\n\na: 1", "");
    EXPECT_EQ(doc->getIndex(0)->source(), ":3");
}

// The carriage return is trimmed from tags and values, and must not keep "b" from being the parent
// of "c". In blocks it stays, as the block cases show.
TEST(QVMLParser, CarriageReturnLineEndsParseLikeLineFeeds)
{
    QVMLDocumentPtr doc = parseText("a: 1\r\nb\r\n  c: 2\r\n");
    ASSERT_EQ(doc->size(), 2);
    EXPECT_EQ(doc->getIndex(0)->value(), "1");
    EXPECT_EQ(doc->getIndex(1)->tag(), "b");
    EXPECT_EQ(doc->getIndex(1)->at("c")->value(), "2");
}

TEST(QVMLParser, EmptyInputGivesAnEmptyDocument)
{
    QVMLDocumentPtr doc = parseText("");
    EXPECT_EQ(doc->size(), 0);
    EXPECT_EQ(doc->tag(), "");
}

// The second "a" has no children yet when its line is added, so it replaces the first together
// with its "b" instead of merging. Its own "c" arrives only with the next line.
TEST(QVMLParser, LaterKeyReplacesEarlierOneWithItsOwnChildren)
{
    QVMLDocumentPtr doc = parseText("a: 1\n  b: 1\nx\na: 2\n  c: 2");
    ASSERT_EQ(doc->size(), 2);
    QVMLNodePtr a = doc->getIndex(0);
    EXPECT_EQ(a->value(), "2");
    EXPECT_EQ(a->get("b"), nullptr);
    EXPECT_NE(a->get("c"), nullptr);
}

struct RepeatCase {
    const char* text;
    const char* children;
};

class QVMLParserRepeat : public testing::TestWithParam<RepeatCase>
{
};

// "tag=value" of each child of the first top-level node, unique ones marked with "!".
TEST_P(QVMLParserRepeat, FollowsTheRulesOfAddingChildren)
{
    // The children are parsed under "root", so the repeated tags meet below the top level; each
    // case text must therefore be indented by two blanks.
    QVMLDocumentPtr doc = parseText(std::string("root\n") + GetParam().text);
    std::string out;
    for (const QVMLNodePtr& child : doc->getIndex(0)->children())
        out += (out.empty() ? "" : " ") + child->tag() + (child->isUnique() ? "!" : "") + "=" + child->value();
    EXPECT_EQ(out, GetParam().children);
}

// In the second case the key takes the place of the first plain "a" and removes the other one. In
// the third a plain "a" replaces the key: the value 1 is gone, but the node is now unique. Items
// without a tag pile up and keep their order around the key.
INSTANTIATE_TEST_SUITE_P(Repeats, QVMLParserRepeat,
                         testing::Values(RepeatCase{"  a\n  b\n  a\n", "a= b= a="},
                                         RepeatCase{"  a\n  b\n  a\n  a: 1\n", "a!=1 b="},
                                         RepeatCase{"  a: 1\n  b\n  a\n", "a!= b="},
                                         RepeatCase{"  a: 1\n  a: 2\n  a: 3\n", "a!=3"},
                                         RepeatCase{"  - x\n  - x\n  a: 1\n  - x\n", "=x =x a!=1 =x"}),
                         numberedCaseNamesBy([](const RepeatCase& c) { return c.text; }));

// Both lines of "a" already have an item when added, so they merge into "=x b=1 =y". The lines
// below then go to the merged node: "b: 2" replaces the old "b" in its place and "z" is appended.
TEST(QVMLParser, ChildrenOfAMergedNodeFollowTheRulesToo)
{
    QVMLDocumentPtr doc = parseText("a: [x]\n  b: 1\na: [y]\n  b: 2\n  - z");
    ASSERT_EQ(doc->size(), 1);
    std::string out;
    for (const QVMLNodePtr& child : doc->getIndex(0)->children())
        out += (out.empty() ? "" : " ") + child->tag() + "=" + child->value();
    EXPECT_EQ(out, "=x b=2 =y =z");
}

// The items have no tag, so merging appends "c" after "a" and "b" instead of replacing anything.
TEST(QVMLParser, RepeatedInlineListsOfOneKeyAreMerged)
{
    QVMLDocumentPtr doc = parseText("l: [a, b]\nl: [c]");
    ASSERT_EQ(doc->size(), 1);
    EXPECT_EQ(itemValues(doc->getIndex(0)), (std::vector<std::string>{"a", "b", "c"}));
}

// "tag=value" of every child, unique ones marked with "!", list items of a child in brackets.
std::string describeChildren(const QVMLNodePtr& node)
{
    std::string out;
    for (int i = 0; i < node->size(); ++i) {
        const QVMLNodePtr child = node->getIndex(i);
        out += (out.empty() ? "" : " ") + child->tag() + (child->isUnique() ? "!" : "") + "=" + child->value();
        // The brackets are written only where there are children, so a merged inline list can be
        // told from a plain node of the same tag.
        if (child->size() > 0) out += "[" + describeChildren(child) + "]";
    }
    return out;
}

// The parser keeps its own index of each node's children by tag; whatever the order of repeated
// keys, plain tags, list items and inline lists among many siblings, it must give what adding
// each line's node with addChild gives.
TEST(QVMLParser, SiblingsFollowTheRuleOfAddChildWhateverTheirOrder)
{
    // text is a line to parse; the other members are what the node of that line must hold, set by
    // hand so that the expected tree does not depend on the parser.
    struct Line {
        const char* text;
        const char* tag;
        const char* value;
        bool unique;
        std::vector<std::string> items;
    };
    const Line lines[] = {{"a", "a", "", false, {}},        {"a: 1", "a", "1", true, {}},
                          {"b", "b", "", false, {}},        {"b: 2", "b", "2", true, {}},
                          {"- x", "", "x", false, {}},      {"c: [p, q]", "c", "", true, {"p", "q"}},
                          {"c", "c", "", false, {}},        {"d", "d", "", false, {}},
                          {"e: [r]", "e", "", true, {"r"}}, {"e", "e", "", false, {}}};
    // The seed is fixed and the generator's sequence is laid down by the C++ standard, so a
    // failing document comes up again in each run.
    std::mt19937 random(16);
    for (int document = 0; document < 50; ++document) {
        std::string text;
        const QVMLNodePtr expected = QVMLNode::create();
        for (int i = 0; i < 200; ++i) {
            const Line& line = lines[random() % std::size(lines)];
            text += std::string(line.text) + "\n";
            QVMLNodePtr node = QVMLNode::create(line.tag, false);
            node->setUnique(line.unique);
            node->setValue(line.value);
            // The items must be in the node before it is added, because addChild merges only where
            // there are children; added later, they would give another tree than the parser's.
            for (const std::string& item : line.items)
                node->writeChild(item);
            expected->addChild(node);
        }
        // On a mismatch the whole document is printed, which is enough to repeat the case by hand.
        SCOPED_TRACE(text);
        ASSERT_EQ(describeChildren(parseText(text)), describeChildren(expected));
    }
}

// Lines of count children of the given number of tags, some of them keys, after indent, into
// text, and the same nodes added to expected with addChild.
void addChildrenOfTags(std::mt19937& random, int tags, int count, const std::string& indent, std::string& text,
                       const QVMLNodePtr& expected)
{
    for (int i = 0; i < count; ++i) {
        const std::string tag = "t" + std::to_string(random() % tags);
        // About one in three lines is a key, so most tags gather several plain nodes before a key
        // replaces them.
        const bool unique = random() % 3 == 0;
        // The running number as value shows which of several keys of one tag has survived.
        const std::string value = std::to_string(i);
        text += indent + (unique ? tag + ": " + value : tag) + "\n";
        QVMLNodePtr node = QVMLNode::create(tag, unique);
        if (unique) node->setValue(value);
        expected->addChild(node);
    }
}

// Among siblings of many different tags the index grows several times, and it must still find the
// first of each tag, also where repeated plain tags made a chain before a key replaced them.
TEST(QVMLParser, SiblingsOfManyTagsFollowTheRuleOfAddChild)
{
    std::mt19937 random(36);
    // Four lines are written for each tag on average, so most tags come up more than once and the
    // replacing is tested at each of these sizes.
    for (const int tags : {3, 15, 17, 40, 300}) {
        std::string text;
        const QVMLNodePtr expected = QVMLNode::create();
        addChildrenOfTags(random, tags, 4 * tags, "", text, expected);
        SCOPED_TRACE(text);
        ASSERT_EQ(describeChildren(parseText(text)), describeChildren(expected));
    }
}

// Nodes of many children one after another, of the same tags: each finds the index of the one
// before it, which must have none of that one's tags left; between them a node too small for an
// index, and one whose index is too large to keep.
TEST(QVMLParser, NodesOfManyChildrenOneAfterAnotherFollowTheRuleOfAddChild)
{
    std::mt19937 random(6);
    std::string text;
    const QVMLNodePtr expected = QVMLNode::create();
    // The 5 stands for the node too small for an index and the 300 for the one whose index is too
    // large to keep; each is followed by a node of 40 tags, which must start without leftovers.
    for (const int tags : {40, 40, 5, 40, 300, 40}) {
        // Numbering the names by the nodes added so far keeps them distinct, so that none of these
        // parents replaces another.
        const std::string name = "N" + std::to_string(expected->size());
        text += name + "\n";
        const QVMLNodePtr node = QVMLNode::create(name, false);
        addChildrenOfTags(random, tags, 3 * tags, "  ", text, node);
        expected->addChild(node);
    }
    SCOPED_TRACE(text);
    ASSERT_EQ(describeChildren(parseText(text)), describeChildren(expected));
}

// A parsed node keeps the memory of its document alive, and code changes it like any other node:
// its texts, its children, and texts taken from another document, which may then go.
TEST(QVMLParser, ParsedNodesOutliveTheirDocumentAndChangeLikeAnyNode)
{
    // The document is a temporary that goes at the end of this statement; from here on the window
    // is the only thing the test holds.
    QVMLNodePtr window = parseText(workedExample, "/ex.qvml")->at("Window");
    EXPECT_EQ(window->at("text")->value(), "Hello\nworld\n");
    EXPECT_EQ(window->at("enabled")->source(), "/ex.qvml:12");

    const QVMLNodePtr size = window->at("size");
    // Changing one text must leave the others readable, so tag and source are checked after the
    // value is set, and the value again after the other two have changed.
    size->setValue("1 2");
    EXPECT_EQ(size->tag(), "size");
    EXPECT_EQ(size->source(), "/ex.qvml:4");
    size->setSource("/moved.qvml");
    size->setTag("extent");
    EXPECT_EQ(size->value(), "1 2");
    EXPECT_EQ(size->source(), "/moved.qvml");

    // more children than the parse made room for
    const QVMLNodePtr items = window->at("items");
    for (const char* item : {"e", "f", "g"})
        items->writeChild(std::string(item));
    // The tag "a" matches none of the items, whose "a" is a value and not a tag, so the keyed
    // child is appended.
    items->writeChild("a", std::string("keyed"));
    EXPECT_EQ(itemValues(items), (std::vector<std::string>{"a", "b, c", "d", "e", "f", "g", "keyed"}));

    QVMLNodePtr other = parseText("o: 5\n  p: 6", "/other.qvml");
    const QVMLNodePtr id = window->at("id");
    id->copy(other->at("o"));
    // Merging takes tag, source and children from the other node but leaves the value "false". It
    // changes the child directly, without the parent's addChild, so the window now has two
    // children with the tag "o" and the second must be reached by its index.
    window->at("enabled")->merge(other->at("o"));
    // Lets go of the second document before its texts are checked, so that copied nodes that
    // depended on it would show.
    other = nullptr;
    EXPECT_EQ(id->tag(), "o");
    EXPECT_EQ(id->value(), "5");
    EXPECT_EQ(id->source(), "/other.qvml:1");
    EXPECT_EQ(id->at("p")->source(), "/other.qvml:2");
    EXPECT_EQ(window->getIndex(6)->tag(), "o");
    EXPECT_EQ(window->getIndex(6)->value(), "false");
    EXPECT_EQ(window->getIndex(6)->at("p")->value(), "6");
}

// The nodes of a parse are made when their parent's children are first asked for: from then on
// every way to them gives the same node, with whatever code changed in it, and a node taken from
// deep inside keeps its own children once everything around it is gone.
TEST(QVMLParser, ChildrenAreTheSameNodesEachTimeTheyAreAskedFor)
{
    QVMLDocumentPtr doc = parseText("a\n  b: 1\n  c\n    d: 2\ne: 3\n");
    EXPECT_EQ(doc->size(), 2);
    const QVMLNodePtr a = doc->at("a");
    // Both ways must give the same object; a second node made for the same line would miss the
    // changes written to the first.
    EXPECT_EQ(a->getIndex(0), a->get("b"));
    EXPECT_EQ(doc->children().front(), a);
    a->at("b")->setValue("changed");
    a->addChild(QVMLNode::create("f", std::string("4")));
    EXPECT_EQ(doc->at("a")->at("b")->value(), "changed");
    EXPECT_EQ(doc->at("a")->size(), 3);

    const QVMLNodePtr c = a->at("c");
    // Nothing has asked for the children of "c" so far, so they are first looked up after the
    // document has been let go.
    doc = nullptr;
    EXPECT_EQ(c->at("d")->value(), "2");
    EXPECT_EQ(c->at("d")->source(), "/t.qvml:4");
    EXPECT_EQ(a->emit(), "a\n  b: changed\n  c\n    d: 2\n  f: 4");
}

// The texts of a node line stand in the line itself, with their lengths before them; a tag or
// value of any length, at any depth and however far from its colon, reads back as written, and
// the lines of the nodes after it still count right.
TEST(QVMLParser, TextsOfAnyLengthReadBackWithTheLinesAfterThem)
{
    // tag and value are lengths, from which the texts are made; separator is what stands between
    // them and is empty for a tag alone.
    struct Case {
        const char* what;
        std::size_t tag;
        std::size_t value;
        const char* separator;
    };
    // 9, 10 and 11 around the byte of a line feed, 252 to 254 around the longest short length,
    // lines of 252 and 253 bytes, and one longer than a page of texts
    const Case cases[] = {
        {"one byte each", 1, 1, ": "},
        {"no space after the colon", 4, 3, ":"},
        {"blanks around the colon", 3, 5, "   :   "},
        {"a tag of 9", 9, 2, ": "},
        {"a tag of 10", 10, 2, ": "},
        {"a value of 10", 3, 10, ": "},
        {"a value of 11", 3, 11, ": "},
        {"a tag of 252", 252, 3, ": "},
        {"a tag of 253", 253, 3, ": "},
        {"a value of 254", 2, 254, ": "},
        {"both long", 300, 400, ": "},
        {"a value past a page", 5, 70000, ": "},
        {"a line of 252", 248, 2, ": "},
        {"a line of 253", 249, 2, ": "},
        {"a tag alone of 10", 10, 0, ""},
        {"a tag alone of 252", 252, 0, ""},
        {"a tag alone of 253", 253, 0, ""},
        {"an empty value", 4, 0, ":"},
    };
    for (const Case& c : cases) {
        // Each case runs at the top level and once more under "root", where the indentation makes
        // the line two bytes longer.
        for (const bool nested : {false, true}) {
            const std::string indent = nested ? "  " : "";
            const std::string tag(c.tag, 't');
            std::string value;
            // Running letters instead of one repeated character make a value that is shifted or
            // cut visible.
            for (std::size_t i = 0; i < c.value; ++i)
                value += char('a' + i % 26);
            const std::string line = indent + tag + c.separator + value + "\n";
            // The added "y" gives this key a tag of its own, as it would otherwise replace the
            // first. It also tests a tag one byte longer.
            const std::string other = indent + tag + "y" + c.separator + value + "\n";
            const std::string text =
                std::string(nested ? "root\n" : "") + line + other + "\n" + indent + "- item\n" + indent + "next: 1\n";
            SCOPED_TRACE(std::string(c.what) + (nested ? ", nested" : ""));
            const QVMLDocumentPtr doc = parseText(text);
            const QVMLNodePtr parent = nested ? doc->atIndex(0) : doc;
            const int first = nested ? 2 : 1;
            ASSERT_EQ(parent->size(), 4);
            EXPECT_EQ(parent->getIndex(0)->tag(), tag);
            EXPECT_EQ(parent->getIndex(0)->value(), value);
            EXPECT_EQ(parent->getIndex(0)->source(), "/t.qvml:" + std::to_string(first));
            EXPECT_EQ(parent->getIndex(1)->tag(), tag + "y");
            EXPECT_EQ(parent->getIndex(1)->value(), value);
            EXPECT_EQ(parent->getIndex(1)->source(), "/t.qvml:" + std::to_string(first + 1));
            EXPECT_EQ(parent->getIndex(2)->value(), "item");
            EXPECT_EQ(parent->getIndex(2)->source(), "/t.qvml:" + std::to_string(first + 3));
            EXPECT_EQ(parent->getIndex(3)->source(), "/t.qvml:" + std::to_string(first + 4));
            // The emitted text may differ from the one written here, for instance in the blanks
            // around colons, so what is checked is that parsing and emitting it again changes
            // nothing.
            EXPECT_EQ(parseText(doc->emit())->emit(), doc->emit());
        }
    }
}

// A block's text is written into its node's record as its lines are read, the length before it
// once it is known: texts around the longest short length, past the first room a record is given
// and past a page, under tags short and long, read back whole with the nodes after them.
TEST(QVMLParser, BlocksOfAnyLengthReadBackWithTheLinesAfterThem)
{
    struct Case {
        const char* what;
        std::size_t lines;
        std::size_t length;
        std::size_t tag;
    };
    // Each line adds its line feed to the length: one line of 251 gives a text of 252, and two
    // lines of 126 give 254.
    const Case cases[] = {
        {"a text of 252", 1, 251, 1},          {"a text of 253", 1, 252, 1},
        {"a text of 254", 2, 126, 3},          {"past the first room", 3, 100, 4},
        {"one line past a page", 1, 70000, 2}, {"many lines past a page", 1000, 80, 2},
        {"under a long tag", 40, 30, 300},
    };
    for (const Case& c : cases) {
        const std::string tag(c.tag, 't');
        std::string text;
        std::string lines;
        for (std::size_t line = 0; line < c.lines; ++line) {
            std::string content;
            // Starting each line one letter further makes neighbouring lines differ, so that
            // swapped or repeated ones are noticed.
            for (std::size_t i = 0; i < c.length; ++i)
                content += char('a' + (i + line) % 26);
            text += content + "\n";
            // The key stands at depth 1, so its text needs four blanks, which must not appear in
            // the value collected in text.
            lines += "    " + content + "\n";
        }
        SCOPED_TRACE(c.what);
        const QVMLDocumentPtr doc =
            parseText("root\n  l: [x, y]\n  " + tag + ": |\n" + lines + "\n  next: 1\n  - item\n");
        const QVMLNodePtr root = doc->atIndex(0);
        ASSERT_EQ(root->size(), 4);
        EXPECT_EQ(itemValues(root->getIndex(0)), (std::vector<std::string>{"x", "y"}));
        EXPECT_EQ(root->getIndex(1)->tag(), tag);
        EXPECT_EQ(root->getIndex(1)->value(), text);
        EXPECT_EQ(root->getIndex(1)->source(), "/t.qvml:3");
        EXPECT_EQ(root->getIndex(2)->value(), "1");
        // Three lines come before the block's text and a blank one after it, which puts "next" on
        // line c.lines + 5. That blank line is not part of the value, as "|" keeps only one line
        // feed.
        EXPECT_EQ(root->getIndex(2)->source(), "/t.qvml:" + std::to_string(c.lines + 5));
        EXPECT_EQ(root->getIndex(3)->source(), "/t.qvml:" + std::to_string(c.lines + 6));
        EXPECT_EQ(parseText(doc->emit())->emit(), doc->emit());
    }
}

} // namespace

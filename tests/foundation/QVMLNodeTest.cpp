/*
 * Checks the node type on its own, without parsing: how children are found, added and replaced,
 * how copy, clone and merge differ, and how raw values convert to types. Most tests build a small
 * tree in code and compare it as one line of text from childList, so that order, values and null
 * children are checked together. Failures are compared by their full message through qvmlError,
 * since the message must name the source of the right node. Adding a child follows one rule
 * throughout: if either the new child or one already there with its non-empty tag is unique, the
 * new one takes the place of the old.
 */
#include "foundation/qvml/QVMLNode.h"

#include "foundation/Color.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "foundation/qvml/QVMLException.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// Turns the outcome into a text, so that an action that fails to throw shows up as a plain
// mismatch with the expected message. Only QVMLException is caught; another exception type passes
// through and fails the test.
template <typename F> std::string qvmlError(F action)
{
    try {
        action();
    } catch (const QVMLException& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// The fixed source is what the expected messages quote; without a source the "in '...'" part is
// left out of them.
QVMLNodePtr valueNode(const std::string& value)
{
    QVMLNodePtr node = QVMLNode::create("key", value);
    node->setSource("/ui/main.qvui:12");
    return node;
}

QVMLNodePtr nullNode(const std::string& tag)
{
    QVMLNodePtr node = QVMLNode::create(tag, true);
    node->setNull();
    return node;
}

// "tag=value" for each child, null ones as "tag=~", to compare lists at a glance.
std::string childList(const QVMLNodePtr& node)
{
    std::string out;
    // Walks by index because children() leaves out null nodes, which the list has to show.
    for (int i = 0; i < node->size(); ++i) {
        QVMLNodePtr child = node->getIndex(i);
        out += (i ? " " : "") + child->tag() + "=" + (child->isNull() ? "~" : child->value());
    }
    return out;
}

TEST(QVMLNode, CreateWithValueIsUniqueAndWithFlagKeepsIt)
{
    // Reading the value back below also shows that a string literal as second argument is taken as
    // the value and not as the flag.
    QVMLNodePtr keyed = QVMLNode::create("size", "10 20");
    EXPECT_EQ(keyed->tag(), "size");
    EXPECT_EQ(keyed->value(), "10 20");
    EXPECT_TRUE(keyed->isUnique());
    EXPECT_FALSE(keyed->isNull());
    // A node made in code has no source until one is set.
    EXPECT_TRUE(keyed->source().empty());

    QVMLNodePtr plain = QVMLNode::create("Window", false);
    EXPECT_FALSE(plain->isUnique());
    EXPECT_FALSE(plain->hasValue());
    EXPECT_EQ(plain->size(), 0);
}

TEST(QVMLNode, NullChildrenAreSkippedByLookupsButCountedByIndex)
{
    QVMLNodePtr parent = QVMLNode::create();
    QVMLNodePtr absent = QVMLNode::create("a", false);
    // The null child comes first, so get must step over it to reach the other one with the same
    // tag. Code that mixes the two views must take care: index 0 is the null child, while
    // children()[0] is the present one.
    absent->setNull();
    QVMLNodePtr present = QVMLNode::create("a", false);
    present->setValue("here");
    parent->addChild(absent);
    parent->addChild(present);

    EXPECT_EQ(parent->get("a"), present);
    EXPECT_EQ(parent->getIndex(0), absent);
    EXPECT_EQ(parent->atIndex(1), present);
    ASSERT_EQ(parent->children().size(), 1u);
    EXPECT_EQ(parent->children()[0], present);
    EXPECT_EQ(parent->size(), 2);
}

TEST(QVMLNode, OnlyNullChildrenMeanNoChildren)
{
    QVMLNodePtr parent = QVMLNode::create();
    parent->addChild(nullNode("a"));
    // The null child still has its place in the list; hasChildren only tells whether there is one
    // that is not null.
    EXPECT_FALSE(parent->hasChildren());
    EXPECT_TRUE(parent->children().empty());
    EXPECT_EQ(parent->get("a"), nullptr);
    parent->addChild(QVMLNode::create("b", "1"));
    EXPECT_TRUE(parent->hasChildren());
}

// An index out of range, negative ones included, gives a null pointer here, whereas atIndex
// throws.
TEST(QVMLNode, GetIndexOutsideTheListIsNull)
{
    QVMLNodePtr parent = QVMLNode::create();
    parent->addChild(QVMLNode::create("a", "1"));
    EXPECT_EQ(parent->getIndex(-1), nullptr);
    EXPECT_EQ(parent->getIndex(1), nullptr);
    EXPECT_NE(parent->getIndex(0), nullptr);
}

// The message names the node that was asked, as the wanted child does not exist and has no source
// of its own.
TEST(QVMLNode, MissingChildrenThrowNamingTheNodeSource)
{
    QVMLNodePtr node = valueNode("x");
    EXPECT_EQ(qvmlError([&] { node->at("size"); }),
              "QVML error in '/ui/main.qvui:12': child node with tag 'size' not found");
    EXPECT_EQ(qvmlError([&] { node->atIndex(3); }),
              "QVML error in '/ui/main.qvui:12': child node with index '3' not found");
    QVMLNodePtr madeInCode = QVMLNode::create();
    EXPECT_EQ(qvmlError([&] { madeInCode->at("size"); }), "QVML error: child node with tag 'size' not found");
}

// The place in the list is kept: the second "a" lands between "first" and "last" instead of at the
// end, so replacing a key does not reorder the emitted text.
TEST(QVMLNode, UniqueChildReplacesTheOneWithItsTagInPlace)
{
    QVMLNodePtr parent = QVMLNode::create();
    parent->addChild(QVMLNode::create("first", "f"));
    parent->addChild(QVMLNode::create("a", "0"));
    parent->addChild(QVMLNode::create("last", "l"));
    parent->addChild(QVMLNode::create("a", "1"));
    EXPECT_EQ(childList(parent), "first=f a=1 last=l");
}

TEST(QVMLNode, UntaggedChildrenAlwaysAppend)
{
    QVMLNodePtr parent = QVMLNode::create();
    parent->writeChild("x");
    parent->writeChild("x");
    // Even the unique flag does not make an untagged child replace another; an empty tag matches
    // nothing, so equal list items can stand side by side.
    QVMLNodePtr uniqueItem = QVMLNode::create("", true);
    uniqueItem->setValue("x");
    parent->addChild(uniqueItem);
    EXPECT_EQ(childList(parent), "=x =x =x");
}

// With neither child unique there is no replacing, which is how several plain nodes of one tag can
// be siblings.
TEST(QVMLNode, NonUniqueChildrenOfOneTagAccumulate)
{
    QVMLNodePtr parent = QVMLNode::create();
    parent->addChild(QVMLNode::create("a", false));
    parent->addChild(QVMLNode::create("a", false));
    EXPECT_EQ(parent->size(), 2);
}

TEST(QVMLNode, NonUniqueChildOverAUniqueOneReplacesItAndBecomesUnique)
{
    QVMLNodePtr parent = QVMLNode::create();
    parent->addChild(QVMLNode::create("a", "0"));
    QVMLNodePtr later = QVMLNode::create("a", false);
    later->setValue("1");
    parent->addChild(later);
    ASSERT_EQ(parent->size(), 1);
    EXPECT_EQ(parent->getIndex(0), later);
    // addChild changes the node handed to it here: the unique flag passes from the replaced child
    // to the new one, so a later child of this tag replaces it in turn.
    EXPECT_TRUE(later->isUnique());
}

// The new node takes the place of the first "a", and the second is removed although it is null and
// lookups would not see it. Otherwise a stale child of the same tag would remain in the list.
TEST(QVMLNode, UniqueChildRemovesEveryOtherChildOfItsTag)
{
    QVMLNodePtr parent = QVMLNode::create();
    parent->addChild(QVMLNode::create("a", false));
    parent->addChild(QVMLNode::create("b", "keep"));
    QVMLNodePtr second = QVMLNode::create("a", false);
    second->setNull();
    parent->addChild(second);
    parent->addChild(QVMLNode::create("a", "new"));
    EXPECT_EQ(childList(parent), "a=new b=keep");
}

// Because both nodes have children when the second is added, they are combined instead of one
// dropping the other. The old children come first, "width" is replaced in its place and "height"
// is appended. The new object stays in the list with its own source, but with the old value "x".
TEST(QVMLNode, UniqueChildOverOneWithChildrenMergesThemAndKeepsTheOldValue)
{
    QVMLNodePtr parent = QVMLNode::create();
    QVMLNodePtr old = QVMLNode::create("s", "x");
    old->setSource("old:1");
    old->addChild(QVMLNode::create("color", "red"));
    old->addChild(QVMLNode::create("width", "1"));
    parent->addChild(old);

    QVMLNodePtr newer = QVMLNode::create("s", "y");
    newer->setSource("new:9");
    newer->addChild(QVMLNode::create("width", "2"));
    newer->addChild(QVMLNode::create("height", "3"));
    parent->addChild(newer);

    ASSERT_EQ(parent->size(), 1);
    EXPECT_EQ(parent->getIndex(0), newer);
    EXPECT_EQ(newer->value(), "x");
    EXPECT_EQ(newer->source(), "new:9");
    EXPECT_EQ(childList(newer), "color=red width=2 height=3");
    EXPECT_EQ(childList(old), "color=red width=1") << "the replaced node itself is left as it was";
}

// Children are matched by identity, not by tag or content. A node that merely looks the same gives
// false and leaves the list alone.
TEST(QVMLNode, RemoveAndReplaceMatchTheSameObjectOnly)
{
    QVMLNodePtr parent = QVMLNode::create();
    QVMLNodePtr a = QVMLNode::create("a", false);
    QVMLNodePtr lookalike = QVMLNode::create("a", false);
    parent->addChild(a);
    EXPECT_FALSE(parent->removeChild(lookalike));
    EXPECT_FALSE(parent->replaceChild(lookalike, QVMLNode::create("b", false)));

    QVMLNodePtr b = QVMLNode::create("b", false);
    EXPECT_TRUE(parent->replaceChild(a, b));
    EXPECT_EQ(parent->getIndex(0), b);
    EXPECT_TRUE(parent->removeChild(b));
    EXPECT_EQ(parent->size(), 0);
}

TEST(QVMLNode, CloneIsDeepAndKeepsEveryField)
{
    QVMLNodePtr node = QVMLNode::create("n", "v");
    node->setSource("f:1");
    node->setNull();
    QVMLNodePtr child = QVMLNode::create("c", "1");
    node->addChild(child);

    QVMLNodePtr copy = node->clone();
    EXPECT_EQ(copy->tag(), "n");
    EXPECT_EQ(copy->value(), "v");
    EXPECT_EQ(copy->source(), "f:1");
    EXPECT_TRUE(copy->isUnique());
    EXPECT_TRUE(copy->isNull());
    ASSERT_EQ(copy->size(), 1);
    EXPECT_NE(copy->getIndex(0), child);
    // Changing the original child afterwards proves that the copy holds a child of its own.
    child->setValue("changed");
    EXPECT_EQ(copy->getIndex(0)->value(), "1");
}

// Nothing of the target remains: tag, value, source, flag and children all come from the other
// node. The children are copied as well, so the two trees share no child.
TEST(QVMLNode, CopyReplacesFieldsAndChildren)
{
    QVMLNodePtr target = QVMLNode::create("t", "old");
    target->addChild(QVMLNode::create("gone", "1"));
    QVMLNodePtr other = QVMLNode::create("o", false);
    other->setValue("new");
    other->setSource("o:2");
    other->addChild(QVMLNode::create("kept", "2"));

    target->copy(other);
    EXPECT_EQ(target->tag(), "o");
    EXPECT_EQ(target->value(), "new");
    EXPECT_EQ(target->source(), "o:2");
    EXPECT_FALSE(target->isUnique());
    EXPECT_EQ(childList(target), "kept=2");
    EXPECT_NE(target->getIndex(0), other->getIndex(0));
}

TEST(QVMLNode, CopyOntoItselfKeepsTheChildren)
{
    QVMLNodePtr node = QVMLNode::create("n", false);
    node->addChild(QVMLNode::create("a", "1"));
    // Clearing the children before reading those of the source would empty the node here, as both
    // are the same object.
    node->copy(node);
    EXPECT_EQ(childList(node), "a=1");
}

// Unlike copy, merging leaves the target's value, unique flag and null flag as they were. The
// other node's children are added by the usual rule, so "a" is replaced in place and "b" is
// appended.
TEST(QVMLNode, MergeTakesTagAndSourceButKeepsValueAndFlags)
{
    QVMLNodePtr target = QVMLNode::create("t", "mine");
    target->addChild(QVMLNode::create("a", "1"));
    QVMLNodePtr other = QVMLNode::create("o", false);
    other->setValue("theirs");
    other->setSource("o:5");
    other->setNull();
    other->addChild(QVMLNode::create("a", "2"));
    other->addChild(QVMLNode::create("b", "3"));

    target->merge(other);
    EXPECT_EQ(target->tag(), "o");
    EXPECT_EQ(target->source(), "o:5");
    EXPECT_EQ(target->value(), "mine");
    EXPECT_TRUE(target->isUnique());
    EXPECT_FALSE(target->isNull());
    EXPECT_EQ(childList(target), "a=2 b=3");
}

// value is the raw text as it stands in the node, text what it resolves to when read as a string.
struct TextCase {
    const char* value;
    const char* text;
};

class QVMLNodeText : public testing::TestWithParam<TextCase>
{
};

TEST_P(QVMLNodeText, ResolvesQuotesAndEscapes)
{
    EXPECT_EQ(valueNode(GetParam().value)->valueAs<std::string>(), GetParam().text);
}

// Escapes are resolved only if the text both starts and ends with a quote: an unquoted backslash
// and 't' stay two characters, and text after the closing quote leaves everything as it is. A
// single quote counts as both start and end and gives an empty text. Two backslashes before 'n'
// give a line feed, since the pair becomes one backslash that then joins the 'n'.
INSTANTIATE_TEST_SUITE_P(Values, QVMLNodeText,
                         testing::Values(TextCase{"\"a\\tb\"", "a\tb"}, TextCase{"a\\tb", "a\\tb"}, TextCase{"\"", ""},
                                         TextCase{"\"\"", ""}, TextCase{"\"\\\\n\"", "\n"},
                                         TextCase{"\"say \\\"hi\\\"\"", "say \"hi\""}, TextCase{"\"it\\'s\"", "it's"},
                                         TextCase{"\"back\\\\slash\"", "back\\slash"}, TextCase{"\"a\"b", "\"a\"b"},
                                         TextCase{"\"  padded  \"", "  padded  "}, TextCase{"", ""}),
                         numberedCaseNamesBy([](const TextCase& c) { return c.value; }));

// Quoted text is resolved in one pass; it must give what replacing each escape in turn over the
// whole text gives, for every mix of backslashes and the characters they escape.
TEST(QVMLNode, ResolvesEscapesAsReplacingEachInTurnDoes)
{
    const auto replaceAll = [](std::string text, const std::string& from, const std::string& to) {
        // The search goes on after the inserted text, so a replacement is not matched again: four
        // backslashes become two, not one.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    const std::string alphabet = "\\\"tn'a";
    std::vector<std::string> texts = {""};
    // Builds all texts up to six characters, length by length: each pass extends the texts of the
    // pass before by each of the six characters. With the empty text that makes 55987 of them.
    for (std::size_t begin = 0, length = 1; length <= 6; ++length) {
        // The end is fixed before the inner loops, because they append to the same vector they
        // read from.
        const std::size_t end = texts.size();
        for (std::size_t i = begin; i < end; ++i)
            for (const char c : alphabet)
                texts.push_back(texts[i] + c);
        begin = end;
    }
    for (const std::string& text : texts) {
        // Doubled backslashes must go first, since a backslash left by this step may form an
        // escape with the character after it in the steps below.
        std::string expected = replaceAll(text, "\\\\", "\\");
        for (const auto& [from, to] : {std::pair{"\\\"", "\""}, {"\\t", "\t"}, {"\\n", "\n"}, {"\\'", "'"}})
            expected = replaceAll(expected, from, to);
        // Stops at the first mismatch, as going on could print thousands of failures with the same
        // cause.
        ASSERT_EQ(valueNode('"' + text + '"')->valueAs<std::string>(), expected) << text;
    }
}

TEST(QVMLNode, ConvertsValuesToTypes)
{
    EXPECT_TRUE(valueNode("true")->valueAs<bool>());
    EXPECT_FALSE(valueNode("false")->valueAs<bool>());
    EXPECT_EQ(valueNode("-12")->valueAs<int>(), -12);
    // An empty text converts to zero for int and float instead of throwing.
    EXPECT_EQ(valueNode("")->valueAs<int>(), 0);
    EXPECT_FLOAT_EQ(valueNode("1.5")->valueAs<float>(), 1.5f);
    EXPECT_EQ(valueNode("")->valueAs<float>(), 0.0f);
    EXPECT_EQ(valueNode("#ff000080")->valueAs<Color>().rgba(), 0xff000080u);
    EXPECT_EQ(valueNode("orange")->valueAs<Color>().rgba(), Color::orange.rgba());
    // The text gives position and size, while the constructor takes the two corners, both inside
    // the rectangle: 10 + 100 - 1 = 109 and 20 + 50 - 1 = 69.
    EXPECT_EQ(valueNode("10 20 100 50")->valueAs<Rect>(), Rect(Point(10, 20), Point(109, 69)));
    EXPECT_EQ(valueNode("10 20")->valueAs<Size>(), Size(10, 20));
    EXPECT_EQ(valueNode("-3 4")->valueAs<Point>(), Point(-3, 4));
    EXPECT_EQ(valueNode("0.5 -2.25")->valueAs<PointF>(), PointF(0.5f, -2.25f));
}

// The target type has to be fixed when compiling, so each case carries a pointer to an instance of
// convertTo; type is the name expected in the message.
struct BadValueCase {
    const char* value;
    std::string (*convert)(const QVMLNodePtr&);
    const char* type;
};

template <typename T> std::string convertTo(const QVMLNodePtr& node)
{
    node->valueAs<T>();
    // Nobody looks at this text: a conversion that succeeds is reported by qvmlError as nothing
    // thrown.
    return "(converted)";
}

class QVMLNodeBadValue : public testing::TestWithParam<BadValueCase>
{
};

TEST_P(QVMLNodeBadValue, ThrowsNamingValueTypeAndSource)
{
    const BadValueCase& c = GetParam();
    QVMLNodePtr node = valueNode(c.value);
    EXPECT_EQ(qvmlError([&] { c.convert(node); }),
              std::string("QVML error in '/ui/main.qvui:12': failed to cast node value '") + c.value + "' to type '" +
                  c.type + "'");
}

// The whole text has to fit the type: leading or trailing blanks, a missing digit or number, and
// booleans written otherwise than "true" are refused instead of being read in part. Rect, Size and
// Point appear in messages under the names of their templates, such as "TRect<int>".
INSTANTIATE_TEST_SUITE_P(
    Values, QVMLNodeBadValue,
    testing::Values(BadValueCase{"True", convertTo<bool>, "bool"}, BadValueCase{"1", convertTo<bool>, "bool"},
                    BadValueCase{"1.5", convertTo<int>, "int"}, BadValueCase{" 3", convertTo<int>, "int"},
                    BadValueCase{"1.", convertTo<float>, "float"}, BadValueCase{"#00ff0", convertTo<Color>, "Color"},
                    BadValueCase{"10 20 30", convertTo<Rect>, "TRect<int>"},
                    BadValueCase{"10", convertTo<Size>, "TSize<int>"},
                    BadValueCase{"10 20 ", convertTo<Size>, "TSize<int>"},
                    BadValueCase{"1 x", convertTo<Point>, "TPoint<int>"},
                    BadValueCase{"1.5", convertTo<PointF>, "TPoint<float>"}),
    caseNamesBy([](const BadValueCase& c) { return std::string(c.type) + " " + c.value; }));

TEST(QVMLNode, ChildValueWithoutFallbackThrowsForAMissingChild)
{
    QVMLNodePtr node = valueNode("");
    node->addChild(QVMLNode::create("name", "main"));
    EXPECT_EQ(node->childValueAs<std::string>("name"), "main");
    // The source quoted is that of the parent, on which the lookup failed.
    EXPECT_EQ(qvmlError([&] { node->childValueAs<std::string>("title"); }),
              "QVML error in '/ui/main.qvui:12': child node with tag 'title' not found");
}

TEST(QVMLNode, ChildValueWithFallbackCoversMissingAndNullChildrenOnly)
{
    QVMLNodePtr node = QVMLNode::create();
    node->addChild(nullNode("hidden"));
    QVMLNodePtr bad = QVMLNode::create("count", "many");
    // A source of its own shows which node the message names: for a value that does not convert it
    // is the child, not the parent.
    bad->setSource("/m.qvmod:4");
    node->addChild(bad);
    node->addChild(QVMLNode::create("on", "true"));

    EXPECT_EQ(node->childValueAs<int>("missing", 7), 7);
    EXPECT_EQ(node->childValueAs<std::string>("hidden", "fb"), "fb");
    EXPECT_TRUE(node->childValueAs<bool>("on", false));
    // A fallback does not hide a bad value. The child exists and is not null, so the failed
    // conversion still throws.
    EXPECT_EQ(qvmlError([&] { node->childValueAs<int>("count", 1); }),
              "QVML error in '/m.qvmod:4': failed to cast node value 'many' to type 'int'");
}

// Writing with a tag makes a unique child, so writing it again replaces the earlier value in place
// and keeps the order of the first writes.
TEST(QVMLNode, WriteChildReplacesTheKeyAndWritesBooleansAsWords)
{
    QVMLNodePtr node = QVMLNode::create();
    node->writeChild("name", std::string("first"));
    node->writeChild("flag", true);
    node->writeChild("name", std::string("second"));
    node->writeChild("flag", false);
    EXPECT_EQ(childList(node), "name=second flag=false");
    EXPECT_TRUE(node->getIndex(0)->isUnique());
}

TEST(QVMLNode, WriteChildWithoutTagAppendsAListItem)
{
    QVMLNodePtr node = QVMLNode::create();
    node->writeChild(std::string("a"));
    node->writeChild(std::string("a"));
    EXPECT_EQ(childList(node), "=a =a");
    // List items are written as not unique, so they emit as items and do not replace each other.
    EXPECT_FALSE(node->getIndex(0)->isUnique());
}

TEST(QVMLNode, EmitsItselfAtDepthZeroWithoutFinalLineBreak)
{
    QVMLNodePtr node = QVMLNode::create("Window", false);
    node->addChild(QVMLNode::create("id", "main"));
    // The final line break is added only when a whole document is emitted, so the text of a single
    // node can be embedded as it is.
    EXPECT_EQ(node->emit(), "Window\n  id: main");
}

} // namespace

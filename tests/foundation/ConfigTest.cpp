/*
 * Tests a single configuration document: values, lists and nodes stored under keys, and its life
 * on disk through load, save and unload. Saving goes to the name last passed to load, and a load
 * that finds no file still sets that name, so several tests use one to choose their target. After
 * an unparsable file the next save first keeps the old text as a .bak copy, until a save or a good
 * load settles the matter. Once a loaded document is unloaded, operations on its values throw.
 */
#include "foundation/Config.h"

#include "foundation/ConfigFixture.h"
#include "support/CaseNames.h"
#include "support/ThrownBy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using testing::ElementsAre;
using testing::IsEmpty;

class ConfigTest : public ConfigFixture
{
protected:
    // Starts with no file name and nothing loaded, a state that the tests of save and unload rely
    // on.
    ConfigPtr config{new Config};
};

TEST_F(ConfigTest, ValueIsReadBackAndEmptyValueRemovesTheKey)
{
    config->setValue("k", "v");
    EXPECT_TRUE(config->exists("k"));
    EXPECT_EQ(config->getValue("k"), "v");

    // An empty value is the same as no value: the key and its node are gone, and reading gives an
    // empty string.
    config->setValue("k", "");
    EXPECT_FALSE(config->exists("k"));
    EXPECT_EQ(config->getValue("k"), "");
    EXPECT_EQ(config->getNode("k"), nullptr);
}

TEST_F(ConfigTest, SecondValueReplacesTheFirstInOneNode)
{
    config->setValue("a", "1");
    config->setValue("k", "first");
    config->setValue("k", "second");
    // The file does not exist, so this fails, but it gives the document a name to save under and
    // leaves its content alone.
    ASSERT_FALSE(config->load("/one.qvml"));
    ASSERT_TRUE(config->save());
    // One line for the key, still in its place after the first, shows that the second value did
    // not add a node.
    EXPECT_EQ(dir.read("one.qvml"), "a: 1\nk: second\n");
}

TEST_F(ConfigTest, ListIsReadBackInOrderAndEmptyListRemovesTheKey)
{
    // The repeated item checks that a list is not treated as a set.
    config->setList("k", {"a", "b", "a"});
    EXPECT_THAT(config->getList("k"), ElementsAre("a", "b", "a"));

    // A second list replaces the first and is not appended to it.
    config->setList("k", {"c"});
    EXPECT_THAT(config->getList("k"), ElementsAre("c"));

    config->setList("k", {});
    EXPECT_FALSE(config->exists("k"));
    EXPECT_THAT(config->getList("k"), IsEmpty());
}

TEST_F(ConfigTest, QuotedValuesAndListItemsAreReadWithoutQuotes)
{
    dir.write("quoted.qvml", "name: \"a \\\"b\\\" c\"\nlist:\n  - \"x y\"\n  - z\n");
    ASSERT_TRUE(config->load("/quoted.qvml"));
    EXPECT_EQ(config->getValue("name"), "a \"b\" c");
    EXPECT_THAT(config->getList("list"), ElementsAre("x y", "z"));
}

TEST_F(ConfigTest, StoredTextInQuotesIsReadWithoutThem)
{
    // Quotes are stripped on reading even when the text never passed through a file, so a value
    // wrapped in them does not come back exactly as stored.
    config->setValue("k", "\"v\"");
    EXPECT_EQ(config->getValue("k"), "v");
}

TEST_F(ConfigTest, NullListItemsAreSkipped)
{
    // The tilde stands for null and yields no item at all, not an empty string.
    dir.write("nulls.qvml", "list:\n  - a\n  - ~\n  - b\n");
    ASSERT_TRUE(config->load("/nulls.qvml"));
    EXPECT_THAT(config->getList("list"), ElementsAre("a", "b"));
}

struct RoundTripCase {
    std::string name;
    std::string value;
};

std::ostream& operator<<(std::ostream& out, const RoundTripCase& c)
{
    // The test framework prints parameters through this operator. Printing only the name keeps
    // blanks and line breaks in the values out of its output.
    return out << c.name;
}

// Adds the parameter to the fixture; the body is empty because everything else is inherited.
class ConfigRoundTrip : public ConfigTest, public testing::WithParamInterface<RoundTripCase>
{
};

// Whatever text a script stores comes back the same after a save and a load.
TEST_P(ConfigRoundTrip, ValueAndListItemSurviveSaveAndLoad)
{
    const std::string& value = GetParam().value;
    config->setValue("value", value);
    // The plain second item would show it if the text before it spilled over into the rest of the
    // list.
    config->setList("list", {value, "plain"});
    ASSERT_FALSE(config->load("/round.qvml"));
    ASSERT_TRUE(config->save());

    // A fresh object makes sure the values come from the file and not from memory.
    ConfigPtr loaded(new Config);
    ASSERT_TRUE(loaded->load("/round.qvml"));
    EXPECT_EQ(loaded->getValue("value"), value);
    EXPECT_THAT(loaded->getList("list"), ElementsAre(value, "plain"));
}

// Apart from the first, these texts would be lost or read as something else if written bare: a
// tilde is null, outer blanks could be trimmed, and a colon, a dash or brackets could pass for
// structure. In the last one the backslash and n are two characters and must not return as a line
// break.
INSTANTIATE_TEST_SUITE_P(Texts, ConfigRoundTrip,
                         testing::Values(RoundTripCase{"Plain", "hello world"}, RoundTripCase{"Colon", "a: b"},
                                         RoundTripCase{"Blanks", "  padded  "},
                                         RoundTripCase{"LineBreak", "two\nlines"}, RoundTripCase{"Null", "~"},
                                         RoundTripCase{"Dash", "- item"}, RoundTripCase{"InlineList", "[1, 2]"},
                                         RoundTripCase{"Backslash", "C:\\dir\\n"}),
                         CaseByName());

TEST_F(ConfigTest, MergeNodeStoresACopyUnderTheKey)
{
    QVMLNodePtr node = QVMLNode::create("other");
    node->writeChild("x", std::string("1"));
    config->mergeNode("k", node);

    // Storing under another key must not rename the caller's node; only the stored copy takes the
    // key as its tag.
    EXPECT_EQ(node->tag(), "other");
    node->setTag("changed");
    // Changed after the merge, so finding 1 in the stored node shows that its children were copied
    // too.
    node->writeChild("x", std::string("2"));

    QVMLNodePtr stored = config->getNode("k");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->tag(), "k");
    EXPECT_TRUE(stored->isUnique());
    EXPECT_EQ(stored->childValueAs<std::string>("x"), "1");
}

TEST_F(ConfigTest, SetNodeReplacesWhatMergeNodeWouldKeep)
{
    QVMLNodePtr first = QVMLNode::create("n");
    first->writeChild("a", std::string("1"));
    QVMLNodePtr second = QVMLNode::create("n");
    second->writeChild("b", std::string("2"));

    config->setNode("merged", first);
    config->mergeNode("merged", second);
    config->setNode("replaced", first);
    config->setNode("replaced", second);

    // The fallback "none" tells a missing child from one with an empty value. Merging keeps a and
    // adds b, while setting a second time leaves only b.
    EXPECT_EQ(config->getNode("merged")->childValueAs<std::string>("a", "none"), "1");
    EXPECT_EQ(config->getNode("merged")->childValueAs<std::string>("b", "none"), "2");
    EXPECT_EQ(config->getNode("replaced")->childValueAs<std::string>("a", "none"), "none");
    EXPECT_EQ(config->getNode("replaced")->childValueAs<std::string>("b", "none"), "2");
}

TEST_F(ConfigTest, KeysAreComparedExactly)
{
    config->setValue("Key", "1");
    EXPECT_FALSE(config->exists("key"));
    EXPECT_FALSE(config->exists("Key "));
    // Differs from the stored key only in case, so it must remove nothing.
    config->remove("key");
    EXPECT_EQ(config->getValue("Key"), "1");
}

TEST_F(ConfigTest, ClearRemovesEveryKey)
{
    config->setValue("a", "1");
    config->setList("b", {"2"});
    config->clear();
    EXPECT_FALSE(config->exists("a"));
    EXPECT_FALSE(config->exists("b"));
}

TEST_F(ConfigTest, SaveWithoutAFileNameFails)
{
    config->setValue("a", "1");
    EXPECT_FALSE(config->save());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(ConfigTest, MissingFileGivesFalseQuietlyAndKeepsTheDocument)
{
    config->setValue("a", "1");
    EXPECT_FALSE(config->load("/missing.qvml"));
    EXPECT_EQ(config->getFileName(), "/missing.qvml");
    EXPECT_EQ(config->getValue("a"), "1");
    // A missing file is no error worth logging; the false result is the only sign of it.
    EXPECT_THAT(lines(), IsEmpty());
}

TEST_F(ConfigTest, LoadReplacesTheDocument)
{
    dir.write("good.qvml", "b: 2\n");
    config->setValue("a", "1");
    ASSERT_TRUE(config->load("/good.qvml"));
    // The key set earlier is gone, so a good load replaces the content and does not merge into it.
    EXPECT_FALSE(config->exists("a"));
    EXPECT_EQ(config->getValue("b"), "2");
}

TEST_F(ConfigTest, UnparsableFileIsReportedAndKeepsTheDocument)
{
    dir.write("bad.qvml", Unparsable);
    config->setValue("a", "1");
    EXPECT_FALSE(config->load("/bad.qvml"));
    EXPECT_THAT(lines(), ElementsAre(UnparsableError));
    EXPECT_EQ(config->getFileName(), "/bad.qvml");
    EXPECT_EQ(config->getValue("a"), "1");
}

TEST_F(ConfigTest, UnparsableFileIsKeptAsBakBeforeTheFirstSave)
{
    dir.write("bad.qvml", Unparsable);
    config->load("/bad.qvml");
    config->setValue("a", "1");
    // Throws away the parse error, so the check after the save sees only what the save logged.
    lines();

    ASSERT_TRUE(config->save());
    EXPECT_EQ(dir.read("bad.qvml.bak"), Unparsable);
    EXPECT_EQ(dir.read("bad.qvml"), "a: 1\n");
    EXPECT_THAT(lines(), ElementsAre(keptAsBakWarning("/bad.qvml")));

    // the file on disk is ours now: a later save leaves the copy alone
    config->setValue("a", "2");
    ASSERT_TRUE(config->save());
    EXPECT_EQ(dir.read("bad.qvml.bak"), Unparsable);
    EXPECT_THAT(lines(), IsEmpty());
}

TEST_F(ConfigTest, UnparsableFileIsNotOverwrittenWhenItCannotBeKept)
{
    dir.write("bad.qvml", Unparsable);
    // A directory under the backup's name makes it impossible to keep the old file there.
    std::filesystem::create_directory(dir / "bad.qvml.bak");
    config->load("/bad.qvml");
    lines();

    // Without a backup the save gives up, since going on would destroy the only copy of the old
    // text.
    EXPECT_FALSE(config->save());
    EXPECT_EQ(dir.read("bad.qvml"), Unparsable);
    const std::vector<std::string> logged = lines();
    ASSERT_FALSE(logged.empty());
    // Only the last line is compared, because other lines may come before it.
    EXPECT_EQ(logged.back(), "ERROR: Unable to keep configuration file '/bad.qvml' as '/bad.qvml.bak', it is not "
                             "overwritten");
}

TEST_F(ConfigTest, SuccessfulLoadForgetsAnEarlierUnparsableFile)
{
    dir.write("bad.qvml", Unparsable);
    config->load("/bad.qvml");
    // Repairs the file on disk, so the load that follows succeeds and no backup is due at the
    // save.
    dir.write("bad.qvml", "a: 1\n");
    ASSERT_TRUE(config->load("/bad.qvml"));
    ASSERT_TRUE(config->save());
    EXPECT_FALSE(dir.exists("bad.qvml.bak"));
}

TEST_F(ConfigTest, UnloadDropsTheDocumentOnlyWhenLoaded)
{
    EXPECT_FALSE(config->unload());
    // An unload that was refused leaves the document usable: reading still gives an empty string
    // and does not throw.
    EXPECT_EQ(config->getValue("a"), "");

    dir.write("good.qvml", "a: 1\n");
    ASSERT_TRUE(config->load("/good.qvml"));
    EXPECT_TRUE(config->unload());
    EXPECT_EQ(config->getFileName(), "");
    EXPECT_FALSE(config->unload());
    // The file name went with the unload, so there is no place to save to.
    EXPECT_FALSE(config->save());
}

TEST_F(ConfigTest, UnloadedConfigurationRefusesValueOperations)
{
    dir.write("good.qvml", "a: 1\n");
    ASSERT_TRUE(config->load("/good.qvml"));
    config->unload();
    // Reading, storing and merging are each tried, as all three have to refuse with the same
    // message.
    EXPECT_EQ(thrownBy([&] { config->getValue("a"); }), "the configuration was unloaded");
    EXPECT_EQ(thrownBy([&] { config->setList("a", {"1"}); }), "the configuration was unloaded");
    EXPECT_EQ(thrownBy([&] { config->mergeNode("a", QVMLNode::create("n")); }), "the configuration was unloaded");
}

} // namespace

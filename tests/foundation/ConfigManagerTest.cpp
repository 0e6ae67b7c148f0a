/*
 * Exercises a manager that holds one settings document and, apart from it, other configurations
 * found by file name. Tests put files in a scratch directory, call the manager, and check the
 * returned pointer, the files on disk and the captured log lines. The manager has to be
 * initialised first, which the fixture does, and from then on a settings document exists even
 * before a file is loaded. Shutting down writes the settings back but not the others.
 */
#include "foundation/ConfigManager.h"

#include "foundation/ConfigFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using testing::ElementsAre;
using testing::IsEmpty;

const std::string NoFileError = "ERROR: Must provide a configuration file to load.";

class ConfigManagerTest : public ConfigFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, so the scratch directory is ready and the log is emptied
        // before the manager starts.
        ConfigFixture::SetUp();
        configs.init();
    }

    ConfigManager configs;
};

TEST_F(ConfigManagerTest, EmptyFileNameIsRefused)
{
    EXPECT_EQ(configs.loadSettings(""), nullptr);
    EXPECT_EQ(configs.load(""), nullptr);
    // One error line is expected from each of the two calls.
    EXPECT_THAT(lines(), ElementsAre(NoFileError, NoFileError));
}

TEST_F(ConfigManagerTest, SettingsLoadFromTheirFile)
{
    dir.write("settings.qvml", "volume: 7\n");
    ConfigPtr settings = configs.loadSettings("/settings.qvml");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings, configs.getSettings());
    EXPECT_EQ(settings->getValue("volume"), "7");
}

TEST_F(ConfigManagerTest, MissingSettingsGiveNullButKeepTheName)
{
    // Set before the load so that a failed load which cleared the document would be noticed.
    configs.getSettings()->setValue("volume", "3");
    EXPECT_EQ(configs.loadSettings("/settings.qvml"), nullptr);
    EXPECT_EQ(configs.getSettings()->getFileName(), "/settings.qvml");
    EXPECT_EQ(configs.getSettings()->getValue("volume"), "3");
    EXPECT_THAT(lines(), IsEmpty());
}

TEST_F(ConfigManagerTest, SameNameGivesTheSameObjectWithoutReadingAgain)
{
    dir.write("other.qvml", "a: 1\n");
    ConfigPtr first = configs.load("/other.qvml");
    ASSERT_TRUE(first);
    // Changes the file behind the manager's back. Still getting 1 below shows that the second load
    // did not read the disk.
    dir.write("other.qvml", "a: 2\n");

    ConfigPtr second = configs.load("/other.qvml");
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->getValue("a"), "1");
    EXPECT_EQ(configs.get("/other.qvml"), first);
}

TEST_F(ConfigManagerTest, LoadOfAMissingOrUnparsableFileKeepsNothing)
{
    dir.write("bad.qvml", Unparsable);
    EXPECT_EQ(configs.load("/missing.qvml"), nullptr);
    EXPECT_EQ(configs.load("/bad.qvml"), nullptr);
    EXPECT_EQ(configs.get("/missing.qvml"), nullptr);
    EXPECT_EQ(configs.get("/bad.qvml"), nullptr);
    // Only the unparsable file is logged; a missing one is passed over quietly.
    EXPECT_THAT(lines(), ElementsAre(UnparsableError));
    // Loading alone makes no copy, since nothing is about to overwrite the file.
    EXPECT_FALSE(dir.exists("bad.qvml.bak"));
}

TEST_F(ConfigManagerTest, GetDoesNotSearchTheSettings)
{
    dir.write("settings.qvml", "a: 1\n");
    ASSERT_TRUE(configs.loadSettings("/settings.qvml"));
    EXPECT_EQ(configs.get("/settings.qvml"), nullptr);
}

TEST_F(ConfigManagerTest, CreateOfAMissingFileWritesAnEmptyDocument)
{
    ConfigPtr created = configs.create("/new.qvml");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->getFileName(), "/new.qvml");
    // An empty document is saved as a single line break.
    EXPECT_EQ(dir.read("new.qvml"), "\n");
    EXPECT_EQ(configs.get("/new.qvml"), created);
    EXPECT_EQ(configs.load("/new.qvml"), created);
}

TEST_F(ConfigManagerTest, CreateOfAValidFileLoadsIt)
{
    dir.write("valid.qvml", "a: 1\n");
    ConfigPtr created = configs.create("/valid.qvml");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->getValue("a"), "1");
    // The file is left as it was, so create does not overwrite what it can parse.
    EXPECT_EQ(dir.read("valid.qvml"), "a: 1\n");
    EXPECT_EQ(configs.create("/valid.qvml"), created);
}

TEST_F(ConfigManagerTest, CreateOverAnUnparsableFileKeepsItAsBakFirst)
{
    dir.write("bad.qvml", Unparsable);
    ConfigPtr created = configs.create("/bad.qvml");
    ASSERT_TRUE(created);
    EXPECT_EQ(dir.read("bad.qvml.bak"), Unparsable);
    EXPECT_EQ(dir.read("bad.qvml"), "\n");
    // The parse error is expected twice on this path, followed by the warning that the old text
    // was kept.
    EXPECT_THAT(lines(), ElementsAre(UnparsableError, UnparsableError, keptAsBakWarning("/bad.qvml")));
}

TEST_F(ConfigManagerTest, UnloadForgetsTheConfiguration)
{
    EXPECT_FALSE(configs.unload("/never.qvml"));

    dir.write("other.qvml", "a: 1\n");
    ConfigPtr other = configs.load("/other.qvml");
    ASSERT_TRUE(other);
    EXPECT_TRUE(configs.unload("/other.qvml"));
    EXPECT_EQ(configs.get("/other.qvml"), nullptr);
    // A pointer held outside stays valid after the unload, but the configuration behind it has
    // lost its file name.
    EXPECT_EQ(other->getFileName(), "");
    EXPECT_FALSE(configs.unload("/other.qvml"));
}

TEST_F(ConfigManagerTest, TerminateSavesTheSettingsAndNothingElse)
{
    dir.write("settings.qvml", "volume: 1\n");
    dir.write("other.qvml", "a: 1\n");
    ConfigPtr settings = configs.loadSettings("/settings.qvml");
    ConfigPtr other = configs.load("/other.qvml");
    ASSERT_TRUE(settings && other);
    settings->setValue("volume", "9");
    // Both documents are changed, so the untouched file below shows that unsaved changes to other
    // configurations are dropped.
    other->setValue("a", "2");

    configs.terminate();
    EXPECT_EQ(dir.read("settings.qvml"), "volume: 9\n");
    EXPECT_EQ(dir.read("other.qvml"), "a: 1\n");
    EXPECT_EQ(configs.getSettings(), nullptr);
    EXPECT_EQ(configs.get("/other.qvml"), nullptr);
    EXPECT_EQ(settings->getFileName(), "");
    EXPECT_EQ(other->getFileName(), "");
}

TEST_F(ConfigManagerTest, TerminateKeepsUnparsableSettingsAsBakBeforeSaving)
{
    // The third line is indented by one blank, which makes the whole file unparsable although its
    // first two lines are fine.
    const std::string broken = "volume: 5\nlanguage: en\n window: 800\n";
    dir.write("settings.qvml", broken);
    EXPECT_EQ(configs.loadSettings("/settings.qvml"), nullptr);
    configs.getSettings()->setValue("volume", "6");

    configs.terminate();
    EXPECT_EQ(dir.read("settings.qvml.bak"), broken);
    // The language line is not carried over: the failed load took nothing from the file, so only
    // the value set afterwards is saved.
    EXPECT_EQ(dir.read("settings.qvml"), "volume: 6\n");
    const std::vector<std::string> logged = lines();
    // Guards back(), which must not be called on an empty vector.
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), keptAsBakWarning("/settings.qvml"));
}

TEST_F(ConfigManagerTest, TerminateWithoutASettingsFileWritesNothing)
{
    // The settings were never given a file name, so there is nowhere to save this value.
    configs.getSettings()->setValue("volume", "6");
    configs.terminate();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace

#include "foundation/qvml/QVMLDocument.h"

#include "foundation/ResourceManager.h"
#include "foundation/qvml/QVMLException.h"
#include "support/ScratchResources.h"

#include <gtest/gtest.h>

namespace
{

// The scratch directory is the search path.
class QVMLDocumentFiles : public ScratchResources
{
protected:
    QVMLDocumentFiles() : ScratchResources(Searched) {}
};

} // namespace

TEST_F(QVMLDocumentFiles, ParsesAFileUnderItsResolvedPath)
{
    dir.write("ui/main.qvui", "Window\n  size: 10 20\n");
    QVMLDocumentPtr doc = QVMLDocument::parse("ui/main.qvui");
    EXPECT_EQ(doc->source(), "/ui/main.qvui");
    EXPECT_EQ(doc->tag(), "");
    ASSERT_EQ(doc->size(), 1);
    EXPECT_EQ(doc->getIndex(0)->at("size")->source(), "/ui/main.qvui:2");
}

TEST_F(QVMLDocumentFiles, SyntaxErrorsNameTheFileAndLine)
{
    dir.write("ui/main.qvui", "Window\n  id: a\n\tsize: 1\n");
    try {
        QVMLDocument::parse("/ui/main.qvui");
        FAIL() << "nothing thrown";
    } catch (const QVMLException& e) {
        EXPECT_STREQ(e.what(), "QVML error in '/ui/main.qvui' at line 3: indentation with tabs are not allowed");
    }
}

TEST_F(QVMLDocumentFiles, LookupErrorsNameTheNodeLine)
{
    dir.write("ui/main.qvui", "\n\nWindow\n  id: a\n");
    QVMLDocumentPtr doc = QVMLDocument::parse("/ui/main.qvui");
    try {
        doc->at("Window")->at("size");
        FAIL() << "nothing thrown";
    } catch (const QVMLException& e) {
        EXPECT_STREQ(e.what(), "QVML error in '/ui/main.qvui:3': child node with tag 'size' not found");
    }
}

TEST_F(QVMLDocumentFiles, MissingFileThrowsTheResourceError)
{
    try {
        QVMLDocument::parse("/missing.qvml");
        FAIL() << "nothing thrown";
    } catch (const QVMLException&) {
        FAIL() << "the resource manager's error must come through unchanged";
    } catch (const stdext::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("unable to open file '/missing.qvml': ", 0), 0u) << e.what();
    }
}

TEST_F(QVMLDocumentFiles, EmptyFileGivesAnEmptyDocument)
{
    dir.write("empty.qvml", "");
    QVMLDocumentPtr doc = QVMLDocument::parse("/empty.qvml");
    EXPECT_EQ(doc->size(), 0);
    EXPECT_EQ(doc->source(), "/empty.qvml");
}

TEST_F(QVMLDocumentFiles, SaveWritesTheTextAndTakesTheName)
{
    ASSERT_TRUE(g_resources.setWriteDir(dir.path()));
    QVMLDocumentPtr doc = QVMLDocument::create();
    doc->writeChild("name", std::string("hero"));
    doc->writeChild("music", true);
    ASSERT_TRUE(doc->save("settings.qvml"));
    EXPECT_EQ(doc->source(), "settings.qvml");
    EXPECT_EQ(dir.read("settings.qvml"), "name: hero\nmusic: true\n");

    QVMLDocumentPtr again = QVMLDocument::parse("/settings.qvml");
    EXPECT_EQ(again->childValueAs<std::string>("name"), "hero");
    EXPECT_TRUE(again->childValueAs<bool>("music", false));
}

TEST_F(QVMLDocumentFiles, SaveWithoutWriteDirFails)
{
    EXPECT_FALSE(QVMLDocument::create()->save("settings.qvml"));
    EXPECT_FALSE(dir.exists("settings.qvml"));
}

TEST(QVMLException, DocumentErrorNamesTheLineOnlyWithASource)
{
    QVMLDocumentPtr doc = QVMLDocument::create();
    EXPECT_STREQ(QVMLException(nullptr, "bad", 4).what(), "QVML error: bad");
    EXPECT_STREQ(QVMLException(doc.get(), "bad", 4).what(), "QVML error: bad");
    doc->setSource("/a.qvml");
    EXPECT_STREQ(QVMLException(doc.get(), "bad", 4).what(), "QVML error in '/a.qvml' at line 4: bad");
    EXPECT_STREQ(QVMLException(doc.get(), "bad", -1).what(), "QVML error in '/a.qvml': bad");
    EXPECT_STREQ(QVMLException(*doc, "bad").what(), "QVML error in '/a.qvml': bad");
}

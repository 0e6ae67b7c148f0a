/*
 * Exercises QVMLDocument from text to node tree and back, along with the wording of its errors.
 * The file tests write into a scratch directory, parse by path and then inspect nodes, sources or
 * exception text. Saving goes through the write directory of the global g_resources, which has to
 * be set before save is called. The last tests need no files: they feed one text from memory and
 * from streams, or build exceptions directly.
 */
#include "foundation/qvml/QVMLDocument.h"

#include "foundation/ResourceManager.h"
#include "foundation/qvml/QVMLException.h"
#include "support/ScratchResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <streambuf>
#include <string>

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
    // The path is given without a leading slash, yet the document's source has one, and a node's
    // source adds its line to that path.
    QVMLDocumentPtr doc = QVMLDocument::parse("ui/main.qvui");
    EXPECT_EQ(doc->source(), "/ui/main.qvui");
    EXPECT_EQ(doc->tag(), "");
    ASSERT_EQ(doc->size(), 1);
    EXPECT_EQ(doc->getIndex(0)->at("size")->source(), "/ui/main.qvui:2");
}

TEST_F(QVMLDocumentFiles, SyntaxErrorsNameTheFileAndLine)
{
    // The tab opens the third line, which is the line the message must name.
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
        // Reached when parse returns normally, so a missing exception cannot pass as success.
        FAIL() << "nothing thrown";
    } catch (const QVMLException&) {
        FAIL() << "the resource manager's error must come through unchanged";
    } catch (const stdext::exception& e) {
        // rfind with start 0 can match at the very beginning alone, which makes this a prefix
        // test; the reason after the colon is left open.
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
    // The scratch directory becomes the write target as well as the search path, so the saved file
    // can be parsed again below.
    ASSERT_TRUE(g_resources.setWriteDir(dir.path()));
    QVMLDocumentPtr doc = QVMLDocument::create();
    doc->writeChild("name", std::string("hero"));
    doc->writeChild("music", true);
    ASSERT_TRUE(doc->save("settings.qvml"));
    // The source is the name as passed to save, without the leading slash that parsing by path
    // adds.
    EXPECT_EQ(doc->source(), "settings.qvml");
    EXPECT_EQ(dir.read("settings.qvml"), "name: hero\nmusic: true\n");

    QVMLDocumentPtr again = QVMLDocument::parse("/settings.qvml");
    EXPECT_EQ(again->childValueAs<std::string>("name"), "hero");
    // The fallback is false, so true can come from nothing but the saved text.
    EXPECT_TRUE(again->childValueAs<bool>("music", false));
}

TEST_F(QVMLDocumentFiles, SaveWithoutWriteDirFails)
{
    // Relies on no write directory being set when the test starts; one left over from another test
    // would let the save succeed.
    EXPECT_FALSE(QVMLDocument::create()->save("settings.qvml"));
    EXPECT_FALSE(dir.exists("settings.qvml"));
}

namespace
{

// A stream that tells nothing of what it holds and gives it a few bytes at a time, as a pipe does.
class TrickleBuffer : public std::streambuf
{
public:
    explicit TrickleBuffer(std::string text) : m_text(std::move(text)) {}

protected:
    // 0 promises nothing about how much is left, and -1 says that the end is reached.
    std::streamsize showmanyc() override { return m_given < m_text.size() ? 0 : -1; }
    // Runs when the current piece is used up and exposes the next one, at most 3 bytes: a text of
    // 8 bytes comes as 3, 3 and 2. It returns the first byte without consuming it. The pieces
    // point straight into m_text, so that string must not change while the stream is read.
    int_type underflow() override
    {
        if (m_given == m_text.size()) return traits_type::eof();
        const std::size_t count = std::min<std::size_t>(3, m_text.size() - m_given);
        char* start = m_text.data() + m_given;
        setg(start, start, start + count);
        m_given += count;
        return traits_type::to_int_type(*start);
    }

private:
    std::string m_text;
    // Counts the bytes handed out in pieces, which may be ahead of what the reader has consumed.
    std::size_t m_given = 0;
};

} // namespace

// The text in memory, a string stream and a stream that does not tell its size give one tree.
TEST(QVMLDocument, TextInMemoryAndStreamsOfAnyKindParseAlike)
{
    const std::string text = "// head\nWindow\n  id: main\n  text: |\n    a\n    b\n  items: [x, \"y\"]\n  - ~\n";
    const QVMLDocumentPtr fromText = QVMLDocument::parseText(text, "/m.qvml");
    std::istringstream string(text);
    TrickleBuffer trickle(text);
    std::istream pipe(&trickle);
    // The cast gives both list entries one pointer type, which the loop needs to deduce the list.
    for (std::istream* in : {static_cast<std::istream*>(&string), &pipe}) {
        const QVMLDocumentPtr parsed = QVMLDocument::parse(*in, "/m.qvml");
        EXPECT_EQ(parsed->emit(), fromText->emit());
        EXPECT_EQ(parsed->at("Window")->at("items")->source(), "/m.qvml:7");
        EXPECT_TRUE(in->eof());
    }
    // Emitting normalises the text: the comment is gone, the inline list becomes one item per line
    // and "y" loses its quotes.
    EXPECT_EQ(fromText->emit(), "Window\n  id: main\n  text: |\n    a\n    b\n  items:\n    - x\n    - y\n  - ~\n");
}

TEST(QVMLException, DocumentErrorNamesTheLineOnlyWithASource)
{
    QVMLDocumentPtr doc = QVMLDocument::create();
    EXPECT_STREQ(QVMLException(nullptr, "bad", 4).what(), "QVML error: bad");
    EXPECT_STREQ(QVMLException(doc.get(), "bad", 4).what(), "QVML error: bad");
    doc->setSource("/a.qvml");
    EXPECT_STREQ(QVMLException(doc.get(), "bad", 4).what(), "QVML error in '/a.qvml' at line 4: bad");
    // A negative line leaves out the "at line" part but keeps the source.
    EXPECT_STREQ(QVMLException(doc.get(), "bad", -1).what(), "QVML error in '/a.qvml': bad");
    EXPECT_STREQ(QVMLException(*doc, "bad").what(), "QVML error in '/a.qvml': bad");
}

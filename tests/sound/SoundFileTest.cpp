/*
 * Checks how sound files are recognised, measured and decoded, with Ogg files generated and
 * damaged in memory and then loaded by name. The outcomes differ in kind: content that is not Ogg
 * or a missing file throws, an Ogg file that cannot be used gives null and a log line, and a good
 * one gives an object to read from. readAll drains such an object and checks every read on the
 * way, so most decoding tests go through it.
 */
#include "sound/SoundFile.h"
#include "support/CaseNames.h"
#include "support/SoundFixture.h"
#include "support/ThrownBy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class SoundFileTest : public SoundFixture
{
protected:
    std::string add(const std::string& name, const std::string& bytes) { return addFile(name, bytes); }
    // Links of a chain need different serials, since Ogg tells logical streams apart by that
    // number.
    static oggfixture::Tone tone(int channels, int rate, long frames, int serial = 1)
    {
        oggfixture::Tone t;
        t.channels = channels;
        t.rate = rate;
        t.frames = frames;
        t.serial = serial;
        return t;
    }
    // everything the file decodes to, read in blocks of the given size; bounded by a limit on the
    // number of reads so a reader that never ends fails instead of hanging
    static std::string readAll(SoundFile& file, int block)
    {
        std::string pcm;
        std::vector<char> buffer(static_cast<std::size_t>(block));
        for (int reads = 0; reads < 100000; ++reads) {
            const int n = file.read(buffer.data(), block);
            EXPECT_GE(n, 0);
            EXPECT_LE(n, block);
            // EXPECT does not stop the loop, so a negative result must end it here, before the
            // cast would turn it into a huge length.
            if (n <= 0) return pcm;
            pcm.append(buffer.data(), static_cast<std::size_t>(n));
        }
        ADD_FAILURE() << "the reader never reached an end";
        return pcm;
    }

    std::vector<std::string> logLines() { return log().texts(); }
};

// bytesPerFrame is the channel count times the 2 bytes of a 16 bit sample. The stereo case, for
// example, expects 30000 * 4 = 120000 bytes.
struct LayoutCase {
    const char* name;
    int channels;
    int rate;
    long frames;
    SoundFormat format;
    int bytesPerFrame;
};

class SoundFileLayout : public SoundFileTest, public ::testing::WithParamInterface<LayoutCase>
{
};

// Three channels have no matching format and report Undetermined, yet the file loads and decodes
// in full. Refusing such a layout is left to the code that fills a buffer.
TEST_P(SoundFileLayout, ReportsTheFormatAndTheDecodedSizeAndDeliversExactlyThatMuch)
{
    const LayoutCase& c = GetParam();
    const std::string name = add("layout.ogg", oggfixture::tone(tone(c.channels, c.rate, c.frames)));
    SoundFilePtr file = SoundFile::loadSoundFile(name);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->getAlFormat(), c.format);
    EXPECT_EQ(file->getChannels(), c.channels);
    EXPECT_EQ(file->getRate(), c.rate);
    EXPECT_EQ(file->getBitsPerSample(), 16);
    EXPECT_EQ(file->getSize(), c.frames * c.bytesPerFrame);
    EXPECT_EQ(file->getName(), name);
    // The reported size has to match what reading delivers, because callers may rely on it before
    // decoding anything.
    EXPECT_EQ(readAll(*file, 4096).size(), static_cast<std::size_t>(file->getSize()));
}

INSTANTIATE_TEST_SUITE_P(SoundFile, SoundFileLayout,
                         ::testing::Values(LayoutCase{"Mono", 1, 22050, 22050, SoundFormat::Mono16, 2},
                                           LayoutCase{"Stereo", 2, 44100, 30000, SoundFormat::Stereo16, 4},
                                           LayoutCase{"ThreeChannels", 3, 44100, 1000, SoundFormat::Undetermined, 6}),
                         CaseByName());

TEST_F(SoundFileTest, AChainReportsItsFirstStreamsLayoutAndTheSizeOfAllLinks)
{
    const std::string name =
        add("chain.ogg",
            oggfixture::chain({oggfixture::tone(tone(1, 22050, 1000, 1)), oggfixture::tone(tone(2, 44100, 2000, 2))}));
    SoundFilePtr file = SoundFile::loadSoundFile(name);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->getAlFormat(), SoundFormat::Mono16);
    EXPECT_EQ(file->getRate(), 22050);
    // The size counts the frames of both links with the first link's 2 bytes per frame: 3000 * 2 =
    // 6000. The stereo layout of the second link does not enter into it.
    EXPECT_EQ(file->getSize(), (1000 + 2000) * 2);
}

struct RefusedCase {
    const char* name;
    std::string bytes;
};

class RefusedSoundFile : public SoundFileTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedSoundFile, IsAnUnknownFormatNamedByItsFile)
{
    const std::string name = add("sound.ogg", GetParam().bytes);
    // Every case has the same .ogg name, so only the content can decide. Content too short to hold
    // the four magic bytes must be refused in the same way.
    EXPECT_EQ(thrownBy([&] { SoundFile::loadSoundFile(name); }), "unknown sound file format /sound.ogg");
}

INSTANTIATE_TEST_SUITE_P(SoundFile, RefusedSoundFile,
                         ::testing::Values(RefusedCase{"Wave", oggfixture::wave(22050, 100)},
                                           RefusedCase{"ShorterThanTheMagic", "Og"}, RefusedCase{"Empty", ""}),
                         CaseByName());

TEST_F(SoundFileTest, AMissingFileThrowsTheResourceManagersError)
{
    // Comparing only the beginning leaves room for whatever detail follows the file's name.
    EXPECT_EQ(thrownBy([] { SoundFile::loadSoundFile("/none.ogg"); }).rfind("unable to open file '/none.ogg'", 0), 0u);
}

TEST_F(SoundFileTest, ReadsZeroPastTheEndAndTheFirstBytesAgainAfterReset)
{
    SoundFilePtr file = SoundFile::loadSoundFile(add("t.ogg", oggfixture::tone(tone(1, 22050, 5000))));
    ASSERT_TRUE(file);
    const std::string first = readAll(*file, 3000);
    // 5000 mono frames of 2 bytes make 10000 bytes.
    ASSERT_EQ(first.size(), 10000u);
    char byte = 0;
    // The end must hold for repeated reads, and a result of 0 marks it, not a negative one.
    EXPECT_EQ(file->read(&byte, 1), 0);
    file->reset();
    // Reading in blocks of another size must give the same bytes, so the result does not depend on
    // how reads are cut.
    EXPECT_EQ(readAll(*file, 1000), first);
}

TEST_F(SoundFileTest, AReadOfNothingReturnsNothing)
{
    SoundFilePtr file = SoundFile::loadSoundFile(add("t.ogg", oggfixture::tone(tone(1, 22050, 5000))));
    ASSERT_TRUE(file);
    // With a size of zero or less the null pointer must not be written to, and the answer is 0,
    // not an error.
    EXPECT_EQ(file->read(nullptr, 0), 0);
    EXPECT_EQ(file->read(nullptr, -5), 0);
    // nothing was consumed
    EXPECT_EQ(readAll(*file, 4096).size(), 10000u);
}

TEST_F(SoundFileTest, ASizeThatDoesNotFitAnIntIsNotSupported)
{
    // long enough for several audio pages: a lone page's start is taken from its own granule
    const std::string ogg = oggfixture::tone(tone(2, 44100, 100000));
    // The final granule tells the decoder the length. At 2 to the power 40 frames the byte count
    // is far beyond an int, so the file is refused before a wrapped size could be reported.
    const std::string name = add("huge.ogg", oggfixture::withFinalGranule(ogg, 1LL << 40));
    EXPECT_FALSE(SoundFile::loadSoundFile(name));
    EXPECT_EQ(logLines(), std::vector<std::string>{"ERROR: ogg file not supported: /huge.ogg"});
}

TEST_F(SoundFileTest, HeadersCutShortAreNotSupported)
{
    // The 40 bytes that remain still begin with the Ogg magic, so the file passes recognition and
    // fails only when its headers are read. That gives null and a log line, where an unknown
    // format would throw.
    const std::string name = add("cut.ogg", oggfixture::truncated(oggfixture::tone(tone(1, 22050, 5000)), 40));
    EXPECT_FALSE(SoundFile::loadSoundFile(name));
    EXPECT_EQ(logLines(), std::vector<std::string>{"ERROR: ogg file not supported: /cut.ogg"});
}

// damage is a plain function pointer, so the lambdas in the list below must not capture anything.
struct DamageCase {
    const char* name;
    std::string (*damage)(const std::string&);
};

class DamagedSoundFile : public SoundFileTest, public ::testing::WithParamInterface<DamageCase>
{
};

// Whatever the damage, the decoder ends, never writes past the request, and gives no more than
// the intact file.
TEST_P(DamagedSoundFile, DecodesToAnEndWithinItsBuffer)
{
    const std::string intact = oggfixture::tone(tone(2, 44100, 441000));
    const std::string name = add("damaged.ogg", GetParam().damage(intact));
    SoundFilePtr file;
    // Refusing the damaged file is as good an outcome as decoding it, whether by exception or by
    // null. Only a file that loads is read further.
    try {
        file = SoundFile::loadSoundFile(name);
    } catch (const std::exception&) {
        return;
    }
    if (!file) return;
    // The intact file holds 441000 * 4 = 1764000 bytes. The extra 8192 allow for a little more
    // than that at a damaged end.
    EXPECT_LE(readAll(*file, 102400).size(), 441000u * 4 + 8192);
    file->reset();
    // 777 is not a multiple of the 4 byte frame, so this pass also covers requests that end inside
    // a frame. The checks are those within readAll.
    readAll(*file, 777);
}

INSTANTIATE_TEST_SUITE_P(
    SoundFile, DamagedSoundFile,
    ::testing::Values(
        DamageCase{"CutInTheMiddle", [](const std::string& f) { return oggfixture::truncated(f, f.size() / 2); }},
        DamageCase{"CutEarly", [](const std::string& f) { return oggfixture::truncated(f, f.size() / 5); }},
        DamageCase{"FewBitsFlipped", [](const std::string& f) { return oggfixture::bitFlipped(f, 1, 4); }},
        DamageCase{"ManyBitsFlipped", [](const std::string& f) { return oggfixture::bitFlipped(f, 2, 400); }},
        DamageCase{"FlippedAndCut",
                   [](const std::string& f) {
                       return oggfixture::truncated(oggfixture::bitFlipped(f, 3, 40), f.size() / 3);
                   }}),
    CaseByName());

TEST(SoundFile, TheBaseClassDecodesNothing)
{
    SoundFile file(nullptr);
    char byte = 0;
    // The base class answers -1, which sets it apart from a decoder at its end, where the answer
    // is 0.
    EXPECT_EQ(file.read(&byte, 1), -1);
    EXPECT_EQ(file.getAlFormat(), SoundFormat::Undetermined);
    EXPECT_EQ(file.getName(), "");
}

} // namespace

/*
 * Checks the two kinds of text the map shows and how time ends them. Rising numbers merge while
 * the earlier one is young, then fade and leave the map's list; bubbles collect the messages of
 * one speaker in one mode, and each message expires on its own. Time is simulated, so the tests
 * move the clock to both sides of each limit. Texts live in the global map and are therefore
 * removed after each test.
 */
#include "game/world/AnimatedText.h"
#include "game/world/Map.h"
#include "game/world/StaticText.h"
#include "support/LogCapture.h"
#include "support/MapFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Rising numbers that sum up, and speech bubbles that gather a speaker's messages until each has
// been read.
namespace
{

class MapTextTest : public MapFixture
{
protected:
    void TearDown() override
    {
        g_map.cleanTexts();
        MapFixture::TearDown();
    }

    static AnimatedTextPtr rising(const std::string& text, int color = 30)
    {
        const AnimatedTextPtr made(new AnimatedText);
        made->setColor(color);
        made->setText(text);
        return made;
    }
    // the clock at ms, and what became due then run, and what that queued
    static void settle(int64 ms)
    {
        runUntil(ms);
        g_dispatcher.poll();
    }
    static bool shown(const StaticTextPtr& text)
    {
        const auto& texts = g_map.getStaticTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    const Position here{100, 100, 7};
};

struct MergeCase {
    std::string first;
    std::string second;
    // empty: they stay two
    std::string merged;
};

TEST_F(MapTextTest, WholeNumbersOfOneColourSumUpWhileTheFirstIsYoung)
{
    // An empty text or a lone minus counts as 0. Both numbers and their sum must fit a signed
    // 32-bit integer: 2147483647 + 1 is refused for its sum, and 2147483648 + -1 for its first
    // operand, although that sum would fit. A refused merge must leave the first text as it was.
    const MergeCase cases[] = {
        {"12", "30", "42"},
        {"-5", "7", "2"},
        {"", "5", "5"},
        {"-", "5", "5"},
        {"2147483646", "1", "2147483647"},
        {"-2147483648", "0", "-2147483648"},
        {"2147483647", "1", ""},
        {"-2147483648", "-1", ""},
        {"12345678901234567890", "1", ""},
        {"1", "-12345678901234567890", ""},
        {"2147483648", "-1", ""},
        {"1-2", "3", ""},
        {"12a", "3", ""},
        {"3", "--3", ""},
        {"miss", "1", ""},
    };
    for (const MergeCase& c : cases) {
        const AnimatedTextPtr first = rising(c.first);
        // Only the first text has appeared; the second is merged in without ever being shown.
        first->onAppear();
        EXPECT_EQ(first->merge(rising(c.second)), !c.merged.empty()) << c.first << " + " << c.second;
        EXPECT_EQ(first->getCachedText().getText(), c.merged.empty() ? c.first : c.merged)
            << c.first << " + " << c.second;
    }
    // another colour does not sum
    const AnimatedTextPtr red = rising("1", 180);
    red->onAppear();
    EXPECT_FALSE(red->merge(rising("1", 30)));
}

TEST_F(MapTextTest, TextsLandingAfter400MillisecondsStayTwo)
{
    g_map.addThing(rising("12"), here, -1);
    // The limit includes 400 ms, and a merge does not renew it: 1 ms later the same text, now 42,
    // refuses the 8.
    advanceMillis(400);
    g_map.addThing(rising("30"), here, -1);
    ASSERT_EQ(g_map.getAnimatedTexts().size(), 1u);
    EXPECT_EQ(g_map.getAnimatedTexts()[0]->getCachedText().getText(), "42");
    advanceMillis(1);
    g_map.addThing(rising("8"), here, -1);
    EXPECT_EQ(g_map.getAnimatedTexts().size(), 2u);
    EXPECT_EQ(g_map.getAnimatedTexts()[0]->getCachedText().getText(), "42");
}

TEST_F(MapTextTest, ARisingTextFadesOverItsLastSixthAndGoesAfterASecond)
{
    const AnimatedTextPtr text = rising("7", 215);
    g_map.addThing(text, here, -1);
    EXPECT_FLOAT_EQ(text->colorAt(800).aF(), 1.0f);
    // The fade begins at 1000 - 1000 / 6, about 833 ms. At 900 ms, 100 of the last 166.7 ms are
    // left, which gives an alpha of 0.6.
    EXPECT_NEAR(text->colorAt(900).aF(), 0.6f, 1e-4);
    EXPECT_NEAR(text->colorAt(1000).aF(), 0.0f, 1e-4);
    // Setting the low byte on the faded colour takes its alpha out of the comparison, so this
    // checks that fading leaves the colour itself alone.
    EXPECT_EQ(text->colorAt(900).rgba() | 0xFF, Color::white.rgba());
    runUntil(999);
    EXPECT_EQ(g_map.getAnimatedTexts().size(), 1u);
    runUntil(1000);
    EXPECT_TRUE(g_map.getAnimatedTexts().empty());
}

struct ReadingCase {
    int length;
    int mode;
    int64 readingMs;
};

TEST_F(MapTextTest, AMessageStaysForItsReadingTime)
{
    // Reading takes 60 ms a character and at least 3000 ms: 50 characters give exactly 3000, 51
    // give 3060. Modes 3, 35 and 42 double the result after the minimum is applied, so 20
    // characters in mode 35 stay 2 * 3000 = 6000 ms. Mode 2 does not double: 100 characters stay
    // 6000 ms.
    const ReadingCase cases[] = {{20, 1, 3000},   {50, 1, 3000},  {51, 1, 3060}, {100, 1, 6000},
                                 {100, 3, 12000}, {20, 35, 6000}, {1, 42, 6000}, {100, 2, 6000}};
    for (const ReadingCase& c : cases) {
        // The clock runs on from case to case, so each one measures from its own start.
        const int64 start = g_clock.millis();
        const StaticTextPtr text = StaticText::create();
        ASSERT_TRUE(text->addMessage("Anna", c.mode, std::string(size_t(c.length), 'a')));
        EXPECT_EQ(text->getFirstExpiry() - start, c.readingMs) << c.length << " in mode " << c.mode;
        g_map.addThing(text, here, -1);
        settle(start + c.readingMs - 1);
        EXPECT_TRUE(shown(text)) << c.length << " in mode " << c.mode;
        settle(start + c.readingMs);
        EXPECT_FALSE(shown(text)) << c.length << " in mode " << c.mode;
    }
}

TEST_F(MapTextTest, ABubbleGathersOneSpeakersMessagesAndDropsThemOneByOne)
{
    const StaticTextPtr text = StaticText::create();
    ASSERT_TRUE(text->addMessage("Anna", 1, "hello"));
    EXPECT_EQ(text->getCachedText().getText(), "Anna says:\nhello");
    EXPECT_EQ(text->getColor(), Color(uint8(239), uint8(239), uint8(0)));
    // A bubble takes a message only if both the speaker and the mode match; a refusal leaves its
    // text unchanged.
    EXPECT_FALSE(text->addMessage("Bert", 1, "hi"));
    EXPECT_FALSE(text->addMessage("Anna", 2, "psst"));
    g_map.addThing(text, here, -1);
    // The second message lands at 1000 ms and so ends at 4000, not together with the first at
    // 3000. The bubble leaves the map only with its last message, and the header stays until then.
    advanceMillis(1000);
    EXPECT_TRUE(text->addMessage("Anna", 1, "again"));
    EXPECT_EQ(text->getCachedText().getText(), "Anna says:\nhello\nagain");
    settle(3000);
    EXPECT_EQ(text->getCachedText().getText(), "Anna says:\nagain");
    EXPECT_TRUE(shown(text));
    settle(4000);
    EXPECT_FALSE(shown(text));
}

TEST_F(MapTextTest, ATwelfthMessagePushesOutTheOldest)
{
    const StaticTextPtr text = StaticText::create();
    g_map.addThing(text, here, -1);
    // The messages land at 0, 100, up to 1100 ms. A bubble holds 11, so the twelfth drops m1,
    // whose own end at 3000 ms must then take nothing else with it.
    for (int i = 1; i <= 12; ++i) {
        ASSERT_TRUE(text->addMessage("Anna", 1, "m" + std::to_string(i)));
        advanceMillis(100);
    }
    EXPECT_EQ(text->getMessageCount(), 11);
    EXPECT_EQ(text->getFirstMessage(), "m2");
    // the next expiry is the new oldest's: m2 at 100 + 3000
    settle(3099);
    EXPECT_EQ(text->getMessageCount(), 11);
    settle(3100);
    EXPECT_EQ(text->getMessageCount(), 10);
    EXPECT_EQ(text->getFirstMessage(), "m3");
    // all that are over go at once
    settle(3450);
    EXPECT_EQ(text->getMessageCount(), 7);
    EXPECT_EQ(text->getFirstMessage(), "m6");
    settle(10000);
    EXPECT_FALSE(shown(text));
}

struct ModeCase {
    int mode;
    std::string header;
    Color color;
};

TEST_F(MapTextTest, EachModeHasItsHeaderAndColour)
{
    const Color speech(uint8(239), uint8(239), uint8(0)), broadcast(uint8(254), uint8(101), uint8(0)),
        blue(uint8(0), uint8(0), uint8(255));
    const ModeCase cases[] = {
        {1, "Anna says:\n", speech},
        {2, "Anna whispers:\n", speech},
        {3, "Anna yells:\n", speech},
        {9, "", broadcast},
        {34, "", broadcast},
        {43, "", broadcast},
        {10, "Anna says:\n", Color(uint8(95), uint8(247), uint8(247))},
        {99, "", blue},
    };
    for (const ModeCase& c : cases) {
        // A new capture for each case keeps the warning of one mode out of the check of the next.
        LogCapture log;
        const StaticTextPtr text = StaticText::create();
        // The colour is set beforehand to show that an unknown mode keeps it, while the known
        // modes replace it.
        text->setColor(blue);
        ASSERT_TRUE(text->addMessage("Anna", c.mode, "words"));
        EXPECT_EQ(text->getCachedText().getText(), c.header + "words") << c.mode;
        EXPECT_EQ(text->getColor(), c.color) << c.mode;
        EXPECT_EQ(log.texts(Fw::LogWarning), c.mode == 99 ? std::vector<std::string>{"WARNING: Unknown speak type: 99"}
                                                          : std::vector<std::string>{})
            << c.mode;
    }
}

TEST_F(MapTextTest, ABubbleNearTheCornerIsPushedInsideTheView)
{
    const Rect view(0, 0, Size(800, 600));
    // The box starts 30 left of the point and 35 above it, then is moved to fit the view. At (800,
    // 600) that would be (770, 565), so it is pulled back to 800 - 100 = 700 and 600 - 40 = 560.
    EXPECT_EQ(StaticText::placeText(Point(400, 300), Size(100, 40), view), Rect(370, 265, Size(100, 40)));
    EXPECT_EQ(StaticText::placeText(Point(0, 0), Size(100, 40), view), Rect(0, 0, Size(100, 40)));
    EXPECT_EQ(StaticText::placeText(Point(800, 600), Size(100, 40), view), Rect(700, 560, Size(100, 40)));
}

TEST_F(MapTextTest, CleaningATileDropsItsSignsButNotItsSpeech)
{
    // The two differ in speaker and mode, so the second bubble does not join the first, although
    // both lie on one square.
    const StaticTextPtr sign = StaticText::create(), said = StaticText::create();
    sign->addMessage("", 0, "a sign");
    said->addMessage("Anna", 1, "hi");
    g_map.addThing(sign, here, -1);
    g_map.addThing(said, here, -1);
    g_map.cleanTile(here);
    EXPECT_EQ(g_map.getStaticTexts(), (std::vector<StaticTextPtr>{said}));
}

} // namespace

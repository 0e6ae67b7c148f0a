/*
 * Feeds single generated records to ThingType and compares what its getters answer, or the error
 * it throws, with what the record was built from. A table of cases covers how codes, payloads and
 * optional fields change with the client version; other tests write a record back and compare the
 * bytes. ThingType reads and writes in the layout in force, so useLayout comes before each
 * unserialize or serialize. Generated things need withSprites after their dimensions are final,
 * because it fills in the sprite ids to match them.
 */
#include "game/assets/ThingType.h"
#include "support/GameFixture.h"
#include "support/ThrownBy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// One record of the thing-type file read and written in the layout of each client version.
namespace
{

using fixturegen::Attribute;
using fixturegen::Layout;
using fixturegen::Thing;

// The sprite ids count up from 1, one for each sprite: a 2 x 1 thing gets {1, 2}. A caller that
// changes layers, patterns or phases afterwards has to call withSprites again if the record is to
// match.
Thing sized(int width, int height, int realSize)
{
    Thing thing;
    thing.width = width;
    thing.height = height;
    thing.realSize = realSize;
    thing.withSprites(1);
    return thing;
}

// An attribute is given as its number, its values, its text and, last, the code it is written
// under. {16, {}, "", 17} puts attribute 16 into the record as code 17.
Thing withAttributes(std::vector<Attribute> attributes)
{
    Thing thing;
    thing.attributes = std::move(attributes);
    thing.withSprites(1);
    return thing;
}

// a stream that collects what is written in memory
FileStreamPtr memoryOutput()
{
    const FileStreamPtr stream(new FileStream("written", nullptr, true));
    stream->cache();
    return stream;
}

std::string contentsOf(const FileStreamPtr& stream)
{
    // Writing leaves the position at the end, so the stream is rewound before its whole size is
    // read.
    stream->seek(0);
    return stream->readBytes(stream->size());
}

// One record and what reading it must give: either an error text or a check of the resulting thing
// type.
struct RecordCase {
    std::string name;
    Layout layout;
    Thing thing;
    // the expected failure, empty when the record reads
    std::string error;
    // Failing cases leave this as nullptr. Calling an empty std::function throws, so expectRecord
    // returns before it when an error is expected.
    std::function<void(const ThingType&)> check;
    // the record's first bytes only, when not negative
    int keepBytes = -1;
};

class ThingTypeRecords : public GameFixture
{
protected:
    // Builds the record's bytes for the case's layout, reads them as item 100 and then compares
    // the error or runs the case's check.
    void expectRecord(const RecordCase& c)
    {
        SCOPED_TRACE(c.name);
        useLayout(c.layout);
        std::string bytes = fixturegen::record(c.thing, c.layout);
        if (c.keepBytes >= 0) bytes = fixturegen::truncated(bytes, size_t(c.keepBytes));
        // The stream's name appears in its read errors, which is why the cut-short case expects
        // "in file 'record'".
        const FileStreamPtr stream(new FileStream("record", bytes));
        ThingType type;
        const std::string error = thrownBy([&] { type.unserialize(100, ThingCategoryItem, stream); });
        // thrownBy answers "(nothing thrown)" when the call succeeds, so one comparison covers
        // both an unexpected error and a missing one.
        EXPECT_EQ(error, c.error.empty() ? "(nothing thrown)" : c.error);
        if (!c.error.empty()) return;
        // the record is read to its last byte and no further
        EXPECT_EQ(stream->tell(), bytes.size());
        EXPECT_FALSE(type.isNull());
        EXPECT_EQ(type.getId(), 100);
        EXPECT_EQ(type.getCategory(), ThingCategoryItem);
        c.check(type);
    }
};

TEST_F(ThingTypeRecords, ReadByTheCodesOfTheirVersion)
{
    // the file has no pattern z to write: one sprite
    Thing body = sized(1, 1, 32);
    body.patternZ = 5;
    // Written as code 20 with no values, since at 750 the displacement has no bytes in the file
    // and the reader supplies (8, 8).
    body.attributes = {Attribute{24, {}, "", 20}};

    Thing animated = sized(1, 1, 32);
    animated.phases = 2;
    // The first number is 0 for asynchronous, followed by the loop count 3, the start phase 1 and
    // the pair of durations for each phase.
    animated.animation = {0, 3, 1, {{100, 200}, {300, 400}}};
    // The second phase doubles the sprites, so the ids are filled in again.
    animated.withSprites(1);

    Thing wide = sized(1, 1, 32);
    // 70000 is above 65535, the largest 16-bit value, so a reader using the narrow width would not
    // return it.
    wide.sprites = {70000};
    Thing narrow = sized(1, 1, 32);
    narrow.sprites = {0x1234};

    Thing counted4096 = sized(1, 1, 32);
    // 16 x 16 x 16 = 4096 sprites of one tile each, exactly the limit that must still read.
    counted4096.layers = counted4096.patternX = counted4096.patternY = 16;
    counted4096.withSprites(1);

    const RecordCase cases[] = {
        {"at 1010 code 16 is no move animation, 17 pickupable", Layout::of(1010),
         withAttributes({{253, {}, "", 16}, {16, {}, "", 17}}), "",
         [](const ThingType& t) {
             // Code 16 is taken by another attribute at 1010, so pickupable moves up to 17.
             // Hangable must stay unset, or code 17 was read without that shift.
             EXPECT_TRUE(t.hasAttr(ThingAttrNoMoveAnimation));
             EXPECT_TRUE(t.isPickupable());
             EXPECT_FALSE(t.isHangable());
         }},
        {"at 780 code 8 is chargeable, 9 writable with its length", Layout::of(780),
         withAttributes({{254, {}, "", 8}, {8, {300}, "", 9}}), "",
         [](const ThingType& t) {
             // Code 9 stands for attribute 8 here, so the thing is writable and not writable once,
             // and the 300 is its text length.
             EXPECT_TRUE(t.isChargeable());
             EXPECT_TRUE(t.isWritable());
             EXPECT_FALSE(t.isWritableOnce());
             EXPECT_EQ(t.getMaxTextLength(), 300);
         }},
        {"at 750 code 20 is the displacement (8, 8) without bytes, and no pattern z", Layout::of(750), body, "",
         [](const ThingType& t) {
             EXPECT_TRUE(t.hasDisplacement());
             EXPECT_EQ(t.getDisplacement(), Point(8, 8));
             EXPECT_EQ(t.getNumPatternZ(), 1);
         }},
        {"at 740 codes 16 and 21 give the light, 18 the full ground", Layout::of(740),
         withAttributes({{21, {2, 100}, "", 16}, {21, {5, 200}, "", 21}, {30, {}, "", 18}}), "",
         [](const ThingType& t) {
             // Both codes lead to the same attribute, and the later one replaces the light {2,
             // 100}.
             EXPECT_EQ(t.getLight(), (Light{5, 200}));
             EXPECT_TRUE(t.isFullGround());
             EXPECT_FALSE(t.isHookSouth());
         }},
        {"at 755 code 23 is the floor change and the displacement has values", Layout::of(755),
         withAttributes({{252, {}, "", 23}, {24, {-5, 7}}}), "",
         [](const ThingType& t) {
             EXPECT_TRUE(t.hasAttr(ThingAttrFloorChange));
             EXPECT_FALSE(t.isTranslucent());
             EXPECT_EQ(t.getDisplacement(), Point(-5, 7));
         }},
        {"at 860 the codes are the attributes, with their payloads", Layout::of(860),
         withAttributes({{0, {150}},
                         {21, {7, 300}},
                         {28, {24}},
                         {29, {1100}},
                         {32, {6}},
                         {33, {6, 3031, 3032, 4, 8}, "gold coin"}}),
         "",
         [](const ThingType& t) {
             // The light is given as {7, 300}. As 300 is 256 + 44, its colour reads as 44.
             EXPECT_EQ(t.getGroundSpeed(), 150);
             // both values are cut to their low byte
             EXPECT_EQ(t.getLight(), (Light{7, 44}));
             EXPECT_EQ(t.getMinimapColor(), 24);
             EXPECT_EQ(t.getLensHelp(), 1100);
             EXPECT_EQ(t.getClothSlot(), 6);
             // MarketData lists the name and the first value, then the other four in reverse: 6,
             // 3031, 3032, 4, 8 becomes 6, 8, 4, 3032, 3031.
             EXPECT_EQ(t.getMarketData(), (MarketData{"gold coin", 6, 8, 4, 3032, 3031}));
             EXPECT_TRUE(t.isMarketable() && t.isCloth() && t.hasLensHelp() && t.hasMiniMapColor() && t.isGround());
         }},
        {"a second occurrence replaces the first", Layout::of(860), withAttributes({{0, {100}}, {0, {200}}}), "",
         [](const ThingType& t) { EXPECT_EQ(t.getGroundSpeed(), 200); }},
        {"no light reads as intensity 0, colour 215; codes 8 and 9 give 9's length", Layout::of(860),
         withAttributes({{8, {10}}, {9, {20}}}), "",
         [](const ThingType& t) {
             EXPECT_FALSE(t.hasLight());
             EXPECT_EQ(t.getLight(), (Light{0, 215}));
             EXPECT_EQ(t.getMaxTextLength(), 20);
         }},
        {"34 after 25 keeps 34's elevation", Layout::of(860), withAttributes({{25, {10}}, {34, {20}}}), "",
         [](const ThingType& t) {
             EXPECT_EQ(t.getElevation(), 20);
             EXPECT_TRUE(t.hasElevation());
             EXPECT_TRUE(t.hasAttribute(ThingAttrElevation2));
         }},
        {"254 attributes read", Layout::of(860), fixturegen::flagRepeated(254), "",
         [](const ThingType& t) { EXPECT_TRUE(t.isStackable()); }},
        {"255 attributes fail", Layout::of(860), fixturegen::flagRepeated(255),
         "corrupt data (id: 100, category: 0, count: 255, lastAttr: 5)", nullptr},
        {"4096 sprites read", Layout::of(860), counted4096, "",
         [](const ThingType& t) { EXPECT_EQ(t.getSprites().size(), 4096u); }},
        {"4097 sprites fail", Layout::of(860), fixturegen::tooManySprites(), "a thing type has more than 4096 sprites",
         nullptr},
        {"1 x 1 reads no size byte", Layout::of(860), sized(1, 1, 32), "",
         [](const ThingType& t) {
             // The thing was built with size 32, but a 1 x 1 record does not carry that byte, so
             // the field stays 0.
             EXPECT_EQ(t.getRealSize(), 0);
             EXPECT_EQ(t.getSize(), Size(1, 1));
         }},
        {"2 x 1 keeps its size byte", Layout::of(860), sized(2, 1, 70), "",
         [](const ThingType& t) {
             // 70 differs from the 64 pixels that two sprites span, so the value can only come
             // from the file.
             EXPECT_EQ(t.getRealSize(), 70);
             EXPECT_EQ(t.getSize(), Size(2, 1));
             EXPECT_EQ(t.getSprites(), (std::vector<uint32>{1, 2}));
         }},
        {"one phase with feature 59 reads no animation block", Layout::of(1051), sized(1, 1, 32), "",
         [](const ThingType& t) { EXPECT_TRUE(t.getPhaseDurations().empty()); }},
        {"two phases with feature 59 read the block", Layout::of(1051), animated, "",
         [](const ThingType& t) {
             EXPECT_TRUE(t.isAsynchronous());
             EXPECT_EQ(t.getLoopCount(), 3);
             EXPECT_EQ(t.getStartPhase(), 1);
             EXPECT_EQ(t.getPhaseDurations(), (std::vector<ThingType::PhaseDuration>{{100, 200}, {300, 400}}));
             EXPECT_EQ(t.getAnimationPhases(), 2);
         }},
        {"two phases without feature 59 read no block", Layout::of(1000), animated, "",
         [](const ThingType& t) {
             // The generator leaves the block out at 1000 although the thing has one. Both phases
             // still have their sprites, so reading goes on in step.
             EXPECT_FALSE(t.isAsynchronous());
             EXPECT_EQ(t.getSprites().size(), 2u);
         }},
        {"sprite ids are 32-bit with feature 18", Layout::of(1010), wide, "",
         [](const ThingType& t) { EXPECT_EQ(t.getSprites(), (std::vector<uint32>{70000})); }},
        {"sprite ids are 16-bit without feature 18", Layout::of(860), narrow, "",
         [](const ThingType& t) { EXPECT_EQ(t.getSprites(), (std::vector<uint32>{0x1234})); }},
        {"a record cut short fails as the stream does", Layout::of(860), withAttributes({{0, {150}}}),
         "in file 'record': read failed", nullptr, 2},
    };
    for (const RecordCase& c : cases)
        expectRecord(c);
}

// Every attribute, of which the generator writes those the version can express; pattern z only
// where the file has it.
Thing everything(int version)
{
    Thing thing;
    // Pushing 0 to 34 in order makes each index equal its attribute number, which the two lines
    // after the loop rely on. The values attr + 1 and attr + 2 differ between neighbours, so a
    // payload that ends up under the wrong attribute shows.
    for (int attr = 0; attr <= 34; ++attr)
        thing.attributes.push_back({attr, {attr + 1, attr + 2}});
    thing.attributes[33].text = "market name";
    // A negative value checks that the displacement keeps its sign through reading and writing.
    thing.attributes[24].values = {-3, 4};
    for (int attr : {101, 252, 253, 254})
        thing.attributes.push_back({attr});
    thing.width = 2;
    thing.height = 2;
    thing.realSize = 64;
    thing.layers = 2;
    thing.patternX = 3;
    thing.patternY = 2;
    // Layouts before 755 have no field for pattern z. A value of 2 would call for twice the
    // sprites that the reader expects from such a record.
    thing.patternZ = version >= 755 ? 2 : 1;
    thing.phases = 2;
    thing.animation = {1, -1, 1, {{10, 20}, {30, 40}}};
    // Comes after all the dimensions: 2 x 2 x 2 x 3 x 2 x 2 x 2 = 192 sprites from 755 on, and 96
    // before.
    thing.withSprites(1);
    return thing;
}

class ThingTypeWriting : public ThingTypeRecords, public testing::WithParamInterface<int>
{
};

// Reads a record and writes it again in the same layout. Equal bytes mean that no attribute,
// payload or dimension was lost or moved on the way.
TEST_P(ThingTypeWriting, GivesBackTheRecordItRead)
{
    const Layout layout = Layout::of(GetParam());
    useLayout(layout);
    const std::string bytes = fixturegen::record(everything(layout.version), layout);
    ThingType type;
    type.unserialize(100, ThingCategoryItem, FileStreamPtr(new FileStream("record", bytes)));
    const FileStreamPtr out = memoryOutput();
    type.serialize(out);
    EXPECT_EQ(contentsOf(out), bytes);
}

// Several versions stand in pairs around a change of layout, such as 779 and 780 or 1009 and 1010,
// so that both sides of it are tried.
INSTANTIATE_TEST_SUITE_P(Versions, ThingTypeWriting,
                         testing::Values(0, 740, 750, 755, 779, 780, 859, 860, 1009, 1010, 1051),
                         [](const testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param); });

TEST_F(ThingTypeRecords, WriteUnknownPhaseDurationsAsZero)
{
    // read without the block, written with it
    useLayout(Layout::of(1000));
    Thing thing = sized(1, 1, 32);
    thing.phases = 2;
    thing.withSprites(1);
    ThingType type;
    type.unserialize(100, ThingCategoryItem, FileStreamPtr(new FileStream("record", record(thing, Layout::of(1000)))));
    // The layout changes between reading and writing, so serialize must write an animation block
    // for which no durations were ever read.
    useLayout(Layout::of(1051));
    const FileStreamPtr out = memoryOutput();
    type.serialize(out);
    // The expected block has 1, not asynchronous, with loop count and start phase 0, and no
    // durations given to the generator.
    thing.animation = {1, 0, 0, {}};
    EXPECT_EQ(contentsOf(out), record(thing, Layout::of(1051)));
}

TEST(ThingType, DrawOffsetsAreClampedAndTheDiagonalsShareTheLast)
{
    ThingType type;
    // Direction 7 lands in the last slot, 3, and direction -2 in slot 0. Each coordinate is held
    // within -512 to 512, so (600, -600) becomes (512, -512).
    type.setDrawOffset(7, Point(600, -600));
    type.setDrawOffset(-2, Point(-3, 513));
    EXPECT_EQ(type.getDrawOffset(3), Point(512, -512));
    EXPECT_EQ(type.getDrawOffset(5), Point(512, -512));
    EXPECT_EQ(type.getDrawOffset(0), Point(-3, 512));
    // Direction 1 was never set and keeps the zero offset, so the clamped calls touched only their
    // own slots.
    EXPECT_EQ(type.getDrawOffset(1), Point(0, 0));
}

TEST_F(ThingTypeRecords, IndicesRunInFileOrder)
{
    useLayout(Layout::of(860));
    Thing thing = sized(2, 2, 64);
    thing.layers = 2;
    thing.patternX = 3;
    thing.patternY = 2;
    thing.patternZ = 2;
    thing.phases = 3;
    thing.withSprites(1);
    ThingType type;
    type.unserialize(100, ThingCategoryItem, FileStreamPtr(new FileStream("record", record(thing, Layout::of(860)))));

    // The loops run from the slowest index, the phase, to the fastest, the width. Counting up by
    // one at each step proves that the indices have no gaps or repeats.
    int next = 0, frame = 0;
    for (int phase = 0; phase < 3; ++phase)
        for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    for (int layer = 0; layer < 2; ++layer)
                        for (int h = 0; h < 2; ++h)
                            for (int w = 0; w < 2; ++w)
                                ASSERT_EQ(type.getSpriteIndex(w, h, layer, x, y, z, phase), next++);
    EXPECT_EQ(size_t(next), type.getSprites().size());
    // phases repeat
    EXPECT_EQ(type.getSpriteIndex(1, 0, 1, 2, 1, 0, 4), type.getSpriteIndex(1, 0, 1, 2, 1, 0, 1));
    // Textures are ordered differently from sprites: the layer is the slowest index and x the
    // fastest. With 3 x 2 x 2 patterns, layer 1 starts at 12.
    for (int layer = 0; layer < 2; ++layer)
        for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    ASSERT_EQ(type.getTextureIndex(layer, x, y, z), frame++);
}

TEST(ThingType, StartsAsTheNullThingOfNoCategory)
{
    ThingType type;
    EXPECT_TRUE(type.isNull());
    EXPECT_EQ(type.getCategory(), ThingInvalidCategory);
    EXPECT_EQ(type.getSize(), Size(-1, -1));
    EXPECT_EQ(type.getOpacity(), 1.0f);
    // An index may be asked of the null thing too: phase 5 gives 0 although no phase was ever
    // read.
    EXPECT_EQ(type.getSpriteIndex(0, 0, 0, 0, 0, 0, 5), 0);
}

} // namespace

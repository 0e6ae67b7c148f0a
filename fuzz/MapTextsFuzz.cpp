// Texts and missiles as the server sends them onto the map: any sequence of rising texts of any
// bytes and colour, speech of any speaker, mode and text, flights between any positions and time
// passing keeps each bubble within its 11 messages, no rising text past its second, every flight
// of a finite length, and leaves nothing behind once all time has passed. Each input starts its
// time afresh: the dispatcher orders due times by their low 32 bits, so a driven clock that ran on
// from input to input would soon cross a turn of them, where a later event can hold back an
// earlier one.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "GameFuzzing.h"
#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/world/AnimatedText.h"
#include "game/world/Map.h"
#include "game/world/Missile.h"
#include "game/world/StaticText.h"

namespace
{

using fuzzsupport::check;

enum Op { RisingText, Speech, Flight, Time, OpCount };

// a length byte, then that many bytes (fewer at the end)
std::string textOf(fuzzsupport::Reader& in)
{
    std::string bytes;
    for (int length = in.u8() % 32; length > 0 && !in.atEnd(); --length)
        bytes.push_back(char(in.u8()));
    return bytes;
}

// one of four places near the centre
Position place(fuzzsupport::Reader& in)
{
    const int at = in.u8() % 4;
    return Position(100 + at % 2, 100 + at / 2, 7);
}

void checkTexts()
{
    for (const StaticTextPtr& text : g_map.getStaticTexts())
        check(text->getMessageCount() <= StaticText::MaxMessages);
    // a rising text is gone once its second is over
    for (const AnimatedTextPtr& text : g_map.getAnimatedTexts())
        check(text->getTimer().ticksElapsed() < AnimatedText::LifetimeMs);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzzsupport::setUpSmallGame(), true);
    (void)ready;

    g_clock.update(int64(1000) * 1000);
    g_map.setCentralPosition(Position(100, 100, 7));
    fuzzsupport::Reader in(data, size);
    while (!in.atEnd()) {
        switch (in.u8() % OpCount) {
        case RisingText: {
            const AnimatedTextPtr text(new AnimatedText);
            text->setColor(in.u8());
            text->setText(textOf(in));
            g_map.addThing(text, place(in), -1);
            break;
        }
        case Speech: {
            const StaticTextPtr text = StaticText::create();
            const std::string name(1, char('a' + in.u8() % 3));
            const int mode = in.u8() % 48;
            text->addMessage(name, mode, textOf(in));
            g_map.addThing(text, place(in), -1);
            break;
        }
        case Flight: {
            const MissilePtr missile = Missile::create();
            missile->setId(in.u8());
            const Position from(in.u16(), in.u16(), 7), to(in.u16(), in.u16(), 7);
            missile->setPath(from, to);
            check(std::isfinite(missile->getDuration()) && missile->getDuration() >= 0);
            g_map.addThing(missile, from, -1);
            break;
        }
        case Time:
            g_clock.update(g_clock.micros() + int64(in.u16()) * 1000);
            g_dispatcher.poll();
            g_dispatcher.poll();
            break;
        }
        checkTexts();
    }
    // every text and flight ends in time
    g_clock.update(g_clock.micros() + int64(100000) * 1000 * 1000);
    // a bubble's updates follow one another, one a poll
    for (int i = 0; i < 3 + int(StaticText::MaxMessages); ++i)
        g_dispatcher.poll();
    check(g_map.getAnimatedTexts().empty() && g_map.getStaticTexts().empty());
    for (const auto& missiles : g_map.getFloorMissiles())
        check(missiles.empty());
    g_map.clean();
    g_lua.collectGarbage();
    return 0;
}

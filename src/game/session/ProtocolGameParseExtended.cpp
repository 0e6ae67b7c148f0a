/*
 * Handles the extended messages of a game session in both directions: it reads an opcode with a
 * text from the server and sends such texts back, along with two rate-limited requests.
 * parseExtendedOpcode picks a native handler by opcode; the handler takes the text apart with
 * NativeText and changes a container item, a creature or the player after the whole text has
 * matched. Creature visuals with an unknown prefix and opcodes without a handler go on to the
 * scripts. The first message other than a fill level sets m_extendedOpcodes, without which neither
 * sendExtendedOpcode nor requestItemTooltip sends anything.
 */
#include "game/session/ProtocolGame.h"

#include "foundation/Clock.h"
#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameVersions.h"
#include "game/session/Game.h"
#include "game/world/Container.h"
#include "game/world/Creature.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "script/LuaInterface.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace
{

// extended opcodes the client reads itself
constexpr int FillLevelsOpcode = 215;
constexpr int CreatureVisualOpcode = 178;
constexpr int AuraEffectOpcode = 231;
constexpr int SecondBarOpcode = 232;

constexpr std::string_view GifAuraPrefix = "gif-aura:", FrostSetPrefix = "frost-set:", RockOrbitPrefix = "rock-orbit:";
// the longest texts of each native form
constexpr std::size_t MaxContainerFillText = 13;
constexpr std::size_t MaxPlayerFillDigits = 3;
// Nine characters of prefix, ten digits for the largest 32-bit id, a colon and one digit of mode
// make 21.
constexpr std::size_t MaxGifAuraText = 21;
constexpr std::size_t MaxFrostSetText = 32;
constexpr std::size_t MaxRockOrbitText = 54;
// The sign counts towards the width, so -10 fills it just as 100 does.
constexpr std::size_t MaxSecondBarWidth = 3;

constexpr uint32 MaxContainerIndex = 255;
constexpr int MaxFill = 100;
constexpr uint32 MaxGifAuraMode = 2;
constexpr uint32 MaxFrostSetLevel = 8;
constexpr uint32 MaxRockOrbitLevel = 3;
constexpr uint32 MaxRockOrbitDuration = 6000;
constexpr uint32 MaxMapCoordinate = 65534;
constexpr uint32 MaxFloor = 15;
constexpr uint32 FirstAuraEffect = 1044, LastAuraEffect = 1046;
// One below the valid percentages, and the lowest value applySecondBar lets through.
constexpr int NoSecondBar = -1;
// the potion request is said aloud
constexpr int SayMode = 1;

// the tooltip's item ids and indexes the server answers for
constexpr int FirstTooltipItem = 100, LastTooltipItem = 65535, LastTooltipIndex = 255;

// Reads a native text from its start: every step checks the range it reads, so a malformed text
// fails a step and is dropped whole.
class NativeText
{
public:
    // The text is viewed, not copied, so its owner must outlive the reader.
    NativeText(std::string_view text, int opcode) : m_rest(text), m_opcode(opcode) {}

    // Consumes the text only when it matches. A remainder shorter than the expected text is simply
    // unequal, because substr cuts its length to what is there.
    bool literal(std::string_view expected)
    {
        if (m_rest.substr(0, expected.size()) != expected) return false;
        m_rest.remove_prefix(expected.size());
        return true;
    }

    // Optional blanks, then one or more digits of a value of at most 32 bits, at most limit. A
    // value past 32 bits is no id or level of any form: logged, where a scan would have wrapped it.
    bool number(uint32& value, uint32 limit = std::numeric_limits<uint32>::max())
    {
        skipBlanks();
        constexpr uint64 Max = std::numeric_limits<uint32>::max();
        uint64 read = 0;
        std::size_t digits = 0;
        while (digits < m_rest.size() && isDigit(m_rest[digits])) {
            // Stops adding up once the value has passed 32 bits, while the loop goes on counting
            // digits. The last step taken gives at most 4294967295 * 10 + 9, far inside 64 bits,
            // so a long run of digits cannot overflow.
            if (read <= Max) read = read * 10 + uint64(m_rest[digits] - '0');
            ++digits;
        }
        if (digits == 0) return false;
        // 4294967295 gets past this test, while 4294967296 is logged and refused.
        if (read > Max) {
            logOutOfRange(m_rest.substr(0, digits));
            return false;
        }
        // Too large for this field but still a 32-bit value: fails without a log, and value keeps
        // what it had.
        if (read > limit) return false;
        m_rest.remove_prefix(digits);
        value = uint32(read);
        return true;
    }

    // a number, then the separator
    bool field(uint32& value, uint32 limit = std::numeric_limits<uint32>::max())
    {
        // A missing colon fails the field after its digits are consumed and value is set, so
        // callers have to give up on the first false.
        return number(value, limit) && literal(":");
    }

    // optional blanks, then a sign and digits within width characters
    bool signedNumber(int& value, std::size_t width)
    {
        skipBlanks();
        std::size_t used = 0;
        const bool negative = !m_rest.empty() && m_rest[0] == '-';
        if (!m_rest.empty() && (m_rest[0] == '-' || m_rest[0] == '+')) ++used;
        int read = 0;
        std::size_t digits = 0;
        // width bounds the sign and the digits together, but not the blanks skipped above. With a
        // width of 3, "-100" gives -10 and leaves a "0" that the caller's atEnd then rejects.
        while (used < width && used < m_rest.size() && isDigit(m_rest[used])) {
            read = read * 10 + (m_rest[used] - '0');
            ++used;
            ++digits;
        }
        if (digits == 0) return false;
        m_rest.remove_prefix(used);
        value = negative ? -read : read;
        return true;
    }

    // Trailing blanks count as text too, so "5 " is not at its end after the number.
    bool atEnd() const { return m_rest.empty(); }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    // Space and the codes from tab to carriage return, the set isspace knows in the C locale.
    static bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    void skipBlanks()
    {
        while (!m_rest.empty() && isBlank(m_rest[0]))
            m_rest.remove_prefix(1);
    }

    // the server's digits, cut short: a text may be as long as a message
    void logOutOfRange(std::string_view digits) const
    {
        constexpr std::size_t Shown = 24;
        const std::string shown =
            digits.size() > Shown ? std::string(digits.substr(0, Shown)) + "..." : std::string(digits);
        g_logger.error(stdext::format("extended opcode %d: the number %s does not fit in 32 bits, its text is dropped",
                                      m_opcode, shown));
    }

    std::string_view m_rest;
    int m_opcode;
};

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// "c:" container ":" slot ":" water: the pouch at that slot of an open container
void applyContainerFill(std::string_view text)
{
    if (text.size() > MaxContainerFillText) return;
    NativeText read(text, FillLevelsOpcode);
    // These stay unset until their step succeeds; the chain stops at the first failure, so none is
    // used before it has a value.
    uint32 containerId, slot, water;
    if (!read.literal("c:") || !read.field(containerId, MaxContainerIndex) || !read.field(slot, MaxContainerIndex) ||
        !read.number(water, MaxFill) || !read.atEnd())
        return;
    // For "c:2:5:40" this is container 2, slot 5 and 40 water. A container the game does not have,
    // or an empty slot, drops the message.
    const ContainerPtr container = g_game.getContainer(int(containerId));
    if (!container) return;
    const ItemPtr item = container->getItem(int(slot));
    if (item && item->getId() == Item::HumidityPouch) item->setHumidityPouchWater(int(water));
}

// one to three digits: the player's own pouch
void applyPlayerFill(std::string_view text, const LocalPlayerPtr& player)
{
    if (!player || text.empty() || text.size() > MaxPlayerFillDigits) return;
    // number would skip leading blanks, so this check is what keeps a text such as " 50" out.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return;
    NativeText read(text, FillLevelsOpcode);
    uint32 water;
    if (!read.number(water)) return;
    // Caps instead of refusing: "250" becomes 100, where the container form drops a value above
    // 100.
    player->setHumidityPouchWater(std::min(int(water), MaxFill));
}

CreaturePtr creatureOf(uint32 id)
{
    return g_map.getCreatureById(id);
}

// prefix creature ":" value: one byte of the creature's look
void applyCreatureByte(std::string_view text, std::string_view prefix, std::size_t maxLength, uint32 limit,
                       void (Creature::*set)(uint8))
{
    NativeText read(text, CreatureVisualOpcode);
    uint32 id, value;
    if (text.size() > maxLength || !read.literal(prefix) || !read.field(id) || !read.number(value, limit) ||
        !read.atEnd())
        return;
    // "gif-aura:1234:2" calls the setter on creature 1234 with 2. The cast relies on limit being
    // at most 255; the callers pass 2 and 8.
    if (const CreaturePtr creature = creatureOf(id)) (creature.get()->*set)(uint8(value));
}

void applyRockOrbit(std::string_view text)
{
    NativeText read(text, CreatureVisualOpcode);
    uint32 id, level, duration, restart, x, y, z;
    if (text.size() > MaxRockOrbitText || !read.literal(RockOrbitPrefix) || !read.field(id) ||
        !read.field(level, MaxRockOrbitLevel) || !read.field(duration, MaxRockOrbitDuration) ||
        !read.field(restart, 1) || !read.field(x, MaxMapCoordinate) || !read.field(y, MaxMapCoordinate) ||
        !read.number(z, MaxFloor) || !read.atEnd())
        return;
    // "rock-orbit:7:2:1500:1:100:200:6" starts level 2 with duration 1500 on creature 7,
    // restarting, at position 100, 200, 6. The limits given above keep the duration inside uint16
    // and restart at 0 or 1.
    if (const CreaturePtr creature = creatureOf(id))
        creature->startRockOrbit(int(level), uint16(duration), restart == 1, Position(int(x), int(y), int(z)));
}

// the three creature visuals; false for a text none of them starts
bool applyCreatureVisual(std::string_view text)
{
    // A matching prefix settles the answer: the handler may drop a malformed text, yet true is
    // returned, so the scripts do not get it.
    if (startsWith(text, GifAuraPrefix)) {
        applyCreatureByte(text, GifAuraPrefix, MaxGifAuraText, MaxGifAuraMode, &Creature::setGifAuraMode);
    } else if (startsWith(text, FrostSetPrefix)) {
        applyCreatureByte(text, FrostSetPrefix, MaxFrostSetText, MaxFrostSetLevel, &Creature::setFrostSetLevel);
    } else if (startsWith(text, RockOrbitPrefix)) {
        applyRockOrbit(text);
    } else {
        return false;
    }
    return true;
}

void applyAuraEffect(std::string_view text)
{
    NativeText read(text, AuraEffectOpcode);
    uint32 id, effect;
    // effect is compared last, once number has set it; 1044 to 1046 pass and values outside are
    // dropped.
    if (!read.field(id) || !read.number(effect, LastAuraEffect) || !read.atEnd() || effect < FirstAuraEffect) return;
    if (const CreaturePtr creature = creatureOf(id)) creature->setAuraEffect(uint16(effect));
}

void applySecondBar(std::string_view text, LocalPlayer& player)
{
    NativeText read(text, SecondBarOpcode);
    int percent;
    if (!read.signedNumber(percent, MaxSecondBarWidth) || !read.atEnd() || percent < NoSecondBar || percent > MaxFill)
        return;
    player.setSecondStatusBar(percent);
}

// the last requests sent, of every protocol: the first potion request always passes
int64 g_lastItemTooltip = 0;
int64 g_lastPotionCategory = -1000;

// true, with now recorded, when interval has passed since the last
bool passesInterval(int64& last, int64 interval)
{
    const int64 now = g_clock.millis();
    // A refused call leaves last alone, so repeated tries do not lengthen the wait. With an
    // interval of 200 and a last pass at 1000, 1150 is refused and 1200 passes. A clock reading
    // before last is refused too.
    if (now < last || now - last < interval) return false;
    last = now;
    return true;
}

} // namespace

void ProtocolGame::parseExtendedOpcode(const InputMessagePtr& msg)
{
    const int opcode = msg->getU8();
    const std::string text = msg->getString();
    // the fill levels come before the server speaks of anything else
    if (opcode == FillLevelsOpcode) {
        if (startsWith(text, "c:")) {
            applyContainerFill(text);
        } else {
            applyPlayerFill(text, m_localPlayer);
        }
        return;
    }
    // Fill levels have returned by now, so they do not unlock sending; whatever other opcode comes
    // first does, before its text is examined.
    m_extendedOpcodes = true;
    // A creature text without a known prefix falls through to the scripts at the end, since the
    // tests in between compare other opcodes.
    if (opcode == CreatureVisualOpcode && applyCreatureVisual(text)) return;
    if (opcode == SecondBarOpcode) {
        if (m_localPlayer) applySecondBar(text, *m_localPlayer);
        return;
    }
    if (opcode == AuraEffectOpcode) {
        applyAuraEffect(text);
        return;
    }
    callLuaField("onExtendedOpcode", opcode, text);
}

void ProtocolGame::sendExtendedOpcode(uint8 opcode, const std::string& text)
{
    // Unlike in the two requests below, a refusal here is logged.
    if (!m_extendedOpcodes) {
        g_logger.error(
            stdext::format("Unable to send extended opcode %d, extended opcodes are not enabled", int(opcode)));
        return;
    }
    const OutputMessagePtr msg(new OutputMessage);
    msg->addU8(ClientExtendedOpcode);
    msg->addU8(opcode);
    msg->addString(text);
    send(msg);
}

void ProtocolGame::requestItemTooltip(const Position& pos, int itemId, int index, int tag)
{
    if (!m_extendedOpcodes || !g_game.isOnline() || !isConnected()) return;
    if (itemId < FirstTooltipItem || itemId > LastTooltipItem || index < 0 || index > LastTooltipIndex || tag <= 0)
        return;
    // Comes after the other checks because passing records the time; the other way round, a
    // rejected request would use up the interval.
    if (!passesInterval(g_lastItemTooltip, ItemTooltipIntervalMs)) return;
    const OutputMessagePtr msg(new OutputMessage);
    msg->addU8(ClientExtendedOpcode);
    msg->addU8(ExtendedItemTooltip);
    // Tag 5 for item 2160 at index 0 of position 100, 200, 7 is sent as "5|100|200|7|0|2160".
    msg->addString(stdext::format("%d|%d|%d|%d|%d|%d", tag, pos.x, pos.y, int(pos.z), index, itemId));
    Protocol::send(msg);
}

// Returns true only when the request was handed on for sending, so a caller can tell it from a
// refusal. It goes out as a talk message and therefore does not need m_extendedOpcodes.
bool ProtocolGame::requestPotionCategory(int category)
{
    if (!g_game.isOnline() || !isConnected() || category < 1 || category > LastPotionCategory) return false;
    if (!passesInterval(g_lastPotionCategory, PotionCategoryIntervalMs)) return false;
    const OutputMessagePtr msg(new OutputMessage);
    msg->addU8(ClientTalk);
    msg->addU8(g_versions.translateMessageModeToServer(SayMode));
    // Category 3 gives "!potion request,3".
    msg->addString("!potion request," + std::to_string(category));
    Protocol::send(msg);
    return true;
}

/*
 * Parses the messages behind text and list editing, tutorial hints, automap flags, quests and
 * modal dialogs. Each parser reads its fields in wire order into locals and then makes one call to
 * g_game, so nothing is passed on if a read throws halfway. Some fields depend on the client
 * version or a feature, and lists have their count checked before memory is reserved for them.
 */
#include "game/session/ProtocolGame.h"

#include "game/assets/GameVersions.h"
#include "game/session/Game.h"
#include "game/world/Item.h"

#include <vector>

namespace
{

// below this client version the text window names its item by id alone
constexpr int EditTextItemRecordVersion = 1010;
// above this one the dialog's two buttons come escape first
constexpr int LastEnterFirstVersion = 970;
// an id, an empty name and the flag
constexpr int SmallestQuest = 2 + 2 + 1;
// two empty texts; an empty text and its id
constexpr int SmallestQuestEntry = 2 + 2;
// An empty text and its one-byte id, 3 bytes; a list of 4 entries thus takes at least 12.
constexpr int SmallestDialogEntry = 2 + 1;

// (id, text) entries, each text first on the wire
std::vector<Game::IdName> readDialogList(const InputMessagePtr& msg)
{
    const int count = msg->getU8();
    ProtocolGame::checkListCount(msg, count, SmallestDialogEntry);
    std::vector<Game::IdName> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The text has to be read before the id, although IdName takes the id first; a named local
        // fixes that order.
        std::string text = msg->getString();
        entries.emplace_back(msg->getU8(), std::move(text));
    }
    return entries;
}

} // namespace

void ProtocolGame::parseEditText(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    // From version 1010 on, getItem reads a whole item record and only its id is kept; up to 1009
    // the id is a plain two-byte number.
    const int itemId =
        g_versions.getClientVersion() >= EditTextItemRecordVersion ? getItem(msg, 0)->getId() : msg->getU16();
    const int maxLength = msg->getU16();
    const std::string text = msg->getString();
    const std::string writer = msg->getString();
    const std::string date = g_versions.getFeature(Qrv::GameEditTextDate) ? msg->getString() : std::string();
    g_game.processEditText(id, itemId, maxLength, text, writer, date);
}

void ProtocolGame::parseEditList(const InputMessagePtr& msg)
{
    // The door id comes first on the wire but is the second argument of processEditList.
    const int doorId = msg->getU8();
    const uint32 id = msg->getU32();
    g_game.processEditList(id, doorId, msg->getString());
}

void ProtocolGame::parseTutorialHint(const InputMessagePtr& msg)
{
    g_game.processTutorialHint(msg->getU8());
}

void ProtocolGame::parseAutomapFlag(const InputMessagePtr& msg)
{
    const Position pos = getPosition(msg);
    const int icon = msg->getU8();
    const std::string description = msg->getString();
    // The feature test must stay on the left: without the feature there is no such byte, && skips
    // the read, and the flag is added.
    const bool remove = g_versions.getFeature(Qrv::GameAutomapRemove) && msg->getU8() != 0;
    if (remove) {
        g_game.processRemoveAutomapFlag(pos, icon, description);
    } else {
        g_game.processAddAutomapFlag(pos, icon, description);
    }
}

void ProtocolGame::parseQuestLog(const InputMessagePtr& msg)
{
    const int count = msg->getU16();
    // The count has two bytes and can reach 65535, so it is checked before reserve; 3 quests need
    // at least 15 bytes.
    checkListCount(msg, count, SmallestQuest);
    std::vector<Game::Quest> quests;
    quests.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int id = msg->getU16();
        std::string name = msg->getString();
        quests.emplace_back(id, std::move(name), msg->getU8() != 0);
    }
    g_game.processQuestLog(quests);
}

void ProtocolGame::parseQuestLine(const InputMessagePtr& msg)
{
    const int questId = msg->getU16();
    const int count = msg->getU8();
    checkListCount(msg, count, SmallestQuestEntry);
    std::vector<Game::QuestEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Name and description are both strings, so reading them within one call could swap them
        // unnoticed.
        std::string name = msg->getString();
        entries.emplace_back(std::move(name), msg->getString());
    }
    g_game.processQuestLine(questId, entries);
}

void ProtocolGame::parseModalDialog(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const std::string title = msg->getString();
    const std::string message = msg->getString();
    // Two lists of the same layout follow each other, buttons first; swapping these lines would
    // exchange them without an error.
    const std::vector<Game::IdName> buttons = readDialogList(msg);
    const std::vector<Game::IdName> choices = readDialogList(msg);
    int enterButton;
    int escapeButton;
    // The bytes 1 and 2 mean escape 1 and enter 2 for version 971, but enter 1 and escape 2 for
    // version 970.
    if (g_versions.getClientVersion() > LastEnterFirstVersion) {
        escapeButton = msg->getU8();
        enterButton = msg->getU8();
    } else {
        enterButton = msg->getU8();
        escapeButton = msg->getU8();
    }
    // Only the value 1 sets priority; any other byte, 2 for example, leaves it off.
    const bool priority = msg->getU8() == 1;
    g_game.processModalDialog(id, title, message, buttons, enterButton, escapeButton, choices, priority);
}

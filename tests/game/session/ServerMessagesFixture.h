#pragma once

#include "game/session/SessionFixture.h"
#include "game/world/Creature.h"
#include "game/world/Map.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// One protocol reading the server's messages at 860 with the optional features of these messages
// off, every event of "g_game" recorded with its lists written out: a list as {a b}, a position
// as px:y:z, an item as i<id>x<count>. Each message is closed by a tutorial hint of 42, whose
// event shows that the one before was read exactly to its end.
class ServerMessagesFixture : public SessionFixture
{
protected:
    static constexpr int Closing = 42;
    static constexpr const char* ClosingEvent = "onTutorialHint(42)";

    void SetUp() override
    {
        SessionFixture::SetUp();
        useVersion(860);
        for (const Qrv::GameFeature feature : MessageFeatures)
            g_game.disableFeature(feature);
        run("function show(v) "
            "  if type(v) == 'table' then "
            "    if v.x ~= nil and v.y ~= nil and v.z ~= nil then return 'p' .. v.x .. ':' .. v.y .. ':' .. v.z end "
            "    local parts = {} for i = 1, #v do parts[i] = show(v[i]) end "
            "    return '{' .. table.concat(parts, ' ') .. '}' "
            "  elseif type(v) == 'userdata' then return 'i' .. v:getId() .. 'x' .. v:getCount() end "
            "  return tostring(v) end "
            "for _, name in ipairs({'onTalk', 'onOpenChannel', 'onOpenPrivateChannel',"
            "'onOpenOwnPrivateChannel', 'onCloseChannel', 'onChannelList', 'onRuleViolationChannel',"
            "'onRuleViolationRemove', 'onRuleViolationCancel', 'onRuleViolationLock', 'onEditText',"
            "'onEditList', 'onOwnTrade', 'onCounterTrade', 'onCloseTrade', 'onOpenNpcTrade', 'onPlayerGoods',"
            "'onCloseNpcTrade', 'onQuestLog', 'onQuestLine', 'onModalDialog', 'onTutorialHint',"
            "'onAddAutomapFlag', 'onRemoveAutomapFlag', 'onTextMessage', 'onItemInfo', 'onAddVip',"
            "'onVipStateChange'}) do "
            "  g_game[name] = function(...) local args = {} "
            "    for i = 1, select('#', ...) do args[i] = show((select(i, ...))) end "
            "    events[#events + 1] = name .. '(' .. table.concat(args, ',') .. ')' end end");
        // the first message of the game starts it: no event of these messages
        run("g_game.onGameStart = nil");
    }

    void TearDown() override
    {
        g_map.terminate();
        SessionFixture::TearDown();
    }

    // the message, then the closing hint
    void parse(const std::string& message) { m_protocol->parseMessage(messageOf(message + bytes({220, Closing}))); }

    static std::string str(const std::string& text) { return le16(uint16(text.size())) + text; }
    static std::string pos(int x, int y, int z) { return le16(uint16(x)) + le16(uint16(y)) + bytes({z}); }

    std::string logText()
    {
        std::string text;
        for (const std::string& line : logLines())
            text += line + '\n';
        return text;
    }

    // the events, the closing one checked and dropped
    std::vector<std::string> parsedEvents(const std::string& message)
    {
        parse(message);
        std::vector<std::string> all = events();
        EXPECT_FALSE(all.empty());
        if (all.empty()) return all;
        EXPECT_EQ(all.back(), ClosingEvent) << "the message was not read to its end";
        all.pop_back();
        return all;
    }

    // the version, the optional features of these messages off but the ones given
    void atVersion(int version, const std::vector<Qrv::GameFeature>& features)
    {
        useVersion(version);
        for (const Qrv::GameFeature feature : MessageFeatures)
            g_game.disableFeature(feature);
        for (const Qrv::GameFeature feature : features)
            g_game.enableFeature(feature);
    }

    // the features of 860 these messages read
    static constexpr Qrv::GameFeature MessageFeatures[] = {
        Qrv::GameContainerPages,  Qrv::GameNpcTradeName, Qrv::GameGoodsAmountU16,   Qrv::GameChannelPlayerLists,
        Qrv::GameTalkStatementId, Qrv::GameTalkLevel,    Qrv::GameCapitalizedNames, Qrv::GameEditTextDate,
        Qrv::GameVipDetails,      Qrv::GameLoginPending, Qrv::GameAutomapRemove,    Qrv::GameThingMarks,
        Qrv::GameItemPhaseByte};

    const ProtocolGamePtr m_protocol{new ProtocolGame};
};

// A message at a version with features, and the events it raises before the closing one; for a
// list count the message cannot hold, no events.
struct MessageCase {
    std::string name;
    int version;
    std::vector<Qrv::GameFeature> features;
    std::string message;
    std::vector<std::string> events;
};

inline std::ostream& operator<<(std::ostream& out, const MessageCase& c)
{
    return out << c.name;
}

// the tables of each family instantiate these
class MessageEvent : public ServerMessagesFixture, public ::testing::WithParamInterface<MessageCase>
{
};
class MessageListCount : public ServerMessagesFixture, public ::testing::WithParamInterface<MessageCase>
{
};

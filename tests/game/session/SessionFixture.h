#pragma once

#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/session/Game.h"
#include "game/session/GamePeer.h"
#include "game/session/ProtocolGame.h"
#include "net/Crypt.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The session over the world fixture's items, with three creature outfits (1 to 3) besides, the
// events of "g_game" recorded as a script would see them, and a loopback listener whose accepted
// end plays the server.
class SessionFixture : public WorldFixture
{
protected:
    static constexpr int LastOutfit = 3;
    static constexpr const char* Password = "s3cret-pass";

    void SetUp() override
    {
        // the work directory lacks the name font, which the first creature made tells once a
        // process: before the log is captured, so that no test sees it
        Creature::create();
        WorldFixture::SetUp();
        fixturegen::DatFile file = items();
        for (int outfit = 1; outfit <= LastOutfit; ++outfit) {
            fixturegen::Thing thing;
            thing.withSprites(1);
            file.things[1].push_back(thing);
        }
        ASSERT_TRUE(loadDat(file, fixturegen::Layout::of(860)));
        g_game.init();
        // kept across sessions, so set for each test
        g_game.setCustomOs(-1);
        run("events = {} function record(name, ...) local args = {} "
            "for i = 1, select('#', ...) do args[i] = tostring((select(i, ...))) end "
            "events[#events + 1] = name .. '(' .. table.concat(args, ',') .. ')' end "
            "for _, name in ipairs({'onLogin', 'onPendingGame', 'onEnterGame', 'onGameStart', 'onGameEnd', "
            "'onLoginError', 'onLoginAdvice', 'onLoginWait', 'onUpdateNeeded', 'onConnectionError', "
            "'onConnectionFailing', 'onPing', 'onPingBack', 'onDeath', 'onTextMessage'}) do "
            "g_game[name] = function(...) record(name, ...) end end");
    }

    void TearDown() override
    {
        // a pre-walk waits for the server, which is gone: its step is stopped here
        if (const LocalPlayerPtr player = g_game.getLocalPlayer()) player->stopWalk();
        g_game.terminate();
        // the completions of what the test closed release their objects
        pumpRounds(3);
        // steps and their retries end one after another, each that runs may schedule the next:
        // one left at the dispatcher's end would keep its creature
        for (int i = 0; i < 10; ++i) {
            g_clock.update(g_clock.micros() + int64(1000) * 1000);
            g_dispatcher.poll();
        }
        WorldFixture::TearDown();
    }

    // both versions, with the features of the client version
    static void useVersion(int version)
    {
        g_game.setProtocolVersion(version);
        g_game.setClientVersion(version);
    }

    // A session logging in to the listener, its connection taken as the peer's once the client
    // is done connecting.
    bool loginToPeer(const std::string& account = "40123")
    {
        g_game.loginWorld(account, Password, "World", "127.0.0.1", m_listener.port(), "Hero");
        RawSocket accepted = m_listener.accept();
        const bool open = accepted.isOpen();
        m_peer = GamePeer(std::move(accepted));
        return open && pumpUntil([] {
                   const ProtocolGamePtr protocol = g_game.getProtocolGame();
                   return !protocol || !protocol->isConnecting();
               });
    }

    // Online at 760 (no cipher, no ping feature) with the peer, which has taken the login packet
    // and the fight modes the start sends.
    bool onlineWithPeer()
    {
        useVersion(760);
        if (!loginToPeer() || !takeLoginPacket()) return false;
        g_game.processGameStart();
        return m_peer.receive() == bytes({160, 2, 0, 1});
    }

    // the session's protocol as the script global "protocol"
    ProtocolGamePtr exposeProtocol()
    {
        const ProtocolGamePtr protocol = g_game.getProtocolGame();
        setGlobalObject("protocol", protocol);
        return protocol;
    }

    std::vector<std::string> events()
    {
        std::vector<std::string> lines;
        const int count = std::stoi(evalString("#events"));
        for (int i = 1; i <= count; ++i)
            lines.push_back(evalString("events[" + std::to_string(i) + "]"));
        return lines;
    }

    // the login block of a login packet's body, decrypted when the client version encrypts it
    static std::string blockOf(const std::string& body)
    {
        const std::size_t head = g_game.getClientVersion() > 979 ? 10 : 5;
        std::string block = body.size() > head ? body.substr(head) : std::string();
        if (g_game.getClientVersion() > 769) {
            EXPECT_TRUE(g_crypt.rsaDecrypt(reinterpret_cast<uint8*>(block.data()), int(block.size())));
        }
        return block;
    }

    // the XTEA key an encrypted block carries behind its zero byte
    static GamePeer::Key keyOf(const std::string& block)
    {
        GamePeer::Key key{};
        for (std::size_t word = 0; word < key.size() && block.size() >= 17; ++word)
            key[word] = stdext::read_le<uint32>(reinterpret_cast<const uint8*>(block.data()) + 1 + 4 * word);
        return key;
    }

    // Receives the login packet; from here the peer speaks with the key it carries.
    bool takeLoginPacket()
    {
        const std::optional<std::string> body = m_peer.receive();
        if (!body || body->empty()) return false;
        if (g_game.getClientVersion() > 769) m_peer.xtea = keyOf(blockOf(*body));
        return true;
    }

    static InputMessagePtr messageOf(const std::string& bytes)
    {
        const InputMessagePtr message(new InputMessage);
        message->setBuffer(bytes);
        return message;
    }

    // no line of the log holds the text
    bool logHides(const std::string& secret)
    {
        for (const std::string& line : logLines())
            if (line.find(secret) != std::string::npos) return false;
        return true;
    }

    RawListener m_listener;
    GamePeer m_peer;
};

#pragma once

#include "game/world/Container.h"
#include "game/world/Creature.h"
#include "game/world/GameLink.h"

#include <string>
#include <vector>

// A session that is logged in, with the local player a test gives it; installed for its life.
class OnlineGame : public GameLink
{
public:
    OnlineGame() { GameLink::install(this); }
    ~OnlineGame() override { GameLink::install(nullptr); }
    OnlineGame(const OnlineGame&) = delete;
    OnlineGame& operator=(const OnlineGame&) = delete;

    bool isOnline() const override { return true; }
    int getServerBeat() const override { return 50; }
    std::string getWorldName() const override { return worldName; }
    ContainerPtr getContainer(int) const override { return nullptr; }
    bool canPerformGameAction() const override { return true; }
    void stop() override {}
    void autoWalk(const std::vector<Qrv::Direction>&) override {}
    CreaturePtr getLocalPlayer() const override { return player; }

    CreaturePtr player;
    std::string worldName;
};

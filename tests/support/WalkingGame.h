#pragma once

#include "game/world/Container.h"
#include "game/world/GameLink.h"

#include <string>
#include <vector>

// The game as walking sees it: a beat to set, actions allowed or not, and what was asked of it.
class WalkingGame : public GameLink
{
public:
    bool isOnline() const override { return true; }
    int getServerBeat() const override { return beat; }
    std::string getWorldName() const override { return {}; }
    ContainerPtr getContainer(int) const override { return nullptr; }
    bool canPerformGameAction() const override { return canAct; }
    void stop() override { ++stops; }
    void autoWalk(const std::vector<Qrv::Direction>& directions) override { walks.push_back(directions); }
    CreaturePtr getLocalPlayer() const override { return player; }

    int beat = 50;
    bool canAct = true;
    int stops = 0;
    std::vector<std::vector<Qrv::Direction>> walks;
    CreaturePtr player;
};

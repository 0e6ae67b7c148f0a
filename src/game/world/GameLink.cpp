#include "game/world/GameLink.h"

#include "game/world/Container.h"
#include "game/world/Creature.h"

namespace
{

// the session before it logs in
class OfflineGame final : public GameLink
{
public:
    bool isOnline() const override { return false; }
    int getServerBeat() const override { return 50; }
    std::string getWorldName() const override { return {}; }
    ContainerPtr getContainer(int) const override { return nullptr; }
    bool canPerformGameAction() const override { return false; }
    void stop() override {}
    void autoWalk(const std::vector<Qrv::Direction>&) override {}
};

OfflineGame offline;
GameLink* current = &offline;

} // namespace

CreaturePtr GameLink::getLocalPlayer() const
{
    return nullptr;
}

void GameLink::install(GameLink* link)
{
    // The pointer is not owned; a session must install null before it is destroyed, or installed()
    // returns a dangling reference.
    current = link ? link : &offline;
}

GameLink& GameLink::installed()
{
    return *current;
}

#pragma once

#include "foundation/Position.h"
#include "game/world/WorldDeclarations.h"

#include <string>
#include <vector>

// What the world model asks of the game session, which sits above it. The session installs
// itself at init; until then, and after, the world sees a session that has not logged in.
class GameLink
{
public:
    virtual ~GameLink() = default;

    virtual bool isOnline() const = 0;
    // the server's beat in milliseconds
    virtual int getServerBeat() const = 0;
    virtual std::string getWorldName() const = 0;
    // the open container of the id, null when none is open under it
    virtual ContainerPtr getContainer(int id) const = 0;
    virtual bool canPerformGameAction() const = 0;
    virtual void stop() = 0;
    virtual void autoWalk(const std::vector<Qrv::Direction>& directions) = 0;
    // the player the client plays, null before one logged in
    virtual CreaturePtr getLocalPlayer() const;

    // Null puts the session that has not logged in back. The installer keeps the link alive.
    static void install(GameLink* link);
    static GameLink& installed();
};

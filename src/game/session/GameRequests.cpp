/*
 * Turns the player's requests into protocol messages: a method reduces its things, items or
 * containers to ids, positions and counts and hands them to request(), which calls one
 * ProtocolGame sender if canPerformGameAction() agrees. A refused request ends silently, and no
 * method returns a result to its caller. removeVip() and editVip() ask the gate themselves because
 * they also change m_vips, while debugReport() passes it by and needs only a protocol.
 */
#include "game/assets/GameVersions.h"
#include "game/session/Game.h"
#include "game/session/ProtocolGame.h"
#include "game/world/Item.h"

#include <array>

// The actions that only hand their values on to one message.

template <typename... Params, typename... Args>
void Game::request(void (ProtocolGame::*send)(Params...), const Args&... args)
{
    // Params and Args are deduced separately, so an argument may differ in type from the sender's
    // parameter and is converted in this call. The protocol pointer is not tested here:
    // canPerformGameAction() has to be false whenever there is none.
    if (canPerformGameAction()) (m_protocolGame.get()->*send)(args...);
}

void Game::turn(Qrv::Direction direction)
{
    // The order must follow the numeric values of Qrv::Direction, since the direction itself is
    // the index: value 1 picks sendTurnEast, value 3 sendTurnWest.
    static constexpr std::array<void (ProtocolGame::*)(), 4> Turns = {
        &ProtocolGame::sendTurnNorth, &ProtocolGame::sendTurnEast, &ProtocolGame::sendTurnSouth,
        &ProtocolGame::sendTurnWest};
    const auto index = static_cast<std::size_t>(direction);
    // Only the first four directions have a turn message. A value of 4 or more sends nothing, and
    // a negative one becomes a huge index in the unsigned cast and is dropped too.
    if (index < Turns.size()) request(Turns[index]);
}

void Game::rotate(const ThingPtr& thing)
{
    // The null test has to stand outside request(): the arguments are evaluated before the gate
    // inside it is asked, so a null thing would already have been dereferenced.
    if (thing) request(&ProtocolGame::sendRotateItem, thing->getPosition(), int(thing->getId()), thing->getStackPos());
}

void Game::openParent(const ContainerPtr& container)
{
    if (container) request(&ProtocolGame::sendUpContainer, container->getId());
}

void Game::close(const ContainerPtr& container)
{
    if (container) request(&ProtocolGame::sendCloseContainer, container->getId());
}

void Game::refreshContainer(const ContainerPtr& container)
{
    if (container) request(&ProtocolGame::sendRefreshContainer, container->getId());
}

void Game::seekInContainer(int containerId, int index)
{
    // The container is named by id alone, so there is no pointer to test, and neither the id nor
    // the index is checked here.
    request(&ProtocolGame::sendSeekInContainer, containerId, index);
}

void Game::browseField(const Position& position)
{
    request(&ProtocolGame::sendBrowseField, position);
}

void Game::changeMapAwareRange(int xrange, int yrange)
{
    request(&ProtocolGame::sendChangeMapAwareRange, xrange, yrange);
}

void Game::equipItem(const ItemPtr& item)
{
    // Sends getCountOrSubType(), whereas requestItemInfo() and sellItem() send getSubType(); the
    // two are separate values of the item and not interchangeable between these messages.
    if (item) request(&ProtocolGame::sendEquipItem, int(item->getId()), item->getCountOrSubType());
}

void Game::requestItemInfo(const ItemPtr& item, int index)
{
    if (item) request(&ProtocolGame::sendRequestItemInfo, int(item->getId()), item->getSubType(), index);
}

void Game::mount(bool mount)
{
    request(&ProtocolGame::sendMountStatus, mount);
}

void Game::requestOutfit()
{
    request(&ProtocolGame::sendRequestOutfit);
}

void Game::changeOutfit(const Outfit& outfit)
{
    request(&ProtocolGame::sendChangeOutfit, outfit);
}

void Game::addVip(const std::string& name)
{
    // An empty name sends nothing. m_vips is left alone here, unlike in removeVip() and editVip().
    if (!name.empty()) request(&ProtocolGame::sendAddVip, name);
}

void Game::removeVip(int playerId)
{
    // The gate comes first so that a refused request leaves the list untouched. erase() returns 0
    // for an id that is not listed, and then no message goes out.
    if (!canPerformGameAction() || m_vips.erase(playerId) == 0) return;
    m_protocolGame->sendRemoveVip(uint32(playerId));
}

void Game::editVip(int playerId, const std::string& description, int iconId, bool notifyLogin)
{
    if (!canPerformGameAction()) return;
    // find() rather than operator[], which would create an entry for an unknown id.
    const auto it = m_vips.find(playerId);
    if (it == m_vips.end()) return;
    // The local entry changes before the feature is looked at, so the edit holds on the client
    // whether or not a message follows.
    it->second.text = description;
    it->second.number = iconId;
    it->second.flag = notifyLogin;
    // older servers keep no details: they stay the client's
    if (g_versions.getFeature(Qrv::GameVipDetails))
        m_protocolGame->sendEditVip(uint32(playerId), description, iconId, notifyLogin);
}

void Game::requestChannels()
{
    request(&ProtocolGame::sendRequestChannels);
}

void Game::joinChannel(int channelId)
{
    request(&ProtocolGame::sendJoinChannel, channelId);
}

void Game::leaveChannel(int channelId)
{
    request(&ProtocolGame::sendLeaveChannel, channelId);
}

void Game::openPrivateChannel(const std::string& receiver)
{
    if (!receiver.empty()) request(&ProtocolGame::sendOpenPrivateChannel, receiver);
}

void Game::closeNpcChannel()
{
    request(&ProtocolGame::sendCloseNpcChannel);
}

void Game::openOwnChannel()
{
    request(&ProtocolGame::sendOpenOwnChannel);
}

void Game::inviteToOwnChannel(const std::string& name)
{
    if (!name.empty()) request(&ProtocolGame::sendInviteToOwnChannel, name);
}

void Game::excludeFromOwnChannel(const std::string& name)
{
    if (!name.empty()) request(&ProtocolGame::sendExcludeFromOwnChannel, name);
}

void Game::partyInvite(int creatureId)
{
    // The cast restores the unsigned id from the same 32 bits: an id of 2147483649, held in an int
    // as -2147483647, goes out as 2147483649 again.
    request(&ProtocolGame::sendPartyInvite, uint32(creatureId));
}

void Game::partyJoin(int creatureId)
{
    request(&ProtocolGame::sendPartyJoin, uint32(creatureId));
}

void Game::partyRevokeInvitation(int creatureId)
{
    request(&ProtocolGame::sendPartyRevokeInvitation, uint32(creatureId));
}

void Game::partyPassLeadership(int creatureId)
{
    request(&ProtocolGame::sendPartyPassLeadership, uint32(creatureId));
}

void Game::partyLeave()
{
    request(&ProtocolGame::sendPartyLeave);
}

void Game::partyShareExperience(bool active)
{
    request(&ProtocolGame::sendPartyShareExperience, active);
}

void Game::inspectNpcTrade(const ItemPtr& item)
{
    if (item) request(&ProtocolGame::sendInspectNpcTrade, int(item->getId()), item->getCount());
}

void Game::buyItem(const ItemPtr& item, int amount, bool ignoreCapacity, bool buyWithBackpack)
{
    if (item)
        request(&ProtocolGame::sendBuyItem, int(item->getId()), item->getCountOrSubType(), amount, ignoreCapacity,
                buyWithBackpack);
}

void Game::sellItem(const ItemPtr& item, int amount, bool ignoreEquipped)
{
    if (item) request(&ProtocolGame::sendSellItem, int(item->getId()), item->getSubType(), amount, ignoreEquipped);
}

void Game::closeNpcTrade()
{
    request(&ProtocolGame::sendCloseNpcTrade);
}

void Game::requestTrade(const ItemPtr& item, const CreaturePtr& creature)
{
    // Both pointers are needed, the item for its square, id and stack position and the creature
    // for its id; if either is null, no trade is requested.
    if (item && creature)
        request(&ProtocolGame::sendRequestTrade, item->getPosition(), int(item->getId()), item->getStackPos(),
                creature->getId());
}

void Game::inspectTrade(bool counterOffer, int index)
{
    request(&ProtocolGame::sendInspectTrade, counterOffer, index);
}

void Game::acceptTrade()
{
    request(&ProtocolGame::sendAcceptTrade);
}

void Game::rejectTrade()
{
    request(&ProtocolGame::sendRejectTrade);
}

void Game::editText(uint32 id, const std::string& text)
{
    request(&ProtocolGame::sendEditText, id, text);
}

void Game::editList(uint32 id, int doorId, const std::string& text)
{
    // doorId arrives as the sender's listType parameter.
    request(&ProtocolGame::sendEditList, id, doorId, text);
}

void Game::openRuleViolation(const std::string& reporter)
{
    // Unlike the names of the VIP and channel requests, an empty reporter is passed on.
    request(&ProtocolGame::sendOpenRuleViolation, reporter);
}

void Game::closeRuleViolation(const std::string& reporter)
{
    request(&ProtocolGame::sendCloseRuleViolation, reporter);
}

void Game::cancelRuleViolation()
{
    request(&ProtocolGame::sendCancelRuleViolation);
}

void Game::reportBug(const std::string& comment)
{
    request(&ProtocolGame::sendReportBug, comment);
}

void Game::reportRuleViolation(const std::string& target, int reason, int action, const std::string& comment,
                               const std::string& statement, int statementId, bool ipBanishment)
{
    // The sender takes three strings and three ints that the compiler cannot tell apart, so this
    // order must match its declaration.
    request(&ProtocolGame::sendReportRuleViolation, target, reason, action, comment, statement, statementId,
            ipBanishment);
}

void Game::debugReport(const std::string& a, const std::string& b, const std::string& c, const std::string& d)
{
    // the client's own failure report goes out whatever the session's state
    if (m_protocolGame) m_protocolGame->sendDebugReport(a, b, c, d);
}

void Game::requestQuestLog()
{
    request(&ProtocolGame::sendRequestQuestLog);
}

void Game::requestQuestLine(int questId)
{
    request(&ProtocolGame::sendRequestQuestLine, questId);
}

void Game::answerModalDialog(uint32 dialog, int button, int choice)
{
    request(&ProtocolGame::sendAnswerModalDialog, dialog, button, choice);
}

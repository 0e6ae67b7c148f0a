/*
 * Holds the versions in force and derives two tables from them: the client version fills the
 * feature bits, the protocol version fills the map between message modes and server bytes. Each
 * setter passes over an unchanged version, checks the new one, updates its table and only then
 * calls the script handler on "g_game". The two versions are independent of each other, so a
 * caller that wants both changed must set both.
 */
#include "game/assets/GameVersions.h"

#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "script/LuaInterface.h"

#include <initializer_list>
#include <utility>

GameVersions g_versions;

namespace
{

using Qrv::GameFeature;

// The features a client version switches on when it is above the threshold.
struct VersionFeatures {
    // The comparison is strict: 769 means from version 770 on.
    int above;
    std::initializer_list<GameFeature> features;
};

// The rows add up, since a version takes each one whose threshold it exceeds. Version 860 gets the
// rows 769 to 859 but not 861.
const VersionFeatures FeaturesByVersion[] = {
    {769, {Qrv::GameLookTypeU16, Qrv::GameTalkStatementId}},
    {779,
     {Qrv::GameStamina, Qrv::GameAddons, Qrv::GameTalkLevel, Qrv::GameFluidSprites, Qrv::GamePlayerStatesU16,
      Qrv::GameOutfitList}},
    {789, {Qrv::GameEditTextDate}},
    {839, {Qrv::GameChecksum, Qrv::GameAccountAsText, Qrv::GameFreeCapacityU32}},
    {840, {Qrv::GameLoginChallenge}},
    {853, {Qrv::GameCreatureEmblems}},
    {859, {Qrv::GameAttackSequence}},
    {861, {Qrv::GameDeathPenalty}},
    {869, {Qrv::GameExperienceU64, Qrv::GameMounts, GameFeature(23)}},
    {909,
     {Qrv::GameNpcTradeName, Qrv::GameTotalCapacity, Qrv::GameBaseSkills, Qrv::GameRegenerationTime,
      Qrv::GameChannelPlayerLists, Qrv::GameTileEnvironmentValue, Qrv::GameItemPhaseByte}},
    {939, {GameFeature(17)}},
    {952, {GameFeature(21), Qrv::GamePingOpcodesSwapped}},
    {959, {Qrv::GameSpriteIdsU32, Qrv::GameOfflineTrainingTime}},
    {962, {Qrv::GameVipDetails}},
    {980, {Qrv::GameLoginPending, Qrv::GameSpeedFormula}},
    {983, {Qrv::GameContainerPages, Qrv::GameBrowseField}},
    {999, {Qrv::GamePvpMode}},
    {1034, {Qrv::GameSkillsU16, Qrv::GameBaseSkillsU16}},
    {1035, {Qrv::GameNoNpcHealthBars}},
    {1037, {Qrv::GamePlayerInfoValue}},
    {1049, {Qrv::GameAnimationBlock}},
};

// message mode -> server byte of the older protocols, where modes share bytes and many have none
using ModeBytes = std::initializer_list<std::pair<uint8, uint8>>;

// Pairs are {mode, byte}. Modes 4 and 5 both go out as byte 6, which comes back as mode 4.
const ModeBytes ModesFrom861 = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {11, 4},  {10, 5},  {4, 6},
                                {5, 6},   {7, 7},   {6, 8},   {12, 9},  {13, 10}, {14, 11}, {15, 11},
                                {8, 12},  {43, 13}, {42, 14}, {17, 15}, {18, 16}, {16, 17}, {28, 18},
                                {20, 19}, {19, 20}, {45, 21}, {44, 22}};
const ModeBytes ModesFrom840 = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {11, 4},  {10, 5},  {4, 6},
                                {5, 6},   {7, 7},   {6, 8},   {46, 9},  {47, 10}, {48, 11}, {12, 12},
                                {13, 13}, {14, 14}, {15, 14}, {8, 15},  {44, 18}, {43, 19}, {42, 20},
                                {17, 21}, {18, 22}, {16, 23}, {28, 24}, {20, 25}, {19, 26}, {45, 27}};
const ModeBytes ModesFrom760 = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 4},   {7, 5},
                                {46, 6},  {47, 7},  {48, 8},  {12, 9},  {13, 10}, {14, 11}, {15, 11},
                                {8, 12},  {43, 16}, {42, 17}, {17, 18}, {18, 19}, {16, 20}, {28, 21},
                                {20, 22}, {19, 23}, {45, 24}, {44, 25}};

// the last mode the newer protocols number
constexpr uint8 LastNumberedMode = 41;

} // namespace

// Writes the members directly, so it works while online too and raises no event in scripts.
void GameVersions::terminate()
{
    m_protocolVersion = 0;
    m_clientVersion = 0;
    m_features.reset();
    m_messageModes.clear();
    m_onlineCheck = nullptr;
}

void GameVersions::setOnlineCheck(const OnlineCheck& check)
{
    m_onlineCheck = check;
}

// Runs before the setters write anything, which is what leaves the old state whole when it throws.
// Version 0 passes as "none set".
void GameVersions::checkVersionChange(int version, const char* what, const char* What) const
{
    if (isOnline()) throw stdext::exception(stdext::format("Unable to change %s version while online", what));
    if (version != 0 && (version < MinVersion || version > MaxVersion))
        throw stdext::exception(stdext::format("%s version %d not supported", What, version));
}

void GameVersions::setProtocolVersion(int version)
{
    // Stands before the check, so naming the current version again is accepted even while online,
    // and raises no event.
    if (version == m_protocolVersion) return;
    checkVersionChange(version, "protocol", "Protocol");
    m_protocolVersion = version;
    // The table is ready before the event, so a script handler can already translate modes for the
    // new version.
    buildMessageModesMap(version);
    g_lua.callGlobalField("g_game", "onProtocolVersionChange", version);
}

void GameVersions::setClientVersion(int version)
{
    if (version == m_clientVersion) return;
    checkVersionChange(version, "client", "Client");
    // Switches made by scripts are lost here too, so they have to be made again after a change of
    // version, for instance in the handler called below.
    m_features.reset();
    // Belongs to no row because it holds for every version, 0 included.
    enableFeature(Qrv::GameCapitalizedNames);
    for (const VersionFeatures& row : FeaturesByVersion) {
        if (version <= row.above) continue;
        for (GameFeature feature : row.features)
            enableFeature(feature);
    }
    m_clientVersion = version;
    g_lua.callGlobalField("g_game", "onClientVersionChange", version);
}

void GameVersions::buildMessageModesMap(int protocolVersion)
{
    m_messageModes.clear();
    if (protocolVersion >= 900) {
        const bool skipsEleven = protocolVersion >= 1036;
        // From 1036 on the modes from 11 up move by one: 10 stays 10, 11 becomes 12 and 41 becomes
        // 42, leaving byte 11 without a mode.
        for (uint8 mode = 0; mode <= LastNumberedMode; ++mode)
            m_messageModes[mode] = skipsEleven && mode >= 11 ? mode + 1 : mode;
        return;
    }
    // Tested from the newest down, so the first match wins: 850 takes the table from 840. Below
    // 760 there is none, the map stays empty and every mode translates to 255.
    const ModeBytes* row = protocolVersion >= 861   ? &ModesFrom861
                           : protocolVersion >= 840 ? &ModesFrom840
                           : protocolVersion >= 760 ? &ModesFrom760
                                                    : nullptr;
    if (!row) return;
    for (const auto& [mode, byte] : *row)
        m_messageModes[mode] = byte;
}

uint8 GameVersions::translateMessageModeToServer(int mode) const
{
    // As unsigned, a negative mode becomes a huge number and fails the same test. The test must
    // precede the cast to uint8, which would turn 256 into mode 0.
    if (static_cast<unsigned>(mode) > Qrv::LastMessageMode) return Qrv::InvalidMessageMode;
    const auto it = m_messageModes.find(static_cast<uint8>(mode));
    return it == m_messageModes.end() ? uint8(Qrv::InvalidMessageMode) : it->second;
}

Qrv::MessageMode GameVersions::translateMessageModeFromServer(uint8 mode) const
{
    // The map runs in ascending order of mode, so the first hit is the lowest: under the table
    // from 861, byte 11 gives mode 14, not 15.
    for (const auto& [own, server] : m_messageModes)
        if (server == mode) return static_cast<Qrv::MessageMode>(own);
    return Qrv::InvalidMessageMode;
}

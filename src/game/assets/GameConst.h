#pragma once

#include "foundation/stdext/types.h"

// Game enums. Scripts, files and the server see these numbers, so every value is fixed.
namespace Qrv
{

// Optional behaviours of the game, switched on in bulk by the client version and one by one by
// scripts. Numbers without a name here are free: scripts may switch and ask for them.
enum GameFeature : uint8 {
    GameChecksum = 1,
    GameAccountAsText = 2,
    GameLoginChallenge = 3,
    GameDeathPenalty = 4,
    GameNpcTradeName = 5,
    GameFreeCapacityU32 = 6,
    GameExperienceU64 = 7,
    GameTotalCapacity = 8,
    GameBaseSkills = 9,
    GameRegenerationTime = 10,
    GameChannelPlayerLists = 11,
    GameMounts = 12,
    GameTileEnvironmentValue = 13,
    GameCreatureEmblems = 14,
    GameItemPhaseByte = 15,
    GameMagicEffectU16 = 16,
    GameSpriteIdsU32 = 18,
    GameOfflineTrainingTime = 20,
    GameCapitalizedNames = 22,
    GamePingOpcodesSwapped = 24,
    GamePingAsExtendedOpcode = 25,
    GameHealthManaU32 = 28,
    GameSkillsU16 = 29,
    GameChangeAwareRange = 30,
    GameMapMessagePosition = 31,
    GameAttackSequence = 32,
    GameAnimatedTextDrift = 34,
    GameLoginPending = 35,
    GameSpeedFormula = 36,
    GameAutoWalkFirstStep = 37,
    GameAutomapRemove = 38,
    GameGoodsAmountU16 = 39,
    GameContainerPages = 40,
    GameThingMarks = 41,
    GameLookTypeU16 = 42,
    GameStamina = 43,
    GameAddons = 44,
    GameTalkStatementId = 45,
    GameTalkLevel = 46,
    GameFluidSprites = 47,
    GamePlayerStatesU16 = 48,
    GameOutfitList = 49,
    GamePvpMode = 50,
    GameEditTextDate = 51,
    GameVipDetails = 52,
    GameBaseSkillsU16 = 53,
    GameCreatureIcons = 54,
    GameNoNpcHealthBars = 55,
    GameSpriteAlpha = 56,
    GamePlayerInfoValue = 57,
    GameBrowseField = 58,
    GameAnimationBlock = 59,
    LastGameFeature = 100
};

// The game's own numbering of chat and text-message kinds, 0 to 48; the server's numbering
// changes with the protocol version.
enum MessageMode : uint8 { LastMessageMode = 48, InvalidMessageMode = 255 };

// What a draw of tiles, things and creatures includes.
enum DrawFlags : uint32 {
    DrawFlagGround = 1,
    DrawFlagGroundBorders = 2,
    DrawFlagOnBottom = 4,
    DrawFlagOnTop = 8,
    DrawFlagItems = 16,
    DrawFlagCreatures = 32,
    DrawFlagEffects = 64,
    DrawFlagMissiles = 128,
    DrawFlagAnimations = 2048,
    DrawFlagBars = 4096,
    DrawFlagNames = 8192,
    // creatures in the air are left to the map view, which draws them after the floor
    DrawFlagCreaturesAfterTiles = 32768,
    // a tile drawn again over a big corpse: what would be queued is left out
    DrawFlagNeighbourRedraw = 65536
};

} // namespace Qrv

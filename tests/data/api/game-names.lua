-- The game's script names as scripts were written against them, beside the framework's:
-- every table's own entries in registration order (a name bound twice in its table listed
-- twice), and the registration steps with their kinds and bases. The game registers after
-- the framework, whose classes are the bases of some of its own.
return {
    steps = {
        {"updateVorlanDiscordPresence", "global", false, 1},
        {"clearVorlanDiscordPresence", "global", false, 1},
        {"g_things", "singleton", false, 17},
        {"g_houses", "singleton", false, 10},
        {"g_towns", "singleton", false, 6},
        {"g_sprites", "singleton", false, 6},
        {"g_map", "singleton", false, 51},
        {"g_minimap", "singleton", false, 5},
        {"g_creatures", "singleton", false, 17},
        {"g_game", "singleton", false, 122},
        {"g_shaders", "singleton", false, 8},
        {"getOufitColor", "global", false, 1},
        {"getAngleFromPos", "global", false, 1},
        {"getDirectionFromPos", "global", false, 1},
        {"ProtocolGame", "class", "Protocol", 14},
        {"Container", "class", "LuaObject", 14},
        {"Thing", "class", "LuaObject", 37},
        {"House", "class", "LuaObject", 18},
        {"Spawn", "class", "LuaObject", 8},
        {"Town", "class", "LuaObject", 9},
        {"CreatureType", "class", "LuaObject", 8},
        {"Creature", "class", "Thing", 46},
        {"ItemType", "class", "LuaObject", 3},
        {"ThingType", "class", "LuaObject", 65},
        {"Item", "class", "Thing", 33},
        {"Effect", "class", "Thing", 3},
        {"Missile", "class", "Thing", 2},
        {"StaticText", "class", "Thing", 6},
        {"AnimatedText", "class", "Thing", 0},
        {"Player", "class", "Creature", 0},
        {"Npc", "class", "Creature", 0},
        {"Monster", "class", "Creature", 0},
        {"LocalPlayer", "class", "Player", 47},
        {"Tile", "class", "LuaObject", 37},
        {"UIItem", "class", "UIWidget", 16},
        {"UISprite", "class", "UIWidget", 6},
        {"UICreature", "class", "UIWidget", 6},
        {"UIMap", "class", "UIWidget", 58},
        {"UIMinimap", "class", "UIWidget", 20},
        {"UIProgressRect", "class", "UIWidget", 3},
        {"UIMapAnchorLayout", "class", "UIAnchorLayout", 0},
    },
    -- Player, Npc, Monster and LocalPlayer reach Creature.create through their base: where create
    -- is, is judged by each class's own entries
    createByOwnEntries = true,
    -- names a table binds twice: the second binding replaces the first
    twice = {ThingType = {"getClothSlot"}, Item = {"getContainerItem"}},
    names = {
        g_things = {
            "loadDat", "saveDat", "loadQvb", "loadXml", "loadQvml", "isDatLoaded", "isQvbLoaded",
            "getDatSignature", "getThingType", "getItemType", "getThingTypes",
            "findItemTypeByClientId", "findItemTypeByName", "findItemTypesByName",
            "findItemTypesByString", "findItemTypeByCategory", "findThingTypeByAttr"
        },
        g_houses = {
            "clear", "load", "save", "getHouse", "getHouseByName", "addHouse", "removeHouse",
            "getHouseList", "filterHouses", "sort"
        },
        g_towns = {
            "getTown", "getTownByName", "addTown", "removeTown", "getTowns", "sort"
        },
        g_sprites = {
            "loadSpr", "saveSpr", "unload", "isLoaded", "getSprSignature", "getSpritesCount"
        },
        g_map = {
            "isLookPossible", "isCovered", "isCompletelyCovered", "addThing", "getThing",
            "removeThingByPos", "removeThing", "colorizeThing", "removeThingColor", "clean",
            "cleanTile", "cleanTexts", "getTile", "getTiles", "setCentralPosition",
            "getCentralPosition", "getCreatureById", "removeCreatureById", "getSpectators",
            "getSpectatorsInRangeEx", "findPath", "loadQvbm", "saveQvbm", "loadQrvm", "saveQrvm",
            "getHouseFile", "setHouseFile", "getSpawnFile", "setSpawnFile", "createTile",
            "setWidth", "setHeight", "getSize", "setDescription", "getDescriptions",
            "clearDescriptions", "setShowZone", "setShowZones", "setZoneColor", "setZoneOpacity",
            "getZoneOpacity", "getZoneColor", "showZones", "showZone", "setForceShowAnimations",
            "isForcingAnimations", "isShowingAnimations", "setShowAnimations", "beginGhostMode",
            "endGhostMode", "findItemsById"
        },
        g_minimap = {
            "clean", "loadImage", "saveImage", "loadQvmm", "saveQvmm"
        },
        g_creatures = {
            "getCreatures", "getCreatureByName", "getCreatureByLook", "getSpawn",
            "getSpawnForPlacePos", "addSpawn", "loadMonsters", "loadNpcs", "loadSingleCreature",
            "loadSpawns", "saveSpawns", "isLoaded", "isSpawnLoaded", "clear", "clearSpawns",
            "getSpawns", "deleteSpawn"
        },
        g_game = {
            "loginWorld", "cancelLogin", "forceLogout", "safeLogout", "walk", "dashWalk",
            "autoWalk", "forceWalk", "turn", "stop", "look", "move", "moveToParentContainer",
            "rotate", "use", "useWith", "useInventoryItem", "useInventoryItemWith",
            "findItemInContainers", "open", "openParent", "close", "refreshContainer", "attack",
            "cancelAttack", "follow", "cancelFollow", "cancelAttackAndFollow", "talk",
            "talkChannel", "autoTradeSend", "talkPrivate", "openPrivateChannel", "requestChannels",
            "joinChannel", "leaveChannel", "closeNpcChannel", "openOwnChannel",
            "inviteToOwnChannel", "excludeFromOwnChannel", "partyInvite", "partyJoin",
            "partyRevokeInvitation", "partyPassLeadership", "partyLeave", "partyShareExperience",
            "requestOutfit", "changeOutfit", "addVip", "removeVip", "editVip", "setChaseMode",
            "setFightMode", "setPVPMode", "setSafeFight", "getChaseMode", "getFightMode",
            "getPVPMode", "isSafeFight", "inspectNpcTrade", "buyItem", "sellItem", "closeNpcTrade",
            "requestTrade", "inspectTrade", "acceptTrade", "rejectTrade", "openRuleViolation",
            "closeRuleViolation", "cancelRuleViolation", "reportBug", "reportRuleViolation",
            "debugReport", "editText", "editList", "requestQuestLog", "requestQuestLine",
            "equipItem", "mount", "requestItemInfo", "ping", "setPingDelay", "changeMapAwareRange",
            "canPerformGameAction", "canReportBugs", "checkBotProtection", "helperCastSpell",
            "helperUsePotion", "helperAttack", "isOnline", "isLogging", "isDead", "isAttacking",
            "isFollowing", "isConnectionOk", "getPing", "getContainer", "getContainers", "getVips",
            "getAttackingCreature", "getFollowingCreature", "getServerBeat", "getLocalPlayer",
            "getProtocolGame", "getProtocolVersion", "setProtocolVersion", "getClientVersion",
            "setClientVersion", "setCustomOs", "getOs", "getCharacterName", "getWorldName",
            "getGMActions", "getFeature", "setFeature", "enableFeature", "disableFeature", "isGM",
            "answerModalDialog", "browseField", "seekInContainer", "getLastWalkDir"
        },
        g_shaders = {
            "createShader", "createFragmentShader", "createFragmentShaderFromCode",
            "createItemShader", "createMapShader", "getDefaultItemShader", "getDefaultMapShader",
            "getShader"
        },
        ProtocolGame = {
            "create", "login", "sendExtendedOpcode", "requestItemTooltip", "requestPotionCategory",
            "addPosition", "setMapDescription", "setFloorDescription", "setTileDescription",
            "getOutfit", "getThing", "getCreature", "getItem", "getPosition"
        },
        Container = {
            "getItem", "getItems", "getItemsCount", "getSlotPosition", "getName", "getId",
            "getCapacity", "getContainerItem", "hasParent", "isClosed", "isUnlocked", "hasPages",
            "getSize", "getFirstIndex"
        },
        Thing = {
            "setId", "setPosition", "getId", "getPosition", "getStackPriority", "getStackPos",
            "getAnimationPhases", "getTile", "isItem", "isMonster", "isNpc", "isCreature",
            "isEffect", "isMissile", "isPlayer", "isLocalPlayer", "isAnimatedText", "isStaticText",
            "isGround", "isGroundBorder", "isOnBottom", "isOnTop", "isContainer", "isForceUse",
            "isMultiUse", "isRotateable", "isNotMoveable", "isPickupable", "isIgnoreLook",
            "isStackable", "isHookSouth", "isTranslucent", "isFullGround", "isMarketable",
            "isLyingCorpse", "getParentContainer", "getMarketData"
        },
        House = {
            "create", "setId", "getId", "setName", "getName", "setTownId", "getTownId", "setTile",
            "getTile", "setEntry", "getEntry", "addDoor", "removeDoor", "removeDoorById",
            "setSize", "getSize", "setRent", "getRent"
        },
        Spawn = {
            "create", "setRadius", "getRadius", "setCenterPos", "getCenterPos", "addCreature",
            "removeCreature", "getCreatures"
        },
        Town = {
            "create", "setId", "setName", "setPos", "setTemplePos", "getId", "getName", "getPos",
            "getTemplePos"
        },
        CreatureType = {
            "create", "setName", "setOutfit", "setSpawnTime", "getName", "getOutfit",
            "getSpawnTime", "cast"
        },
        Creature = {
            "create", "setForgeOrbit", "getId", "getName", "getHealthPercent", "getSpeed",
            "getSkull", "getShield", "getEmblem", "getVocationEmblem", "getIcon", "setOutfit",
            "setAuraFlags", "setPetPassive", "getOutfit", "setOutfitColor", "setGhostTransparent",
            "setAura", "hasAura", "isGhostTransparent", "getDirection", "getStepDuration",
            "getStepProgress", "getWalkTicksElapsed", "getStepTicksLeft", "setDirection",
            "setSkullTexture", "setShieldTexture", "setEmblemTexture", "setVocationEmblemTexture",
            "setIconTexture", "showStaticSquare", "hideStaticSquare", "isWalking", "isInvisible",
            "isDead", "isRemoved", "canBeSeen", "jump", "setArmor", "getArmorMode", "suspendInAir",
            "suspendInMaelstrom", "suspendInWater", "startFireDischarge", "isSuspendedInAir"
        },
        ItemType = {
            "getServerId", "getClientId", "isWritable"
        },
        ThingType = {
            "create", "getId", "getClothSlot", "getCategory", "getSize", "getWidth", "getHeight",
            "getDrawOffset", "setDrawOffset", "getDisplacement", "getDisplacementX",
            "getDisplacementY", "getExactSize", "getRealSize", "getLayers", "getNumPatternX",
            "getNumPatternY", "getNumPatternZ", "getAnimationPhases", "getGroundSpeed",
            "getMaxTextLength", "getLight", "getMinimapColor", "getLensHelp", "getClothSlot",
            "getElevation", "isGround", "isGroundBorder", "isOnBottom", "isOnTop", "isContainer",
            "isStackable", "isForceUse", "isMultiUse", "isWritable", "isChargeable",
            "isWritableOnce", "isFluidContainer", "isSplash", "isNotWalkable", "isNotMoveable",
            "blockProjectile", "isNotPathable", "isPickupable", "isHangable", "isHookSouth",
            "isHookEast", "isRotateable", "hasLight", "isDontHide", "isTranslucent",
            "hasDisplacement", "hasElevation", "isLyingCorpse", "isAnimateAlways",
            "hasMiniMapColor", "hasLensHelp", "isFullGround", "isIgnoreLook", "isCloth",
            "isMarketable", "getMarketData", "getSprites", "hasAttribute", "exportImage"
        },
        Item = {
            "create", "createQvb", "clone", "getContainerItems", "getContainerItem",
            "addContainerItem", "addContainerItemIndexed", "removeContainerItem",
            "clearContainerItems", "getContainerItem", "setCount", "setHumidityPouchWater",
            "getCount", "setForgeHalfSteps", "getSubType", "getId", "getServerId", "getName",
            "getDescription", "getText", "setDescription", "setText", "getUniqueId", "getActionId",
            "setUniqueId", "setActionId", "getTeleportDestination", "setTeleportDestination",
            "isStackable", "isMarketable", "isFluidContainer", "getMarketData", "getClothSlot"
        },
        Effect = {
            "create", "setId", "setAirMaelstrom"
        },
        Missile = {
            "create", "setId"
        },
        StaticText = {
            "create", "addMessage", "setText", "setFont", "setColor", "getColor"
        },
        AnimatedText = {},
        Player = {},
        Npc = {},
        Monster = {},
        LocalPlayer = {
            "unlockWalk", "lockWalk", "canWalk", "setStates", "setSkill", "setHealth",
            "setTotalCapacity", "setFreeCapacity", "setExperience", "setLevel", "setMana",
            "setMagicLevel", "setSoul", "setStamina", "setKnown", "setInventoryItem", "getStates",
            "getSkillLevel", "getSkillBaseLevel", "getSkillLevelPercent", "getHealth",
            "getMaxHealth", "getFreeCapacity", "getExperience", "getLevel", "getLevelPercent",
            "getMana", "getMaxMana", "getMagicLevel", "getMagicLevelPercent", "getSoul",
            "getStamina", "getOfflineTrainingTime", "getRegenerationTime", "getBaseSpeed",
            "getBaseMagicLevel", "getTotalCapacity", "getInventoryItem", "getVocation",
            "isPremium", "isKnown", "isPreWalking", "hasSight", "isAutoWalking", "isServerWalking",
            "stopAutoWalk", "autoWalk"
        },
        Tile = {
            "clean", "showLavaVisual", "addThing", "getThing", "getThings", "getItems",
            "getThingStackPos", "getThingCount", "getTopThing", "removeThing", "getTopLookThing",
            "getTopUseThing", "getTopCreature", "getTopMoveThing", "getTopMultiUseThing",
            "getPosition", "getDrawElevation", "getCreatures", "getGround", "isWalkable",
            "isHouseTile", "isFullGround", "isFullyOpaque", "isLookPossible", "hasCreature",
            "isEmpty", "isClickable", "isPathable", "overwriteMinimapColor", "select", "unselect",
            "isSelected", "remFlag", "setFlag", "setFlags", "getFlags", "hasFlag"
        },
        UIItem = {
            "create", "setEffectPreviewId", "getEffectPreviewId", "setItemId", "setItemCount",
            "setItemSubType", "setItemVisible", "setItem", "setVirtual", "clearItem", "getItemId",
            "getItemCount", "getItemSubType", "getItem", "isVirtual", "isItemVisible"
        },
        UISprite = {
            "create", "setSpriteId", "clearSprite", "getSpriteId", "setSpriteColor", "hasSprite"
        },
        UICreature = {
            "create", "setCreature", "setOutfit", "setFixedCreatureSize", "getCreature",
            "isFixedCreatureSize"
        },
        UIMap = {
            "create", "drawSelf", "movePixels", "setZoom", "zoomIn", "zoomOut", "followCreature",
            "setCameraPosition", "setMaxZoomIn", "setMaxZoomOut", "setMultifloor",
            "lockVisibleFloor", "unlockVisibleFloor", "setVisibleDimension", "setViewMode",
            "setAutoViewMode", "setDrawFlags", "setDrawTexts", "setDrawNames", "setDrawHealthBars",
            "setDrawLights", "setAnimated", "setKeepAspectRatio", "setMapShader",
            "setMinimumAmbientLight", "setLimitVisibleRange", "setAddLightMethod", "isMultifloor",
            "isAutoViewModeEnabled", "isDrawingTexts", "isDrawingNames", "isDrawingHealthBars",
            "isDrawingLights", "isLimitVisibleRangeEnabled", "isAnimating",
            "isKeepAspectRatioEnabled", "getVisibleDimension", "getViewMode",
            "getFollowingCreature", "getDrawFlags", "getCameraPosition", "getPosition", "getTile",
            "getMapPosition", "setSpellAim", "setSpellAimWater", "setSpellAimEarth",
            "setSpellAimFire", "setSpellAimRadius", "getSpellAimRadius", "clearSpellAim",
            "getSpellAim", "getSpellTileRect", "getMaxZoomIn", "getMaxZoomOut", "getZoom",
            "getMapShader", "getMinimumAmbientLight"
        },
        UIMinimap = {
            "create", "zoomIn", "zoomOut", "setZoom", "setMixZoom", "setMaxZoom",
            "setCameraPosition", "floorUp", "floorDown", "getTilePoint", "getTilePosition",
            "getTileRect", "getCameraPosition", "getMinZoom", "getMaxZoom", "getZoom", "getScale",
            "anchorPosition", "fillPosition", "centerInPosition"
        },
        UIProgressRect = {
            "create", "setPercent", "getPercent"
        },
        UIMapAnchorLayout = {},
    },
}

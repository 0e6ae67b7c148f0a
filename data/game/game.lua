-- The game window, shown while the game runs: the map follows the player, the minimap centres
-- on them, arrow keys walk, a right click on the map uses what lies there, and logout ends the
-- game as the server decides. The desktop presence shows the player's name and level.

GameWindow = {}

local backdrop, gameMap, minimap
local started = 0

local arrows = {[14] = 0, [17] = 1, [15] = 2, [16] = 3}

local function updatePresence()
  local player = g_game.getLocalPlayer()
  if player then updateVorlanDiscordPresence(player:getName(), player:getLevel(), started) end
end

local function onKeyPress(widget, keyCode, modifiers)
  if Console.isWriting() then return false end
  local direction = arrows[keyCode]
  if direction and modifiers == 0 then
    g_game.walk(direction)
    return true
  elseif keyCode == 5 then
    Console.open()
    return true
  elseif keyCode == 76 and modifiers == 1 then
    GameWindow.logout()
    return true
  end
  return false
end

local function onMapRelease(widget, mousePos, button)
  if button ~= 2 then return false end
  local tile = widget:getTile(mousePos)
  local thing = tile and tile:getTopUseThing()
  if thing then g_game.use(thing) end
  return thing ~= nil
end

local function onPositionChange(creature, position)
  if creature:isLocalPlayer() then minimap:setCameraPosition(position) end
end

local function focusMap()
  gameMap:focus()
end

local function onGameStart()
  local player = g_game.getLocalPlayer()
  started = os.time()
  gameMap:followCreature(player)
  -- the position comes with the map, which may follow the game's start
  local position = player:getPosition()
  if position then minimap:setCameraPosition(position) end
  Inventory.fill(player)
  backdrop:show()
  backdrop:raise()
  backdrop:focus()
  focusMap()
  updatePresence()
  g_logger.info('Entered the game as ' .. g_game.getCharacterName())
end

local function onGameEnd()
  backdrop:hide()
  Console.clear()
  Inventory.clear()
  clearVorlanDiscordPresence()
  g_logger.info('Left the game')
end

local gameHandlers = {onGameStart = onGameStart, onGameEnd = onGameEnd}
local playerHandlers = {onLevelChange = updatePresence, onPositionChange = onPositionChange}

function GameWindow.logout()
  g_game.safeLogout()
end

function GameWindow.init()
  backdrop = g_ui.displayUI('/game/game')
  gameMap = backdrop:getChildById('gameMap')
  minimap = backdrop:getChildById('sidePanel'):getChildById('minimap')
  backdrop.onKeyPress = onKeyPress
  gameMap.onMouseRelease = onMapRelease
  backdrop:getChildById('sidePanel'):getChildById('logoutButton').onClick = GameWindow.logout
  Console.init(backdrop:getChildById('console'), focusMap)
  Inventory.init(backdrop:getChildById('sidePanel'))
  backdrop:hide()
  connect(g_game, gameHandlers)
  connect(LocalPlayer, playerHandlers)
end

function GameWindow.terminate()
  disconnect(g_game, gameHandlers)
  disconnect(LocalPlayer, playerHandlers)
  Inventory.terminate()
  Console.terminate()
  backdrop:destroy()
  backdrop, gameMap, minimap = nil, nil, nil
end

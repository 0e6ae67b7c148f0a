-- The character list of an account. Entering logs the chosen character into its world; a
-- refusal or a lost connection brings the login window back with the reason.

Characters = {}

local backdrop, window, list
local account, password, characters, chosen = nil, nil, {}, 1

local function child(id)
  return window:getChildById(id)
end

local function choose(index)
  chosen = index
  for i, row in ipairs(list:getChildren()) do
    row:setChecked(i == index)
  end
end

local function fillList()
  list:destroyChildren()
  for i, character in ipairs(characters) do
    local row = g_ui.createWidget('CharacterRow', list)
    row:setText(character.name .. '  (' .. character.world .. ')')
    row.onClick = function() choose(i) end
    row.onDoubleClick = function() Characters.enter(i) end
  end
  if #characters == 0 then
    child('statusLabel'):setText('No characters: no server')
    child('enterButton'):disable()
  else
    child('statusLabel'):setText('')
    child('enterButton'):enable()
    choose(1)
  end
end

local function back(status)
  account, password = nil, nil
  backdrop:hide()
  Login.show(status)
end

local function onLoginError(message)
  g_logger.warning('Login refused: ' .. message)
  back(message)
end

local function onConnectionError(message)
  if g_game.isOnline() then return end
  back('No connection: ' .. message)
end

local function onKeyDown(widget, keyCode)
  if keyCode == 1 then
    back()
    return true
  elseif keyCode == 5 then
    Characters.enter(chosen)
    return true
  elseif keyCode == 14 or keyCode == 15 then
    local step = keyCode == 14 and -1 or 1
    choose(math.max(1, math.min(#characters, chosen + step)))
    return true
  end
  return false
end

local handlers = {
  onLoginError = onLoginError,
  onConnectionError = onConnectionError,
  onGameStart = function() Characters.hide() end
}

function Characters.init()
  backdrop = g_ui.displayUI('/characters/characters')
  window = backdrop:getChildById('charactersWindow')
  list = child('characterList')
  window.onKeyDown = onKeyDown
  child('backButton').onClick = function() back() end
  child('enterButton').onClick = function() Characters.enter(chosen) end
  backdrop:hide()
  connect(g_game, handlers)
end

function Characters.terminate()
  disconnect(g_game, handlers)
  backdrop:destroy()
  backdrop, window, list = nil, nil, nil
end

function Characters.show(accountName, accountPassword, entries)
  account, password, characters = accountName, accountPassword, entries
  fillList()
  backdrop:show()
  backdrop:raise()
  window:focus()
end

function Characters.hide()
  backdrop:hide()
  account, password = nil, nil
end

function Characters.enter(index)
  local character = characters[index]
  if not character or g_game.isOnline() or g_game.isLogging() then return end
  child('statusLabel'):setText('Connecting to ' .. character.world .. ' ...')
  g_game.loginWorld(account, password, character.world, character.host, character.port, character.name)
end

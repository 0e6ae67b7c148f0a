-- The chat console: what creatures say and what the server tells, newest at the bottom, and the
-- line the player writes in. Enter opens the line and sends it, Escape leaves it.

Console = {}

local console, lines, chatField, giveFocusBack
local maxLines = 100

function Console.add(text)
  local line = g_ui.createWidget('ConsoleLine', lines)
  line:setText(text)
  if lines:getChildCount() > maxLines then lines:getFirstChild():destroy() end
end

function Console.clear()
  lines:destroyChildren()
  chatField:clearText()
end

-- the line has the keys only while the console is the focused part of the game window
function Console.isWriting()
  return console:isFocused() and chatField:isFocused()
end

-- Enter: a message written goes to the server; the line is left either way
function Console.send()
  local text = chatField:getText()
  if text ~= '' then g_game.talk(text) end
  chatField:clearText()
  giveFocusBack()
end

function Console.open()
  console:focus()
  chatField:focus()
end

local function onTalk(name, level, mode, text)
  local speaker = level > 0 and (name .. ' [' .. level .. ']') or name
  Console.add(speaker .. ': ' .. text)
end

local function onTextMessage(mode, text)
  Console.add(text)
end

local handlers = {onTalk = onTalk, onTextMessage = onTextMessage}

function Console.init(panel, focusBack)
  console = panel
  lines = console:getChildById('consoleLines')
  chatField = console:getChildById('chatField')
  giveFocusBack = focusBack
  chatField.onKeyPress = function(field, keyCode)
    if keyCode == 5 then
      Console.send()
      return true
    elseif keyCode == 1 then
      field:clearText()
      giveFocusBack()
      return true
    end
    return false
  end
  connect(g_game, handlers)
end

function Console.terminate()
  disconnect(g_game, handlers)
  console, lines, chatField, giveFocusBack = nil, nil, nil, nil
end
